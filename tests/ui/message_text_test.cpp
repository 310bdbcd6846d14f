// The message text's building and layout: wrapping counted in bytes, line limits, line breaks,
// positions, overrides and dash joining per code page.
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

POINT CharAt(CMessageText& t, int line, int index)
{
    POINT p{-1, -1};
    EXPECT_TRUE(t.GetCharPosition(line, index, &p)) << line << "/" << index;
    return p;
}

SIZE SizeAt(CMessageText& t, int line, int index)
{
    SIZE s{-1, -1};
    EXPECT_TRUE(t.GetCharSize(line, index, &s));
    return s;
}

// The message window's setting: a 22-pixel white font.
struct Text : CMessageText {
    Text()
    {
        GetFont()->SetSize(22, 0);
        GetFont()->SetColor(0xFFFFFF);
    }
};

const std::string kHan = "\xBA\xBA";  // 汉

}  // namespace

TEST(MessageText, LinesWrapAtTheLineLengthInBytesWithoutSplittingACharacter)
{
    Text t;
    t.SetText(Repeat(kHan, 11));
    EXPECT_EQ(t.GetLineCount(), 2);
    EXPECT_EQ(t.GetLineCharCount(0), 10);
    EXPECT_EQ(t.GetLineByteCount(0), 20);
    EXPECT_EQ(t.GetLineCharCount(1), 1);

    // A two-byte character that starts at byte column 19 stays on its line.
    t.SetText("A" + Repeat(kHan, 10) + "B");
    EXPECT_EQ(t.GetLineCharCount(0), 11);
    EXPECT_EQ(t.GetLineByteCount(0), 21);
    std::string c;
    ASSERT_TRUE(t.GetCharText(1, 0, &c));
    EXPECT_EQ(c, "B");
    EXPECT_EQ(t.GetText(), "A" + Repeat(kHan, 10) + "B");
}

TEST(MessageText, TheLineLimitDropsWhatFollows)
{
    Text t;
    t.SetText(Repeat("x", 20 * 3 + 5));
    EXPECT_EQ(t.GetLineCount(), 3);
    EXPECT_EQ(t.GetLineCharCount(2), 20);
    t.SetText("a\nb\nc\nd");
    EXPECT_EQ(t.GetLineCount(), 3);
    EXPECT_EQ(t.GetLineCharCount(2), 1);
    // A line break where the line has just wrapped is taken by the wrap.
    t.SetLineLength(4);
    t.SetText("ABCD\nEF");
    EXPECT_EQ(t.GetLineCharCount(0), 4);
    EXPECT_EQ(t.GetLineCharCount(1), 2);
    EXPECT_EQ(t.GetLineCount(), 2);
    // A lead byte at the very end is lost; carriage returns never count.
    t.SetText("AB\r\x81");
    EXPECT_EQ(t.GetLineCharCount(0), 2);
    const std::vector<CMessageText::SplitChar> split = t.SplitText("AB\r\nC" + kHan);
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[2].text, "C");
    EXPECT_EQ(split[2].line, 1);
    EXPECT_EQ(split[3].text, kHan);
    EXPECT_EQ(split[3].column, 1);

    // A limit far beyond what a text can reach lays it out as any other limit does.
    t.SetLineLength(20);
    t.SetMaxLines(0x7FFFFFFF);
    t.SetText("a\n\nb");
    t.AppendText("\nc");
    EXPECT_EQ(t.GetLineCount(), 4);
    Text ten;
    ten.SetMaxLines(10);
    ten.SetText("a\n\nb");
    ten.AppendText("\nc");
    for (int line : {0, 2, 3}) EXPECT_EQ(CharAt(t, line, 0).y, CharAt(ten, line, 0).y) << line;

    t.SetMaxLines(0);
    t.SetText("new");
    EXPECT_EQ(t.GetLineCount(), 0);
    EXPECT_EQ(t.GetText(), "a\n\nb\nc") << "the stored text stays";
}

