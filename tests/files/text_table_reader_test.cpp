// Text tables: separators, comments, blanks, double-byte characters and line ends.
#include "files/text_table_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/files/scratch.h"

namespace {

// Every line of a table as fields joined with "|", each line in brackets.
std::string ReadAll(CTextTableReader& reader, int n = 5)
{
    std::string out;
    // One set of fields serves every line, so ReadLine has to empty what a short line leaves
    // unfilled: after "a\tb" the line "c" must give "[c|]", not "[c|b]".
    std::vector<std::string> fields(static_cast<size_t>(n));
    while (!reader.IsEnd()) {
        // After a final line break IsEnd is still false, so the loop tries once more; breaking on
        // that failed read keeps an extra pair of brackets out of the result.
        if (!reader.ReadLine(n, fields.data())) break;
        out += "[";
        for (int i = 0; i < n; ++i) out += (i ? "|" : "") + fields[static_cast<size_t>(i)];
        out += "]";
    }
    return out;
}

// Allocate hands out a buffer of exactly the given size for the caller to fill. No terminator or
// closing line break is copied, as the reader adds its own line feed.
std::string ReadText(const std::string& text, int n = 5, bool compactCommas = false)
{
    CTextTableReader reader;
    reader.SetCompactCommas(compactCommas);
    std::memcpy(reader.Allocate(static_cast<DWORD>(text.size())), text.data(), text.size());
    return ReadAll(reader, n);
}

TEST(TextTableReaderTest, FieldsAreSplitAsTheTablesExpect)
{
    // In the first case the comma and the run of two blanks before "abc" make one empty field, so
    // a run of blanks counts once. A single slash, as in "x/y", starts no comment. The byte 0xB1
    // takes the byte after it into one character, so a comma, slash or blank there neither splits
    // the line nor opens a comment.
    const struct {
        std::string text;
        int n;
        bool compactCommas;
        std::string lines;
    } cases[] = {
        {"1, 2,  abc // comment\n", 5, false, "[1||2||abc]"},  // a comma and the blank after it are two separators
        {"// only a comment\n\n1\n", 2, false, "[1|]"},
        {"   \n", 3, false, "[||]"},  // blanks only: a line with every field empty
        {"A,,B\n", 3, false, "[A||B]"},
        {"A,,B\n", 3, true, "[A|B|]"},
        {"a\tb\r\nc\r\n", 2, false, "[a|b][c|]"},
        {"a,b,c,d\n", 2, false, "[a|b]"},  // more fields than asked: the rest is dropped
        {" lead\n", 1, false, "[lead]"},   // one leading blank is dropped
        {"x/y, //z\n", 2, false, "[x/y|]"},
        {"last line without a break", 4, false, "[last|line|without|a]"},
        {"\xB1\x2C,\xB1\x2F\xB1\x2F,\xB1\x20 x\n", 4, false, "[\xB1\x2C|\xB1\x2F\xB1\x2F|\xB1\x20|x]"},
        {"end\xB1", 2, false, "[end\xB1\n|]"},  // a lead byte at the very end takes the added line feed
    };
    for (const auto& c : cases) EXPECT_EQ(ReadText(c.text, c.n, c.compactCommas), c.lines) << c.text;
}

TEST(TextTableReaderTest, SeparatorOptions)
{
    CTextTableReader reader;
    const std::string text = "a b,c\n";
    reader.SetBlankSeparator(true);
    reader.SetCommaSeparator(false);  // blanks separate only together with commas
    std::memcpy(reader.Allocate(static_cast<DWORD>(text.size())), text.data(), text.size());
    EXPECT_EQ(ReadAll(reader, 2), "[a b,c|]");
    reader.SetCommaSeparator(true);
    reader.SetBlankSeparator(false);
    // The first ReadAll used the table up; rewinding lets the same bytes be split again under the
    // new options.
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader, 2), "[a b|c]");
    reader.SetCompactBlanks(false);
    EXPECT_FALSE(reader.GetCompactBlanks());
    EXPECT_FALSE(reader.GetBlankSeparator());
    EXPECT_TRUE(reader.GetCommaSeparator());
    EXPECT_FALSE(reader.GetCompactCommas());
}

