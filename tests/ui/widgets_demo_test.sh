#!/usr/bin/env bash
# The buttons demo in the game's window, headless: injected pointer, button and key events drive
# its buttons through every state, full screen included; the events it reports and BMP shots of
# the window show each state (normal, hover, the hover fade half-way, pressed, pressed-hover,
# disabled, the save slot slid).
# Usage: widgets_demo_test.sh ZT_WIDGETS_DEMO [FOLDER]   (FOLDER keeps the shots to look at)
set -euo pipefail
demo=$1
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Button centres: play (180, 152), hold (400, 152), toggle (620, 152), reset (400, 252),
# slot (340, 376), off (620, 472).
cat > "$work/input.txt" <<'EOF'
10 move 180 152
30 down left 180 152
31 up left 180 152
45 move 400 152
62 click left 400 152
75 move 620 152
92 click left 620 152
100 move 620 300
120 move 400 252
135 click left 400 252
155 move 340 376
175 move 620 472
180 click left 620 472
195 move 180 152
200 key down space
202 key up space
210 key press f
215 move 620 152
230 click left 620 152
EOF
shots=""
for n in 5 14 25 30 40 70 95 115 137 150 170 190 200 225 240; do
  shots="$shots${shots:+,}$n:$work/frame$(printf %03d "$n").bmp"
done
ZANTORIE_TEST_FRAMES=245 ZANTORIE_TEST_INPUT="$work/input.txt" ZANTORIE_TEST_SHOTS="$shots" \
  "$demo" --data "$work" --save-dir "$work/save" > "$work/events.txt"
if [ $# -ge 2 ]; then mkdir -p "$2" && cp "$work"/frame*.bmp "$2"/; fi

expected="10 play hover
30 play press
35 play release
45 hold hover
62 hold press
75 toggle hover
92 toggle press
120 reset hover
135 reset press
140 reset release
140 hold release
155 slot hover
195 play hover
200 play press
205 play release
215 toggle hover
230 toggle release"
if [ "$(cat "$work/events.txt")" != "$expected" ]; then
  echo "events differ:"; diff <(echo "$expected") "$work/events.txt" || true; exit 1
fi

# The red, green and blue of a pixel of an 800x600 24-bit shot (rows stored bottom-up).
pixel() {
  local offset=$(( 54 + (599 - $3) * 2400 + $2 * 3 ))
  od -An -tu1 -j "$offset" -N3 "$1" | awk '{ print $3, $2, $1 }'
}
expect() {  # frame what x y red green blue [tolerance]
  local file="$work/frame$(printf %03d "$1").bmp" t=${8:-0}
  [ -s "$file" ] || { echo "no shot of frame $1"; exit 1; }
  read -r r g b <<< "$(pixel "$file" "$3" "$4")"
  if (( r < $5 - t || r > $5 + t || g < $6 - t || g > $6 + t || b < $7 - t || b > $7 + t )); then
    echo "frame $1, $2 at ($3, $4): ($r, $g, $b), expected ($5, $6, $7)"
    exit 1
  fi
}
normal="40 60 150"; hover="80 130 240"; pressed="200 50 40"; pressedhover="240 140 40"; disabled="100 100 100"
panel="52 56 72"
# Points on each button's plate, clear of its sign.
play="120 135"; hold="340 135"; toggle="560 135"; reset="340 235"; slot="200 350"; off="560 455"

expect 5 play $play $normal;   expect 5 hold $hold $normal;   expect 5 toggle $toggle $normal
expect 5 reset $reset $normal; expect 5 slot $slot $normal;   expect 5 off $off $disabled
expect 14 "play half-way" $play 60 95 195 6
expect 25 play $play $hover
expect 30 play $play $pressed
expect 40 "play after its release" $play $hover
expect 70 hold $hold $pressed; expect 70 "play left" $play $normal
expect 95 toggle $toggle $pressedhover; expect 95 hold $hold $pressed
expect 115 "toggle on, away" $toggle $pressed
expect 137 reset $reset $pressed; expect 137 hold $hold $pressed
expect 150 "hold reset" $hold $normal; expect 150 reset $reset $hover
expect 170 "slot slid" $slot $hover; expect 170 "left of the slid slot" 104 376 $panel
expect 190 "slot back" $slot $normal; expect 190 "slot's left edge" 104 376 $normal; expect 190 off $off $disabled
expect 200 "play by Space" $play $pressed
expect 225 "toggle in full screen" $toggle $pressedhover
expect 240 "toggle off in full screen" $toggle $hover; expect 240 play $play $normal
echo "widgets demo: ok"
