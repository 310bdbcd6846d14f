// A game text (a name from an archive, a script or a save, in the game's code page) as the tools
// print it to a terminal: its characters as UTF-8, as long as every one is printable. A damaged
// name can hold control bytes or bytes that are no character at all; such a name is printed in
// double quotes with those bytes as \xHH (and a backslash of its own as \\), so that nothing of it
// reaches the terminal raw. A name with a double quote of its own (which no name of the system
// holds) takes the quoted form too, with the quote as \": a name shown without quotes is always
// the name as it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/codepage.h"

namespace terminal_text {

namespace detail {

constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
constexpr bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// The length of the character at the start of bytes in the code page (its superset's four-byte
// form included), or 0 when the bytes there are no character.
inline size_t CharacterLength(std::string_view bytes)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0) < 0x80) return 1;
    if (!platform::IsCodePageLeadByte(at(0)) || bytes.size() < 2) return 0;
    if (IsTrailByte(at(1))) return 2;
    if (IsDigit(at(1)) && bytes.size() >= 4 && platform::IsCodePageLeadByte(at(2)) && IsDigit(at(3))) return 4;
    return 0;
}

// A character a terminal shows as it is: no C0 or C1 control, no DEL.
inline bool IsPrintable(std::string_view utf8)
{
    if (utf8.size() == 1) return static_cast<unsigned char>(utf8[0]) >= 0x20 && utf8[0] != 0x7F;
    // U+0080 to U+009F are C2 80 to C2 9F.
    return !(utf8.size() == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0);
}

}  // namespace detail

// UTF-8 text holds a C1 control (U+0080 to U+009F), which some terminals obey as they do escape
// sequences. The code page's superset can encode them, so converted game text can hold them.
inline bool HasC1Control(std::string_view utf8)
{
    for (size_t i = 0; i + 1 < utf8.size(); ++i) {
        if (static_cast<unsigned char>(utf8[i]) == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return true;
    }
    return false;
}

inline std::string Name(std::string_view bytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string plain;    // the name as it is shown when every character is printable
    std::string escaped;  // the quoted form
    bool clean = true;
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = detail::CharacterLength(bytes.substr(i));
        std::string utf8;
        if (length > 0 && platform::CodePageToUtf8(bytes.substr(i, length), utf8) && detail::IsPrintable(utf8)) {
            plain += utf8;
            if (utf8 == "\"") clean = false;
            if (utf8 == "\"" || utf8 == "\\") escaped += '\\';
            escaped += utf8;
            i += length;
            continue;
        }
        // One byte escaped; the next may start a character again.
        clean = false;
        const auto b = static_cast<unsigned char>(bytes[i]);
        escaped += "\\x";
        escaped += hex[b >> 4];
        escaped += hex[b & 15];
        ++i;
    }
    return clean ? plain : "\"" + escaped + "\"";
}

}  // namespace terminal_text