TEST(MessageText, EmptyLinesTakeNoSpaceAndGlyphsSitOnTheLineBottom)
{
    Text t;
    t.SetLineSpacing(5);
    t.SetPosition(42, 473);
    t.SetText("A\n\nB");
    const SIZE a = SizeAt(t, 0, 0);
    POINT m{};
    ASSERT_TRUE(t.GetCharMargin(0, 0, &m));
    EXPECT_EQ(m.x, 2);
    EXPECT_EQ(m.y, 2);
    const int lineHeight = a.cy - m.y;
    EXPECT_EQ(CharAt(t, 0, 0).y, 473 + lineHeight - a.cy);
    EXPECT_EQ(CharAt(t, 2, 0).y, 473 + lineHeight + 5 + lineHeight - SizeAt(t, 2, 0).cy);
    EXPECT_EQ(CharAt(t, 2, 0).x, 42);

    // Leading line breaks move the first line down by one line spacing only.
    t.SetText("\n\nA");
    EXPECT_EQ(CharAt(t, 2, 0).y, 473 + 5 + lineHeight - a.cy);

    // Characters advance by their glyph width less the style's margin.
    t.SetText("AB");
    EXPECT_EQ(CharAt(t, 0, 1).x, 42 + a.cx - 2);
    const SIZE whole = t.GetSize();
    EXPECT_EQ(whole.cx, a.cx - 2 + SizeAt(t, 0, 1).cx);
    EXPECT_EQ(whole.cy, a.cy - 2) << "the outline reaches above the position";
    t.SetPosition(0, 0);
    EXPECT_EQ(CharAt(t, 0, 1).x, a.cx - 2);
    POINT none{7, 7};
    EXPECT_FALSE(t.GetCharPosition(0, 2, &none));
    EXPECT_EQ(none.x, 0);
}

TEST(MessageText, OverridesApplyToOnePositionOfTheNextTextOnly)
{
    Text t;
    t.SetCharStyle(1, 3, 0);  // plain: no outline margin
    CFont big(*t.GetFont());
    big.SetSize(40, 0);
    t.SetCharFont(0, 1, big);
    t.SetCharStyle(0, 1, 2);  // the same position: one record with both
    t.SetText("abcd\nefgh");
    POINT m{};
    t.GetCharMargin(1, 3, &m);
    EXPECT_EQ(m.x, 0);
    t.GetCharMargin(1, 2, &m);
    EXPECT_EQ(m.x, 2);
    t.GetCharMargin(0, 1, &m);
    EXPECT_EQ(m.x, 0) << "the style of the second override";
    EXPECT_EQ(SizeAt(t, 0, 1).cy, 40) << "and the font of the first";

    t.SetText("abcd\nefgh");
    t.GetCharMargin(1, 3, &m);
    EXPECT_EQ(m.x, 2) << "overrides are gone after one text";
    EXPECT_EQ(SizeAt(t, 0, 1).cy, 24);
}

TEST(MessageText, MarginsFollowTheDefaultStyle)
{
    Text t;
    const struct {
        int style;
        LONG x, y;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, -3, 4}, {5, -3, 4}, {6, 2, 2}, {8, 2, 2}, {1606, 0, 0}};
    t.SetShadowOffset(-3, 4);
    for (const auto& c : cases) {
        t.SetStyle(c.style);
        EXPECT_EQ(t.GetMargin().cx, c.x) << c.style;
        EXPECT_EQ(t.GetMargin().cy, c.y) << c.style;
    }
}

