// Drawing text into DCs: the cell's top-left at (x, y), opaque and transparent backgrounds, grey
// coverage with equal channels, bars, every depth, clipping and the screen DC.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/gdi/text_test_support.h"

using namespace text_test;

namespace {

// The size GDI measures for a string beside the box of pixels it really touched, so that tests can
// compare the two.
struct Drawn {
    SIZE extent;
    RECT ink;
};

// White text, transparent, on black at (x, y).
Drawn DrawWhite(CDibCanvas& canvas, HFONT font, int x, int y, const std::string& text)
{
    CSelectedFont selected(canvas.DC(), font);
    SetTextColor(canvas.DC(), 0xFFFFFF);
    SetBkMode(canvas.DC(), TRANSPARENT);
    Drawn d{};
    // Measured with the same font still selected, so the extent belongs to exactly the text drawn
    // next.
    GetTextExtentPoint32A(canvas.DC(), text.c_str(), static_cast<int>(text.size()), &d.extent);
    EXPECT_TRUE(TextOutA(canvas.DC(), x, y, text.c_str(), static_cast<int>(text.size())));
    // Bounds everything that is not black, including earlier drawing, so the canvas has to be
    // black on entry.
    d.ink = canvas.BoundsNot(0);
    return d;
}

}  // namespace

TEST(TextOut, InkLiesInTheCellWhoseTopLeftIsThePoint)
{
    const std::string text = Cp("汉字Ag");
    for (int height : {12, 22, 48}) {
        // Large enough that clipping cannot hide ink outside the cell: at height 48 the cell ends
        // at row 78 of 120.
        CDibCanvas canvas(300, 120, 24);
        const Drawn d = DrawWhite(canvas, MakeFont(height), 20, 30, text);
        ASSERT_LT(d.ink.left, d.ink.right) << "nothing drawn at " << height;
        // One pixel of slack is allowed at the left and right, none at the top.
        EXPECT_GE(d.ink.left, 20 - 1);
        EXPECT_GE(d.ink.top, 30);
        EXPECT_LE(d.ink.right, 20 + d.extent.cx + 1);
        // A descender may reach a row below the cell at the smallest sizes, as in GDI.
        EXPECT_LE(d.ink.bottom, 30 + height + 1);
        // The glyphs fill most of the cell: the cell is not oversized.
        EXPECT_GT(d.ink.bottom - d.ink.top, height / 2);
        // Together with the height check this catches an extent much wider than the glyphs, which
        // the upper limits above would accept.
        EXPECT_GT(d.ink.right - d.ink.left, d.extent.cx * 3 / 4);
    }
}

TEST(TextOut, AntialiasedQualityIsGreyWithEqualChannels)
{
    CDibCanvas canvas(200, 60, 24);
    DrawWhite(canvas, MakeFont(40), 0, 0, Cp("永和ABC"));
    std::set<DWORD> levels;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const DWORD p = canvas.Get(x, y);
            const DWORD b = p & 0xFF;
            // Subpixel rendering would give the channels different values; grey coverage repeats
            // one byte, as 0x7F becomes 0x7F7F7F.
            ASSERT_EQ(p, b << 16 | b << 8 | b) << x << "," << y;
            levels.insert(b);
        }
    // Some pixel must be fully covered, otherwise strokes drawn too faintly would still pass.
    EXPECT_TRUE(levels.count(255));
    EXPECT_GT(levels.size(), 20u) << "antialiased text has many grey levels";
}

TEST(TextOut, NonAntialiasedQualityIsBiLevelAndDefaultFollowsSmoothing)
{
    // Counts the distinct pixel values on a fresh canvas. Two means black and white alone; more
    // means there are grey edges.
    auto levels = [](DWORD quality) {
        CDibCanvas canvas(200, 60, 24);
        DrawWhite(canvas, MakeFont(30, "simhei", 0, false, false, false, quality), 0, 0, Cp("永和ABC"));
        std::set<DWORD> seen;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) seen.insert(canvas.Get(x, y));
        return seen.size();
    };
    EXPECT_EQ(levels(NONANTIALIASED_QUALITY), 2u);
    EXPECT_GT(levels(DEFAULT_QUALITY), 2u);
    EXPECT_GT(levels(CLEARTYPE_QUALITY), 2u);
    // Turns font smoothing off system-wide. The default quality follows it and drops to two
    // levels, while a font that asks for antialiasing keeps its greys. The earlier default check
    // has to come before this call.
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, 0, nullptr, 0);
    EXPECT_EQ(levels(DEFAULT_QUALITY), 2u);
    EXPECT_GT(levels(ANTIALIASED_QUALITY), 2u);
}

