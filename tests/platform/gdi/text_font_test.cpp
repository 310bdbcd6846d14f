// Fonts: face matching by family and language, GDI cell metrics, extents, the DC's text state and
// the selection of fonts into DCs.
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/font_engine.h"
#include "tests/platform/gdi/text_test_support.h"

using namespace text_test;

// Checks font behaviour through the GDI calls themselves: a font is made, usually selected into a
// DC, and its metrics, extents or glyph coverage are read back. No pixels are compared. Fonts come
// from MakeFont, and where a DC needs one for a while CSelectedFont holds it and deletes it at the
// end of its scope. The selection tests do that by hand, because the refusals and the handles
// returned are what they check. The last tests leave fonts behind for the smoothing switch and for
// the decoding of single characters by code page.
TEST(FontMatching, SimheiWithTheChineseCharsetIsTheInstalledCjkSans)
{
    HFONT font = MakeFont(12);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(platform::test::GetFontFaceFamily(font), "WenQuanYi Micro Hei");
    DeleteObject(font);
}

TEST(FontMatching, EveryCharacterOfMixedTextHasAGlyphAlsoInALatinFace)
{
    const std::string text = Cp("汉字测试ABC xyz 012、。「」　中文");
    // The last name stands for a family that is not installed. Matching must still give a font,
    // and that font has to cover the Han characters, the full-width punctuation and the ASCII
    // letters alike.
    for (const char* face : {"simhei", "DejaVu Sans", "NoSuchFamily"}) {
        for (DWORD charset : {GB2312_CHARSET, ANSI_CHARSET}) {
            HFONT font = MakeFont(20, face, 0, false, false, false, ANTIALIASED_QUALITY, charset);
            // In the ANSI character set the bytes are Latin-1 letters, which every face has too.
            EXPECT_TRUE(platform::test::FontHasGlyphs(font, text.c_str(), static_cast<int>(text.size())))
                << face << " charset " << charset;
            DeleteObject(font);
        }
    }
}

TEST(FontMatching, AnUnknownCharacterIsReportedMissing)
{
    HFONT font = MakeFont(12);
    const char unmapped[] = "\xA2\xA0";  // a hole of the code page
    // The length is in bytes, so 2 asks about one double-byte character. The decoder consumes both
    // bytes and yields code point 0, which must count as a missing glyph.
    EXPECT_FALSE(platform::test::FontHasGlyphs(font, unmapped, 2));
    DeleteObject(font);
}

TEST(FontMetrics, APositiveHeightIsTheCellHeight)
{
    HDC screen = GetDC(nullptr);
    for (int height : {1, 10, 12, 16, 22, 48, 88, 200}) {
        // Declared inside the loop so that each pass puts the previous font back and deletes its
        // own before the next height is made.
        CSelectedFont selected(screen, MakeFont(height));
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(screen, &tm));
        EXPECT_EQ(tm.tmHeight, height);
        // Ascent and descent must split the cell exactly, with no pixel lost to rounding. At
        // height 1 that leaves an ascent of 1 and a descent of 0, which also meets the next check.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, height);
        EXPECT_GT(tm.tmAscent, tm.tmDescent) << height;
        EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(screen, " ", 1, &size));
        // Even a blank has the full cell height, so the vertical extent comes from the font and
        // not from the ink.
        EXPECT_EQ(size.cy, height);
    }
    ReleaseDC(nullptr, screen);
}

TEST(FontMetrics, ANegativeHeightIsTheEmHeight)
{
    HDC screen = GetDC(nullptr);
    CSelectedFont selected(screen, MakeFont(-20));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(screen, &tm));
    // Cell height less internal leading is the em height. Asking for -20 therefore fixes this
    // difference at 20, and the cell itself comes out taller.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_GT(tm.tmHeight, 20);
    ReleaseDC(nullptr, screen);
}

