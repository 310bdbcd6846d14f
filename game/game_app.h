// The game's application: its thread builds and runs the game main object once the main window
// exists. It names and decorates the window, asks before the window closes and keeps full-screen
// switches made with the window's own controls in the settings.
#pragma once

#include <string>

#include "runtime/app_base.h"

class CGameApp : public CApp {
public:
    void Main() override;
    void OnSetupWindow(CWindowParams& params) override;
    bool CanClose() override;
    void OnFullScreenChanged(int bitsPerPixel) override;

    // The window title for the content found: the game's title, with an edition suffix when an
    // animation pack is present.
    static std::string WindowTitle();

    // How the close question is put: the system's message box unless a test puts it itself (null
    // restores the message box).
    using QuestionFunction = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    static void SetQuestionFunction(QuestionFunction function);
};
