#!/usr/bin/env bash
# Tool mode end to end: a peer standing for the script tool (tool_peer) names "scr\prologue.txt" in
# the shared block; the game started with "SCRIPT_TOOL_EXECUTE" plays that scenario alone (no boot
# scene, no flow chart), closes by itself at its end with exit code 0, and the block shows the
# command ids as they ran: in the script's order, its text lines among them, its last command last,
# and both "ended" flags set. Another game running beside it with another runtime folder leaves
# the block alone.
# Usage: tool_mode_test.sh ZANTORIE TOOL_PEER ZT_SCRIPT DEMO_DATA
set -euo pipefail
zantorie=$1 peer=$2 script_tool=$3 demo_data=$4
work=$(realpath "$(mktemp -d)")
trap 'kill $(jobs -p) 2> /dev/null || true; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The block and its mutex live in the runtime folder: one of the test's own, so that no other run
# of the game on this machine meets them.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cp -r "$demo_data" "$work/data"

# The scenario's commands, in the order their "next" links run them: ids, and the ids of text lines.
"$script_tool" text "$work/data/scr/prologue.txt" > "$work/prologue.txt"
order=$(awk '{ kind[$2] = $1; for (i = 3; i <= NF; i++) if ($i ~ /^next=/) next_of[$2] = substr($i, 6) }
             END { id = 1; while (id != "" && !(id in seen)) { seen[id] = 1; printf "%s:%s ", id, kind[id]; id = next_of[id] } }' \
        "$work/prologue.txt")
echo "the scenario runs (id:kind) $order"

"$peer" 'scr\prologue.txt' 60 > "$work/peer.txt" &
peer_pid=$!
for _ in $(seq 200); do grep -q ready "$work/peer.txt" 2> /dev/null && break; sleep 0.05; done
grep -q ready "$work/peer.txt" || { echo "the peer did not start"; exit 1; }

# Another game beside it, keeping its lock files in another runtime folder (as a run of another
# session would): it must not take the block away from the peer and the game.
mkdir -m 700 "$work/run2"
cp -r "$demo_data" "$work/data2"
XDG_RUNTIME_DIR="$work/run2" ZANTORIE_TEST_FRAMES=600 ZANTORIE_TEST_SHOTS="5:$work/bystander.bmp" \
    "$zantorie" --data "$work/data2" --save-dir "$work/save2" > /dev/null 2>&1 &
for _ in $(seq 400); do [ -s "$work/bystander.bmp" ] && break; sleep 0.05; done
[ -s "$work/bystander.bmp" ] || { echo "the other game runs no frames"; exit 1; }

# Clicks advance the text lines.
for frame in $(seq 30 20 2000); do printf '%d move 400 300\n%d click left\n' "$frame" "$frame"; done > "$work/input.txt"
frames=4000
start=$(date +%s%N)
code=0
ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=$frames ZANTORIE_TEST_INPUT="$work/input.txt" \
    "$zantorie" --data "$work/data" --save-dir "$work/save" SCRIPT_TOOL_EXECUTE > "$work/stdout.txt" 2> "$work/log.txt" || code=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$code" = 0 ] || { cat "$work/log.txt"; echo "the game ended with $code"; exit 1; }
[ "$elapsed" -lt $(( frames * 1000 / 60 * 3 / 4 )) ] || { echo "the game did not close at the scenario's end ($elapsed ms)"; exit 1; }
wait "$peer_pid" || { cat "$work/peer.txt"; echo "the peer never saw the game"; exit 1; }
cat "$work/peer.txt"

grep -q 'LoadScenario() scenario scr\\prologue.txt$' "$work/log.txt" || { cat "$work/log.txt"; echo "the named scenario was not played"; exit 1; }
grep -q 'scenario scr\\prologue.txt has ended' "$work/log.txt" || { echo "the scenario did not end"; exit 1; }
! grep -q 'CFlowChartScene::JumpTo' "$work/log.txt" || { echo "tool mode ran the flow chart"; exit 1; }
grep -qx 'attached 1' "$work/peer.txt" || { echo "the game did not attach"; exit 1; }
grep -qx 'ended 1 1' "$work/peer.txt" || { echo "the game did not mark its end"; exit 1; }

read -r -a seen <<< "$(sed -n 's/^ids//p' "$work/peer.txt")"
last_seen=$(sed -n 's/^last //p' "$work/peer.txt")
# Every id seen is a command of the scenario, in the order they run; every text line is seen (each
# waits for its click); the last command's id stays in the block.
awk -v order="$order" -v seen="${seen[*]}" -v last="$last_seen" 'BEGIN {
    n = split(order, steps, " "); for (i = 1; i <= n; i++) { split(steps[i], p, ":"); pos[p[1]] = i; kind[p[1]] = p[2]; final = p[1] }
    m = split(seen, ids, " "); at = 0
    for (j = 1; j <= m; j++) {
        if (!(ids[j] in pos)) { print "id " ids[j] " is not a command of the scenario"; exit 1 }
        if (pos[ids[j]] <= at) { print "id " ids[j] " ran out of order"; exit 1 }
        at = pos[ids[j]]; got[ids[j]] = 1
    }
    for (id in kind) if (kind[id] == 2 && !(id in got)) { print "the text line " id " was not seen"; exit 1 }
    if (last != final) { print "the block ends at " last ", not at the last command " final; exit 1 }
}' || exit 1
echo "tool mode: ok"
