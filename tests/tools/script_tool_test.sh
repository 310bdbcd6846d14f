#!/bin/bash
# The script tool compiles a text script, dumps it back to the same commands (as text and as JSON),
# and compiles that dump into the same bytes.
set -euo pipefail
tool=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" compile "$source" "$work/a.scr"
"$tool" text "$work/a.scr" > "$work/a.txt"
grep -v '^#' "$source" > "$work/expected.txt"
diff -u "$work/expected.txt" "$work/a.txt"

"$tool" compile "$work/a.txt" "$work/b.scr"
cmp "$work/a.scr" "$work/b.scr"

"$tool" dump "$work/a.scr" > "$work/a.json"
grep -q '"count": 5' "$work/a.json"
grep -q '"id": 3, "kind": 10, "grid": \[1, 2\]' "$work/a.json"
grep -q '"label": "■■標準開始位置■■"' "$work/a.json"
grep -q '"say \\"hi\\"\\\\n"' "$work/a.json"
grep -q '"\\u00ff\\u0001"' "$work/a.json"
grep -q '"links": \[6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4294967295\]' "$work/a.json"

# A file that is not a whole script is refused.
head -c 100 "$work/a.scr" > "$work/cut.scr"
if "$tool" dump "$work/cut.scr" 2>/dev/null; then echo "a cut script was accepted"; exit 1; fi
if "$tool" compile /dev/null 2>/dev/null; then echo "a bad command line was accepted"; exit 1; fi
echo ok
