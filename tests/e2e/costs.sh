#!/usr/bin/env bash
# The game's own costs, measured in one run of the real binary on the demo (headless, the disk audio
# driver): the time from start to the first frame shown, the CPU time per frame on each screen of
# the walk below, and the peak memory. Prints a table beside the goals; it is a measurement, not a
# test (a loaded machine shows higher figures), and its exit code only says whether the run worked.
#
# The CPU time of a frame is the whole process's (every thread: the mixer, the video thread) from
# the start of one frame to the start of the next, from the ZANTORIE_TEST_FRAME_COSTS hook.
# Usage: tests/e2e/costs.sh [ZANTORIE [DEMO_DATA]]   (default: the release build's)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zantorie=$(realpath "${1:-$here/../../build/release/app/zantorie}")
demo_data=$(realpath "${2:-$here/../../build/release/demo/data}")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
cp -r "$demo_data" "$work/data"

# The walk: logos (the first fades in from black), the title, the rule transition to the menu, the
# extras menu and its music room, back, the extras menu and its CG gallery, back, the story's start
# and its first lines (a click each second), to the frame limit.
cat > "$work/input.txt" <<'END'
1 move 20 20
100 click left
260 click left
400 click left
480 click left
560 move 400 292
561 click left
562 move 20 20
620 move 405 290
621 click left
622 move 20 20
760 click right
860 move 400 292
861 click left
862 move 20 20
920 move 400 176
921 click left
922 move 20 20
1060 click right
1160 move 400 178
1161 click left
1162 move 20 20
END
for frame in $(seq 1260 60 1800); do printf '%d click left\n' "$frame"; done >> "$work/input.txt"
frames=1900

start_us=$(( $(date +%s%N) / 1000 ))
code=0
env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
    ZANTORIE_TEST_FRAMES=$frames ZANTORIE_TEST_INPUT="$work/input.txt" ZANTORIE_TEST_FRAME_COSTS="$work/costs.txt" \
    /usr/bin/time -f '%M %U %S' -o "$work/time.txt" \
    "$zantorie" --data "$work/data" --save-dir "$work/save" > "$work/stdout.txt" 2> "$work/stderr.txt" || code=$?
[ "$code" = 0 ] || { cat "$work/stderr.txt" >&2; echo "the run ended with $code" >&2; exit 1; }
read -r peak_kb user_s system_s < "$work/time.txt"

# The first frame is shown when frame 1 ends (its picture presented).
first_us=$(awk '$1 == 1 { print $4 }' "$work/costs.txt")
first_ms=$(( (first_us - start_us) / 1000 ))

printf 'The game on the demo, 800x600, %s frames (%s s user, %s s system CPU in all)\n\n' "$frames" "$user_s" "$system_s"
printf '%-52s %7s %9s %9s %9s %9s   %s\n' "screen (frames)" frames "mean ms" "at 60fps" "max ms" "2nd max" "goal"
# window NAME FIRST LAST GOAL: the frames' CPU times; GOAL "idle" (10% of a core at 60 fps),
# "transition" (no frame over 4 ms) or "changing" (no goal: the text reveals).
window()
{
    awk -v name="$1" -v a="$2" -v b="$3" -v goal="$4" '
        $1 >= a && $1 <= b { n++; s += $2; if ($2 > m) { m2 = m; m = $2; mf = $1 } else if ($2 > m2) m2 = $2 }
        END {
            if (n == 0) { printf "%-52s no frames\n", name; exit }
            mean = s / n / 1000; share = 100 * s / n / 16667
            if (goal == "changing") verdict = "(the screen changes: no goal)"
            else if (goal == "idle") verdict = sprintf("<= 10%% of a core: %s", share <= 10 ? "met" : "NOT met")
            else verdict = sprintf("every frame <= 4 ms: %s", m <= 4000 ? "met" : (m2 <= 4000 ? "met but for frame " mf (mf == a ? ", its first" : "") : "NOT met"))
            printf "%-52s %7d %9.2f %8.1f%% %9.2f %9.2f   %s\n", name " (" a "-" b ")", n, mean, share, m / 1000, m2 / 1000, verdict
        }' "$work/costs.txt"
}
window "first logo, fading in from black" 2 40 transition
window "first logo, held" 45 95 idle
window "title" 410 475 idle
window "rule transition from the title to its menu" 481 530 transition
window "title menu" 532 555 idle
window "music room" 690 755 idle
window "title menu, after the music room" 800 855 idle
window "CG gallery" 960 1055 idle
window "title menu, after the gallery" 1100 1155 idle
window "title menu fading out to the story" 1164 1226 transition
window "story, its first frames (the scenario loaded)" 1227 1230 transition
window "story, its first line revealing" 1231 1259 changing
window "story, the next line revealing after a click" 1261 1276 changing
window "story, a line shown whole" 1280 1318 idle
echo
printf 'start to the first frame shown: %d ms (goal: within 500 ms): %s\n' "$first_ms" "$([ "$first_ms" -le 500 ] && echo met || echo 'NOT met')"
printf 'peak memory (maximum resident set): %d MB (goal: under 200 MB): %s\n' $(( peak_kb / 1024 )) "$([ "$peak_kb" -lt $(( 200 * 1024 )) ] && echo met || echo 'NOT met')"