TEST(TextTableReaderTest, TheEndComesAfterTheAddedLineFeed)
{
    CTextTableReader reader;
    EXPECT_TRUE(reader.IsEnd());  // nothing loaded
    std::string fields[2] = {"stale", "stale"};
    EXPECT_FALSE(reader.ReadLine(2, fields));
    // A failed read still empties the fields, so no stale text is left behind.
    EXPECT_EQ(fields[0], "");

    std::memcpy(reader.Allocate(4), "a\nb\n", 4);
    EXPECT_TRUE(reader.ReadLine(2, fields));
    EXPECT_TRUE(reader.ReadLine(2, fields));
    EXPECT_EQ(fields[0], "b");
    EXPECT_EQ(reader.GetLineNo(), 2);
    EXPECT_FALSE(reader.IsEnd());  // a final line break needs one more read
    EXPECT_FALSE(reader.ReadLine(2, fields));
    EXPECT_TRUE(reader.IsEnd());

    // Allocating again starts a new table on the same reader. Here the added line feed closes "b",
    // so the end is reached with the second line and no failing read is needed.
    std::memcpy(reader.Allocate(3), "a\nb", 3);
    EXPECT_TRUE(reader.ReadLine(2, fields));
    EXPECT_TRUE(reader.ReadLine(2, fields));
    EXPECT_TRUE(reader.IsEnd());
}

TEST(TextTableReaderTest, SeekLineCountsLinesThatHoldSomething)
{
    CTextTableReader reader;
    const std::string text = "one\n\n// two\ntwo\nthree\n";
    std::memcpy(reader.Allocate(static_cast<DWORD>(text.size())), text.data(), text.size());
    // The empty line and the comment line are not counted: skipping two lines passes "one" and
    // "two". Seeking to 4 fails because the table has three such lines.
    EXPECT_TRUE(reader.SeekLine(2));
    EXPECT_EQ(reader.GetLineNo(), 2);
    std::string field;
    EXPECT_TRUE(reader.ReadLine(1, &field));
    EXPECT_EQ(field, "three");
    EXPECT_FALSE(reader.SeekLine(4));
    EXPECT_TRUE(reader.SeekLine(0));
    EXPECT_TRUE(reader.ReadLine(1, &field));
    EXPECT_EQ(field, "one");
    reader.Release();
    EXPECT_EQ(reader.GetLineNo(), 0);
    EXPECT_TRUE(reader.IsEnd());
}

class TextTableFileTest : public ScratchGame {};

TEST_F(TextTableFileTest, OpenReadsThroughTheFileFacadeAndKeepsTheOldTableOnFailure)
{
    Put("game/cfg/cg.txt", "cg01, 1\r\ncg02, 2\r\n");
    CTextTableReader reader;
    ASSERT_TRUE(reader.Open("cfg\\cg.txt"));
    std::string fields[3];
    ASSERT_TRUE(reader.ReadLine(3, fields));
    EXPECT_EQ(fields[0], "cg01");
    EXPECT_EQ(fields[2], "1");
    // A failed Open keeps the reading position too, so the next line is the second one.
    EXPECT_FALSE(reader.Open("cfg\\missing.txt"));
    ASSERT_TRUE(reader.ReadLine(3, fields));  // still the first table
    EXPECT_EQ(fields[0], "cg02");
    Put("game/cfg/empty.txt", "");
    // Unlike a missing file, an empty one opens and replaces the old table.
    ASSERT_TRUE(reader.Open("cfg\\empty.txt"));
    EXPECT_FALSE(reader.ReadLine(3, fields));
    EXPECT_TRUE(reader.IsEnd());
}

}  // namespace
