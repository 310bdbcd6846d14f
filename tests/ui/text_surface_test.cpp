// The text surface: sizes, margins and copy positions of the 27 styles, the alpha taken from the
// blue byte of white-on-black text, supersampling, colours, failures, blit kinds and restoring.
#include "ui/text_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/surface/dib_surface.h"
#include "graphics/surface/surface_registry.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/codepage.h"

namespace {

// Text surfaces are rendered from a fixed sample, and their alpha is copied into a Plane, whose
// sum and ink bounds can be compared between renderings. Many cases first render style 0, the bare
// text, and express the other styles as shifts or growth of that baseline. Other cases cover pixel
// colours, failed renderings, blit kinds, the restore registry and the reuse of finished pictures.
// The desktop depth and the font-smoothing switch are process-wide, so the tests that change them
// set them again before they end.
std::string Cp(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, out));
    return out;
}

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<int> alpha;
    // Outside the plane the alpha reads as 0, so a picture can be compared with a shifted, smaller
    // one without bounds checks at the caller.
    int At(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[y * width + x]; }
    long Sum() const
    {
        long s = 0;
        for (int a : alpha) s += a;
        return s;
    }
    // The bounds of alpha above the threshold; empty when none.
    RECT Ink(int threshold = 0) const
    {
        // Starts inside out, left and top at the far edges and right and bottom at 0, so the first
        // inked pixel sets all four. Right and bottom are exclusive: a single pixel at (3, 5)
        // gives {3, 5, 4, 6}.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) > threshold) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right > r.left ? r : RECT{0, 0, 0, 0};
    }
};

Plane AlphaOf(ISurface& s)
{
    Plane p;
    s.GetDimensions(&p.width, &p.height);
    // Row by row, the order that the index y * width + x in At relies on.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.alpha.push_back(s.GetAlpha(x, y));
    return p;
}

// A text surface with a 20-pixel font.
struct Text : CTextSurface {
    Text() { GetFont()->SetSize(20, 0); }
};

// The literal is split before the A because A is a hexadecimal digit and would otherwise be read
// as part of the \xDA escape.
const std::string kSample = " " + std::string("\xBF\xDA") + "A ";  // " 口A ": ink away from the edges

}  // namespace

TEST(TextSurface, StylesGiveTheirSizesAndMargins)
{
    Text plain;
    ASSERT_TRUE(plain.Render(kSample, 0, 32, false));
    const SIZE base = plain.GetSize();
    const SIZE extent = plain.GetFont()->GetTextExtent(kSample);
    // Style 0 adds nothing around the text, so its size is exactly what the font measures; the
    // table below holds what other styles add to it.
    EXPECT_EQ(base.cx, extent.cx);
    EXPECT_EQ(base.cy, extent.cy);
    const struct {
        int style;
        int dx, dy;
        int marginX, marginY;
    } cases[] = {
        {0, 0, 0, 0, 0},       {1, 0, 0, 0, 0},       {2, 0, 0, 0, 0},       {3, 2, 2, 2, 2},
        {4, 2, 2, 2, 2},       {5, 2, 2, 2, 2},       {6, 2, 2, 2, 2},       {7, 2, 2, 2, 2},
        {8, 2, 2, 2, 2},       {1106, 2, 2, 2, 2},    {1107, 2, 2, 2, 2},    {1108, 2, 2, 2, 2},
        {1206, 2, 2, 2, 2},    {1207, 2, 2, 2, 2},    {1208, 2, 2, 2, 2},    {1306, 2, 2, 2, 2},
        {1307, 2, 2, 2, 2},    {1308, 2, 2, 2, 2},    {1406, 2, 2, 2, 2},    {1407, 2, 2, 2, 2},
        {1408, 2, 2, 2, 2},    {1506, 2, 2, 2, 2},    {1507, 2, 2, 2, 2},    {1508, 2, 2, 2, 2},
        {1606, 2, 2, 2, 2},    {1607, 2, 2, 2, 2},    {1608, 2, 2, 2, 2},
    };
    // The supersampled styles 1 and 2 keep the plain size. From style 3 up the picture is 2 pixels
    // larger each way, and the margin reports that same growth.
    for (const auto& c : cases) {
        Text t;
        ASSERT_TRUE(t.Render(kSample, c.style, 32, false)) << c.style;
        EXPECT_EQ(t.GetSize().cx, base.cx + c.dx) << c.style;
        EXPECT_EQ(t.GetSize().cy, base.cy + c.dy) << c.style;
        EXPECT_EQ(t.GetMargin().cx, c.marginX) << c.style;
        EXPECT_EQ(t.GetMargin().cy, c.marginY) << c.style;
        EXPECT_EQ(t.GetStyle(), c.style);
        EXPECT_TRUE(t.IsAlphaEnabled());
    }
}

