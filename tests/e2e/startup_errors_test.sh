#!/usr/bin/env bash
# The real binary says why it does not start, in one line on stderr, and ends at once with a
# non-zero code: without a display (and no SDL video driver chosen), and with a bad test hook
# value (exit 2, instead of running without the limit, the shots or the depth the caller asked
# for). A chosen driver still runs headless.
# Usage: startup_errors_test.sh ZANTORIE
set -uo pipefail
zantorie=$1
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs the game with the environment changes given; sets code, and the files out and err.
run() {
  start=$(date +%s%N)
  env "$@" timeout 30 "$zantorie" --data "$work/data" --save-dir "$work/save" > "$work/out" 2> "$work/err"
  code=$?
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
}

# No display: ends at once with one line that says so.
run -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ZANTORIE_TEST_FRAMES=100000
[ "$code" != 0 ] && [ "$code" != 124 ] || fail "without a display the run ended with $code"
[ "$(wc -l < "$work/err")" = 1 ] || fail "without a display stderr has $(wc -l < "$work/err") lines: $(cat "$work/err")"
grep -q "no display found" "$work/err" || fail "without a display: $(cat "$work/err")"
[ "$elapsed" -lt 5000 ] || fail "without a display the run took ${elapsed} ms"
# Empty variables are no display either.
run DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy ZANTORIE_TEST_FRAMES=100000
[ "$code" != 0 ] && [ "$code" != 124 ] && grep -q "no display found" "$work/err" || fail "empty display variables: $code $(cat "$work/err")"

# A driver chosen on purpose runs without a display.
for driver in dummy offscreen; do
  run -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy ZANTORIE_TEST_FRAMES=5
  [ "$code" = 0 ] || fail "SDL_VIDEODRIVER=$driver ended with $code: $(cat "$work/err")"
done

# Bad hook values: variable | value. Each run would otherwise go on for 100000 frames (or for ever).
while IFS='|' read -r variable value; do
  [ -n "$variable" ] || continue
  frames=ZANTORIE_TEST_FRAMES=100000
  [ "$variable" = ZANTORIE_TEST_FRAMES ] && frames=
  run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $frames "$variable=$value"
  [ "$code" = 2 ] || fail "$variable=$value ended with $code, not 2"
  grep -q "^$variable: " "$work/err" || fail "$variable=$value is not reported: $(cat "$work/err")"
  [ "$elapsed" -lt 10000 ] || fail "$variable=$value took ${elapsed} ms"
done <<'EOF_TABLE'
ZANTORIE_TEST_FRAMES|abc
ZANTORIE_TEST_FRAMES|12abc
ZANTORIE_TEST_FRAMES|0
ZANTORIE_TEST_FRAMES|-5
ZANTORIE_TEST_SHOTS|shot.bmp
ZANTORIE_TEST_SHOTS|x:shot.bmp
ZANTORIE_TEST_SHOTS|5:
ZANTORIE_DESKTOP_BPP|7
ZANTORIE_DESKTOP_BPP|32bits
EOF_TABLE
# An empty value is no value: the hook stays off.
run SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZANTORIE_TEST_FRAMES=5 ZANTORIE_DESKTOP_BPP= ZANTORIE_TEST_SHOTS=
[ "$code" = 0 ] || fail "empty hook values ended with $code: $(cat "$work/err")"

[ "$failed" = 0 ] || exit 1
echo "startup errors: ok"
