// A game text as a JSON string, shared by the tools' dumps: text valid in the game's code page
// appears as UTF-8; the bytes of any other text (or of text with C1 controls, which must not reach
// a terminal raw) appear one by one as \u00XX. Control characters and DEL are always escaped.
#pragma once

#include <string>

#include "platform/kernel/codepage.h"
#include "tools/terminal_text.h"

namespace json_text {

inline std::string Quote(const std::string& bytes)
{
    std::string utf8;
    const bool text = platform::CodePageToUtf8(bytes, utf8) && !terminal_text::HasC1Control(utf8);
    const std::string& source = text ? utf8 : bytes;
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : source) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (b < 0x20 || b == 0x7F || (b >= 0x80 && !text)) {
            out += "\\u00";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else out.push_back(c);
    }
    return out + "\"";
}

}  // namespace json_text