TEST(TextSurface, OutlineCopiesLieOnTheirSides)
{
    Text plain;
    ASSERT_TRUE(plain.Render(kSample, 0, 32, false));
    const RECT b = AlphaOf(plain).Ink();
    ASSERT_GT(b.left, 0);
    ASSERT_GT(b.top, 0);
    // The ink of the text alone sits at (1, 1); each side's copy widens it by one pixel that way.
    const struct {
        int style;
        int left, top, right, bottom;  // added to the text's ink at (1, 1)
    } cases[] = {
        {6, -1, -1, 1, 1}, {1106, -1, 0, 1, 1}, {1206, -1, -1, 1, 0}, {1306, 0, -1, 1, 1},
        {1406, -1, -1, 0, 1}, {1506, -1, 0, 1, 0}, {1606, 0, -1, 0, 1},
    };
    for (const auto& c : cases) {
        Text t;
        ASSERT_TRUE(t.Render(kSample, c.style, 32, false));
        const RECT ink = AlphaOf(t).Ink();
        // Style 1506, for example, has copies on the left and right alone: left is b.left + 1 - 1
        // and right b.right + 1 + 1, while top and bottom are just moved by 1.
        EXPECT_EQ(ink.left, b.left + 1 + c.left) << c.style;
        EXPECT_EQ(ink.top, b.top + 1 + c.top) << c.style;
        EXPECT_EQ(ink.right, b.right + 1 + c.right) << c.style;
        EXPECT_EQ(ink.bottom, b.bottom + 1 + c.bottom) << c.style;
    }
}

TEST(TextSurface, TheTextLiesAtItsPositionAndInvisibleCopiesChangeNothing)
{
    Text plain;
    ASSERT_TRUE(plain.Render(kSample, 0, 32, false));
    const Plane base = AlphaOf(plain);
    const struct {
        int style;
        int shadowX, shadowY;
        // Where the text itself lands. A negative shadow offset pushes the text away from that
        // edge, so (-3, 2) puts it at (3, 0) and (4, -1) at (0, 1); an outline puts it at (1, 1).
        int tx, ty;
    } cases[] = {{6, 2, 2, 1, 1}, {1606, 2, 2, 1, 1}, {3, 2, 2, 0, 0}, {3, -3, 2, 3, 0}, {3, 4, -1, 0, 1}};
    for (const auto& c : cases) {
        Text t;
        t.SetShadowOffset(c.shadowX, c.shadowY);
        // Clamped to 0, which makes the copies invisible, so what remains must be the plain
        // picture moved by (tx, ty) with zero alpha around it.
        t.SetShadowAlpha(-1);
        EXPECT_EQ(t.GetShadowAlpha(), 0);
        ASSERT_TRUE(t.Render(kSample, c.style, 32, false));
        const Plane p = AlphaOf(t);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(p.At(x, y), base.At(x - c.tx, y - c.ty)) << c.style << " at " << x << "," << y;
    }
    // The shadow itself is at (sx, sy): (0, 2) for the offset (-3, 2).
    Text shadow;
    shadow.SetShadowOffset(-3, 2);
    shadow.SetShadowAlpha(300);
    EXPECT_EQ(shadow.GetShadowAlpha(), 255);
    ASSERT_TRUE(shadow.Render(kSample, 3, 32, false));
    EXPECT_EQ(shadow.GetSize().cx, base.width + 3);
    const RECT ink = AlphaOf(shadow).Ink(), b = base.Ink();
    // The ink is the union of the text at (3, 0) and its shadow at (0, 2): the shadow gives the
    // left and bottom edges, the text the right and top ones.
    EXPECT_EQ(ink.left, b.left + 0);
    EXPECT_EQ(ink.right, b.right + 3);
    EXPECT_EQ(ink.top, b.top + 0);
    EXPECT_EQ(ink.bottom, b.bottom + 2);
}

