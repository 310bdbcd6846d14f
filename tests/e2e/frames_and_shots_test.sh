#!/usr/bin/env bash
# The real binary, headless: a frame limit ends it with 0 in about the time the frames take at 60 a
# second; a shot is an 800x600 24-bit BMP of the window; an injected press of the close button ends
# it long before its frame limit (the exit question answers its default, yes, without a desktop).
# Usage: frames_and_shots_test.sh ZANTORIE
set -euo pipefail
zantorie=$1
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

start=$(date +%s%N)
ZANTORIE_TEST_FRAMES=120 ZANTORIE_TEST_SHOTS="60:$work/shot.bmp" "$zantorie" --data "$work" --save-dir "$work/save"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
echo "120 frames in ${elapsed} ms"
# 120 frames at 60 a second: two seconds, give or take the start and a loaded machine.
[ "$elapsed" -ge 1500 ] || { echo "too fast: the governor does not pace"; exit 1; }
[ "$elapsed" -lt 10000 ] || { echo "too slow"; exit 1; }

[ -s "$work/shot.bmp" ] || { echo "no shot"; exit 1; }
header=$(od -An -tu1 -N54 "$work/shot.bmp" | tr -s ' \n' ' ')
read -r -a h <<< "$header"
[ "${h[0]}" = 66 ] && [ "${h[1]}" = 77 ] || { echo "not a BMP"; exit 1; }
width=$(( h[18] + 256 * h[19] ))
height=$(( h[22] + 256 * h[23] ))
bpp=${h[28]}
[ "$width" = 800 ] && [ "$height" = 600 ] && [ "$bpp" = 24 ] || { echo "shot is ${width}x${height}x${bpp}"; exit 1; }
size=$(stat -c %s "$work/shot.bmp")
[ "$size" = $(( 54 + 800 * 3 * 600 )) ] || { echo "shot has $size bytes"; exit 1; }

printf '# the close button in frame 10\n10 move 400 300\n10 close\n' > "$work/input.txt"
start=$(date +%s%N)
ZANTORIE_TEST_FRAMES=100000 ZANTORIE_TEST_INPUT="$work/input.txt" "$zantorie" --data "$work" --save-dir "$work/save"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed" -lt 5000 ] || { echo "the injected close did not end the run (${elapsed} ms)"; exit 1; }

printf '10 hover\n' > "$work/bad.txt"
ZANTORIE_TEST_FRAMES=5 ZANTORIE_TEST_INPUT="$work/bad.txt" "$zantorie" --data "$work" --save-dir "$work/save" 2> "$work/bad.err"
grep -q "line 1: unknown event 'hover'" "$work/bad.err" || { echo "a bad input file is not reported"; cat "$work/bad.err"; exit 1; }
echo "frames and shots: ok"
