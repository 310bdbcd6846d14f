// The effect modes: what each draws and reports, the dissolve patterns, mosaic grid, seeded
// random effects, and the rule image and blend.
#include "graphics/blit/effect_blit.h"

#include <gtest/gtest.h>

#include "graphics/blit/effect_rows.h"
#include "graphics/blit/pixel.h"
#include "graphics/surface/tables/blend_tables.h"
#include "graphics/transition/rule/rule_blend.h"
#include "graphics/transition/rule/rule_image.h"
#include "test_surface.h"

namespace {

class EffectBlitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    // The seed and EffectRuleImage are shared by all the tests, so each test starts from seed 1234
    // and TearDown clears both. A rule image left behind would otherwise still be there for the
    // next test.
    void SetUp() override { blit::SetEffectRandomSeed(1234); }
    void TearDown() override
    {
        blit::ClearEffectRandomSeed();
        EffectRuleImage.Release();
    }
};

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Every mode draws only inside what it reports (scatter and streak: inside the reported rows).
TEST_F(EffectBlitTest, EveryModeReportsWhatItDraws)
{
    CTestSurface rule(64, 64, 32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) rule.At(x, y)[0] = static_cast<BYTE>(x * 4);
    ASSERT_TRUE(EffectRuleImage._CreateFromSurface(&rule, 0, 0));
    const int parameters[14] = {0, 0, 300, 300, 600, 700, 700, 600, 600, 600, 5, 6, 9, 9};
    for (int mode = -1; mode <= 14; ++mode) {
        CTestSurface s(50, 40, 32), d(120, 100, 32);
        // Over a zeroed destination these non-zero bytes make any non-zero pixel a drawn one. The
        // picture ends at 80, 65 in a destination of 120 by 100, so there is room on all sides for
        // a stray pixel to be seen.
        for (auto& b : s.m_Pixels) b = 0x77;
        const POINT p{30, 25};
        const RECT sr{0, 0, 50, 40}, clip{0, 0, 120, 100};
        const int parameter = mode >= 0 && mode < 14 ? parameters[mode] : 0;
        EffectBlit(mode, &d, &s, &p, &sr, &clip, 200, parameter);
        if (mode < 0 || mode > 13) {
            EXPECT_TRUE(d.m_Reports.empty()) << mode;
            EXPECT_EQ(d.m_Pixels, std::vector<BYTE>(d.m_Pixels.size(), 0)) << mode;
            continue;
        }
        // Modes 5 and 6 report three times and the other valid modes once. The pixels are checked
        // against the last report alone, so that one has to cover the whole draw.
        ASSERT_EQ(d.m_Reports.size(), mode == 5 || mode == 6 ? 3u : 1u) << mode;
        const RECT r = d.m_Reports.back();
        int drawn = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) {
                if (d.Raw(x, y) == 0) continue;
                ++drawn;
                if (mode == 12 || mode == 13)
                    ASSERT_TRUE(y >= r.top && y < r.bottom) << "mode " << mode;
                else
                    ASSERT_TRUE(Inside(r, x, y)) << "mode " << mode << " pixel " << x << "," << y;
            }
        // Without this count a mode that drew nothing would pass all the checks above.
        EXPECT_GT(drawn, 0) << "mode " << mode;
    }
}

TEST_F(EffectBlitTest, SecondInstancesDrawTheSame)
{
    for (int mode : {0, 2}) {
        std::mt19937 rng(5);
        CTestSurface s(20, 20, 16), a(50, 50, 16);
        s.Randomize(rng);
        CTestSurface b = a;
        const POINT p{7, 9};
        const RECT sr{0, 0, 20, 20}, clip{0, 0, 50, 50};
        EffectBlit(mode, &a, &s, &p, &sr, &clip, 255, 333);
        EffectBlit(mode + 1, &b, &s, &p, &sr, &clip, 255, 333);
        EXPECT_EQ(a.m_Pixels, b.m_Pixels);
        EXPECT_EQ(a.m_Reports.back(), b.m_Reports.back());
    }
}