TEST(FontMetrics, AWidthScalesTheAverageCharacter)
{
    HDC screen = GetDC(nullptr);
    for (int width : {6, 12, 20}) {
        CSelectedFont selected(screen, MakeFont(24, "simhei", 0, false, false, false, ANTIALIASED_QUALITY,
                                                GB2312_CHARSET, width));
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(screen, &tm));
        EXPECT_EQ(tm.tmHeight, 24);
        // A pixel of tolerance allows for rounding. The height stays 24 in each pass, so the width
        // stretches the glyphs horizontally and leaves the cell height alone.
        EXPECT_NEAR(tm.tmAveCharWidth, width, 1);
    }
    SIZE narrow{}, wide{};
    {
        CSelectedFont selected(screen, MakeFont(24, "simhei", 0, false, false, false, 4, GB2312_CHARSET, 6));
        GetTextExtentPoint32A(screen, "MMMM", 4, &narrow);
    }
    {
        CSelectedFont selected(screen, MakeFont(24, "simhei", 0, false, false, false, 4, GB2312_CHARSET, 20));
        GetTextExtentPoint32A(screen, "MMMM", 4, &wide);
    }
    // The widths asked for are 20 and 6, a ratio of about 3.3. Testing for more than double leaves
    // room for the rounding of each advance.
    EXPECT_GT(wide.cx, 2 * narrow.cx);
    ReleaseDC(nullptr, screen);
}

TEST(FontMetrics, ExtentsAreSumsOfWholePixelAdvances)
{
    HDC screen = GetDC(nullptr);
    CSelectedFont selected(screen, MakeFont(22));
    auto width = [&](const std::string& s) {
        // Starts at -1 so that the 0 expected for an empty string has to be written by the call.
        // The height must be filled in for that string too.
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(screen, s.c_str(), static_cast<int>(s.size()), &size));
        EXPECT_EQ(size.cy, 22);
        return size.cx;
    };
    EXPECT_EQ(width(""), 0);
    EXPECT_GT(width("A"), 0);
    // Holds only if advances are rounded per glyph and no kerning is applied between neighbours.
    EXPECT_EQ(width("AB"), width("A") + width("B"));
    const std::string han = Cp("汉"), zi = Cp("字");
    EXPECT_EQ(width(han + zi), width(han) + width(zi));
    EXPECT_GT(width(han), width("i"));
    // A lead byte without its trail byte ends the string.
    EXPECT_EQ(width(std::string("A\x81")), width("A"));
    // The length counts; a terminating zero is not needed.
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(screen, "ABCDEF", 2, &size));
    EXPECT_EQ(size.cx, width("AB"));
    ReleaseDC(nullptr, screen);
}

TEST(FontMetrics, BoldWidensAndUnderlineAndStrikeOutKeepTheExtent)
{
    HDC screen = GetDC(nullptr);
    // Measures the same word under one combination of attributes and checks that the metrics
    // report those attributes back. A weight of 0 leaves the choice to the font mapper and must
    // read back as 400, the normal weight.
    auto width = [&](int weight, bool italic, bool underline, bool strikeOut) {
        CSelectedFont selected(screen, MakeFont(20, "simhei", weight, italic, underline, strikeOut));
        SIZE size{};
        GetTextExtentPoint32A(screen, "Hello", 5, &size);
        TEXTMETRICA tm{};
        GetTextMetricsA(screen, &tm);
        EXPECT_EQ(tm.tmWeight, weight == 0 ? 400 : weight);
        EXPECT_EQ(tm.tmItalic != 0, italic);
        EXPECT_EQ(tm.tmUnderlined != 0, underline);
        EXPECT_EQ(tm.tmStruckOut != 0, strikeOut);
        return size.cx;
    };
    const int normal = width(0, false, false, false);
    EXPECT_EQ(width(FW_NORMAL, false, false, false), normal);
    EXPECT_GT(width(FW_BOLD, false, false, false), normal);
    EXPECT_EQ(width(0, false, true, true), normal);
    // The slant may lean past the advance, but the extent counts advances and so stays the same.
    EXPECT_EQ(width(0, true, false, false), normal);
    ReleaseDC(nullptr, screen);
}