TEST(MessageText, DashRunsOfTheGameCodePageJoin)
{
    // The game's dashes: U+2500, U+2015 and U+2014.
    const std::string dashes[] = {"\xA9\xA4", "\xA8\x44", "\xA1\xAA"};
    for (const std::string& dash : dashes) {
        Text t;
        t.SetText("A" + dash + dash + dash + "B" + dash);
        const int w = SizeAt(t, 0, 1).cx;
        const int x1 = CharAt(t, 0, 1).x, x2 = CharAt(t, 0, 2).x, x3 = CharAt(t, 0, 3).x, x4 = CharAt(t, 0, 4).x;
        EXPECT_EQ(x2 - x1, w - 2 - 2) << "the first dash draws 2 pixels closer";
        EXPECT_EQ(x3 - x2, w - 2 - 2) << "so does an inner one";
        EXPECT_EQ(x4 - x3, w - 2) << "the last keeps its advance";
        EXPECT_EQ(SizeAt(t, 0, 5).cx, w) << "a dash alone keeps its style";
    }
    EXPECT_TRUE(IsDashCharacter(936, "\xA9\xA4"));
    EXPECT_TRUE(IsDashCharacter(932, "\x84\x9F"));
    EXPECT_TRUE(IsDashCharacter(932, "\x81\x5C"));
    EXPECT_FALSE(IsDashCharacter(936, "-"));
}

TEST(MessageText, TheJapaneseDashBytesAreOrdinaryCharactersInTheGameCodePage)
{
    // 84 9F and 81 5C are dashes in the Japanese code page, but two ordinary characters here.
    EXPECT_FALSE(IsDashCharacter(936, "\x84\x9F"));
    EXPECT_FALSE(IsDashCharacter(936, "\x81\x5C"));
    Text t;
    t.SetText("\x84\x9F\x84\x9F\x81\x5C\x81\x5C");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CharAt(t, 0, i + 1).x - CharAt(t, 0, i).x, SizeAt(t, 0, i).cx - 2) << "no joining at " << i;
}

TEST(MessageText, DashesJoinOnlyWithinALineAndOnlyInOutlineStyles)
{
    const std::string dash = "\xA1\xAA";
    Text t;
    t.SetLineLength(4);
    t.SetText("A" + dash + dash + dash);  // the third dash wraps to line 1
    const int w = SizeAt(t, 0, 1).cx;
    EXPECT_EQ(CharAt(t, 0, 2).x - CharAt(t, 0, 1).x, w - 4);
    EXPECT_EQ(t.GetLineCharCount(1), 1);
    t.SetLineLength(20);
    t.SetStyle(2);
    t.SetText(dash + dash);
    EXPECT_EQ(CharAt(t, 0, 1).x - CharAt(t, 0, 0).x, SizeAt(t, 0, 0).cx) << "no joined forms without an outline";
}

TEST(MessageText, AppendTextGoesOnWhereTheTextEnded)
{
    Text t;
    t.SetLineLength(6);
    t.SetText("abc");
    t.AppendText("defg");
    EXPECT_EQ(t.GetLineCharCount(0), 6);
    EXPECT_EQ(t.GetLineCharCount(1), 1);
    EXPECT_EQ(t.GetText(), "abcdefg");
    t.SetText("ab\n");
    t.AppendText("c");
    EXPECT_EQ(t.GetLineCharCount(0), 2);
    EXPECT_EQ(t.GetLineCharCount(1), 1);
    EXPECT_EQ(CharAt(t, 1, 0).x, 0);
    EXPECT_FALSE(t.IsActive());
    const std::string dash = "\xA1\xAA";
    t.SetText(dash);
    t.AppendText(dash);
    EXPECT_EQ(CharAt(t, 0, 1).x - CharAt(t, 0, 0).x, SizeAt(t, 0, 0).cx - 4) << "an appended dash joins the run";
}

TEST(MessageText, ClearTextEmptiesEverything)
{
    Text t;
    t.SetText("abc");
    t.ShowAll();
    EXPECT_TRUE(t.IsActive());
    t.ClearText();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.GetLineCount(), 0);
    EXPECT_EQ(t.GetText(), "");
    EXPECT_EQ(t.GetSize().cx, 0);
}