TEST_F(EffectBlitTest, DissolvePatterns)
{
    EXPECT_EQ(blit::DissolvePatternMask(blit::DissolveThresholdA, 64, 63), 0u);
    // The bit number is 4 * row + column: bit 2 is row 0, column 2 and bit 8 is row 2, column 0,
    // the two cells expected below. 63 is one short of the first threshold, and 960 = 15 * 64
    // already fills all sixteen cells.
    EXPECT_EQ(blit::DissolvePatternMask(blit::DissolveThresholdA, 64, 64), (1u << 2) | (1u << 8));
    EXPECT_EQ(blit::DissolvePatternMask(blit::DissolveThresholdA, 64, 960), 0xFFFFu);
    EXPECT_EQ(blit::DissolvePatternMask(blit::DissolveThresholdB, 32, 31), 0u);
    EXPECT_EQ(blit::DissolvePatternMask(blit::DissolveThresholdB, 32, 32), 1u);
    EXPECT_EQ(blit::DissolvePatternMask(blit::DissolveThresholdB, 32, 992), 0xFFFFu);
    // Drawn 4 wide, clipped or not, the pattern stays fixed to the picture.
    CTestSurface s(8, 8, 32), full(20, 20, 32);
    for (auto& b : s.m_Pixels) b = 0x11;
    CTestSurface clipped = full;
    const POINT p{3, 2};
    // The cut begins two columns and two rows into the picture, which is no multiple of the
    // pattern's 4. A pattern counted from the clip's corner instead of the picture's would be
    // shifted and fail.
    const RECT sr{0, 0, 8, 8}, all{0, 0, 20, 20}, cut{5, 4, 20, 20};
    DissolveBlitPatternA(&full, &s, &p, &sr, &all, 255, 64);
    DissolveBlitPatternA(&clipped, &s, &p, &sr, &cut, 255, 64);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(clipped.Raw(x, y), Inside(cut, x, y) ? full.Raw(x, y) : 0u) << x << "," << y;
            const int r = (y - 2) & 3, c = (x - 3) & 3;
            const bool on = Inside(RECT{3, 2, 11, 10}, x, y) && ((r == 0 && c == 2) || (r == 2 && c == 0));
            EXPECT_EQ(full.Raw(x, y) != 0, on) << x << "," << y;
        }
}

TEST_F(EffectBlitTest, RandomDissolveFollowsTheSeedAndTheProgress)
{
    CTestSurface s(9, 7, 16), a(9, 7, 16), b(9, 7, 16), all(9, 7, 16);
    for (auto& v : s.m_Pixels) v = 0x33;
    const POINT p{0, 0};
    const RECT sr{0, 0, 9, 7}, clip{0, 0, 9, 7};
    DissolveBlitRandom(&a, &s, &p, &sr, &clip, 255, 500);
    // No new seed is set between the two calls, so equal results show that under a fixed seed a
    // call starts the random sequence afresh and does not carry on where the last one stopped.
    DissolveBlitRandom(&b, &s, &p, &sr, &clip, 255, 500);
    EXPECT_EQ(a.m_Pixels, b.m_Pixels);
    DissolveBlitRandom(&all, &s, &p, &sr, &clip, 255, 1023);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(all.Raw(x, y), 0x3333u);
}

