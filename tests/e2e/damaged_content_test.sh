#!/usr/bin/env bash
# Damaged content in the data folder: the game goes on past each damage. Every row of the table
# damages a copy of the demo's data folder in one way and plays the same input on it: the logos,
# the title, its menu and the story's start. Each run must end by its frame limit with exit code 0
# (no crash, no hang), show its title screen as a whole window picture, and reach what the row
# names in the diagnostics (the story's start, or a refusal of what cannot be read) and what comes
# after it (the side story; the story's end when its flow chart cannot be read; the main flow
# chart again when the side story's cannot).
# The rows run side by side, each on a data folder of its own.
# Usage: damaged_content_test.sh ZANTORIE ZT_SCRIPT DEMO_DATA
set -euo pipefail
zantorie=$(realpath "$1") script_tool=$(realpath "$2") demo_data=$(realpath "$3")
work=$(realpath "$(mktemp -d)")
trap 'kill -9 $(jobs -p) 2> /dev/null || true; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LC_ALL=C

# The damages, on the data folder $1.
# truncate_to FILE PERCENT: the file cut to a part of its length.
truncate_to()
{
    local size
    size=$(stat -c %s "$1")
    truncate -s $(( size * $2 / 100 )) "$1"
}
# scramble FILE PERCENT LENGTH: LENGTH bytes of seeded garbage written from that point of the file on.
scramble()
{
    local size
    size=$(stat -c %s "$1")
    awk -v n="$3" 'BEGIN { srand(23); for (i = 0; i < n; i++) printf "%c", int(rand() * 255) + 1 }' |
        dd of="$1" bs=1 seek=$(( size * $2 / 100 )) conv=notrunc status=none
}
# garbage FILE: the whole file replaced by garbage of its own length.
garbage()
{
    local size
    size=$(stat -c %s "$1")
    rm -f "$1"
    awk -v n="$size" 'BEGIN { srand(5); for (i = 0; i < n; i++) printf "%c", int(rand() * 255) + 1 }' > "$1"
}
# movie_in_story DAMAGE...: the prologue's first background becomes the demo's movie (with its
# still), which then gets the damage.
movie_in_story()
{
    "$script_tool" text scr/prologue.txt > prologue.txt
    sed -i 's|s0="bg\\\\bg_002.bmp"|s0="movie@mov\\\\mov_001.avi@ev\\\\mov_001.bmp@true"|' prologue.txt
    grep -q 'movie@' prologue.txt || return 1
    "$script_tool" compile prologue.txt scr/prologue.txt && rm prologue.txt
    "$@"
}

# name | damage | what the diagnostics must show | and then (the story goes on to its side story, or
# ends at once when its flow chart cannot be read)
table=(
    "cfg_pak_cut_early|truncate_to cfg.pak 10|flow file cfg.flow.0.txt could not be read|the story has ended"
    "cfg_pak_cut_late|truncate_to cfg.pak 50|flow file cfg.flow.side.txt could not be read|LoadScenario() scenario scr.prologue.txt"
    "cfg_pak_garbage|garbage cfg.pak|flow file cfg.flow.0.txt could not be read|the story has ended"
    "text_pak_truncated|truncate_to text.pak 40|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "mv_dat_truncated|truncate_to mv.dat 30|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "title_logo_truncated|truncate_to obj/c_001_000.bmp 30|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "title_backdrop_garbage|scramble obj/c_000_000.bmp 0 64|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "menu_button_truncated|truncate_to obj/c_002_000.bmp 50|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "story_bg_truncated|truncate_to bg/bg_001.bmp 20|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "script_garbage|garbage scr/prologue.txt|scenario scr.prologue.txt could not be read|LoadScenario() scenario scr.side.txt"
    "script_truncated|truncate_to scr/prologue.txt 50|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "script_scrambled|scramble scr/prologue.txt 10 200|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "sound_list_garbage|garbage cfg/soundview.txt|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "press_sound_garbage|scramble se/se_234.ogg 20 400|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "press_sound_truncated|truncate_to se/se_234.ogg 30|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "hover_sound_garbage|garbage se/se_233.ogg|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "movie_scrambled|movie_in_story scramble mov/mov_001.avi 5 4000|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "movie_truncated|movie_in_story truncate_to mov/mov_001.avi 10|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
    "movie_garbage|movie_in_story garbage mov/mov_001.avi|LoadScenario() scenario scr.prologue.txt|LoadScenario() scenario scr.side.txt"
)

# Logos, title and menu by clicks, then clicks on the start button (400, 178) start the story and
# advance it; a shot of the title at frame 470.
{
    printf '1 move 20 20\n100 click left\n260 click left\n400 click left\n480 click left\n'
    for frame in $(seq 540 30 960); do printf '%d move 400 178\n%d click left\n' "$frame" "$frame"; done
} > "$work/input.txt"

# row NAME DAMAGE PATTERN THEN
row()
{
    local name=$1 damage=$2 pattern=$3 then=$4 folder="$work/$1"
    mkdir -p "$folder"
    cp -r "$demo_data" "$folder/data"
    (cd "$folder/data" && $damage) || { echo "$name: the damage cannot be made"; return 1; }
    local code=0
    # A hang is caught long before the test's own time-out.
    timeout -s KILL 100 env ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=1000 ZANTORIE_TEST_INPUT="$work/input.txt" \
        ZANTORIE_TEST_SHOTS="470:$folder/title.bmp" \
        "$zantorie" --data "$folder/data" --save-dir "$folder/save" > "$folder/stdout.txt" 2> "$folder/log.txt" || code=$?
    [ "$code" = 0 ] || { tail -20 "$folder/log.txt"; echo "$name: the game ended with $code"; return 1; }
    [ "$(stat -c %s "$folder/title.bmp" 2> /dev/null || echo 0)" = $(( 54 + 800 * 3 * 600 )) ] ||
        { echo "$name: no whole shot of the title"; return 1; }
    local expected
    for expected in "$pattern" "$then"; do
        grep -q "$expected" "$folder/log.txt" || { tail -20 "$folder/log.txt"; echo "$name: the log lacks '$expected'"; return 1; }
    done
    echo "$name: ok"
}

# Seven rows at a time.
failed=0
for first in $(seq 0 7 $(( ${#table[@]} - 1 ))); do
    pids=()
    for entry in "${table[@]:$first:7}"; do
        IFS='|' read -r name damage pattern then <<< "$entry"
        row "$name" "$damage" "$pattern" "$then" > "$work/$name.out" 2>&1 &
        pids+=("$!:$name")
    done
    for p in "${pids[@]}"; do
        wait "${p%%:*}" || failed=1
        cat "$work/${p#*:}.out"
    done
done
[ "$failed" = 0 ] || { echo "damaged content: FAILED"; exit 1; }
echo "damaged content: every damage passed: ok"