TEST(TextOut, OpaqueFillsTheCellWithTheBackgroundFirst)
{
    // Every channel of the starting colour is non-zero, so an old pixel left inside the cell is
    // noticed. The canvas takes red in the high byte, the reverse of COLORREF.
    CDibCanvas canvas(120, 50, 32, 0x112233);
    CSelectedFont selected(canvas.DC(), MakeFont(20));
    SetTextColor(canvas.DC(), 0x0000FF);   // red in COLORREF order
    SetBkColor(canvas.DC(), 0x00FF00);     // green
    const std::string text = Cp("字口");  // glyphs inside their advances
    SIZE extent{};
    // The length counts bytes: two characters of two bytes each.
    GetTextExtentPoint32A(canvas.DC(), text.c_str(), 4, &extent);
    ASSERT_TRUE(TextOutA(canvas.DC(), 10, 5, text.c_str(), 4));
    bool sawRed = false;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const DWORD p = canvas.Get(x, y);
            const bool inCell = x >= 10 && x < 10 + extent.cx && y >= 5 && y < 5 + 20;
            if (!inCell) {
                ASSERT_EQ(p, 0x112233u) << x << "," << y;
                continue;
            }
            // Inside: a mix of red over green only, no blue and nothing of the old pixels.
            ASSERT_EQ(p & 0xFF, 0u) << x << "," << y;
            // Coverage c leaves c of red and 255 - c of green, for instance 100 and 155, so the
            // sum stays 255 at every edge pixel.
            ASSERT_EQ(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF), 255u) << x << "," << y;
            // Without one pixel of pure text colour, a cell holding nothing but background would
            // satisfy the checks above.
            sawRed |= p == 0xFF0000;
        }
    EXPECT_TRUE(sawRed);
}

TEST(TextOut, UnderlineAndStrikeOutAreBarsAcrossTheCell)
{
    // Each pass turns on exactly one of the two bars, so a full row can be put down to that bar.
    for (bool underline : {true, false}) {
        CDibCanvas canvas(200, 40, 24);
        const std::string text = "i i";  // gaps where only a bar can be
        const Drawn d = DrawWhite(canvas, MakeFont(30, "simhei", 0, false, underline, !underline), 5, 2, text);
        int fullRows = 0;
        for (int y = 0; y < canvas.Height(); ++y) {
            bool full = true;
            // A row counts only if it is white over the whole extent; the spaces between the
            // letters keep glyph rows from qualifying.
            for (int x = 5; x < 5 + d.extent.cx; ++x) full &= canvas.Get(x, y) == 0xFFFFFF;
            // The cell covers rows 2 to 31. An underline row must come after 17, a strike-out row
            // before 24.
            if (full) {
                ++fullRows;
                // Underline below the middle of the cell, strike-out above it.
                if (underline) EXPECT_GT(y, 2 + 15);
                else EXPECT_LT(y, 2 + 22);
            }
        }
        EXPECT_GE(fullRows, 1) << (underline ? "underline" : "strike-out");
        EXPECT_EQ(canvas.Get(5 + d.extent.cx, 2 + 29), 0u) << "the bar ends with the cell";
    }
}

