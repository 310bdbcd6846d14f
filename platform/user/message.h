// Window messages: for now only the synchronous delivery the shell's dialogs need. The
// application's windows and message queue come later and replace this.
#pragma once

#include "platform/types.h"

inline constexpr UINT WM_USER = 0x0400;

// Calls the handler registered for the window and answers its result; 0 for a window without one.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {

using MessageHandler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers (or, with a null handler, removes) the receiver of the window's messages.
void SetMessageHandler(HWND window, MessageHandler handler);

}  // namespace platform
