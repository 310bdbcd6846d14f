#!/usr/bin/env bash
# The transition tool writes a sheet a mode (modes -1 to 34, three progresses side by side) and,
# with --frames, one file a mode and progress; bad options are refused.
# Usage: transition_tool_test.sh ZT_TRANSITION
set -euo pipefail
tool=$1
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

"$tool" --size 64x48 --bpp 16 --out "$work"
[ "$(ls "$work"/sheet_*.bmp | wc -l)" = 36 ] || { echo "not 36 sheets"; exit 1; }
[ -s "$work/sheet_m01.bmp" ] && [ -s "$work/sheet_34.bmp" ] || { echo "sheets of -1 and 34 missing"; exit 1; }
# A sheet holds three 64-pixel frames and two 8-pixel gaps: 208 x 48 at 24 bits.
[ "$(stat -c %s "$work/sheet_01.bmp")" = $(( 54 + 624 * 48 )) ] || { echo "sheet size"; exit 1; }
# Mode 0 draws nothing: its sheet is the black frames on the grey background; the cross-fade's is not.
cmp -s "$work/sheet_00.bmp" "$work/sheet_01.bmp" && { echo "mode 1 drew nothing"; exit 1; }

mkdir "$work/frames"
"$tool" --size 64x48 --modes 1,2 --progress 0,1024 --frames --out "$work/frames"
[ "$(ls "$work/frames" | wc -l)" = 4 ] || { echo "not 4 frames"; exit 1; }
# At 1024 both modes show the new picture.
cmp -s "$work/frames/mode_01_p1024.bmp" "$work/frames/mode_02_p1024.bmp" || { echo "the ends differ"; exit 1; }

if "$tool" --bpp 8 --out "$work" 2> /dev/null; then echo "a bad depth was taken"; exit 1; fi
echo "transition tool: ok"
