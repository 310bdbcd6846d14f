#!/usr/bin/env bash
# Runs one journey of journeys/ (see lib.sh) on the demo data and checks it.
# Usage: run_journey.sh NAME ZANTORIE ZT-PROBE ZT-MAKE-CONTENT DEMO-DATA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1 zantorie=$2 probe=$3 make_content=$4 demo_data=$5
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
data=$demo_data
frames=1200 shots="" messagebox="" input="$name.txt"
prepare() { :; }
# shellcheck source=lib.sh
source "$here/lib.sh"
# shellcheck disable=SC1090
source "$here/journeys/$name.sh"
# Every run has a data folder of its own: the game refuses a second instance on one folder, and
# journeys run side by side.
e2e_copy_data
prepare
e2e_run "$here/journeys/$input"
check
echo "journey $name: ok"
