// Message boxes over SDL's message box. While one is shown, the calling thread keeps handling the
// messages of its windows (as a modal loop does), so a window can still be painted and a second
// close request reaches its window while the first one's question is open.
//
// Without a display (the dummy or offscreen video driver, or no X11 or Wayland display), or while a
// test has set an answer, the box answers at once without blocking: the test's answer, else the
// default button (MB_DEFBUTTON1 to 3 of the buttons shown). The text is then written as a diagnostic.
// On a thread other than the one that runs SDL video (whose state SDL's box would touch) while video
// runs, the box also answers its default button at once, its text written to stderr.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONSTOP = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The text and caption are the system's own (UTF-8 in our sources) or game texts (the game's code
// page): text that is valid UTF-8 is shown as it is, anything else is converted from the code page.
// Answers the button chosen; closing the box answers IDCANCEL where there is a Cancel button (IDOK
// for MB_OK, IDNO for MB_YESNO). A box the desktop cannot show (SDL finds no way to) answers its
// default button at once, its text written to stderr.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform::test {

// From now on every message box answers this at once (0: show boxes again). Also read from
// ZANTORIE_TEST_MESSAGEBOX (a number, or ok/cancel/yes/no/abort/retry/ignore).
void SetMessageBoxAnswer(int answer);

// The boxes answered since the start, and the last one's text, caption and type.
struct MessageBoxRecord {
    unsigned count = 0;
    std::string text;
    std::string caption;
    UINT type = 0;
};
MessageBoxRecord GetMessageBoxRecord();

}  // namespace platform::test
