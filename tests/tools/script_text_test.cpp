/*
 * Checks the text form of scenario commands in both directions: Parse fills a CAdvCommandControl
 * from lines, Format writes the lines back and FormatJson shows the same commands as JSON. The raw
 * flag decides whether the strings in the text are UTF-8 converted to the game's code page or
 * bytes taken as they are, so a round trip needs the same flag on both sides. The tests go from
 * single fields over whole round trips to the exact wording of errors.
 */
#include "tools/script/script_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScriptText, ParsesEveryField)
{
    CAdvCommandControl control;
    std::string error;
    ASSERT_TRUE(script_text::Parse("  # comment\n\n7 9 x=-1 y=0x10 i3=-2147483648 s31=\"a\\tb\" next=4 l15=2 label=\"\"\r\n",
                                   false, control, error))
        << error;
    // The comment line and the blank line make no command, and the closing \r\n does not become
    // part of the last field.
    ASSERT_EQ(control.GetCount(), 1);
    const CAdvCommand& c = *control.GetCommandAt(0);
    EXPECT_EQ(c.m_Kind, 7);
    EXPECT_EQ(c.m_Id, 9u);
    EXPECT_EQ(c.m_GridX, -1);
    EXPECT_EQ(c.m_GridY, 16);
    EXPECT_EQ(c.m_Ints[3], INT32_MIN);
    EXPECT_EQ(c.m_Strings[31], "a\tb");
    EXPECT_EQ(c.m_NextId, 4u);
    EXPECT_EQ(c.m_Links[15], 2u);
    EXPECT_EQ(c.m_Label, "");
}

TEST(ScriptText, TextIsStoredInTheGameCodePageUnlessRaw)
{
    CAdvCommandControl control;
    std::string error;
    // The \x escapes in s1 give bytes of the code page directly, so they are stored without
    // conversion, while the characters in s0 are converted.
    ASSERT_TRUE(script_text::Parse("0 1 s0=\"你好\" s1=\"\\xC4\\xE3x\"\n", false, control, error)) << error;
    EXPECT_EQ(control.GetCommandAt(0)->m_Strings[0], "\xC4\xE3\xBA\xC3");
    EXPECT_EQ(control.GetCommandAt(0)->m_Strings[1], "\xC4\xE3x");
    // Format works from the stored bytes and does not remember how they were written: the escaped
    // pair comes back as the character it forms.
    EXPECT_EQ(script_text::Format(control, false), "0 1 s0=\"你好\" s1=\"你x\"\n");
    EXPECT_EQ(script_text::Format(control, true), "0 1 s0=\"\xC4\xE3\xBA\xC3\" s1=\"\xC4\xE3x\"\n");

    CAdvCommandControl raw;
    // These two bytes are not valid UTF-8; they are accepted because raw input is not converted.
    ASSERT_TRUE(script_text::Parse("0 1 s0=\"\xC4\xE3\"\n", true, raw, error)) << error;
    EXPECT_EQ(raw.GetCommandAt(0)->m_Strings[0], "\xC4\xE3");
}

TEST(ScriptText, EveryByteComesBackThroughTheTextForm)
{
    CAdvCommandControl control;
    CAdvCommand command;
    // Byte 0 is replaced by 1, so the string holds 1 twice and then every value up to 255. It
    // covers quotes, backslashes, line ends and bytes that form no character.
    for (int i = 0; i < 256; ++i) command.m_Strings[0].push_back(static_cast<char>(i == 0 ? 1 : i));
    command.m_Label = "\x81";  // a lead byte without its trail byte
    command.m_Id = 3;
    control.AddCommand(command);
    std::string error;
    for (bool raw : {false, true}) {
        CAdvCommandControl back;
        ASSERT_TRUE(script_text::Parse(script_text::Format(control, raw), raw, back, error)) << error;
        EXPECT_TRUE(back.GetCommandAt(0)->HasSameContent(command)) << raw;
    }
}

