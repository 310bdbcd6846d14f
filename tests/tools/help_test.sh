#!/usr/bin/env bash
# Every tool and demo program, run from the one folder they are built into: --help prints the usage
# on stdout and ends with 0 (without a display too); a wrong call prints it on stderr and ends
# with 2. zt-transition without arguments prints its usage and writes nothing.
# Usage: help_test.sh BIN_FOLDER ZANTORIE
set -uo pipefail
bin=$(realpath "$1")
zantorie=$(realpath "$2")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

# program | a wrong call (words split on blanks; empty for no arguments at all)
table="
$zantorie|--data
$zantorie|--save-dir=
$bin/zt-archive|
$bin/zt-archive|frobnicate x
$bin/zt-archive|list
$bin/zt-script|
$bin/zt-script|compile only-one
$bin/zt-store|
$bin/zt-store|show x.sav
$bin/zt-store|set x.sav
$bin/zt-image|
$bin/zt-image|frobnicate
$bin/zt-stage|
$bin/zt-stage|--data
$bin/zt-make-content|
$bin/zt-make-content|no-such-topic
$bin/zt-probe|
$bin/zt-probe|frobnicate
$bin/zt-transition|
$bin/zt-transition|--bpp 8
$bin/zt-transition|--softness soft
$bin/zt-transition|--frobnicate
$bin/zt-transition-demo|--data
$bin/zt-widgets-demo|--cdrom
$bin/sound_demo|--check
$bin/movie_demo|--check only-one
"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
while IFS='|' read -r program wrong; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  [ -x "$program" ] || { fail "$name is not in $(dirname "$program")"; continue; }
  mkdir -p "$work/cwd"
  # --help needs no display, data folder or anything else.
  (cd "$work/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program" --help \
     > "$work/out" 2> "$work/err")
  code=$?
  [ "$code" = 0 ] || fail "$name --help ended with $code"
  grep -q "^usage:" "$work/out" && grep -q "$name" "$work/out" || fail "$name --help printed no usage on stdout: $(head -c 300 "$work/out")"
  [ ! -s "$work/err" ] || fail "$name --help wrote to stderr: $(head -c 300 "$work/err")"

  # shellcheck disable=SC2086
  (cd "$work/cwd" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 "$program" $wrong > "$work/out" 2> "$work/err")
  code=$?
  [ "$code" = 2 ] || fail "$name $wrong ended with $code, not 2"
  grep -q "^usage:" "$work/err" || fail "$name $wrong printed no usage on stderr: $(head -c 300 "$work/err")"
  [ ! -s "$work/out" ] || fail "$name $wrong wrote to stdout: $(head -c 300 "$work/out")"
  [ -z "$(ls -A "$work/cwd")" ] || fail "$name $wrong wrote into the current folder: $(ls -A "$work/cwd")"
  rm -rf "$work/cwd"
done <<< "$table"
[ "$failed" = 0 ] || exit 1
echo "help and wrong calls: ok"
