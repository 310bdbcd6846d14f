/*
 * Changes or filters multibyte text byte by byte and converts between text and integers. The case,
 * slash and removal functions hand a small mapping to Walk, which copies double-byte characters
 * untouched and asks the mapping about single bytes only. RemoveDoubleBackslash has its own loop
 * because its decision depends on the character before. Nothing is shared between calls, and each
 * result is a new string.
 */
#include "runtime/text.h"

#include <climits>

namespace {

// Copies text, passing each single byte (never a trail byte) through map; map answers the byte to
// write or -1 to drop it. A lead byte at the very end ends the walk and is kept as it is.
template <class Map>
std::string Walk(const std::string& text, Map map)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            out += text[i];
            if (i + 1 >= text.size()) break;
            out += text[++i];
            continue;
        }
        const int mapped = map(c, i);
        // Dropping is signalled by a negative number, which no byte value from 0 to 255 can be
        // mistaken for.
        if (mapped >= 0) out += static_cast<char>(mapped);
    }
    return out;
}

bool IsScanfSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool IsLeadByte(unsigned char byte) { return (byte > 0x80 && byte != 0xFF) || (byte >= 0xE0 && byte <= 0xFC); }

std::string ToLower(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; });
}

std::string ToUpper(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; });
}

std::string ToBackslash(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return c == '/' ? '\\' : c; });
}

std::string ToSlash(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return c == '\\' ? '/' : c; });
}

std::string RemoveDoubleBackslash(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool afterBackslash = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            out += text[i];
            if (i + 1 >= text.size()) break;
            out += text[++i];
            afterBackslash = false;  // a trail byte 0x5C is not a backslash
            continue;
        }
        if (c == '\\') {
            // A dropped backslash leaves afterBackslash set, so a longer run also shrinks to one.
            // In \\a\\b the backslash at index 1 stays because it is below 2, and the one at index
            // 4 goes, giving \\a\b.
            if (i >= 2 && afterBackslash) continue;
            afterBackslash = true;
        } else {
            afterBackslash = false;
        }
        out += text[i];
    }
    return out;
}

std::string RemoveSpaces(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return c == ' ' ? -1 : int{c}; });
}

std::string RemoveTabs(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return c == '\t' ? -1 : int{c}; });
}

std::string RemoveCarriageReturns(const std::string& text)
{
    return Walk(text, [](unsigned char c, size_t) { return c == '\r' ? -1 : int{c}; });
}

int StringToInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsScanfSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Once the value has passed 2147483648 further digits are read but not added, so a number
        // of any length cannot overflow the long long. The final range tests then still see that
        // it is too large.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    // Without a digit, as in "-" or "+-5", the answer is 0.
    if (!any) return 0;
    // The negative range reaches one further than the positive one: 2147483648 is negated as a
    // long long and gives exactly INT_MIN, while anything larger is clamped to it.
    if (negative) return value > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string IntToString(int value) { return std::to_string(value); }
