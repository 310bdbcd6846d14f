// The input method's entry into the window system (platform/imm fills it in). Text that SDL reports
// typed or being composed is offered to it first; only text it declines becomes WM_CHAR. It takes
// the text by posting WM_IME_DELIVER to the window, whose DefWindowProcA hands the message back to
// it, so that the IME messages it then sends come in order with the window's other input.
#pragma once

#include "platform/types.h"

// The layer's own message (unused by Windows): a queued piece of input-method text.
inline constexpr UINT WM_IME_DELIVER = 0x028F;

namespace platform::user {

struct ImeHooks {
    // Typed or committed text (UTF-8) for a window; true when taken.
    bool (*text)(HWND window, const char* utf8) = nullptr;
    // The composition being edited (UTF-8, the cursor in characters); true when taken.
    bool (*editing)(HWND window, const char* utf8, int cursor) = nullptr;
    // DefWindowProcA's answer to WM_IME_DELIVER.
    LRESULT (*deliver)(HWND window, WPARAM wParam, LPARAM lParam) = nullptr;
};

void SetImeHooks(const ImeHooks& hooks);
ImeHooks GetImeHooks();

}  // namespace platform::user
