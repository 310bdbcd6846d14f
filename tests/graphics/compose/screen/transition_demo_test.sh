#!/usr/bin/env bash
# The transition demo in the game's window, headless: shots of the window show the first picture,
# a cross-fade half-way, the second picture, a rule transition half-way (the left side already
# back to the first picture, the right side still the second) and the first picture again.
# Usage: transition_demo_test.sh ZT_TRANSITION_DEMO
set -euo pipefail
demo=$1
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

ZANTORIE_TEST_FRAMES=180 \
ZANTORIE_TEST_SHOTS="10:$work/first.bmp,49:$work/fade.bmp,90:$work/second.bmp,129:$work/rule.bmp,170:$work/back.bmp" \
  "$demo" --data "$work" --save-dir "$work/save"

# The red, green and blue of a pixel of an 800x600 24-bit shot (rows stored bottom-up).
pixel() {
  local offset=$(( 54 + (599 - $3) * 2400 + $2 * 3 ))
  od -An -tu1 -j "$offset" -N3 "$1" | awk '{ print $3, $2, $1 }'
}
expect() {  # file x y red-low red-high green-low green-high blue-low blue-high
  read -r r g b <<< "$(pixel "$1" "$2" "$3")"
  if (( r < $4 || r > $5 || g < $6 || g > $7 || b < $8 || b > $9 )); then
    echo "$(basename "$1") at ($2, $3) is ($r, $g, $b)"
    exit 1
  fi
}
for shot in first fade second rule back; do [ -s "$work/$shot.bmp" ] || { echo "no $shot shot"; exit 1; }; done
expect "$work/first.bmp" 400 300 200 200 40 40 40 40
expect "$work/fade.bmp" 400 300 80 160 40 40 80 160     # half red, half blue
expect "$work/second.bmp" 400 300 40 40 40 40 200 200
expect "$work/second.bmp" 210 300 255 255 220 220 0 0    # its yellow band
expect "$work/rule.bmp" 60 300 200 200 40 40 40 40       # opened from the left
expect "$work/rule.bmp" 740 300 40 40 40 40 200 200
expect "$work/back.bmp" 400 300 200 200 40 40 40 40
echo "transition demo: ok"
