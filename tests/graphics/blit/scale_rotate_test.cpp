// Nearest and bilinear stretches and rotations through surfaces.
#include <gtest/gtest.h>

#include "graphics/blit/pixel.h"
#include "graphics/blit/rotate_blit.h"
#include "graphics/blit/stretch_blit.h"
#include "graphics/surface/tables/blend_tables.h"
#include "test_surface.h"

namespace {

// Drives the nearest and bilinear stretches and the rotation through CTestSurface objects and
// reads the results back from their pixel buffers. Numbered makes sources whose pixels tell their
// own position, so a test can see which source pixel was taken; other tests use random or constant
// pixels and compare whole surfaces. Together they fix the sampling positions, the effect of
// clipping, the treatment of huge, one-pixel and mismatched inputs, and the box reported for a
// rotation.
class ScaleRotateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

// Larger than any surface used here, the widest being 40000 columns, so as a clip rectangle it
// cuts nothing off.
const RECT kAll{0, 0, 100000, 100000};

// A 32-bit source row whose pixel x holds x.
CTestSurface Numbered(int w, int h)
{
    CTestSurface s(w, h, 32);
    // The row goes into the upper 16 bits and the column into the lower: row 2, column 1 holds
    // 0x00020001.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) StorePixel32(s.At(x, y), static_cast<DWORD>(y << 16 | x));
    return s;
}

// Reads row 0 back as the source columns it was sampled from; the mask drops the row number that
// Numbered stores above them.
std::vector<int> Columns(CTestSurface& d, int from, int to)
{
    std::vector<int> out;
    for (int x = from; x < to; ++x) out.push_back(static_cast<int>(LoadPixel32(d.At(x, 0)) & 0xFFFF));
    return out;
}

TEST_F(ScaleRotateTest, NearestSamplesTheWalk)
{
    struct Case {
        int sw, dw;
        std::vector<int> want;
    };
    // The lists fit a 16.16 step of (sw - 1) / (dw - 1), rounded down. For 3 to 4 the step is
    // 43690, so the last column lies at 131070, just short of 131072, and takes source column 1,
    // not 2. For 4 to 2 the step is exactly 3 and the last column is reached.
    const Case cases[] = {{2, 4, {0, 0, 0, 0}},
                          {10, 20, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8}},
                          {3, 4, {0, 0, 1, 1}},
                          {4, 2, {0, 3}},
                          {5, 3, {0, 2, 4}}};
    for (const Case& c : cases) {
        CTestSurface s = Numbered(c.sw, 2), d(c.dw, 2, 32);
        const RECT dr{0, 0, c.dw, 2}, sr{0, 0, c.sw, 2};
        StretchBlit(&d, &s, &dr, &sr, &kAll, 255, 0);
        EXPECT_EQ(Columns(d, 0, c.dw), c.want) << c.sw << " -> " << c.dw;
    }
}

TEST_F(ScaleRotateTest, ClippingNeverMovesASamplingPoint)
{
    std::mt19937 rng(8);
    for (bool smooth : {false, true}) {
        for (int bpp : {15, 16, 24, 32}) {
            for (int opacity : {255, 140}) {
                CTestSurface s(17, 13, bpp), base(60, 50, bpp);
                s.Randomize(rng), base.Randomize(rng);
                CTestSurface full = base, clipped = base;
                // The destination rectangle hangs over the surface's left and top edges, and clip
                // cuts it on all four sides. If the step or start were worked out from the clipped
                // part, the inner pixels would differ from the full drawing.
                const RECT dr{-10, -4, 45, 40}, sr{1, 2, 17, 13}, clip{5, 7, 30, 33};
                auto draw = smooth ? SmoothStretchBlit : StretchBlit;
                draw(&full, &s, &dr, &sr, &kAll, opacity, 0);
                draw(&clipped, &s, &dr, &sr, &clip, opacity, 0);
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 60; ++x) {
                        // Inside the clip the pixels must equal the unclipped drawing; outside it
                        // they must still be the random ones from before. The right and bottom
                        // edges are exclusive.
                        const bool inside = x >= 5 && x < 30 && y >= 7 && y < 33;
                        ASSERT_EQ(clipped.Raw(x, y), inside ? full.Raw(x, y) : base.Raw(x, y)) << smooth << " " << bpp;
                    }
            }
        }
    }
}