TEST(TextSurface, AlphaIsTheBlueByteOfWhiteTextOnBlack)
{
    Text t;
    ASSERT_TRUE(t.Render(Cp("汉字Ag"), 0, 24, false));
    CDIBSurface dib;
    ASSERT_TRUE(dib.Create(t.GetSize().cx, t.GetSize().cy, 24, true));
    // Cleared to black first, so that the grey left by drawing in white is the glyph's coverage
    // and nothing else.
    dib.FillAll(0);
    CFont white(*t.GetFont());
    white.SetColor(0xFFFFFF);
    white.SetTransparent(true);
    white.DrawText(dib.GetDC(), 0, 0, Cp("汉字Ag"));
    dib.ReleaseDC();
    int levels[256] = {};
    for (int y = 0; y < t.GetSize().cy; ++y)
        for (int x = 0; x < t.GetSize().cx; ++x) {
            const DWORD p = dib.GetPixel(x, y);
            // Multiplying the low byte by 0x010101 repeats it in all three channels, so equality
            // means the pixel is a pure grey.
            ASSERT_EQ(p, (p & 0xFF) * 0x010101u) << "grey text has equal channels";
            ASSERT_EQ(t.GetAlpha(x, y), static_cast<int>(p & 0xFF));
            levels[p & 0xFF] = 1;
        }
    int distinct = 0;
    for (int l : levels) distinct += l;
    // More than 16 levels show that the glyphs are smoothed; a picture of just 0 and 255 would
    // pass the comparison above as well.
    EXPECT_GT(distinct, 16);
}

TEST(TextSurface, SupersamplingKeepsTheCoverage)
{
    Text plain, two, four;
    ASSERT_TRUE(plain.Render(kSample, 0, 32, false));
    ASSERT_TRUE(two.Render(kSample, 1, 32, false));
    ASSERT_TRUE(four.Render(kSample, 2, 32, false));
    const long base = AlphaOf(plain).Sum();
    for (Text* t : {&two, &four}) {
        const Plane p = AlphaOf(*t);
        // Averaging down from a larger rendering changes single pixels, so the total may differ by
        // up to 30 percent and the edges by 2 pixels. Multiplying before dividing keeps the
        // integer bounds exact to one unit.
        EXPECT_GT(p.Sum(), base * 7 / 10);
        EXPECT_LT(p.Sum(), base * 13 / 10);
        const RECT a = p.Ink(), b = AlphaOf(plain).Ink();
        EXPECT_NEAR(a.left, b.left, 2);
        EXPECT_NEAR(a.right, b.right, 2);
        EXPECT_NEAR(a.bottom, b.bottom, 2);
    }
}

