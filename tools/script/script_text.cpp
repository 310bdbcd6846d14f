/*
 * Turns script text into commands and commands back into text or JSON. Parse splits the text into
 * lines, ParseLine reads each through a LineParser cursor into a fresh command, and the command
 * joins the control only when its whole line is good. Format writes the same syntax from the
 * control, leaving out zero and empty fields, while FormatJson writes every field. Strings change
 * between UTF-8 and the game's code page in QuotedString and Quote, so raw must be the same in
 * both directions to get the same bytes back.
 */
#include "tools/script/script_text.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/kernel/codepage.h"
#include "tools/json_text.h"
#include "tools/terminal_text.h"

namespace script_text {
namespace {

// Accepts the text only as a whole and within low..high: "0x1F" gives 31, while "12a" fails
// because strtoll stops at the "a". An empty text or a lone sign fails too. value changes only on
// success.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty()) return false;
    // Decimal, leading zeros and all ("010" is ten), unless it starts with 0x.
    const char* digits = text.c_str() + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    const int base = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// The digit's value, 0 to 15 in either letter case, or -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A cursor over one line that only moves forward. It keeps a reference to the line, so the string
// must outlive the parser and stay unchanged.
class LineParser {
public:
    LineParser(const std::string& line, bool raw) : m_Line(line), m_Raw(raw) {}