TEST_F(ScaleRotateTest, HugeRectanglesNeitherOverflowNorHang)
{
    // 40000 source columns over 40000 destination columns: 16.16 positions past 32767 pixels.
    CTestSurface s(40000, 2, 16), d(40000, 2, 16);
    // Each pixel holds its own column, and 39999 still fits in a WORD. As a 16.16 position it is
    // 2621374464, which is above the largest signed 32-bit value.
    for (int x = 0; x < 40000; ++x) StorePixel16(s.At(x, 0), static_cast<WORD>(x)), StorePixel16(s.At(x, 1), static_cast<WORD>(x));
    const RECT dr{0, 0, 40000, 2}, sr{0, 0, 40000, 2};
    StretchBlit(&d, &s, &dr, &sr, &kAll, 255, 0);
    EXPECT_EQ(LoadPixel16(d.At(39999, 0)), static_cast<WORD>(39999));
    EXPECT_EQ(LoadPixel16(d.At(35000, 0)), static_cast<WORD>(35000));
    // A destination rectangle far larger than the surface only walks the surface.
    CTestSurface small(8, 8, 32), src = Numbered(8, 8);
    // This rectangle is 4000000000 columns wide, more than a signed 32-bit int can hold. The two
    // calls only have to return in reasonable time; no pixel is checked.
    const RECT wide{-2000000000, 0, 2000000000, 8}, srcAll{0, 0, 8, 8};
    StretchBlit(&small, &src, &wide, &srcAll, &kAll, 255, 0);
    SmoothStretchBlit(&small, &src, &wide, &srcAll, &kAll, 255, 0);
}

TEST_F(ScaleRotateTest, BilinearEdgeCases)
{
    // Two columns into three: fx 0, 32768, then a single pixel.
    CTestSurface s(2, 2, 32), d(3, 2, 32);
    for (int y = 0; y < 2; ++y) StorePixel32(s.At(0, y), 0x00000000), StorePixel32(s.At(1, y), 0x00FFFFFF);
    const RECT dr{0, 0, 3, 2}, sr{0, 0, 2, 2};
    SmoothStretchBlit(&d, &s, &dr, &sr, &kAll, 255, 0);
    EXPECT_EQ(LoadPixel32(d.At(0, 0)), 0x00000000u);
    // Column 1 lies halfway between 0 and 255, and 127.5 is rounded down to 0x7F.
    EXPECT_EQ(LoadPixel32(d.At(1, 0)), 0x007F7F7Fu);
    EXPECT_EQ(LoadPixel32(d.At(2, 0)), 0x00FFFFFFu);
    // Equal sizes copy the colours; interpolated 32-bit pixels get a fourth byte of 0.
    std::mt19937 rng(9);
    CTestSurface a(9, 7, 32), b(9, 7, 32);
    a.Randomize(rng);
    const RECT r{0, 0, 9, 7};
    SmoothStretchBlit(&b, &a, &r, &r, &kAll, 255, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            // The last column and row have no neighbour to blend with, so they are copied with all
            // four bytes.
            const bool single = x == 8 || y == 6;
            EXPECT_EQ(b.Raw(x, y), single ? a.Raw(x, y) : a.Raw(x, y) & 0xFFFFFF);
        }
    // A key pixel keeps every destination pixel whose block touches it.
    CTestSurface k(4, 4, 16), kd(4, 4, 16);
    k.SetColorKeyEnabled(true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) StorePixel16(k.At(x, y), 0x1111);
    StorePixel16(k.At(2, 2), Rgb888To565(k.m_Key));
    const RECT kr{0, 0, 4, 4};
    SmoothStretchBlit(&kd, &k, &kr, &kr, &kAll, 255, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The block of a destination pixel reaches one source pixel to the right and one down,
            // so the key at (2, 2) belongs to the blocks that start at column 1 or 2 and row 1 or
            // 2. This holds even at equal sizes, where the neighbours add nothing to the colour.
            const bool touches = (x == 1 || x == 2) && (y == 1 || y == 2);
            EXPECT_EQ(LoadPixel16(kd.At(x, y)), touches ? 0 : 0x1111) << x << "," << y;
        }
}

