// CFont: measuring and drawing multi-line text, and the font-smoothing keeper.
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "ui/font.h"

namespace {

// Asks GDI for the cell height of the font's own handle, as a measure independent of CFont's
// extent code. The old object is selected back before the handle is deleted, because GDI does not
// delete a font that is still selected into a DC.
int LineHeight(const CFont& font)
{
    HDC screen = GetDC(nullptr);
    HFONT handle = font.CreateFontHandle();
    HGDIOBJ previous = SelectObject(screen, handle);
    SIZE size{};
    GetTextExtentPoint32A(screen, " ", 1, &size);
    SelectObject(screen, previous);
    DeleteObject(handle);
    ReleaseDC(nullptr, screen);
    return size.cy;
}

// A 24-bit DIB section in a memory DC.
struct Canvas {
    // The negative height makes the bitmap top-down, so row y starts at y * pitch. DIB rows are
    // padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets a pitch of 16.
    Canvas(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        pitch = (w * 3 + 3) & ~3;
        // RowHasInk takes any non-zero byte as ink, so the canvas has to start black.
        std::fill(bits, bits + pitch * h, 0);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // The bitmap must leave the DC before it can be deleted, so the original one goes back in
        // first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    bool RowHasInk(int y) const
    {
        // Only the width * 3 colour bytes are read, not the padding at the end of the row.
        for (int x = 0; x < width * 3; ++x)
            if (bits[y * pitch + x] != 0) return true;
        return false;
    }
    int width, height, pitch;
    HBITMAP bitmap;
    // Points into the DIB section's memory, which goes away with the bitmap and is not freed
    // separately.
    BYTE* bits;
    HDC dc;
    HGDIOBJ previous;
};

}  // namespace

TEST(Font, DefaultsAndFaceNumbers)
{
    CFont font;
    EXPECT_EQ(font.GetFace(), "simhei");
    EXPECT_EQ(font.GetSize().cy, 12);
    EXPECT_EQ(font.GetSize().cx, 0);
    EXPECT_EQ(font.GetQuality(), 4);
    EXPECT_EQ(font.GetColor(), 0x000000u);
    EXPECT_EQ(font.GetBackColor(), 0xFFFFFFu);
    EXPECT_FALSE(font.IsTransparent());
    font.SetFace("other");
    // Face number 7 leaves the name alone, while 3 replaces it with simhei.
    font.SetFaceType(7);
    EXPECT_EQ(font.GetFace(), "other");
    font.SetFaceType(3);
    EXPECT_EQ(font.GetFace(), "simhei");
    int h = 0, w = 0;
    font.SetSize(22, 5);
    font.GetSize(&h, &w);
    EXPECT_EQ(h, 22);
    EXPECT_EQ(w, 5);
}

TEST(Font, ExtentsCountLinesAndTheWidestLine)
{
    CFont font;
    font.SetSize(20, 0);
    font.SetLineSpacing(3);
    // One line advance is the cell height plus the spacing, 20 + 3. The assertion makes sure that
    // GDI really delivers a 20-pixel cell before the table relies on it.
    const int line = LineHeight(font) + 3;
    ASSERT_EQ(line, 23);
    const SIZE a = font.GetTextExtent("A"), b = font.GetTextExtent("BBBB");
    EXPECT_EQ(a.cy, line);
    // Each \n opens another line, even at the end of the text: "A\n" is two lines, 46 pixels high.
    // The empty text has no line at all, while a lone \r has no width but still counts as one.
    struct Case {
        std::string text;
        LONG width;
        LONG height;
    } cases[] = {
        {"", 0, 0},
        {"A\nBBBB", b.cx, 2 * line},
        {"BBBB\nA", b.cx, 2 * line},
        {"A\n", a.cx, 2 * line},
        {"A\r\nBBBB", b.cx, 2 * line},
        {"\r", 0, line},
        {"\n\n", 0, 3 * line},
        {"\xB0\x0A", font.GetTextExtent("\xB0\x0A").cx, line},  // the 0x0A is a trail byte
    };
    for (const Case& c : cases) {
        const SIZE s = font.GetTextExtent(c.text);
        EXPECT_EQ(s.cx, c.width) << c.text;
        EXPECT_EQ(s.cy, c.height) << c.text;
        // Starting at -1 shows that both values are written, even where the result is 0.
        int w = -1, h = -1;
        font.GetTextExtent(c.text, &w, &h);
        EXPECT_EQ(w, s.cx);
        EXPECT_EQ(h, s.cy);
    }
}

TEST(Font, DrawingPutsLinesOneLineAdvanceApartAndRestoresTheDC)
{
    Canvas canvas(120, 120);
    CFont font;
    font.SetSize(20, 0);
    // The advance is 20 + 10 = 30, so the three lines start at rows 0, 30 and 60. Row 25 lies in
    // the spacing, 45 in the empty line and 95 below the text.
    font.SetLineSpacing(10);
    font.SetColor(0xFFFFFF);
    font.SetTransparent(true);
    // Unusual colours, so that any value DrawText left behind in the DC would be noticed.
    SetTextColor(canvas.dc, 0x010203);
    SetBkColor(canvas.dc, 0x040506);
    SetBkMode(canvas.dc, OPAQUE);
    HFONT mine = CreateFontA(9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "x");
    HGDIOBJ stock = SelectObject(canvas.dc, mine);

    EXPECT_TRUE(font.DrawText(canvas.dc, 5, 0, "\xA8\x80\n\n\xA8\x80"));  // a box-drawing block, twice
    EXPECT_TRUE(font.DrawText(canvas.dc, 5, 0, ""));

    // Line 0 covers rows 0..19, line 2 rows 60..79; the empty line and the spacing stay empty.
    EXPECT_TRUE(canvas.RowHasInk(10));
    EXPECT_FALSE(canvas.RowHasInk(25));
    EXPECT_FALSE(canvas.RowHasInk(45));
    EXPECT_TRUE(canvas.RowHasInk(70));
    EXPECT_FALSE(canvas.RowHasInk(95));

    EXPECT_EQ(GetTextColor(canvas.dc), 0x010203u);
    EXPECT_EQ(GetBkColor(canvas.dc), 0x040506u);
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    // SelectObject returns the font it replaces, which proves that DrawText had put this one back;
    // it also frees the font for deletion.
    EXPECT_EQ(SelectObject(canvas.dc, stock), mine);
    DeleteObject(mine);
}

TEST(Font, AnOpaqueFontFillsItsLinesWithTheBackColour)
{
    Canvas canvas(60, 40);
    CFont font;
    font.SetSize(10, 0);
    // A COLORREF is laid out as 0x00BBGGRR. The text is only spaces, so no glyph covers the fill.
    font.SetBackColor(0xFF0000);  // blue
    font.DrawText(canvas.dc, 0, 0, "  \n  ");
    // The cells of both lines are blue: byte 0 of a 24-bit pixel is blue.
    EXPECT_EQ(canvas.bits[5 * canvas.pitch + 3], 0xFF);
    EXPECT_EQ(canvas.bits[5 * canvas.pitch + 5], 0x00);
    EXPECT_EQ(canvas.bits[15 * canvas.pitch + 3], 0xFF);
    EXPECT_EQ(canvas.bits[25 * canvas.pitch + 3], 0x00) << "below the second line";
}

TEST(FontSmoothing, TheFirstFontSwitchesItOnAndTheKeeperGivesTheSettingBack)
{
    // The setting is system-wide, so the test first brings it to a known state.
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    {
        CFontSmoothing keeper;
        BOOL on = FALSE;
        SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
        EXPECT_TRUE(on);
    }
    // Preset to the opposite of the expected value, so a read that wrote nothing could not pass.
    BOOL on = TRUE;
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
    EXPECT_FALSE(on);
    // Smoothing is off at this point, so reading it as on afterwards shows that constructing a
    // font switched it on.
    CFont font;
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(CFontSmoothing::GetInstance(), CFontSmoothing::GetInstance());
}
