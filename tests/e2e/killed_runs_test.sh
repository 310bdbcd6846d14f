#!/usr/bin/env bash
# The game killed (SIGKILL) at random moments of runs that save often never leaves a damaged file:
# after every kill each file of the save folder reads back whole with the game's decoders
# (check_save_folder), and the next start plays on. The input passes the logos and the title, opens
# the load screen and leaves it (which writes the settings and the global store), then starts the
# story (each scenario writes the settings, the global store and the read lists); a run that is not
# killed ends at its frame limit and writes every store on the way out.
#
# Several lanes run side by side, each on a data folder and a save folder of its own that it keeps
# over its kills. The kill moments come from a seeded generator (KILL_SEED, default 23).
# Usage: killed_runs_test.sh ZANTORIE CHECK_SAVE_FOLDER ZT_PROBE DEMO_DATA [LANES KILLS_PER_LANE]
set -euo pipefail
zantorie=$1 checker=$2 probe=$3 demo_data=$4
lanes=${5:-10} kills_per_lane=${6:-5}
seed=${KILL_SEED:-23}
work=$(realpath "$(mktemp -d)")
trap 'kill -9 $(jobs -p) 2> /dev/null || true; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Clicks on the start button (400, 178) pass the logos and the title and start the story; its
# panel's settings button (718, 451), the save/load tab (635, 25) and its save button (366, 202)
# open the save screen, where the four rows (300, 140 + 126 k) are saved one after the other: a
# click on the row, yes (360, 292) when it asks to overwrite, a click to end the comment. Every
# save writes the slot, its thumbnail, the settings and the global store.
{
    for frame in $(seq 30 30 300); do printf '%d move 400 178\n%d click left\n' "$frame" "$frame"; done
    printf '302 move 20 590\n450 move 718 451\n451 click left\n452 move 20 590\n'
    printf '590 move 635 25\n591 click left\n592 move 20 590\n650 move 366 202\n651 click left\n652 move 20 590\n'
    for row in 0 1 2 3; do
        frame=$(( 790 + row * 140 ))
        printf '%d move 300 %d\n%d click left\n%d move 20 590\n' "$frame" $(( 140 + row * 126 )) $(( frame + 1 )) $(( frame + 2 ))
        printf '%d move 360 292\n%d click left\n%d move 20 590\n%d click left\n' $(( frame + 60 )) $(( frame + 61 )) $(( frame + 62 )) $(( frame + 100 ))
    done
} > "$work/input.txt"

# lane N: its kills, one after the other; prints one line per kill.
lane()
{
    local n=$1 folder="$work/lane$1"
    mkdir -p "$folder"
    cp -r "$demo_data" "$folder/data"
    RANDOM=$(( seed * 100 + n ))
    local kill_count=0 round=0
    while [ "$kill_count" -lt "$kills_per_lane" ]; do
        round=$(( round + 1 ))
        # A run of 6 to 24 s (at 60 frames a second) killed between 0.2 s and its length (plus a
        # second): the boot, the story, the saves, the way out when its frames run out.
        local frames=$(( 360 + RANDOM % 1080 ))
        local delay_ms=$(( 200 + (RANDOM * 32768 + RANDOM) % (frames * 1000 / 60 + 800) ))
        ZANTORIE_TEST_FRAMES=$frames ZANTORIE_TEST_INPUT="$work/input.txt" \
            "$zantorie" --data "$folder/data" --save-dir "$folder/save" > "$folder/stdout.txt" 2> "$folder/stderr.txt" &
        local pid=$!
        sleep "$(printf '%d.%03d' $(( delay_ms / 1000 )) $(( delay_ms % 1000 )))"
        if kill -9 "$pid" 2> /dev/null; then
            wait "$pid" 2> /dev/null || true
            kill_count=$(( kill_count + 1 ))
            echo "lane $n: killed at $delay_ms ms"
        else
            # It ended by itself first; that run's end must be clean, and it is no kill.
            local code=0
            wait "$pid" || code=$?
            [ "$code" = 0 ] || { cat "$folder/stderr.txt" >&2; echo "lane $n: a run ended with $code"; return 1; }
        fi
        "$checker" "$folder/save" > "$folder/check.txt" || { cat "$folder/check.txt"; echo "lane $n: damaged after a kill at $delay_ms ms"; return 1; }
        [ "$round" -lt $(( kills_per_lane * 4 )) ] || { echo "lane $n: the runs keep ending before their kill"; return 1; }
    done
    # The next start plays on: the title shows, the run ends cleanly, every file is still whole.
    printf '1 move 20 20\n100 click left\n260 click left\n400 click left\n' > "$folder/again.txt"
    local code=0
    ZANTORIE_TEST_FRAMES=480 ZANTORIE_TEST_INPUT="$folder/again.txt" ZANTORIE_TEST_SHOTS="470:$folder/title.bmp" \
        "$zantorie" --data "$folder/data" --save-dir "$folder/save" > "$folder/stdout.txt" 2> "$folder/stderr.txt" || code=$?
    [ "$code" = 0 ] || { cat "$folder/stderr.txt" >&2; echo "lane $n: the start after the kills ended with $code"; return 1; }
    "$probe" match "$folder/title.bmp" 312 24 "$folder/data/obj/c_001_000.bmp" || { echo "lane $n: no title after the kills"; return 1; }
    "$checker" "$folder/save" > "$folder/check.txt" || { cat "$folder/check.txt"; echo "lane $n: damaged after the last run"; return 1; }
    cat "$folder/check.txt"
    echo "lane $n: ok"
}

pids=()
for n in $(seq 1 "$lanes"); do
    lane "$n" > "$work/lane$n.log" 2>&1 &
    pids+=($!)
done
failed=0
for n in $(seq 1 "$lanes"); do
    wait "${pids[$((n - 1))]}" || failed=1
    cat "$work/lane$n.log"
done
[ "$failed" = 0 ] || { echo "killed runs: FAILED"; exit 1; }
kills=$(cat "$work"/lane*.log | grep -c 'killed at')
[ "$kills" -ge 50 ] || { echo "only $kills kills"; exit 1; }
echo "killed runs: $kills kills, every file whole: ok"