TEST(TextSurface, TheColourPlaneIsOneColourAndSetColorRepaintsIt)
{
    Text t;
    t.SetShadowColor(0x0000FF);
    t.GetFont()->SetColor(0x00FF00);
    ASSERT_TRUE(t.Render(kSample, 6, 32, false));
    EXPECT_EQ(t.GetColor(), 0x00FF00u);
    t.SetColor(0xFF0000);  // blue in COLORREF order
    EXPECT_EQ(t.GetColor(), 0xFF0000u);
    const SIZE size = t.GetSize();
    // Every pixel is checked, those with zero alpha too, since SetColor repaints the whole plane.
    // GetPixel has red in the high byte, so the COLORREF 0xFF0000 reads back as 0x0000FF.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) ASSERT_EQ(t.GetPixel(x, y), 0x0000FFu) << x << "," << y;
    // Before the repaint the outline had its own colour: red where only the outline is.
    Text u;
    u.SetShadowColor(0x0000FF);
    u.GetFont()->SetColor(0xFFFFFF);
    ASSERT_TRUE(u.Render(kSample, 6, 32, false));
    bool sawRed = false, sawWhite = false;
    // The size taken from t holds for u as well: same sample, font size and style.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            // Fully transparent pixels prove nothing about the colours that are seen, so they are
            // passed over.
            if (u.GetAlpha(x, y) == 0) continue;
            sawRed |= u.GetPixel(x, y) == 0xFF0000u;
            sawWhite |= u.GetPixel(x, y) == 0xFFFFFFu;
        }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawWhite);
}

TEST(TextSurface, EmptyTextAndUnknownStyles)
{
    // These styles add no border, so empty text would make a picture of no size, and rendering
    // fails.
    for (int style : {0, 1, 2}) {
        Text t;
        EXPECT_FALSE(t.Render("", style, 32, false)) << style;
        EXPECT_FALSE(t.IsCreated());
    }
    // These styles add 2 pixels each way, so even empty text gives a 2 by 2 picture, entirely
    // transparent.
    for (int style : {3, 6, 8, 1606}) {
        Text t;
        ASSERT_TRUE(t.Render("", style, 32, false)) << style;
        EXPECT_EQ(t.GetSize().cx, 2);
        EXPECT_EQ(t.GetSize().cy, 2);
        EXPECT_EQ(AlphaOf(t).Sum(), 0);
    }
    for (int style : {9, 1109, 1706, 1100, -1, 10}) {
        Text t;
        // A successful rendering first, so that the failing one has a picture, style and margin to
        // clear away.
        ASSERT_TRUE(t.Render("A", 6, 32, false));
        EXPECT_FALSE(t.Render("A", style, 32, false)) << style;
        EXPECT_FALSE(t.IsCreated());
        EXPECT_EQ(t.GetStyle(), 0);
        EXPECT_EQ(t.GetMargin().cx, 0);
        EXPECT_EQ(t.GetMargin().cy, 0);
        EXPECT_EQ(t.GetBlitKind(), -1);
    }
    Text t;
    // The picture of a text surface comes from Render; the general ways of making a surface are
    // refused and leave it uncreated.
    EXPECT_FALSE(t.Create(10, 10, 32, false));
    EXPECT_FALSE(t.Load("x.bmp", 32, false));
    EXPECT_FALSE(t.IsCreated());
}

TEST(TextSurface, BlitKindsAreThoseOfTextSurfaces)
{
    for (int bpp : {15, 16, 24, 32}) {
        Text t;
        ASSERT_TRUE(t.Render("A", 0, bpp, false));
        const int format = bpp == 15 ? 0 : bpp == 16 ? 1 : bpp == 24 ? 2 : 3;
        EXPECT_EQ(t.GetBpp(), bpp);
        // Four kinds for each format, from 64 up: +2 with alpha, +0 with neither, +1 with a colour
        // key. At 16 bits the format is 1, so the three checks expect 70, 68 and 69.
        EXPECT_EQ(t.GetBlitKind(), 64 + 4 * format + 2);
        t.SetAlphaEnabled(false);
        EXPECT_EQ(t.GetBlitKind(), 64 + 4 * format);
        t.SetColorKeyEnabled(true);
        EXPECT_EQ(t.GetBlitKind(), 64 + 4 * format + 1);
    }
}

