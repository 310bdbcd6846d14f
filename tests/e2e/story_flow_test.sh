#!/usr/bin/env bash
# The demo story through the real binary, headless: a click on the title menu's start button starts
# the story, and clicks on the second choice's place (away from the text window's buttons) move it
# on line by line. The first flow chart plays its prologue, calls the side story and is run again
# from its start when the call returns, shows the counter and the choice, plays the second ending,
# and its end goes back to the boot scene. The order comes from the diagnostic log; the read lists
# of the three scenarios played are written.
# Usage: story_flow_test.sh ZANTORIE DATA
set -euo pipefail
zantorie=$1
data=$2
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A copy: the game runs once per data folder, and other runs use the build's.
cp -r "$data" "$work/data"
data="$work/data"

# The logos and the title's opening pass with clicks; the start button is at (400, 178). Then a
# click every 20 frames at (400, 208): it completes or passes each line, and once the choice has
# unfolded it takes the second choice ("去找她", the second ending).
{
  printf '1 move 20 20\n100 click left\n260 click left\n400 click left\n480 click left\n'
  printf '560 move 400 178\n561 click left\n562 move 400 208\n'
  for frame in $(seq 600 20 1600); do printf '%d click left\n' "$frame"; done
} > "$work/input.txt"
ZANTORIE_LOG=1 ZANTORIE_TEST_FRAMES=1800 ZANTORIE_TEST_INPUT="$work/input.txt" \
  "$zantorie" --data "$data" --save-dir "$work/save" 2> "$work/log.txt"

grep -E 'CFlowChartScene::|CGameModeScene::LoadScenario' "$work/log.txt" | head -10 > "$work/story.txt"
cat > "$work/expected.txt" <<'END'
CFlowChartScene::JumpTo() flow file cfg\flow\0.txt at command 1, call depth 0
CGameModeScene::LoadScenario() scenario scr\prologue.txt
CFlowChartScene::JumpTo() flow file cfg\flow\side.txt at command 1, call depth 1
CGameModeScene::LoadScenario() scenario scr\side.txt
CFlowChartScene::JumpTo() flow file cfg\flow\0.txt at command 1, call depth 0
CGameModeScene::LoadScenario() scenario scr\ending_b.txt
CGameModeScene::LoadScenario() scenario scr\pause.txt
CFlowChartScene::Update() the story has ended
END
head -8 "$work/story.txt" | diff "$work/expected.txt" - || { echo "the story did not play as written"; exit 1; }
for scenario in prologue side ending_b; do
  [ -s "$work/save/read/scr/$scenario.txt" ] || { echo "no read list for $scenario"; exit 1; }
done
echo "story flow: ok"
