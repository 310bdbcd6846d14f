// The input method: one input context per window, open or closed, with its composition string,
// cursor and result string in the game's code page.
//
// While a window's context is open, text that SDL reports reaches the window as IME messages
// instead of WM_CHAR: a system input method's composition (SDL text editing) as
// WM_IME_STARTCOMPOSITION, then WM_IME_COMPOSITION with GCS_COMPSTR | GCS_CURSORPOS for each change,
// and on commit WM_IME_COMPOSITION with GCS_RESULTSTR and WM_IME_ENDCOMPOSITION; without an input
// method each piece of typed text arrives as a composition that ends at once. The messages are sent
// while the window's own queue reaches the text, so they keep their order with key messages, and
// ImmGetCompositionStringA answers the state of the message being handled. Characters the game's
// code page cannot hold become "?".
//
// Not supported: candidate windows and WM_IME_NOTIFY, reading strings other than the composition
// itself, conversion modes; the composition window is only recorded (a system input method places
// its own window).
#pragma once

#include "platform/types.h"
#include "platform/user/message.h"

inline constexpr DWORD GCS_COMPREADSTR = 0x0001;
inline constexpr DWORD GCS_COMPREADATTR = 0x0002;
inline constexpr DWORD GCS_COMPREADCLAUSE = 0x0004;
inline constexpr DWORD GCS_COMPSTR = 0x0008;
inline constexpr DWORD GCS_COMPATTR = 0x0010;
inline constexpr DWORD GCS_COMPCLAUSE = 0x0020;
inline constexpr DWORD GCS_CURSORPOS = 0x0080;
inline constexpr DWORD GCS_DELTASTART = 0x0100;
inline constexpr DWORD GCS_RESULTREADSTR = 0x0200;
inline constexpr DWORD GCS_RESULTREADCLAUSE = 0x0400;
inline constexpr DWORD GCS_RESULTSTR = 0x0800;
inline constexpr DWORD GCS_RESULTCLAUSE = 0x1000;

inline constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
inline constexpr DWORD CPS_COMPLETE = 0x0001;
inline constexpr DWORD CPS_CONVERT = 0x0002;
inline constexpr DWORD CPS_REVERT = 0x0003;
inline constexpr DWORD CPS_CANCEL = 0x0004;

inline constexpr DWORD CFS_DEFAULT = 0x0000;
inline constexpr DWORD CFS_RECT = 0x0001;
inline constexpr DWORD CFS_POINT = 0x0002;
inline constexpr DWORD CFS_FORCE_POSITION = 0x0020;

inline constexpr WPARAM IMN_CHANGECANDIDATE = 0x0003;
inline constexpr WPARAM IMN_CLOSECANDIDATE = 0x0004;
inline constexpr WPARAM IMN_OPENCANDIDATE = 0x0005;

inline constexpr LONG IMM_ERROR_NODATA = -1;
inline constexpr LONG IMM_ERROR_GENERAL = -2;

struct COMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};

// The window's context (made at the first call); null for a window that does not exist.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
BOOL ImmGetOpenStatus(HIMC context);
// Closing a context that is composing cancels the composition.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
// NI_COMPOSITIONSTR with CPS_CANCEL drops the composition (WM_IME_ENDCOMPOSITION with no result),
// with CPS_COMPLETE commits it as the result; FALSE for anything else.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
// GCS_COMPSTR and GCS_RESULTSTR (and their reading forms): the string's length in bytes with a
// null buffer or a length of 0, else the bytes copied (at most length, no terminator added);
// GCS_COMPATTR one attribute byte per byte, GCS_COMPCLAUSE and GCS_RESULTCLAUSE one clause;
// GCS_CURSORPOS the cursor's byte offset in the composition. IMM_ERROR_GENERAL for a bad context
// or another index.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD length);

namespace platform::test {
// The text events of SDL, as the window system hands them over: typed or committed text, and the
// composition being edited with its cursor in characters. Answers whether an open context took it.
bool InjectImeText(HWND window, const char* utf8);
bool InjectImeEditing(HWND window, const char* utf8, int cursor);
}  // namespace platform::test
