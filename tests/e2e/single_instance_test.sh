#!/usr/bin/env bash
# A second start on the same data folder ends at once with a non-zero code and says why on stderr;
# a start on another folder runs.
# Usage: single_instance_test.sh ZANTORIE HOLD_MUTEX
set -euo pipefail
zantorie=$1
hold=$2
work=$(realpath "$(mktemp -d)")
first=""
trap 'exec 3>&- 2>/dev/null || true; [ -n "$first" ] && kill "$first" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/b" "$work/c"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The guard is named after the program's path as the system sees it: Z: drive, slashes.
name="Z:$work/a/$(basename "$zantorie")"
exec 3> >("$hold" "$name" > "$work/held")
for _ in $(seq 100); do [ -s "$work/held" ] && break; sleep 0.05; done
[ -s "$work/held" ] || { echo "the mutex holder did not start"; exit 1; }

code=0
ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=30 "$zantorie" --data "$work/a" --save-dir "$work/save" 2> "$work/a.err" || code=$?
grep -q "WinMain() 既に起動しています" "$work/a.err" || { echo "same folder: not refused"; cat "$work/a.err"; exit 1; }
[ "$code" != 0 ] || { echo "same folder: refused with exit code 0"; exit 1; }
grep -q "^zantorie: the game is already running on the data folder $work/a\$" "$work/a.err" || { echo "same folder: no word on stderr"; cat "$work/a.err"; exit 1; }
# Without the diagnostics the one line is all it says.
code=0
ZANTORIE_TEST_FRAMES=30 "$zantorie" --data "$work/a" --save-dir "$work/save" 2> "$work/a2.err" || code=$?
[ "$code" != 0 ] && [ "$(wc -l < "$work/a2.err")" = 1 ] && grep -q "already running" "$work/a2.err" || { echo "same folder: $code"; cat "$work/a2.err"; exit 1; }

ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=30 "$zantorie" --data "$work/b" --save-dir "$work/save" 2> "$work/b.err"
if grep -q "既に起動しています" "$work/b.err"; then echo "other folder: refused"; exit 1; fi
exec 3>&-

# A real first instance: once it is running frames (its shot of frame 5 exists), a second start on
# the same folder ends at once, and a start on another folder runs its frames.
ZANTORIE_TEST_FRAMES=300 ZANTORIE_TEST_SHOTS="5:$work/running.bmp" "$zantorie" --data "$work/c" --save-dir "$work/save" &
first=$!
for _ in $(seq 400); do [ -s "$work/running.bmp" ] && break; sleep 0.05; done
[ -s "$work/running.bmp" ] || { echo "the first instance runs no frames"; exit 1; }
start=$(date +%s%N)
code=0
ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=100000 "$zantorie" --data "$work/c" --save-dir "$work/save" 2> "$work/c.err" || code=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q "WinMain() 既に起動しています" "$work/c.err" || { echo "second start: not refused"; cat "$work/c.err"; exit 1; }
[ "$code" != 0 ] && grep -q "already running on the data folder $work/c" "$work/c.err" || { echo "second start: ended with $code"; cat "$work/c.err"; exit 1; }
[ "$elapsed" -lt 3000 ] || { echo "second start took ${elapsed} ms"; exit 1; }
kill -0 "$first" || { echo "the first instance ended early"; exit 1; }
ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=30 ZANTORIE_TEST_SHOTS="20:$work/other.bmp" "$zantorie" --data "$work/b" --save-dir "$work/save" 2> "$work/b2.err"
if grep -q "既に起動しています" "$work/b2.err"; then echo "other folder beside a running instance: refused"; exit 1; fi
[ -s "$work/other.bmp" ] || { echo "other folder: no frames ran"; exit 1; }
wait "$first" || { echo "the first instance ended with $?"; exit 1; }
first=""
echo "single instance: ok"
