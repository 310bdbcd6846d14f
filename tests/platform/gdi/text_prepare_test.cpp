// Glyphs rasterised ahead on worker threads: a prepared string measures and draws to the same
// pixels as one drawn glyph by glyph, in every quality, weight and slant; fonts may go before their
// glyphs are used; bad arguments are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "text_test_support.h"

namespace {

using text_test::CDibCanvas;
using text_test::Cp;

struct Drawn {
    SIZE size{0, 0};
    std::vector<DWORD> pixels;
};

// The escapement is kept by a font but never changes its glyphs: fonts that differ only in it are
// realised apart, so one draws from glyphs made ahead and the other from glyphs made on the spot.
HFONT Font(int height, int weight, bool italic, int quality, int escapement)
{
    return CreateFontA(height, 0, escapement, escapement, weight, italic, 0, 0, GB2312_CHARSET, 0, 0,
                       static_cast<DWORD>(quality), 0, "simhei");
}

Drawn Draw(HFONT font, const std::string& text)
{
    CDibCanvas canvas(520, 60, 24, 0);
    HGDIOBJ previous = SelectObject(canvas.DC(), font);
    SetTextColor(canvas.DC(), 0xFFFFFF);
    SetBkMode(canvas.DC(), TRANSPARENT);
    Drawn d;
    EXPECT_TRUE(GetTextExtentPoint32A(canvas.DC(), text.data(), static_cast<int>(text.size()), &d.size));
    EXPECT_TRUE(TextOutA(canvas.DC(), 2, 3, text.data(), static_cast<int>(text.size())));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 520; ++x) d.pixels.push_back(canvas.Get(x, y));
    SelectObject(canvas.DC(), previous);
    return d;
}

struct Setting {
    const char* name;
    int weight;
    bool italic;
    int quality;
};

const Setting kSettings[] = {
    {"Grey", 0, false, ANTIALIASED_QUALITY},
    {"BiLevel", 0, false, NONANTIALIASED_QUALITY},
    {"Bold", FW_BOLD, false, ANTIALIASED_QUALITY},
    {"Italic", 0, true, ANTIALIASED_QUALITY},
};

class TextPrepare : public ::testing::TestWithParam<Setting> {};

TEST_P(TextPrepare, PreparedGlyphsDrawTheSamePixels)
{
    const Setting& s = GetParam();
    const std::string text = Cp("夜深了，城市的灯火 Latin 123 一盏一盏地熄灭") + "\x81";
    HFONT plain = Font(40, s.weight, s.italic, s.quality, 0);
    const Drawn expected = Draw(plain, text);
    DeleteObject(plain);

    HFONT prepared = Font(40, s.weight, s.italic, s.quality, 10);
    // A second font in the same call, and the string twice: each glyph is made once.
    HFONT other = Font(13, s.weight, s.italic, s.quality, 10);
    const HFONT both[] = {other, prepared};
    EXPECT_TRUE(PrepareTextGlyphsA(both, 2, text.data(), static_cast<int>(text.size())));
    EXPECT_TRUE(PrepareTextGlyphsA(&prepared, 1, text.data(), static_cast<int>(text.size())));
    const Drawn got = Draw(prepared, text);
    EXPECT_EQ(got.size.cx, expected.size.cx);
    EXPECT_EQ(got.size.cy, expected.size.cy);
    EXPECT_TRUE(got.pixels == expected.pixels) << s.name;
    DeleteObject(prepared);
    DeleteObject(other);

    // The glyphs outlive the font they were asked for with: a font of the same settings made
    // afterwards finds them.
    HFONT first = Font(40, s.weight, s.italic, s.quality, 20);
    EXPECT_TRUE(PrepareTextGlyphsA(&first, 1, text.data(), static_cast<int>(text.size())));
    DeleteObject(first);
    HFONT second = Font(40, s.weight, s.italic, s.quality, 20);
    EXPECT_TRUE(Draw(second, text).pixels == expected.pixels) << s.name;
    DeleteObject(second);
}

INSTANTIATE_TEST_SUITE_P(Settings, TextPrepare, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name; });

TEST(TextPrepare, BadArgumentsAreRefused)
{
    HFONT font = Font(16, 0, false, ANTIALIASED_QUALITY, 0);
    EXPECT_FALSE(PrepareTextGlyphsA(&font, 1, "a", -1));
    EXPECT_FALSE(PrepareTextGlyphsA(&font, 1, nullptr, 3));
    EXPECT_FALSE(PrepareTextGlyphsA(nullptr, 1, "a", 1));
    EXPECT_FALSE(PrepareTextGlyphsA(&font, -1, "a", 1));
    HFONT notAFont = reinterpret_cast<HFONT>(CreateCompatibleDC(nullptr));
    EXPECT_FALSE(PrepareTextGlyphsA(&notAFont, 1, "a", 1));
    DeleteDC(reinterpret_cast<HDC>(notAFont));
    EXPECT_TRUE(PrepareTextGlyphsA(&font, 1, "", 0));
    EXPECT_TRUE(PrepareTextGlyphsA(nullptr, 0, "a", 1));
    DeleteObject(font);
}

}  // namespace