TEST(TextSurface, EveryDepthGetsTheSameAlpha)
{
    Text reference;
    ASSERT_TRUE(reference.Render(kSample, 8, 32, false));
    const Plane a = AlphaOf(reference);
    for (int bpp : {15, 16, 24}) {
        Text t;
        // The last argument differs from the reference as well, so neither it nor the depth may
        // change the alpha.
        ASSERT_TRUE(t.Render(kSample, 8, bpp, true));
        EXPECT_EQ(AlphaOf(t).alpha, a.alpha) << bpp;
    }
}

TEST(TextSurface, RenderedSurfacesRegisterForRestoringAndRestoreAtTheDesktopDepth)
{
    // Counts are compared with this one, so surfaces registered elsewhere do not matter.
    const int before = CSurfaceRegistry::Count(nullptr, true);
    {
        Text t;
        ASSERT_TRUE(t.Render("A", 6, 32, false));
        EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before + 1);
        t.SetColorKey(0x0000FF);
        t.SetColorKeyEnabled(true);
        t.SetAlphaEnabled(false);
        // Rendered at 32 bits, the surface has to come back at the depth the desktop has when it
        // is restored.
        platform::test::SetDesktopBpp(16);
        ASSERT_TRUE(t.Restore());
        EXPECT_EQ(t.GetBpp(), 16);
        EXPECT_EQ(t.GetStyle(), 6);
        // The key was given as a COLORREF with red in the low byte and reads back in pixel order,
        // with red in the high one.
        EXPECT_EQ(t.GetColorKey(), 0xFF0000u);
        EXPECT_TRUE(t.IsColorKeyEnabled());
        EXPECT_FALSE(t.IsAlphaEnabled());
        // Restoring renders again but must not enter the surface a second time.
        EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before + 1);
        t.Release();
        EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before);
        EXPECT_TRUE(t.Restore()) << "nothing to restore";
        platform::test::SetDesktopBpp(0);
    }
    Text quiet;
    // Has to be set before Render, which is what enters a surface in the registry.
    quiet.SetAutoRestore(false);
    ASSERT_TRUE(quiet.Render("A", 0, 32, false));
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before);
}

TEST(TextSurface, KeptPicturesAreReusedOnlyForTheSameSettings)
{
    // A new surface for every call, so nothing can carry over from one picture to the next inside
    // the object itself.
    auto render = [](COLORREF colour, int height, DWORD quality, int style) {
        Text t;
        t.GetFont()->SetColor(colour);
        t.GetFont()->SetSize(height, 0);
        t.GetFont()->SetQuality(static_cast<int>(quality));
        EXPECT_TRUE(t.Render(kSample, style, 32, false));
        std::vector<DWORD> pixels;
        for (int y = 0; y < t.GetSize().cy; ++y)
            for (int x = 0; x < t.GetSize().cx; ++x) pixels.push_back(t.GetPixel(x, y) << 8 | t.GetAlpha(x, y));
        // A reused picture has to bring its margin along with its pixels.
        EXPECT_EQ(t.GetMargin().cx, style == 0 ? 0 : 2);
        return pixels;
    };
    const auto white = render(0xFFFFFF, 20, 4, 8);
    EXPECT_EQ(render(0xFFFFFF, 20, 4, 8), white) << "the same picture again";
    EXPECT_NE(render(0x0000FF, 20, 4, 8), white) << "another colour";
    EXPECT_NE(render(0xFFFFFF, 21, 4, 8), white) << "another size";
    EXPECT_NE(render(0xFFFFFF, 20, 4, 6), white) << "another style";
    // Asked for again after three other pictures, which must not have taken its place.
    EXPECT_EQ(render(0xFFFFFF, 20, 4, 8), white);
    // The default quality follows the font-smoothing switch.
    const auto smooth = render(0xFFFFFF, 20, 0, 0);
    // Nothing in the font or the surface changes here, just the system switch, so a picture kept
    // under the font's settings alone would wrongly come back smooth.
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    const auto rough = render(0xFFFFFF, 20, 0, 0);
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
    EXPECT_NE(rough, smooth);
    EXPECT_EQ(render(0xFFFFFF, 20, 0, 0), smooth);
}
