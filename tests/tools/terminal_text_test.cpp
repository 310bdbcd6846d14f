#include "tools/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names from archives and scripts as the tools print them: printable text as UTF-8, anything else
// in the quoted form, so that no control byte reaches the terminal.
TEST(TerminalText, PrintableNamesShowAsTextAndTheRestIsQuotedAndEscaped)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"readme.txt", "readme.txt"},
        {"bg\\ev01.bmp", "bg\\ev01.bmp"},                      // the separator stays as stored
        {"bg\\x01.bmp", "bg\\x01.bmp"},                        // a name that merely looks escaped
        {"\xC4\xE3\xBA\xC3.txt", "你好.txt"},                  // double-byte characters
        {"\x95\x5C\\a", "昞\\a"},                              // a trail byte 0x5C is no separator
        {"\xA8\xA6", "é"},
        {"\x94\x39\xFC\x36.ogg", "😀.ogg"},                    // the four-byte form of the superset
        {"a\x1B[31mb", "\"a\\x1b[31mb\""},                     // a terminal escape sequence
        {"bg\\a\x07", "\"bg\\\\a\\x07\""},                     // the separator doubles in the quoted form
        {"tab\there\nnext\r", "\"tab\\x09here\\x0anext\\x0d\""},
        {std::string("nul\0x", 5), "\"nul\\x00x\""},
        {"del\x7F", "\"del\\x7f\""},
        {"\x81", "\"\\x81\""},                                 // a lead byte without its trail byte
        {"\x81.bmp", "\"\\x81.bmp\""},                         // a lead byte before an invalid trail byte
        {"\x80\xFF", "\"\\x80\\xff\""},                        // bytes that start no character
        {"\x81\x30\x81\x30", "\"\\x810\\x810\""},              // U+0080, a C1 control
        {"\x81\x30" "a", "\"\\x810a\""},                       // a four-byte form cut short
        {"say \"hi\"", "\"say \\\"hi\\\"\""},                  // a quote of its own takes the quoted form
        {"\xC4\xE3\x1B", "\"你\\x1b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(terminal_text::Name(c.bytes), c.shown) << c.shown;
}

TEST(TerminalText, NoByteBelowSpaceIsEverShown)
{
    for (int b = 0; b < 256; ++b) {
        for (const std::string& name : {std::string(1, static_cast<char>(b)), "a" + std::string(1, static_cast<char>(b)) + "\x1B",
                                        "\xC4" + std::string(1, static_cast<char>(b))}) {
            const std::string shown = terminal_text::Name(name);
            for (char c : shown) {
                const auto u = static_cast<unsigned char>(c);
                EXPECT_TRUE(u >= 0x20 && u != 0x7F) << b;
            }
        }
    }
}

}  // namespace
