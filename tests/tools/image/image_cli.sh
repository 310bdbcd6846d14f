#!/usr/bin/env bash
# The image tool's command line: --help on stdout with exit code 0, a wrong call's usage on stderr
# with 2, and a refused picture named with the reason (and logged with ZANTORIE_LOG=1).
set -euo pipefail
image=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$image" --help >"$work/out" 2>"$work/err"
grep -q "usage:" "$work/out"
[ ! -s "$work/err" ]
"$image" load --help >"$work/out" 2>"$work/err"
grep -q "zt-image load" "$work/out"

for call in "" "frobnicate" "load" "load a.bmp 17" "pattern 0 4 24 x.bmp" "compare a.bmp"; do
  status=0
  # shellcheck disable=SC2086  # the words of the call are meant to split
  "$image" $call >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || { echo "'zt-image $call' ended with $status, not 2" >&2; exit 1; }
  grep -q "usage:" "$work/err"
  [ ! -s "$work/out" ]
done

mkdir -p "$work/game"
"$image" pattern 4 4 24 "$work/game/good.bmp"
# The same picture as 16 bits a pixel (the bit count at offset 28).
cp "$work/game/good.bmp" "$work/game/sixteen.bmp"
printf '\x10' | dd of="$work/game/sixteen.bmp" bs=1 seek=28 conv=notrunc status=none
# A small file that claims 30000 x 17000 pixels (width at offset 18, height at 22).
cp "$work/game/good.bmp" "$work/game/huge.bmp"
printf '\x30\x75\x00\x00\x68\x42\x00\x00' | dd of="$work/game/huge.bmp" bs=1 seek=18 conv=notrunc status=none

expect_refusal() {  # NAME REASON
  local status=0
  ZANTORIE_LOG=1 "$image" load --data "$work/game" "$1" 24 >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || { echo "loading $1 ended with $status" >&2; cat "$work/err" >&2; exit 1; }
  grep -q "zt-image: cannot load $1: .*$2" "$work/err" || { echo "no reason for $1:" >&2; cat "$work/err" >&2; exit 1; }
  grep -q "CDIBImage::Load() $1 is refused: .*$2" "$work/err" || { echo "no log line for $1:" >&2; cat "$work/err" >&2; exit 1; }
}
expect_refusal sixteen.bmp "biBitCount 16"
expect_refusal huge.bmp "30000x17000"
expect_refusal missing.bmp "cannot be opened"
"$image" load --data "$work/game" good.bmp 24 >/dev/null
status=0
"$image" compare "$work/game/sixteen.bmp" "$work/game/good.bmp" 24 2>"$work/err" || status=$?
[ "$status" = 1 ]
grep -q "biBitCount 16" "$work/err"
echo "image command line: ok"
