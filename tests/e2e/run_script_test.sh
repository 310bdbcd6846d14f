#!/usr/bin/env bash
# scripts/run in a copy of the tree with stand-ins for the installer, cmake and the game: it builds
# only the game and its demo content, from the tree's root, and starts the game in the folder it
# was called from, so that relative paths in the arguments mean what the caller meant.
# Usage: run_script_test.sh SCRIPTS_RUN
set -euo pipefail
script=$1
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/build/release/app" "$work/stubs" "$work/caller/mygame"
cp "$script" "$repo/scripts/run"
printf '#!/bin/sh\necho "install-deps in $PWD" >> "%s/log"\n' "$work" > "$repo/scripts/install-deps"
printf '#!/bin/sh\necho "cmake $* in $PWD" >> "%s/log"\n' "$work" > "$work/stubs/cmake"
printf '#!/bin/sh\necho "game in $PWD with $*" >> "%s/log"\n[ -d mygame ] && echo "mygame found" >> "%s/log"\nexit 7\n' "$work" "$work" \
  > "$repo/build/release/app/zantorie"
chmod +x "$repo/scripts/install-deps" "$work/stubs/cmake" "$repo/build/release/app/zantorie"

code=0
(cd "$work/caller" && PATH="$work/stubs:$PATH" ../repo/scripts/run --data mygame "two words") || code=$?
cat "$work/log"
[ "$code" = 7 ] || { echo "the game's exit code is not passed on: $code"; exit 1; }
expected="install-deps in $repo
cmake --preset release in $repo
cmake --build --preset release --target zantorie demo_data in $repo
game in $work/caller with --data mygame two words
mygame found"
[ "$(cat "$work/log")" = "$expected" ] || { echo "expected:"; echo "$expected"; exit 1; }
echo "scripts/run: ok"
