#!/usr/bin/env bash
# The real binary's close button asks before quitting: answered no, the game goes on to its frame
# limit; answered yes, it ends at once. Either way the exit code is 0, and the settings (the defaults
# on a first run) are written at the end.
# Usage: close_question_test.sh ZANTORIE ZT_STORE
set -euo pipefail
zantorie=$1
store=$2
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$work/data"
printf '10 close\n' > "$work/close.txt"

start=$(date +%s%N)
ZANTORIE_TEST_MESSAGEBOX=no ZANTORIE_TEST_FRAMES=120 ZANTORIE_TEST_INPUT="$work/close.txt" \
  "$zantorie" --data "$work/data" --save-dir "$work/save"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
# 120 frames at 60 a second take two seconds: the close in frame 10 was declined.
[ "$elapsed" -ge 1500 ] || { echo "answered no, the game still ended after ${elapsed} ms"; exit 1; }

"$store" dump "$work/save/cfg.sav" > "$work/cfg.json"
grep -q '"2": 1' "$work/cfg.json" || { echo "the settings were not written with their defaults"; cat "$work/cfg.json"; exit 1; }

start=$(date +%s%N)
ZANTORIE_TEST_MESSAGEBOX=yes ZANTORIE_TEST_FRAMES=100000 ZANTORIE_TEST_INPUT="$work/close.txt" \
  "$zantorie" --data "$work/data" --save-dir "$work/save"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed" -lt 10000 ] || { echo "answered yes, the game did not end (${elapsed} ms)"; exit 1; }
echo "close question: ok"
