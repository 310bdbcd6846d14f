#!/usr/bin/env bash
# Pictures of 8, 24 and 32 bits with and without ".alp" planes, packed into bg.pak, load through the
# archive into 15, 16, 24 and 32 bits and save as BMPs that hold the source's pixels: exactly at
# 24 and 32 bits, to the format's precision at 15 and 16.
set -euo pipefail
image=$1
archive=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/bg" "$work/game"
"$image" pattern 145 109 24 "$work/src/bg/ev01.bmp" --alpha
"$image" pattern 33 7 32 "$work/src/bg/ev02.bmp" --alpha
"$image" pattern 13 5 8 "$work/src/bg/ev03.bmp"
"$archive" pack "$work/src/bg" "$work/game/bg.pak" >/dev/null
for depth in 15 16 24 32; do
  for n in 1 2 3; do
    out="$work/out_${n}_${depth}.bmp"
    info=$("$image" load --data "$work/game" "bg\\ev0$n.bmp" "$depth" "$out")
    echo "$info"
    grep -q " $depth bits" <<<"$info"
    if [ "$n" = 3 ]; then grep -q "alpha plane no" <<<"$info"; else grep -q "alpha plane yes" <<<"$info"; fi
    "$image" compare "$work/src/bg/ev0$n.bmp" "$out" "$depth"
  done
done
# The saved 145x109 picture is 54 + 436 x 109 bytes.
[ "$(stat -c %s "$work/out_1_24.bmp")" = 47578 ]
# A DIB-section surface loads the same.
"$image" load --data "$work/game" --dib 'bg\ev01.bmp' 16 "$work/dib.bmp" >/dev/null
"$image" compare "$work/src/bg/ev01.bmp" "$work/dib.bmp" 16
# A missing picture fails.
if "$image" load --data "$work/game" 'bg\none.bmp' 24 2>/dev/null; then exit 1; fi
echo "image round trip: ok"
