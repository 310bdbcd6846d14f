#!/usr/bin/env bash
# A second start on the same data folder ends with 0 at once; a start on another folder runs.
# Usage: single_instance_test.sh ZANTORIE HOLD_MUTEX
set -euo pipefail
zantorie=$1
hold=$2
work=$(realpath "$(mktemp -d)")
trap 'exec 3>&- 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/b"

# The guard is named after the program's path as the system sees it: Z: drive, slashes.
name="Z:$work/a/$(basename "$zantorie")"
exec 3> >("$hold" "$name" > "$work/held")
for _ in $(seq 100); do [ -s "$work/held" ] && break; sleep 0.05; done
[ -s "$work/held" ] || { echo "the mutex holder did not start"; exit 1; }

ZANTORIE_LOG=1 "$zantorie" --data "$work/a" --save-dir "$work/save" 2> "$work/a.err"
grep -q "WinMain() 既に起動しています" "$work/a.err" || { echo "same folder: not refused"; cat "$work/a.err"; exit 1; }

ZANTORIE_LOG=1 "$zantorie" --data "$work/b" --save-dir "$work/save" 2> "$work/b.err"
if grep -q "既に起動しています" "$work/b.err"; then echo "other folder: refused"; exit 1; fi
echo "single instance: ok"