TEST(TextOut, BoldAndItalicChangeTheInk)
{
    // Returns the summed coverage and the ink box. One channel is enough for the sum, as white
    // text on black has equal channels.
    auto ink = [](int weight, bool italic) {
        CDibCanvas canvas(200, 50, 24);
        DrawWhite(canvas, MakeFont(30, "simhei", weight, italic), 10, 5, "lll");
        long sum = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) sum += canvas.Get(x, y) & 0xFF;
        return std::make_pair(sum, canvas.BoundsNot(0));
    };
    const auto normal = ink(0, false), bold = ink(FW_BOLD, false), italic = ink(0, true);
    // Bold has to add more than a quarter: a normal sum of 1000 requires over 1250.
    EXPECT_GT(bold.first, normal.first * 5 / 4);
    // The slant moves the tops of the strokes to the right.
    EXPECT_GT(italic.second.right, normal.second.right);
}

TEST(TextOut, EveryDepthGetsTheSameCoverage)
{
    const std::string text = Cp("汉A");
    // At 24 bits the coverage is stored without loss, so this canvas supplies the expected value
    // for the other depths.
    CDibCanvas reference(60, 30, 24);
    DrawWhite(reference, MakeFont(22), 3, 2, text);
    for (int bpp : {15, 16, 32}) {
        CDibCanvas canvas(60, 30, bpp);
        ASSERT_TRUE(canvas.Valid());
        DrawWhite(canvas, MakeFont(22), 3, 2, text);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                const DWORD c = reference.Get(x, y) & 0xFF;
                DWORD expected = c << 16 | c << 8 | c;
                // The low bits a narrow format cannot hold read back as 0: coverage 0x7F becomes
                // 0x787878 at 15 bits and 0x787C78 at 16.
                if (bpp == 15) expected &= 0xF8F8F8;
                if (bpp == 16) expected &= 0xF8FCF8;
                ASSERT_EQ(canvas.Get(x, y), expected) << bpp << " at " << x << "," << y;
            }
    }
}

TEST(TextOut, TextBlendsOverWhatIsThere)
{
    CDibCanvas canvas(80, 40, 16, 0x0000F8);  // blue
    CSelectedFont selected(canvas.DC(), MakeFont(30));
    SetTextColor(canvas.DC(), 0x0000FF);  // red
    SetBkMode(canvas.DC(), TRANSPARENT);
    TextOutA(canvas.DC(), 0, 0, "O", 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const DWORD p = canvas.Get(x, y);
            // Neither the text nor the background has green, so any green would come from a wrong
            // blend or channel order.
            ASSERT_EQ((p >> 8) & 0xFF, 0u);
            // Red rises as blue falls, but each is cut to 5 bits, in steps of 8. At half coverage
            // both can read 0x78, giving 0xF0, which is 8 short of 0xF8.
            ASSERT_NEAR(double((p >> 16) & 0xFF) + (p & 0xFF), 0xF8, 8.0) << x << "," << y;
        }
}

TEST(TextOut, DrawingIsClippedToTheBitmap)
{
    CDibCanvas canvas(16, 16, 24);
    const std::string text = Cp("汉字汉字汉字");
    HFONT font = MakeFont(40);
    // Covers text starting beyond the left and top, text running over the right and bottom, and
    // positions so far off that no pixel lands on the canvas.
    for (const POINT p : {POINT{-30, -30}, POINT{10, 10}, POINT{-1000000, 5}, POINT{5, 1000000}, POINT{8, -20}}) {
        CSelectedFont selected(canvas.DC(), MakeFont(40));
        // Opaque mode puts the background fill through clipping too, not just the glyphs.
        SetBkMode(canvas.DC(), OPAQUE);
        // Text that is partly or wholly outside still counts as drawn, so the call reports
        // success.
        EXPECT_TRUE(TextOutA(canvas.DC(), p.x, p.y, text.c_str(), static_cast<int>(text.size())));
    }
    DeleteObject(font);
}

