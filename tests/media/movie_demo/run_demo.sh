#!/usr/bin/env bash
# Plays the movie demo through SDL's disk audio driver and checks the pictures and the mix.
# With a second argument the work folder is kept there (to look at the pictures).
set -euo pipefail
demo=$1
if [ $# -ge 2 ]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/data"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/mix.raw" SDL_VIDEODRIVER=dummy \
  "$demo" --data "$work/data" --save-dir "$work/save"
"$demo" --check "$work/data" "$work/mix.raw"