TEST_F(ScaleRotateTest, TwoDepthsDrawNothing)
{
    CTestSurface d(10, 10, 16), s(10, 10, 32);
    std::mt19937 rng(3);
    s.Randomize(rng);
    const auto before = d.m_Pixels;
    const RECT dr{0, 0, 10, 10}, sr{0, 0, 5, 5};
    StretchBlit(&d, &s, &dr, &sr, &kAll, 255, 0);
    SmoothStretchBlit(&d, &s, &dr, &sr, &kAll, 255, 0);
    const POINT p{0, 0};
    CRotateBlitter().RotateBlit(&d, &s, &p, &sr, &kAll, 255, 100);
    EXPECT_EQ(d.m_Pixels, before);
}

TEST_F(ScaleRotateTest, RotationTurnsAboutTheCentre)
{
    CTestSurface s = Numbered(5, 3);
    const RECT sr{0, 0, 5, 3};
    const POINT p{10, 10};
    for (int progress : {0, 1}) {
        CTestSurface d(30, 30, 32);
        // A source pixel of value 0 would look like an untouched zero destination, so the
        // background is set to a value that Numbered never produces here.
        for (auto& b : d.m_Pixels) b = 0xEE;
        CRotateBlitter().RotateBlit(&d, &s, &p, &sr, &kAll, 255, progress);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(d.Raw(10 + x, 10 + y), s.Raw(x, y));
    }
    // Half a turn: upside down about column 2, row 1.
    CTestSurface d(30, 30, 32);
    // 512 is half a turn. The centre, source (2, 1), stays at (12, 11); one pixel to its right
    // comes from one to its left, and one above from one below.
    CRotateBlitter().RotateBlit(&d, &s, &p, &sr, &kAll, 255, 512);
    EXPECT_EQ(d.Raw(12, 11), s.Raw(2, 1));
    EXPECT_EQ(d.Raw(13, 11), s.Raw(1, 1));
    EXPECT_EQ(d.Raw(12, 10), s.Raw(2, 2));
}

// The reported box holds every pixel drawn, at every angle and for large pictures too.
TEST_F(ScaleRotateTest, BoundsCoverEveryDrawnPixel)
{
    CTestSurface s(300, 200, 16);
    // The source has no zero bytes and the destination starts as zeros, so a nonzero pixel is a
    // drawn one.
    for (auto& b : s.m_Pixels) b = 0x55;
    const RECT sr{0, 0, 300, 200};
    const POINT p{150, 150};
    // With half a turn at 512, a full turn is 1024, so the last steps go past it.
    for (int progress = 0; progress <= 1100; progress += 37) {
        CTestSurface d(600, 500, 16);
        CRotateBlitter rotator;
        rotator.RotateBlit(&d, &s, &p, &sr, &kAll, 255, progress);
        RECT box;
        rotator.CalcRotatedBltRect(&box, &d, &s, &p, &sr, &kAll, 255, progress);
        int drawn = 0;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 600; ++x)
                if (LoadPixel16(d.At(x, y)) != 0) {
                    ++drawn;
                    ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                        << "progress " << progress << " pixel " << x << "," << y;
                }
        // At least nine tenths of the 60000 source pixels must appear; otherwise an empty drawing
        // would pass the box check.
        EXPECT_GT(drawn, 300 * 200 * 9 / 10) << progress;
    }
}

TEST_F(ScaleRotateTest, ClipStretchRectsEndsOnOnePixelRectangles)
{
    CTestSurface d(10, 10, 32), s(10, 10, 32);
    // A destination one pixel wide leaves no span to divide by, as dw - 1 is 0; both rectangles
    // must come back empty.
    RECT D{0, 0, 1, 5}, S{0, 0, 5, 5};
    ClipStretchRects(&d, &s, &D, &S, &kAll);
    EXPECT_EQ(D, (RECT{0, 0, 0, 0}));
    EXPECT_EQ(S, (RECT{0, 0, 0, 0}));
    const POINT p{2, 2};
    const RECT thin{0, 0, 1, 5};
    CRotateBlitter().RotateBlit(&d, &s, &p, &thin, &kAll, 255, 300);  // draws nothing
}

}  // namespace
