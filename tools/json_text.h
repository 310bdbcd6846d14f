// A game text as a JSON string, shared by the tools' dumps: text valid in the game's code page
// appears as UTF-8; the bytes of any other text appear one by one as \u00XX.
#pragma once

#include <string>

#include "platform/kernel/codepage.h"

namespace json_text {

inline std::string Quote(const std::string& bytes)
{
    std::string utf8;
    const bool text = platform::CodePageToUtf8(bytes, utf8);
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
        else if (b < 0x20 || (b >= 0x80 && !text)) {
            out += "\\u00";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else out.push_back(c);
    }
    return out + "\"";
}

}  // namespace json_text
