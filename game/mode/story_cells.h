// The live store's cells of the story mode.
#pragma once

namespace story_cells {
inline constexpr int kFlowFile = 0;          // string: the current flow file
inline constexpr int kScenarioFile = 1;      // string: the current scenario file
inline constexpr int kChoiceText = 40;       // strings 40-44: the offered choices
inline constexpr int kVariableBase = 50;     // ints 50 + n: VAR[n] (flags FLG[n] are ints n)
inline constexpr int kChosenIndex = 60;
inline constexpr int kReturnFile = 80;       // strings 80 + d: the file to return to from level d + 1
inline constexpr int kQuake = 109;           // kind in the low 16 bits, bit 16 while quaking
inline constexpr int kFlowPosition = 140;
inline constexpr int kScenarioPosition = 141;
inline constexpr int kCallDepth = 142;
inline constexpr int kChoiceCount = 144;
inline constexpr int kSubScene = 145;
inline constexpr int kReplayMode = 147;
inline constexpr int kSkipMode = 148;
inline constexpr int kAutoMode = 149;
inline constexpr int kLoadedFromSave = 150;
inline constexpr int kChoiceCommand = 157;
inline constexpr int kWindowShown = 159;    // the text-window panel shown
inline constexpr int kSecondRoute = 190;
inline constexpr int kReplayPending = 192;   // then 193 category, 194 item
inline constexpr int kReplayCategory = 193;
inline constexpr int kReplayItem = 194;
inline constexpr int kReplayTargetCategory = 18;  // settings items set by the gallery
inline constexpr int kReplayTargetItem = 19;
}  // namespace story_cells
