#!/usr/bin/env bash
# The game's save writers killed (SIGKILL) in the middle of their work, hundreds of times: a program
# that writes slot stores, thumbnails, the global and settings stores, read lists and the choice
# history without pause (save_writer) is killed at seeded random moments; after every kill each
# file of the save folder reads back whole (check_save_folder), and the next run reads the files
# back itself (a damaged read list or choice history would leave a ".bad" copy). First the checker
# is shown to catch a torn file of each kind. Where the game's own kill test (killed_runs) seldom
# lands inside a write, this one almost always does.
# Usage: killed_writes_test.sh SAVE_WRITER CHECK_SAVE_FOLDER [LANES KILLS_PER_LANE]
set -euo pipefail
writer=$1 checker=$2
lanes=${3:-4} kills_per_lane=${4:-60}
seed=${KILL_SEED:-23}
work=$(realpath "$(mktemp -d)")
trap 'kill -9 $(jobs -p) 2> /dev/null || true; rm -rf "$work"' EXIT

# The checker catches a torn file of every kind.
mkdir -p "$work/control/data"
"$writer" "$work/control/data" "$work/control/save" 1 > "$work/control/out.txt" &
pid=$!
for _ in $(seq 400); do grep -q writing "$work/control/out.txt" 2> /dev/null && break; sleep 0.05; done
kill -9 "$pid"; wait "$pid" 2> /dev/null || true
"$checker" "$work/control/save" > /dev/null || { "$checker" "$work/control/save"; echo "the writer's own files do not check"; exit 1; }
for file in global.sav "$(cd "$work/control/save" && ls save*.sav | head -1)" "$(cd "$work/control/save" && ls image*.bmp | head -1)" \
    read/selection.sav "read/$(cd "$work/control/save/read" && find scr -type f | head -1)"; do
    rm -rf "$work/torn" && cp -r "$work/control/save" "$work/torn"
    size=$(stat -c %s "$work/torn/$file")
    truncate -s $(( size - 3 )) "$work/torn/$file"
    if "$checker" "$work/torn" > /dev/null; then echo "the checker missed a torn $file"; exit 1; fi
done
echo "the checker catches a torn file of each kind"

lane()
{
    local n=$1 folder="$work/lane$1"
    mkdir -p "$folder/data"
    RANDOM=$(( seed * 100 + n ))
    local kill
    for kill in $(seq 1 "$kills_per_lane"); do
        "$writer" "$folder/data" "$folder/save" $(( seed * 1000 + n * 100 + kill )) > /dev/null &
        local pid=$!
        local delay_ms=$(( 5 + RANDOM % 150 ))
        sleep "0.$(printf '%03d' "$delay_ms")"
        kill -9 "$pid" 2> /dev/null || { wait "$pid" || true; echo "lane $n: the writer stopped by itself"; return 1; }
        wait "$pid" 2> /dev/null || true
        "$checker" "$folder/save" > "$folder/check.txt" || { cat "$folder/check.txt"; echo "lane $n: damaged after kill $kill at $delay_ms ms"; return 1; }
    done
    cat "$folder/check.txt"
    echo "lane $n: $kills_per_lane kills, ok"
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
[ "$failed" = 0 ] || { echo "killed writes: FAILED"; exit 1; }
echo "killed writes: $(( lanes * kills_per_lane )) kills, every file whole: ok"
