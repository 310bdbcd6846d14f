#!/usr/bin/env bash
# A save folder the game cannot write: the game plays on (the title shows, the story starts, the run
# ends with 0), says once on stderr that it cannot save there, and what was already saved stays as
# it was, byte for byte. Two cases: a read-only folder holding the saves of an earlier run, and a
# save folder whose parent is a file.
# Usage: unwritable_save_test.sh ZANTORIE ZT_PROBE DEMO_DATA
set -euo pipefail
zantorie=$1 probe=$2 demo_data=$3
work=$(realpath "$(mktemp -d)")
trap 'chmod -R u+w "$work" 2> /dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cp -r "$demo_data" "$work/data"

# The superuser writes through any mode: the read-only case runs the game as nobody, so the work
# folder must be readable by everyone (and the lock files go to nobody's own folder).
as_player=()
if [ "$(id -u)" = 0 ]; then
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR HOME=/nonexistent)
    chmod 755 "$work"
fi

# Logos, title and menu by clicks, the load screen opened and left (which saves), then the story.
{
    printf '1 move 20 20\n100 click left\n260 click left\n400 click left\n480 click left\n'
    printf '560 move 400 235\n561 click left\n562 move 20 20\n700 click right\n'
    for frame in $(seq 760 30 1000); do printf '%d move 400 178\n%d click left\n' "$frame" "$frame"; done
} > "$work/input.txt"

# run SAVE_DIR [PREFIX...]: plays the input for 1100 frames; shot of the title at frame 410.
run()
{
    local save=$1
    shift
    local code=0
    rm -f "$work/title.bmp"
    "$@" env ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=1100 ZANTORIE_TEST_INPUT="$work/input.txt" \
        ZANTORIE_TEST_SHOTS="410:$work/title.bmp" \
        "$zantorie" --data "$work/data" --save-dir "$save" > "$work/stdout.txt" 2> "$work/log.txt" || code=$?
    [ "$code" = 0 ] || { cat "$work/log.txt" >&2; echo "the game ended with $code"; exit 1; }
    "$probe" match "$work/title.bmp" 312 24 "$work/data/obj/c_001_000.bmp" || { echo "no title"; exit 1; }
    grep -q 'LoadScenario() scenario scr' "$work/log.txt" || { echo "the story did not start"; exit 1; }
}

# Said once: one line of stderr (beside the diagnostics, which ZANTORIE_LOG=1 adds) says the folder cannot be saved in.
expect_said_once()
{
    local said
    said=$(grep -c "^zantorie: cannot save in $1" "$work/log.txt" || true)
    [ "$said" = 1 ] || { cat "$work/log.txt"; echo "said $said times that $1 cannot be saved in"; exit 1; }
    [ "$(grep -c '^zantorie: cannot save' "$work/log.txt")" = 1 ] || { cat "$work/log.txt"; echo "more than one save message"; exit 1; }
}

# Case 1: a read-only save folder with the files of an earlier run.
run "$work/save"
[ -s "$work/save/cfg.sav" ] && [ -s "$work/save/global.sav" ] || { echo "the first run saved nothing"; exit 1; }
! grep -q '^zantorie: cannot save' "$work/log.txt" || { echo "a writable folder was said unwritable"; exit 1; }
(cd "$work/save" && find . -type f | sort | xargs sha256sum) > "$work/before.txt"
chmod -R a-w "$work/save"
chmod -R a+rX "$work/save" "$work/data"
touch "$work/log.txt" "$work/stdout.txt" && chmod 666 "$work/log.txt" "$work/stdout.txt" && chmod 777 "$work"
run "$work/save" "${as_player[@]}"
expect_said_once "$work/save"
(cd "$work/save" && find . -type f | sort | xargs sha256sum) > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || { echo "the read-only save folder changed"; exit 1; }
[ -z "$(find "$work/save" -name '*.tmp' -o -name '*.bad')" ] || { echo "files were left in the save folder"; exit 1; }
echo "read-only save folder: ok"

# Case 2: the save folder's parent is a file.
echo "not a folder" > "$work/file"
run "$work/file/save"
expect_said_once ""
[ "$(cat "$work/file")" = "not a folder" ] || { echo "the file in the way was changed"; exit 1; }
echo "save folder under a file: ok"
