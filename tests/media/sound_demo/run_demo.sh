#!/usr/bin/env bash
# Plays the sound demo through SDL's disk audio driver and checks the mix it wrote.
set -euo pipefail
demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/mix.raw" SDL_VIDEODRIVER=dummy \
  "$demo" --data "$work/data" --save-dir "$work/save"
"$demo" --check "$work/mix.raw"