TEST_F(EffectBlitTest, MosaicGrid)
{
    CTestSurface s(32, 32, 32), d(200, 100, 32);
    // Each pixel's value encodes its own position, and the + 1 keeps the first from being zero, so
    // one comparison tells exactly which source pixel a block was filled from.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) StorePixel32(s.At(x, y), static_cast<DWORD>(0x010000 * y + x + 1));
    const POINT p{100, 50};
    const RECT sr{0, 0, 32, 32}, clip{0, 0, 200, 100};
    // One block, 112 to 119 by 62 to 69, lies centred on the picture's centre 116, 66, and
    // counting back by 8 gives the starts 96 and 46. The first block is cut to the part from 100,
    // 50, so 104, 53 already belongs to the next one and takes source pixel 4, 0.
    MosaicBlit(&d, &s, &p, &sr, &clip, 255, 8);
    // Blocks start at 96, 104, ... and 46, 54, ...: the first is 4 x 4 with the corner's pixel.
    EXPECT_EQ(d.Raw(103, 53), s.Raw(0, 0));
    EXPECT_EQ(d.Raw(104, 53), s.Raw(4, 0));
    EXPECT_EQ(d.Raw(111, 54), s.Raw(4, 4));
    EXPECT_EQ(d.Raw(112, 62), s.Raw(12, 12));
    ASSERT_EQ(d.m_Reports.size(), 1u);
    EXPECT_EQ(d.m_Reports[0], (RECT{100, 50, 132, 82}));
    // Block size 1 copies.
    CTestSurface one(40, 40, 32);
    const POINT q{3, 4};
    MosaicBlit(&one, &s, &q, &sr, &clip, 255, 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(one.Raw(3 + x, 4 + y), s.Raw(x, y));
}

TEST_F(EffectBlitTest, ScatterAndStreakStayInTheirRowsAndColumns)
{
    for (bool streak : {false, true}) {
        // The last amplitude is so large that tripling it would overflow an int. The pixels drawn
        // must still stay inside the clip.
        for (int amplitude : {1, 7, 1000000000}) {
            CTestSurface s(30, 10, 24), d(80, 40, 24);
            for (auto& b : s.m_Pixels) b = 0x44;
            const POINT p{20, 12};
            const RECT sr{0, 0, 30, 10}, clip{15, 0, 70, 40};
            (streak ? StreakBlit : ScatterBlit)(&d, &s, &p, &sr, &clip, 255, amplitude);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 80; ++x)
                    if (d.Raw(x, y) != 0) {
                        ASSERT_TRUE(y >= 12 && y < 22) << streak << " " << amplitude;
                        ASSERT_TRUE(x >= 15 && x < 70) << streak << " " << amplitude;
                    }
            // The report is the picture's own 30 by 10 rectangle and leaves out the sideways
            // spread. That is why the columns above are checked against the clip, 15 to 70, and
            // not against the report.
            EXPECT_EQ(d.m_Reports.back(), (RECT{20, 12, 50, 22}));
        }
    }
}

TEST_F(EffectBlitTest, BlurSkipsDrawsThatDrawNothingAndReportsItsSpread)
{
    CTestSurface s(10, 10, 32), d(40, 40, 32);
    for (auto& b : s.m_Pixels) b = 0xFF;
    const POINT p{10, 10};
    const RECT sr{0, 0, 10, 10}, clip{0, 0, 40, 40};
    EffectBlit(Blur, &d, &s, &p, &sr, &clip, 255, 0x7FFFFFFF);  // opacity / n^2 would overflow
    EXPECT_EQ(d.m_Pixels, std::vector<BYTE>(d.m_Pixels.size(), 0));
    EXPECT_EQ(d.m_Reports.back(), (RECT{0, 0, 40, 40}));
    RECT r;
    // Size 4 reaches 4 / 2 = 2 pixels past each side of the picture: 10 - 2 = 8 and 20 + 2 = 22.
    GetBlurDestRect(&r, &d, &s, &p, &sr, &clip, 255, 4);
    EXPECT_EQ(r, (RECT{8, 8, 22, 22}));
    GetBlurDestRect(&r, &d, &s, &p, &sr, &clip, 255, -6);  // a plain blend: the whole rectangle
    EXPECT_EQ(r, (RECT{10, 10, 20, 20}));
}

TEST_F(EffectBlitTest, BlindsBands)
{
    CTestSurface s(10, 70, 16), d(10, 70, 16);
    for (auto& b : s.m_Pixels) b = 0x22;
    const POINT p{0, 0};
    const RECT sr{0, 0, 10, 70}, clip{0, 0, 10, 70};
    BlindsBlitHorizontal(&d, &s, &p, &sr, &clip, 255, 100);  // 3 lines of every 32
    for (int y = 0; y < 70; ++y) EXPECT_EQ(d.Raw(0, y) != 0, y % 32 < 3) << y;
    EXPECT_EQ(d.m_Reports.size(), 3u);
}