TEST(FontSelection, DCsStartWithAStockFontThatCannotBeDeleted)
{
    CDibCanvas canvas(8, 8, 24);
    HFONT font = MakeFont(12);
    HGDIOBJ stock = SelectObject(canvas.DC(), font);
    ASSERT_NE(stock, nullptr);
    // The DC still holds the font, so the deletion is refused and the handle stays usable. Once
    // the stock font is selected again the same call succeeds, and a second deletion fails because
    // the handle is gone by then.
    EXPECT_FALSE(DeleteObject(font)) << "a selected font stays";
    EXPECT_EQ(SelectObject(canvas.DC(), stock), font);
    EXPECT_FALSE(DeleteObject(stock));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    // The stock font measures too.
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(canvas.DC(), "A", 1, &size));
    EXPECT_EQ(size.cy, 16);
    // Making and deleting a font must bring the count of live objects back to where it was; a
    // higher number afterwards would mean a leaked object.
    const int before = platform::test::GetLiveGdiObjects();
    DeleteObject(MakeFont(30));
    EXPECT_EQ(platform::test::GetLiveGdiObjects(), before);
}

TEST(FontSelection, TextStateDefaultsAndChangesAnswerThePreviousValue)
{
    CDibCanvas canvas(4, 4, 32);
    HDC dc = canvas.DC();
    EXPECT_EQ(GetTextColor(dc), 0x000000u);
    EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetTextColor(dc, 0x123456), 0x000000u);
    // Each setter answers the value it replaces: the first call returned the default black, and
    // this one returns the 0x123456 just set.
    EXPECT_EQ(SetTextColor(dc, 0), 0x123456u);
    EXPECT_EQ(SetBkColor(dc, 0x00FF00), 0xFFFFFFu);
    EXPECT_EQ(GetBkColor(dc), 0x00FF00u);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // 7 is no background mode. The call answers 0 and must leave TRANSPARENT in place, which the
    // next line checks.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);

    // The address of a live object that is not a DC. The calls must tell it from a real handle and
    // answer their own failure value: CLR_INVALID for colours, 0 for the mode and FALSE for text.
    HDC bad = reinterpret_cast<HDC>(&canvas);
    EXPECT_EQ(SetTextColor(bad, 1), CLR_INVALID);
    EXPECT_EQ(SetBkColor(bad, 1), CLR_INVALID);
    EXPECT_EQ(SetBkMode(bad, OPAQUE), 0);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32A(bad, "A", 1, &size));
    EXPECT_FALSE(TextOutA(bad, 0, 0, "A", 1));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "A", -1, &size));
    EXPECT_FALSE(TextOutA(dc, 0, 0, nullptr, 3));
}

TEST(FontSmoothing, TheSwitchReadsBackAndStartsOn)
{
    // Starts as FALSE so that the TRUE expected below can only come from the call.
    BOOL on = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0));
    EXPECT_TRUE(on);
    // The new state travels in the second argument, where 0 switches smoothing off; the pointer is
    // not used for setting.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, 0, nullptr, 0));
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
    EXPECT_FALSE(on);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &on, 0));
}

TEST(CodePages, CharactersDecodePerCodePage)
{
    struct Case {
        int codePage;
        const char* bytes;
        // Bytes consumed. 0 means the character is incomplete, while an unmapped pair still counts
        // 2, so a caller can step over it.
        int used;
        // 0 when there is no character to give. The bytes 84 9F appear under both 936 and 932 with
        // different results, so a mix-up of the tables would show.
        std::uint32_t codePoint;
    } cases[] = {
        {936, "A", 1, 'A'},
        {936, "\xA9\xA4", 2, 0x2500},
        {936, "\xA8\x44", 2, 0x2015},
        {936, "\xA1\xAA", 2, 0x2014},
        {936, "\x84\x9F", 2, 0x5285},
        {936, "\xB0\xA1", 2, 0x554A},
        {936, "\x81", 0, 0},            // a lead byte without its trail byte
        {936, "\xA2\xA0", 2, 0},        // unmapped
        {932, "\x84\x9F", 2, 0x2500},
        {932, "\x81\x5C", 2, 0x2015},
        {932, "\xB1", 1, 0xFF71},       // half-width katakana is one byte
        {1252, "\xE9", 1, 0xE9},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so the function must write the 0 of the failing cases
        // itself.
        std::uint32_t codePoint = 99;
        EXPECT_EQ(platform::gdi::DecodeCharacter(c.codePage, c.bytes, std::strlen(c.bytes), &codePoint), c.used)
            << c.codePage << " " << c.bytes;
        EXPECT_EQ(codePoint, c.codePoint) << c.codePage;
    }
    EXPECT_EQ(platform::gdi::CodePageStringToUtf8(936, Cp("黑体") + "x"), "黑体x");
}
