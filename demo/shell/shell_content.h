// The game shell's demo content: what the boot, title, title menu and confirm dialog screens load,
// the system sounds, the opening movie and the optional animation packs. The sizes here are the
// pictures' (their places are the screens'); the tests of the maker and the end-to-end tests
// check the pictures against them.
#pragma once

#include <vector>

#include "tools/content/output.h"

namespace shell_content {

inline constexpr int kTitleLogoWidth = 176;   // at (312, 24)
inline constexpr int kTitleLogoHeight = 128;
inline constexpr int kStripHeight = 32;       // 800 wide at (0, 568)
inline constexpr int kPromptWidth = 256;      // at (272, 512)
inline constexpr int kPromptHeight = 32;
inline constexpr int kMenuCellHeight = 40;    // menu buttons: one column of five cells
inline constexpr int kQuestionWidth = 304;    // at (248, 213)
inline constexpr int kQuestionHeight = 112;
inline constexpr int kDialogButtonWidth = 64; // yes at (328, 276), no at (408, 276)
inline constexpr int kDialogButtonCellHeight = 32;
inline constexpr int kYesInQuestionX = 80;    // the buttons' places inside the question picture
inline constexpr int kNoInQuestionX = 160;
inline constexpr int kButtonsInQuestionY = 63;
inline constexpr DWORD kColorKey = 0x00FF00;  // the surfaces' default key, green

struct CMenuButton {
    const char* picture;
    int width;
    const char* label;
};
// The title menu's eleven buttons in the menu's order (the last is the anime gallery's).
const std::vector<CMenuButton>& MenuButtons();

bool MakePictures(content::CContentOutput& out);
bool MakeSystemSounds(content::CContentOutput& out);

}  // namespace shell_content