TEST_F(EffectBlitTest, RuleWeights)
{
    BYTE w[256];
    BuildRuleWeights(w, 512, 0, 255, false);  // P = 128
    EXPECT_EQ(w[127], 255);
    EXPECT_EQ(w[128], 0);
    // With softness 255 the weights slope down across the mask values, 255 - 128 = 127 in the
    // middle, where softness 0 above drops from 255 to 0 between 127 and 128.
    BuildRuleWeights(w, 512, 255, 255, false);  // P = 255
    EXPECT_EQ(w[0], 255);
    EXPECT_EQ(w[128], 127);
    EXPECT_EQ(w[255], 0);
    BuildRuleWeights(w, 1023, 100, 255, false);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(w[i], 255);
    BuildRuleWeights(w, 1024, 0, 0, true);
    EXPECT_EQ(w[255], 1);
    EXPECT_EQ(w[254], 255);
}

TEST_F(EffectBlitTest, RuleImage)
{
    // Rows are padded to a multiple of 4 bytes: 801 becomes 804 and 5 becomes 8, while 800 stays
    // as it is.
    for (auto [width, stride] : {std::pair{801, 804}, std::pair{800, 800}, std::pair{5, 8}}) {
        CTestSurface s(width, 2, 24);
        CRuleImage image;
        ASSERT_TRUE(image._CreateFromSurface(&s, 0, 0));
        EXPECT_EQ(image.GetStride(), stride);
    }
    // A small image tiles; 16-bit pixels give their blue times 8.
    CTestSurface small(3, 2, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) StorePixel16(small.At(x, y), static_cast<WORD>(x + 10 * y));
    CRuleImage image;
    ASSERT_TRUE(image._CreateFromSurface(&small, 7, 5));
    int w = 0, h = 0;
    image.GetSize(&w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    // Row 4 wraps to 4 % 2 = 0 and column 5 to 5 % 3 = 2, so the sample is pixel 2 of the first
    // row, and its blue of 2 gives 16.
    EXPECT_EQ(image.GetBits()[4 * image.GetStride() + 5], (2 + 10 * 0) * 8);
    EXPECT_EQ(image.GetSoftness(), 255);
    image.SetSoftness(300);
    EXPECT_EQ(image.GetSoftness(), 255);
    image.Release();
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_FALSE(image.Load("no such file", 0, 0));
}

TEST_F(EffectBlitTest, RuleBlendIsLimitedToTheMask)
{
    CTestSurface rule(4, 3, 32);  // all mask values 0
    ASSERT_TRUE(EffectRuleImage._CreateFromSurface(&rule, 0, 0));
    for (int mode : {0, 1, 2}) {
        CTestSurface s(10, 10, 32), d(20, 20, 32);
        for (auto& b : s.m_Pixels) b = 0x66;
        if (mode == 1) s.SetColorKeyEnabled(true);
        if (mode == 2) s.FillAlpha(0), s.SetAlphaEnabled(true), s.m_Alpha[0] = 255;
        const POINT p{2, 3};
        const RECT sr{0, 0, 10, 10}, clip{0, 0, 20, 20};
        EffectBlit(RuleBlend, &d, &s, &p, &sr, &clip, 255, 1023);
        EXPECT_EQ(d.m_Reports.back(), (RECT{2, 3, 12, 13}));  // the whole blit
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // The mask is 4 by 3, so drawing ends at 2 + 4 = 6 and 3 + 3 = 6 although the
                // report names all 10 by 10 pixels. The key in mode 1 changes nothing, because no
                // source pixel has its colour.
                bool want = Inside(RECT{2, 3, 6, 6}, x, y);
                if (mode == 2) want = x == 2 && y == 3;  // alpha 0 never changes the destination
                EXPECT_EQ(d.Raw(x, y) != 0, want) << mode << " " << x << "," << y;
            }
    }
}

}  // namespace