TEST(TextOut, TheScreenDCMeasuresAndTakesDrawing)
{
    HDC screen = GetDC(nullptr);
    CSelectedFont selected(screen, MakeFont(12));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(screen, "abc", 3, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_TRUE(TextOutA(screen, 0, 0, "abc", 3));
    // An empty string is a valid request that draws nothing.
    EXPECT_TRUE(TextOutA(screen, 0, 0, "", 0));
    ReleaseDC(nullptr, screen);
}

// The coverage plane holds what each channel of white text drawn transparently onto black 24-bit
// pixels holds, byte for byte: every style of font, glyphs that overlap, text reaching past the
// plane's edges, and text drawn over what an earlier string left.
TEST(TextCoverage, EqualsAChannelOfWhiteTextOnBlack)
{
    // The font is a function, not a handle, so each pass can make its own; at is the position of
    // the first pass.
    struct Case {
        const char* name;
        HFONT (*font)();
        const char* text;
        POINT at;
    };
    const Case cases[] = {
        {"plain", [] { return MakeFont(22); }, "汉字Ag永", POINT{3, 2}},
        {"large", [] { return MakeFont(88); }, "永和", POINT{-7, -11}},
        {"bars", [] { return MakeFont(30, "simhei", 0, false, true, true); }, "下划线 ab", POINT{0, 5}},
        {"bold italic", [] { return MakeFont(26, "simhei", 700, true); }, "粗斜AVW", POINT{2, 0}},
        {"bi-level", [] { return MakeFont(24, "simhei", 0, false, false, false, NONANTIALIASED_QUALITY); }, "二值xy",
         POINT{1, 1}},
        {"past the edges", [] { return MakeFont(40); }, "边缘边缘边缘边缘", POINT{-15, 30}},
    };
    constexpr int kW = 150, kH = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Cp(c.text);
        const int length = static_cast<int>(text.size());
        CDibCanvas canvas(kW, kH, 24);
        // The pitch is 3 bytes more than the width, so code that mixes up the two shifts its rows
        // and fails. The zero fill matches the black canvas.
        std::vector<BYTE> plane(static_cast<size_t>(kW + 3) * kH, 0);
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass draws the same text moved over the first one's coverage.
            const int x = c.at.x + pass * 5, y = c.at.y + pass * 3;
            CSelectedFont selected(canvas.DC(), c.font());
            SetTextColor(canvas.DC(), 0xFFFFFF);
            SetBkMode(canvas.DC(), TRANSPARENT);
            ASSERT_TRUE(TextOutA(canvas.DC(), x, y, text.c_str(), length));
            // Uses the very font that is selected into the canvas, at the same point, so any
            // difference comes from the drawing path.
            ASSERT_TRUE(DrawTextCoverageA(selected.Font(), x, y, text.c_str(), length, plane.data(), kW + 3, kW, kH));
        }
        int ink = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Multiplying by 0x010101 copies the coverage byte into all three channels: 0x40
                // becomes 0x404040.
                ASSERT_EQ(canvas.Get(x, y), plane[static_cast<size_t>(y) * (kW + 3) + x] * 0x010101u) << x << "," << y;
                ink += plane[static_cast<size_t>(y) * (kW + 3) + x] != 0;
            }
        // Two blank results would be equal as well, so a minimum of ink is required.
        EXPECT_GT(ink, 50);
        // Text running past column 150 must be cut at the width and not spill into the spare bytes
        // of the row.
        for (int y = 0; y < kH; ++y)
            for (int x = kW; x < kW + 3; ++x) EXPECT_EQ(plane[static_cast<size_t>(y) * (kW + 3) + x], 0) << "padding";
    }
}

TEST(TextCoverage, RefusesWhatIsNotAFontOrAPlane)
{
    BYTE plane[16] = {};
    HFONT font = MakeFont(12);
    EXPECT_FALSE(DrawTextCoverageA(nullptr, 0, 0, "a", 1, plane, 4, 4, 4));
    EXPECT_FALSE(DrawTextCoverageA(font, 0, 0, "a", 1, nullptr, 4, 4, 4));
    EXPECT_FALSE(DrawTextCoverageA(font, 0, 0, "a", -1, plane, 4, 4, 4));
    // A pitch of 3 cannot hold rows 4 wide, so it is refused. The plane itself is exactly 4 x 4
    // bytes.
    EXPECT_FALSE(DrawTextCoverageA(font, 0, 0, "a", 1, plane, 3, 4, 4));
    // Zero length succeeds while -1 is refused, so a negative length does not stand for a
    // terminated string.
    EXPECT_TRUE(DrawTextCoverageA(font, 0, 0, "", 0, plane, 4, 4, 4));
    DeleteObject(font);
}