TEST(ScriptText, ErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"x 1", "line 1: the line must start with the command's kind"},
        {"\n1", "line 2: the kind must be followed by the command's id"},
        {"1 -1", "line 1: the kind must be followed by the command's id"},
        {"1 2 i32=1", "line 1: unknown field \"i32\""},
        {"1 2 i01=1", "line 1: unknown field \"i01\""},
        {"1 2 l16=1", "line 1: unknown field \"l16\""},
        {"1 2 next", "line 1: expected key=value, found \"next\""},
        {"1 2 next=-1", "line 1: next: \"-1\" is not a number in range"},
        {"1 2 i0=2147483648", "line 1: i0: \"2147483648\" is not a number in range"},
        {"1 2 s0=abc", "line 1: s0: a string must be in double quotes"},
        {"1 2 s0=\"abc", "line 1: s0: the string is not closed"},
        {"1 2 label=\"\\q\"", "line 1: label: unknown escape \\q"},
        {"1 2 s0=\"\\x4\"", "line 1: s0: \\x needs two hex digits"},
        {"1 2 s0=\"\xFF\"", "line 1: s0: the string is not valid UTF-8 text of the game's code page"},
    };
    for (const auto& c : cases) {
        // Control and error are new for each case, so a message left from the case before cannot
        // satisfy the comparison.
        CAdvCommandControl control;
        std::string error;
        EXPECT_FALSE(script_text::Parse(c.text, false, control, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ScriptText, NumbersAreDecimalWhateverTheirLeadingZeros)
{
    // A leading zero does not mean octal: "010" is 10 and not 8, and "08" is valid. Only 0x or 0X
    // changes the base. "0x80000000" is 2147483648, which is refused and not wrapped to a negative
    // number.
    const struct {
        const char* value;
        bool ok;
        long long number;
    } cases[] = {
        {"010", true, 10},   {"-010", true, -10}, {"08", true, 8},       {"0009", true, 9},
        {"0", true, 0},      {"-0", true, 0},     {"0x10", true, 16},    {"0X1f", true, 31},
        {"-0x10", true, -16}, {"0x", false, 0},   {"0b1", false, 0},     {"1e3", false, 0},
        {"--1", false, 0},   {"0x80000000", false, 0}, {"2147483647", true, 2147483647},
    };
    for (const auto& c : cases) {
        CAdvCommandControl control;
        std::string error;
        const std::string line = std::string("1 2 i0=") + c.value + " x=" + c.value;
        ASSERT_EQ(script_text::Parse(line, false, control, error), c.ok) << c.value << ": " << error;
        // A refused line leaves no command to look at.
        if (!c.ok) continue;
        EXPECT_EQ(control.GetCommandAt(0)->m_Ints[0], c.number) << c.value;
        EXPECT_EQ(control.GetCommandAt(0)->m_GridX, c.number) << c.value;
    }
    // The kind, the id, the next id and the links read the same way.
    CAdvCommandControl control;
    std::string error;
    ASSERT_TRUE(script_text::Parse("010 011 next=012 l0=013", false, control, error)) << error;
    const CAdvCommand& c = *control.GetCommandAt(0);
    EXPECT_EQ(c.m_Kind, 10);
    EXPECT_EQ(c.m_Id, 11u);
    EXPECT_EQ(c.m_NextId, 12u);
    EXPECT_EQ(c.m_Links[0], 13u);
}

// A string whose characters include a C1 control (U+009B, the one-byte escape sequence start) is
// shown byte for byte, in the text form and in JSON, and still comes back whole.
TEST(ScriptText, NoControlCharacterReachesTheOutputRaw)
{
    CAdvCommandControl control;
    CAdvCommand command;
    command.m_Strings[0] = "\xC4\xE3\x81\x30\x83\x37";  // 你 and U+009B in the code page's superset
    command.m_Label = "del\x7F";
    command.m_Id = 3;
    control.AddCommand(command);
    const std::string text = script_text::Format(control, false);
    // One control character turns the whole string to escapes, so even 你 appears as \xC4\xE3. An
    // escape takes exactly two hex digits: in \x810 the 0 is the plain character that follows byte
    // 0x81.
    EXPECT_EQ(text, "0 3 s0=\"\\xC4\\xE3\\x810\\x837\" label=\"del\\x7F\"\n");
    const std::string json = script_text::FormatJson(control);
    EXPECT_NE(json.find("\"\\u00c4\\u00e3\\u00810\\u00837\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"del\\u007f\""), std::string::npos) << json;
    for (const std::string& out : {text, json}) {
        // The line end is the only control character allowed, and nothing from 0x80 up may appear,
        // as these strings are shown as bytes and not as text.
        for (char c : out) EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && static_cast<unsigned char>(c) < 0x80)) << static_cast<int>(c);
    }
    CAdvCommandControl back;
    std::string error;
    ASSERT_TRUE(script_text::Parse(text, false, back, error)) << error;
    EXPECT_TRUE(back.GetCommandAt(0)->HasSameContent(command));
}
