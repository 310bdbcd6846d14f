// Wide strings as the movie interfaces take them (file and filter names), and the conversions
// from and to the game's multibyte code page. WCHAR holds one Unicode code point.
#pragma once

#include <string>

#include "platform/types.h"

using WCHAR = wchar_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

inline constexpr UINT CP_ACP = 0;       // the game's code page
inline constexpr UINT CP_UTF8 = 65001;

// bytes -1: the text ends at its terminator, which is converted too. wideChars 0: answers the size
// needed. 0 on failure (invalid text, unknown code page, a buffer too small: nothing useful written).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR wide, int wideChars);
// The reverse; characters the code page lacks fail the call (no default character is used).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideChars, LPSTR text, int bytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

namespace platform {
// The wide text as a string in the game's code page; false when it has no form there.
bool WideToCodePage(LPCWSTR wide, std::string& text);
}  // namespace platform
