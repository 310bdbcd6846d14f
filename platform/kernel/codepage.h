// The game's multibyte code page at the layer's edge. Text inside the system is multibyte (a byte
// from 0x81 to 0xFE starts a two-byte character); file names on disk, tool arguments and dialog
// texts are UTF-8. Conversion uses GB18030, the superset of the game's code page that covers all
// of Unicode, so every valid UTF-8 host path has an internal form and converts back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The double-byte rule of the game's code page.
constexpr bool IsCodePageLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// False (output unspecified) when the text is not valid in the source encoding. Pure ASCII text
// is copied without conversion.
bool CodePageToUtf8(std::string_view text, std::string& utf8);
bool Utf8ToCodePage(std::string_view utf8, std::string& text);

}  // namespace platform
