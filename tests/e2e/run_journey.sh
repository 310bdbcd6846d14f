#!/usr/bin/env bash
# Runs one journey of journeys/ (see lib.sh) on the demo data and checks it.
# Usage: run_journey.sh NAME ZANTORIE ZT-PROBE ZT-MAKE-CONTENT DEMO-DATA [VARIANT [ZT-STORE]]
# VARIANT: bpp16, bpp24 or bpp32 runs it on a desktop of that depth; fullscreen switches to full
# screen in its first frame (the window's maximise) and, given ZT-STORE, checks that the settings
# kept the full-screen mode at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1 zantorie=$2 probe=$3 make_content=$4 demo_data=$5 variant=${6:-} store=${7:-}
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
data=$demo_data
frames=1200 shots="" messagebox="" input="$name.txt" desktop_bpp=""
prepare() { :; }
# shellcheck source=lib.sh
source "$here/lib.sh"
# shellcheck disable=SC1090
source "$here/journeys/$name.sh"
# Every run has a data folder of its own: the game refuses a second instance on one folder, and
# journeys run side by side.
e2e_copy_data
prepare
input_file="$here/journeys/$input"
case "$variant" in
"") ;;
bpp16 | bpp24 | bpp32) desktop_bpp=${variant#bpp} ;;
fullscreen)
    { echo "1 maximize"; cat "$input_file"; } > "$work/input.txt"
    input_file="$work/input.txt"
    ;;
*) e2e_fail "unknown variant $variant" ;;
esac
e2e_run "$input_file"
check
if [ "$variant" = fullscreen ] && [ -n "$store" ]; then
    "$store" dump "$work/save/cfg.sav" | grep -q '"0": 32,' || e2e_fail "the game did not keep to full screen"
fi
echo "journey $name${variant:+ ($variant)}: ok"