    // A carriage return counts as a blank, so lines ending in CR LF parse like any others.
    void SkipBlanks()
    {
        while (m_Pos < m_Line.size() && (m_Line[m_Pos] == ' ' || m_Line[m_Pos] == '\t' || m_Line[m_Pos] == '\r')) ++m_Pos;
    }
    // Also moves past blanks, which leaves the cursor on the next field when there is one.
    bool AtEnd()
    {
        SkipBlanks();
        return m_Pos >= m_Line.size();
    }
    // A run of characters up to a blank or '='.
    std::string Word()
    {
        // The result is empty at the end of the line or right before '='; ParseNumber refuses an
        // empty word.
        SkipBlanks();
        const std::size_t begin = m_Pos;
        while (m_Pos < m_Line.size() && m_Line[m_Pos] != ' ' && m_Line[m_Pos] != '\t' && m_Line[m_Pos] != '\r' &&
               m_Line[m_Pos] != '=')
            ++m_Pos;
        return m_Line.substr(begin, m_Pos - begin);
    }
    // Does not skip blanks, so "i0 =5" is refused and a string's opening quote must follow '='
    // directly. "i0= 5" passes, because Word skips blanks before the value.
    bool Expect(char c)
    {
        if (m_Pos < m_Line.size() && m_Line[m_Pos] == c) {
            ++m_Pos;
            return true;
        }
        return false;
    }
    // Reads from the opening quote to the closing one and leaves the cursor behind it. Plain
    // characters gather in text and are converted together; bytes from \x go straight to out. On
    // failure out may hold part of the string.
    bool QuotedString(std::string& out, std::string& error)
    {
        out.clear();
        if (!Expect('"')) {
            error = "a string must be in double quotes";
            return false;
        }
        std::string text;  // UTF-8 waiting for conversion
        // Converts the waiting text, appends it to out and empties it. Waiting for a whole run
        // matters because a UTF-8 character can span several bytes and cannot be converted one
        // byte at a time.
        auto flush = [&]() {
            if (text.empty()) return true;
            std::string converted;
            if (m_Raw) {
                converted = text;
            } else if (!platform::Utf8ToCodePage(text, converted)) {
                error = "the string is not valid UTF-8 text of the game's code page";
                return false;
            }
            out += converted;
            text.clear();
            return true;
        };
        while (m_Pos < m_Line.size()) {
            const char c = m_Line[m_Pos++];
            if (c == '"') return flush();
            if (c != '\\') {
                text.push_back(c);
                continue;
            }
            // A backslash as the last character has nothing to escape, so the string is reported
            // as not closed.
            if (m_Pos >= m_Line.size()) break;
            const char e = m_Line[m_Pos++];
            switch (e) {
            case '"': text.push_back('"'); break;
            case '\\': text.push_back('\\'); break;
            case 'n': text.push_back('\n'); break;
            case 'r': text.push_back('\r'); break;
            case 't': text.push_back('\t'); break;
            case 'x': {
                // A missing digit at the end of the line counts as a bad one, so the line is not
                // read past its end.
                const int high = m_Pos < m_Line.size() ? HexDigit(m_Line[m_Pos]) : -1;
                const int low = m_Pos + 1 < m_Line.size() ? HexDigit(m_Line[m_Pos + 1]) : -1;
                if (high < 0 || low < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                m_Pos += 2;
                // The text before the escape has to be appended first to keep the order: in
                // "A\x81B", A is converted, byte 0x81 is stored as it is, then B is converted.
                if (!flush()) return false;
                out.push_back(static_cast<char>(high * 16 + low));  // a raw byte, never converted
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        error = "the string is not closed";
        return false;
    }

private:
    const std::string& m_Line;
    bool m_Raw;
    std::size_t m_Pos = 0;
};

// key "i12" -> 12 for prefix "i" and count 32; -1 when it is not such a key.
int IndexedKey(const std::string& key, char prefix, int count)
{
    if (key.size() < 2 || key[0] != prefix) return -1;
    long long index = 0;
    const std::string digits = key.substr(1);
    // ParseNumber would take a sign or 0x, so "i+1" and "i0x1" are turned away here.
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    // Refuses "i05", so that each slot has a single spelling; "i0" itself passes.
    if (digits.size() > 1 && digits[0] == '0') return -1;
    // The highest index is count - 1: with a count of 32, "i31" is taken and "i32" is not.
    if (!ParseNumber(digits, 0, count - 1, index)) return -1;
    return static_cast<int>(index);
}

// Reads kind and id, which have fixed places, then key=value fields until the line ends. A field
// given twice keeps its last value, since numbers are overwritten and QuotedString clears its
// target. On failure the command may be partly filled, and the caller drops it.
bool ParseLine(const std::string& line, bool raw, CAdvCommand& command, std::string& error)
{
    LineParser parser(line, raw);
    long long kind = 0, id = 0;
    if (!ParseNumber(parser.Word(), INT32_MIN, INT32_MAX, kind)) {
        error = "the line must start with the command's kind";
        return false;
    }
    if (!ParseNumber(parser.Word(), 0, UINT32_MAX, id)) {
        error = "the kind must be followed by the command's id";
        return false;
    }
    command.m_Kind = static_cast<std::int32_t>(kind);
    command.m_Id = static_cast<std::uint32_t>(id);
    while (!parser.AtEnd()) {
        const std::string key = parser.Word();
        if (!parser.Expect('=')) {
            error = "expected key=value, found \"" + key + "\"";
            return false;
        }
        int index = -1;
        std::string* text = nullptr;
        if (key == "label") text = &command.m_Label;
        else if ((index = IndexedKey(key, 's', CAdvCommand::StringCount)) >= 0) text = &command.m_Strings[index];
        // A set pointer marks a string field, which needs quotes; all other fields are read as a
        // single word.
        if (text) {
            if (!parser.QuotedString(*text, error)) {
                error = key + ": " + error;
                return false;
            }
            continue;
        }
        const std::string value = parser.Word();
        long long number = 0;
        // Both lambdas read value and write number by reference. Signed fields take the 32-bit
        // signed range, ids 0 to 4294967295.
        auto signedValue = [&] { return ParseNumber(value, INT32_MIN, INT32_MAX, number); };
        auto idValue = [&] { return ParseNumber(value, 0, UINT32_MAX, number); };
        bool ok = true;
        if (key == "next") {
            ok = idValue();
            // Stored before ok is checked. A failed parse leaves number at 0, and the error return
            // below makes Parse discard the command.
            command.m_NextId = static_cast<std::uint32_t>(number);
        } else if (key == "x") {
            ok = signedValue();
            command.m_GridX = static_cast<std::int32_t>(number);
        } else if (key == "y") {
            ok = signedValue();
            command.m_GridY = static_cast<std::int32_t>(number);
        } else if ((index = IndexedKey(key, 'i', CAdvCommand::IntCount)) >= 0) {
            ok = signedValue();
            command.m_Ints[index] = static_cast<std::int32_t>(number);
        } else if ((index = IndexedKey(key, 'l', CAdvCommand::LinkCount)) >= 0) {
            ok = idValue();
            command.m_Links[index] = static_cast<std::uint32_t>(number);
        } else {
            error = "unknown field \"" + key + "\"";
            return false;
        }
        if (!ok) {
            error = key + ": \"" + value + "\" is not a number in range";
            return false;
        }
    }
    return true;
}

// The string in the text form, converted to UTF-8 when it is valid text of the game's code page.
std::string Quote(const std::string& bytes, bool raw)
{
    std::string utf8;
    bool text = raw;
    if (!raw && platform::CodePageToUtf8(bytes, utf8)) {
        // Text with C1 controls is written byte for byte, so that none reaches a terminal raw.
        std::string back;
        // Converting to UTF-8 is not enough: the text must also convert back to the very same
        // bytes, or compiling it again would change the string. Otherwise every byte from 0x80 up
        // is escaped.
        text = platform::Utf8ToCodePage(utf8, back) && back == bytes && !terminal_text::HasC1Control(utf8);
    }
    // In raw mode the bytes themselves are written, and those from 0x80 up stay unescaped because
    // text is true.
    const std::string& source = text && !raw ? utf8 : bytes;
    std::string out = "\"";
    static const char hex[] = "0123456789ABCDEF";
    for (char c : source) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (b < 0x20 || b == 0x7F || (b >= 0x80 && !text)) {
            // Always two digits, as QuotedString expects, so a hex digit that follows in the
            // string is not taken into the escape: byte 7 before "A" is written \x07A.
            out += "\\x";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

bool Parse(const std::string& text, bool raw, CAdvCommandControl& control, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts comments and blank lines too, so the number in a message matches the line in the
        // text.
        ++number;
        const std::size_t first = line.find_first_not_of(" \t\r");
        // A '#' starts a comment only as the first non-blank character; later in a line it is
        // ordinary text.
        if (first == std::string::npos || line[first] == '#') continue;
        // A new command for each line, so no field carries over from the line before.
        CAdvCommand command;
        if (!ParseLine(line, raw, command, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        control.AddCommand(command);
    }
    return true;
}

std::string Format(const CAdvCommandControl& control, bool raw)
{
    std::string out;
    for (int n = 0; n < control.GetCount(); ++n) {
        const CAdvCommand& c = *control.GetCommandAt(n);
        // Kind and id are written even when 0, because ParseLine finds them by position. The other
        // fields have keys and can be left out: kind 10, id 3 with i0 = 5 and the rest unset gives
        // "10 3 i0=5".
        out += std::to_string(c.m_Kind) + " " + std::to_string(c.m_Id);
        if (c.m_GridX) out += " x=" + std::to_string(c.m_GridX);
        if (c.m_GridY) out += " y=" + std::to_string(c.m_GridY);
        for (int i = 0; i < CAdvCommand::IntCount; ++i)
            if (c.m_Ints[i]) out += " i" + std::to_string(i) + "=" + std::to_string(c.m_Ints[i]);
        for (int i = 0; i < CAdvCommand::StringCount; ++i)
            if (!c.m_Strings[i].empty()) out += " s" + std::to_string(i) + "=" + Quote(c.m_Strings[i], raw);
        if (c.m_NextId) out += " next=" + std::to_string(c.m_NextId);
        for (int i = 0; i < CAdvCommand::LinkCount; ++i)
            if (c.m_Links[i]) out += " l" + std::to_string(i) + "=" + std::to_string(c.m_Links[i]);
        if (!c.m_Label.empty()) out += " label=" + Quote(c.m_Label, raw);
        out += "\n";
    }
    return out;
}

// Every record has the same shape, zeros and empty strings included, so an array position is
// always the slot's index. There is no raw choice here: json_text::Quote decides for each string
// whether it is text or bytes.
std::string FormatJson(const CAdvCommandControl& control)
{
    std::string out = "{\n  \"count\": " + std::to_string(control.GetCount()) + ",\n  \"commands\": [";
    for (int n = 0; n < control.GetCount(); ++n) {
        const CAdvCommand& c = *control.GetCommandAt(n);
        // The comma goes before every record but the first, so none trails after the last.
        out += n ? ",\n    {" : "\n    {";
        out += "\"id\": " + std::to_string(c.m_Id) + ", \"kind\": " + std::to_string(c.m_Kind);
        out += ", \"grid\": [" + std::to_string(c.m_GridX) + ", " + std::to_string(c.m_GridY) + "]";
        out += ",\n     \"ints\": [";
        for (int i = 0; i < CAdvCommand::IntCount; ++i) out += (i ? ", " : "") + std::to_string(c.m_Ints[i]);
        out += "],\n     \"strings\": [";
        for (int i = 0; i < CAdvCommand::StringCount; ++i) out += (i ? ", " : "") + json_text::Quote(c.m_Strings[i]);
        out += "],\n     \"next\": " + std::to_string(c.m_NextId) + ", \"links\": [";
        for (int i = 0; i < CAdvCommand::LinkCount; ++i) out += (i ? ", " : "") + std::to_string(c.m_Links[i]);
        out += "], \"label\": " + json_text::Quote(c.m_Label) + "}";
    }
    // With no commands the bracket closes at once, giving "commands": [] on one line.
    out += control.GetCount() ? "\n  ]\n}\n" : "]\n}\n";
    return out;
}

}  // namespace script_text
