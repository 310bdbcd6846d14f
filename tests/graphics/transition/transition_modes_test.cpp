// Every mode at its ends, its report, and the worked examples of the composed modes.
#include <gtest/gtest.h>

#include <array>

#include "graphics/blit/effect_blit.h"
#include "graphics/blit/effect_rows.h"
#include "graphics/surface/tables/blend_tables.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/transition.h"
#include "graphics/transition/transition_modes.h"
#include "tests/graphics/transition/test_surface.h"
#include "ui/tween.h"

namespace {

// The modes work on global state: the blend tables, the effect random seed and the rule image. The
// fixture sets the last two anew for each test and clears them afterwards, so no test depends on
// what another left behind.
class TransitionModesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void SetUp() override
    {
        // A fixed seed makes the effects that draw random numbers repeat the same pixels on each
        // run.
        blit::SetEffectRandomSeed(1234);
        // A horizontal ramp as the transition rule, softness 64.
        CTestSurface ramp(256, 4, 32);
        // Each pixel holds its own column number, so mask values run from 0 to 255 from left to
        // right and are the same on all four lines.
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 4; ++y) ramp.SetPixel(x, y, static_cast<DWORD>(x));
        }
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // mask.
        ASSERT_TRUE(TransitionRuleImage._CreateFromSurface(&ramp, 800, 600));  // tiled over the screen
        TransitionRuleImage.SetSoftness(64);
    }
    void TearDown() override
    {
        // Both calls undo SetUp, and they run even when the test has failed.
        blit::ClearEffectRandomSeed();
        TransitionRuleImage.Release();
    }

    // The seed depends on width and depth alone, so equal shapes give equal pictures on each run.
    // Both pictures draw from one generator in turn, which makes them differ from each other.
    struct Pictures {
        CTestSurface old, neu;
        Pictures(int w, int h, int bpp) : old(w, h, bpp), neu(w, h, bpp)
        {
            std::mt19937 rng(static_cast<unsigned>(w * 31 + bpp));
            old.Randomise(rng);
            neu.Randomise(rng);
        }
    };

    // Draws one frame onto a new surface of the old picture's size, with all three points at the
    // origin. It returns the surface by value, so frames can be compared without sharing pixels.
    static CTestSurface Frame(int mode, Pictures& pictures, int progress, RECT clip, int bpp)
    {
        CTestSurface d(pictures.old.m_Width, pictures.old.m_Height, bpp);
        const POINT zero{0, 0};
        const SIZE size{d.m_Width, d.m_Height};
        TransitionBlit(mode, &d, &pictures.old, &pictures.neu, &zero, &zero, &zero, &size, &clip, progress);
        return d;
    }
};

// Goes through the modes at both ends of the progress and in all four depths. It starts at mode 1,
// since mode 0 draws nothing and mode -1 paints white instead of showing a picture.
TEST_F(TransitionModesTest, EveryModeShowsTheOldPictureAtZeroAndTheNewAtTheEnd)
{
    for (int bpp : {15, 16, 24, 32}) {
        Pictures pictures(64, 48, bpp);
        const RECT all{0, 0, 64, 48};
        for (int mode = 1; mode <= kTransitionModeLast; ++mode) {
            // The random dissolve shows a block of the new picture at 0 when its number is 0.
            if (mode != 17) {
                // Comparing inside EXPECT_TRUE makes a failure print the mode and the depth
                // instead of two whole pixel vectors.
                EXPECT_TRUE(Frame(mode, pictures, 0, all, bpp).m_Pixels == pictures.old.m_Pixels) << "mode " << mode << " bpp " << bpp;
            }
            EXPECT_TRUE(Frame(mode, pictures, 1024, all, bpp).m_Pixels == pictures.neu.m_Pixels) << "mode " << mode << " bpp " << bpp;
        }
    }
}

// The picture placed at (-4, 3) covers x from -4 to 60 and y from 3 to 51. The clip cuts that to
// (2, 3, 50, 40), which is the rectangle expected at each progress.
TEST_F(TransitionModesTest, EveryModeReportsTheClippedArea)
{
    Pictures pictures(64, 48, 16);
    for (int mode = kTransitionModeFirst; mode <= kTransitionModeLast; ++mode) {
        for (int progress : {0, 300, 700, 1024}) {
            CTestSurface d(64, 48, 16);
            const POINT at{-4, 3}, zero{0, 0};
            const SIZE size{64, 48};
            const RECT clip{2, 0, 50, 40};
            TransitionBlit(mode, &d, &pictures.old, &pictures.neu, &at, &zero, &zero, &size, &clip, progress);
            // Mode 0 must leave no report at all, not even an empty rectangle.
            if (mode == 0) {
                EXPECT_TRUE(d.m_Effects.empty());
                continue;
            }
            // Exactly one report is allowed, also from modes that draw in several steps. The check
            // is fatal because the next line reads the first entry.
            ASSERT_EQ(d.m_Effects.size(), 1u) << mode;
            EXPECT_TRUE(d.m_Effects[0] == (RECT{2, 3, 50, 40})) << mode;
        }
    }
}

TEST_F(TransitionModesTest, CompositionsStayInsideTheClipExceptModesMinusOneTwentyNineAndThirty)
{
    // Drawing outside the clip is what modes -1 (the whole surface), 29 and 30 (the new picture
    // limited by the destination only) do; every other mode keeps to the clip.
    Pictures pictures(64, 48, 32);
    const RECT clip{8, 8, 40, 30};
    for (int mode = kTransitionModeFirst; mode <= kTransitionModeLast; ++mode) {
        for (int progress : {200, 600, 1000}) {
            CTestSurface d(64, 48, 32);
            // The fill colour marks untouched pixels: a pixel outside the clip with another value
            // must have been drawn.
            d.FillRaw(0x5A5A5A);
            const POINT zero{0, 0};
            const SIZE size{64, 48};
            TransitionBlit(mode, &d, &pictures.old, &pictures.neu, &zero, &zero, &zero, &size, &clip, progress);
            bool outside = false;
            for (int y = 0; y < 48; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    if (!inClip && d.Raw(x, y) != 0x5A5A5A) outside = true;
                }
            }
            // The exemption is tested in both directions. The three modes have to draw outside the
            // clip at each of these progress values, so a change that confines them is noticed as
            // well.
            const bool mayLeave = mode == -1 || mode == 29 || mode == 30;
            if (!mayLeave) {
                EXPECT_FALSE(outside) << "mode " << mode << " progress " << progress;
            } else {
                EXPECT_TRUE(outside) << "mode " << mode << " progress " << progress;
            }
        }
    }
}

TEST_F(TransitionModesTest, RandomAreasPointsAndClipsStayInsideTheClipAndReportTheirArea)
{
    // Pictures of other sizes than the destination, points on every side of them, clips that reach
    // past the surfaces or miss them: nothing is touched outside the clip (modes -1, 29 and 30 may
    // draw outside it), and the report is the clipped area.
    std::mt19937 rng(20240611);
    // Both limits are included: pick(-50, 1100) has 1151 possible results. The remainder is taken
    // unsigned and made signed before low is added, so negative limits work.
    auto pick = [&rng](int low, int high) { return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)); };
    for (int round = 0; round < 3000; ++round) {
        const int mode = pick(kTransitionModeFirst, kTransitionModeLast);
        const int bpp = std::array{15, 16, 24, 32}[static_cast<size_t>(pick(0, 3))];
        CTestSurface d(pick(1, 40), pick(1, 30), bpp), o(pick(1, 40), pick(1, 30), bpp), n(pick(1, 40), pick(1, 30), bpp);
        d.Randomise(rng);
        o.Randomise(rng);
        n.Randomise(rng);
        // Copied after the random fill and before the blit, as the record of what each pixel
        // outside the clip must still hold.
        const CTestSurface before = d;
        const POINT dp{pick(-20, 45), pick(-20, 35)}, op{pick(-20, 45), pick(-20, 35)}, np{pick(-20, 45), pick(-20, 35)};
        const SIZE size{pick(1, 60), pick(1, 50)};
        const int cl = pick(-10, 45), ct = pick(-10, 35);
        // Width and height are at least 1, so the clip is never empty or reversed. It can still
        // miss the surface, for example with a left edge of 45 on a destination at most 40 wide.
        const RECT clip{cl, ct, cl + pick(1, 60), ct + pick(1, 50)};
        const int progress = pick(-50, 1100);
        TransitionBlit(mode, &d, &o, &n, &dp, &op, &np, &size, &clip, progress);

        const bool mayLeave = mode == -1 || mode == 29 || mode == 30;
        for (int y = 0; y < d.m_Height && !mayLeave; ++y) {
            for (int x = 0; x < d.m_Width; ++x) {
                if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) continue;
                ASSERT_EQ(d.Raw(x, y), before.Raw(x, y)) << "mode " << mode << " bpp " << bpp << " at " << x << "," << y;
            }
        }
        if (mode == 0) {
            EXPECT_TRUE(d.m_Effects.empty());
            continue;
        }
        // The expected report comes from CalcTransitionRect with the same arguments, so the blit
        // and the calculation are held to one result.
        RECT want;
        CalcTransitionRect(&want, &d, &o, &n, &dp, &op, &np, &size, &clip, progress);
        // One report is expected even when clipping leaves nothing to draw.
        ASSERT_EQ(d.m_Effects.size(), 1u) << mode;
        EXPECT_TRUE(d.m_Effects[0] == want) << "mode " << mode << " round " << round;
    }
}

// The old picture has 16 bits while the new one and the destination have 32. At 1024 an accepted
// transition would show the new picture, so an unchanged fill proves that the mode refused.
TEST_F(TransitionModesTest, UnequalDepthsDrawNothingOutsideTheZooms)
{
    CTestSurface old(32, 32, 16), neu(32, 32, 32);
    old.FillRaw(0x1234);
    neu.FillRaw(0x00ABCDEF);
    for (int mode = 1; mode <= kTransitionModeLast; ++mode) {
        // Modes 23 to 30 are the zooms, which this rule does not cover.
        if (mode >= 23 && mode <= 30) continue;
        CTestSurface d(32, 32, 32);
        d.FillRaw(0x777777);
        const POINT zero{0, 0};
        const SIZE size{32, 32};
        const RECT clip{0, 0, 32, 32};
        TransitionBlit(mode, &d, &old, &neu, &zero, &zero, &zero, &size, &clip, 1024);
        CTestSurface untouched(32, 32, 32);
        untouched.FillRaw(0x777777);
        EXPECT_TRUE(d.m_Pixels == untouched.m_Pixels) << mode;
    }
}

// Lines (or columns) of each band of a band wipe that show the new picture.
std::vector<int> BandLines(int mode, int extent, int progress)
{
    // Modes 5 and 6 move along the lines and 7 and 8 along the columns. The surface is extent long
    // in that direction and 8 pixels in the other.
    const bool vertical = mode == 5 || mode == 6;
    const int w = vertical ? 8 : extent, h = vertical ? extent : 8;
    CTestSurface old(w, h, 16), neu(w, h, 16), d(w, h, 16);
    old.FillRaw(0x0000);
    neu.FillRaw(0xFFFF);
    const POINT zero{0, 0};
    const SIZE size{w, h};
    const RECT clip{0, 0, w, h};
    TransitionBlit(mode, &d, &old, &neu, &zero, &zero, &zero, &size, &clip, progress);
    std::vector<int> counts;
    // A band is a sixteenth of the extent, rounded down. 600 gives 37 and leaves 8 lines for a
    // 17th, shorter band; 800 gives 50 with nothing left over.
    const int band = extent >> 4;
    // An extent below 16 gives a band of 0. The test band > 0 then ends the loop at once, where a
    // step of 0 would never end it, and the result is an empty list.
    for (int start = 0; start < extent && band > 0; start += band) {
        int n = 0;
        for (int i = start; i < std::min(start + band, extent); ++i) {
            // Modes 6 and 8 are counted from the far edge, so their lists can be compared directly
            // with those of modes 5 and 7.
            const int line = mode == 5 || mode == 7 ? i : extent - 1 - i;
            n += (vertical ? d.Raw(0, line) : d.Raw(line, 0)) == 0xFFFF;
        }
        counts.push_back(n);
    }
    return counts;
}

TEST_F(TransitionModesTest, BandWipeWorkedExamples)
{
    // 600 lines at 512: c = 37, r = 50: bands 0 to 3 full, band 4 with 34 lines, ..., band 12 with
    // 2, bands 13 to 16 empty (the 17th band holds the last 8 lines).
    const std::vector<int> down = BandLines(5, 600, 512);
    ASSERT_EQ(down.size(), 17u);
    // The counts follow r - 4 * band, limited to 0 and the band height. With r = 50, band 3 gives
    // 38 and is cut to 37, band 4 gives 34, band 12 gives 2, and band 13 would give -2 and stays
    // at 0.
    const std::vector<int> want = {37, 37, 37, 37, 34, 30, 26, 22, 18, 14, 10, 6, 2, 0, 0, 0, 0};
    EXPECT_EQ(down, want);
    EXPECT_EQ(BandLines(6, 600, 512), want);  // the same counted from the bottom
    // 800 columns at 1024: c = 50, r = 114: all 16 bands full, both directions.
    EXPECT_EQ(BandLines(7, 800, 1024), std::vector<int>(16, 50));
    // With r = 114 even the last band gets 114 - 4 * 15 = 54 lines, more than its 50, so all of
    // them are full.
    EXPECT_EQ(BandLines(8, 800, 1024), std::vector<int>(16, 50));
    // 15 lines: only the old picture at every progress.
    for (int p : {0, 512, 1024}) EXPECT_EQ(BandLines(5, 15, p), std::vector<int>{});
}

// The bands are 32 lines high, so 80 lines make two full bands and half of a third.
TEST_F(TransitionModesTest, BlindsDownShowsTheTopLinesOfEachBand)
{
    CTestSurface old(4, 80, 32), neu(4, 80, 32);
    old.FillRaw(0);
    neu.FillRaw(0xFFFFFF);
    for (int p : {0, 32, 100, 1023}) {
        CTestSurface d(4, 80, 32);
        const POINT zero{0, 0};
        const SIZE size{4, 80};
        const RECT clip{0, 0, 4, 80};
        TransitionBlit(3, &d, &old, &neu, &zero, &zero, &zero, &size, &clip, p);
        // Progress 32 shows 1 line of each band and 100 shows 3. 1023 is first clamped to 1024 and
        // shows all 32; unclamped it would give 31 and leave one old line per band.
        const int lines = ClampTransitionProgress(p) >> 5;
        for (int y = 0; y < 80; ++y) EXPECT_EQ(d.Raw(1, y), (y % 32) < lines ? 0xFFFFFFu : 0u) << p << " line " << y;
    }
}

TEST_F(TransitionModesTest, ZoomCurvesMatchTheTweenCounters)
{
    // Extent 1 leaves just the smallest sizes to choose from, so any difference in rounding
    // between the two calculations shows there.
    for (int extent : {1, 600, 800}) {
        CQuadTween in, up, down;
        CSineTween out;
        // The four curves are 0 to the extent, the extent to 0, the extent to twice itself, and
        // back from twice to once. Each of them serves two modes that lie four apart, such as 23
        // and 27.
        in.Set(0, extent, -1024);
        out.Set(extent, 0, -1024);
        up.Set(extent, 2 * extent, 1024);
        down.Set(2 * extent, extent, -1024);
        for (int p = 0; p <= 1024; ++p) {
            // The casts give the list a single element type; pointers to two different tween
            // classes could not be deduced together.
            for (ITween* t : {static_cast<ITween*>(&in), static_cast<ITween*>(&out), static_cast<ITween*>(&up), static_cast<ITween*>(&down)}) {
                t->SetTime(ClampTransitionProgress(p));  // the zooms count 1023 as 1024
            }
            ASSERT_EQ(ZoomExtent(23, extent, p), in.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(27, extent, p), in.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(24, extent, p), out.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(28, extent, p), out.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(25, extent, p), up.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(29, extent, p), up.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(26, extent, p), down.GetValue()) << p;
            ASSERT_EQ(ZoomExtent(30, extent, p), down.GetValue()) << p;
        }
    }
}

// The bounding box of the destination pixels that hold the new picture's colour.
RECT Covered(const CTestSurface& d, DWORD colour)
{
    // The box starts reversed, so the first matching pixel sets all four sides. If no pixel
    // matches, it is returned as (width, height, 0, 0), which equals no real area.
    RECT r{d.m_Width, d.m_Height, 0, 0};
    for (int y = 0; y < d.m_Height; ++y) {
        for (int x = 0; x < d.m_Width; ++x) {
            if (d.Raw(x, y) != colour) continue;
            r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
            // The right and bottom sides are exclusive, as usual for a RECT, hence the + 1.
            r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    }
    return r;
}

TEST_F(TransitionModesTest, ZoomWorkedExamples)
{
    // Halfway, the quadratic curve has covered 1 - 0.5 * 0.5 = 3/4 of its way: 800 gives 600 and
    // 600 gives 450.
    EXPECT_EQ(ZoomExtent(23, 800, 512), 600);
    EXPECT_EQ(ZoomExtent(23, 600, 512), 450);
    // The sine curve stands at about 0.7071 halfway: 800 gives 565.7, cut to 565, and 600 gives
    // 424.3, cut to 424.
    EXPECT_EQ(ZoomExtent(24, 800, 512), 565);
    EXPECT_EQ(ZoomExtent(24, 600, 512), 424);
    // The growing curve has added a quarter halfway, so 800 becomes 1000 and 600 becomes 750.
    EXPECT_EQ(ZoomExtent(25, 800, 512), 1000);
    EXPECT_EQ(ZoomExtent(25, 600, 512), 750);

    CTestSurface old(800, 600, 16), neu(800, 600, 16);
    old.FillRaw(0x001F);
    neu.FillRaw(0xF800);
    const POINT zero{0, 0};
    const SIZE size{800, 600};
    const RECT clip{0, 0, 800, 600};
    auto frame = [&](int mode, int p) {
        CTestSurface d(800, 600, 16);
        TransitionBlit(mode, &d, &old, &neu, &zero, &zero, &zero, &size, &clip, p);
        return d;
    };
    // The zoomed picture is centred: 600 by 450 leaves (800 - 600) / 2 = 100 and (600 - 450) / 2 =
    // 75 as margins.
    EXPECT_TRUE(Covered(frame(23, 512), 0xF800) == (RECT{100, 75, 700, 525}));
    // Here the old picture is the one that is zoomed, so its colour is searched. The margin (800 -
    // 565) / 2 = 117.5 is rounded down to 117, and the right side is 117 + 565 = 682.
    EXPECT_TRUE(Covered(frame(24, 512), 0x001F) == (RECT{117, 88, 682, 512}));
    EXPECT_TRUE(Covered(frame(25, 512), 0x001F) == (RECT{0, 0, 800, 600}));  // (-100, -75, 900, 675) clipped
    EXPECT_TRUE(frame(25, 1023).m_Pixels == neu.m_Pixels);
    EXPECT_TRUE(frame(26, -3).m_Pixels == old.m_Pixels);

    // Mode 27 is opaque from 680 on, mode 28 keeps the old picture opaque up to 347 (32 bits, where
    // an opacity of 253 or 254 shows).
    CTestSurface old32(80, 60, 32), new32(80, 60, 32);
    old32.FillRaw(0x0000FF);
    new32.FillRaw(0xFF0000);
    // The pixel in the middle lies inside a centred zoom, so its colour shows how opaque the
    // zoomed picture is.
    auto centre = [&](int mode, int p) {
        CTestSurface d(80, 60, 32);
        const SIZE small{80, 60};
        const RECT all{0, 0, 80, 60};
        TransitionBlit(mode, &d, &old32, &new32, &zero, &zero, &zero, &small, &all, p);
        return d.Raw(40, 30);
    };
    // Each limit is tested from both sides: the pure colour on one progress value and a blended
    // one right beside it.
    EXPECT_EQ(centre(27, 680), 0xFF0000u);
    EXPECT_NE(centre(27, 679), 0xFF0000u);
    EXPECT_EQ(centre(28, 347), 0x0000FFu);
    EXPECT_NE(centre(28, 348), 0x0000FFu);
}

// These modes must give the same pixels as one direct call of their effect blit with the right
// source picture and strength.
TEST_F(TransitionModesTest, MosaicScatterAndStreakUseTheirEffectBlits)
{
    Pictures pictures(64, 48, 32);
    const RECT clip{0, 0, 64, 48}, rect{0, 0, 64, 48};
    const POINT zero{0, 0};
    auto effect = [&](EffectBlitMode mode, CTestSurface& source, int opacity, int strength, CTestSurface* onto = nullptr) {
        CTestSurface d(64, 48, 32);
        if (onto != nullptr) d = *onto;
        // Seeded again right before the blit, so the effect draws the same random numbers here as
        // in the frame it is compared with.
        blit::SetEffectRandomSeed(1234);
        EffectBlit(mode, &d, &source, &zero, &rect, &clip, opacity, strength);
        return d;
    };
    struct Case {
        int mode, progress;
        EffectBlitMode effect;
        bool fromNew;
        int strength;
    };
    // Mosaic strength in mode 21 is progress / 8 up to 511 and (1024 - progress) / 8 from 512 on,
    // while the source changes from old to new: 511 gives 63, 512 gives 64, 1016 gives 1. Scatter
    // at 300 has strength 300 / 4 = 75, and streak at 600 has (1024 - 600) / 2 = 212.
    const Case cases[] = {
        {21, 511, Mosaic, false, 63}, {21, 512, Mosaic, true, 64}, {21, 1016, Mosaic, true, 1}, {21, 1020, Mosaic, true, 0},
        {22, 200, Mosaic, false, 25},  // the new picture is not drawn below 344
        {31, 1023, Scatter, true, 0},  {31, -1, Scatter, false, 0},  {31, 300, Scatter, false, 75},
        {33, 600, Streak, true, 212},  {34, 0, Streak, false, 0},
    };
    for (const Case& c : cases) {
        blit::SetEffectRandomSeed(1234);
        const CTestSurface got = Frame(c.mode, pictures, c.progress, clip, 32);
        const CTestSurface want = effect(c.effect, c.fromNew ? pictures.neu : pictures.old, 256, c.strength);
        EXPECT_TRUE(got.m_Pixels == want.m_Pixels) << c.mode << " at " << c.progress;
    }
}

TEST_F(TransitionModesTest, RuleTransitionFollowsTheMaskAnchoredAtTheDestinationPoint)
{
    // Softness 0 at p = 512: mask values below 128 new, the rest old.
    CTestSurface ramp(256, 2, 32);
    for (int x = 0; x < 256; ++x) ramp.SetPixel(x, 0, static_cast<DWORD>(x)), ramp.SetPixel(x, 1, static_cast<DWORD>(x));
    // Replaces the mask from SetUp. With 0, 0 it is not tiled over a screen and keeps its 256
    // columns, so the area drawn can run past its end.
    ASSERT_TRUE(TransitionRuleImage._CreateFromSurface(&ramp, 0, 0));
    TransitionRuleImage.SetSoftness(0);
    CTestSurface old(300, 2, 32), neu(300, 2, 32);
    old.FillRaw(0x000000);
    neu.FillRaw(0xFFFFFF);
    CTestSurface d(300, 2, 32);
    const POINT at{10, 0}, zero{0, 0};
    const SIZE size{280, 2};
    const RECT clip{50, 0, 300, 2};
    // The edge lies at x = 138: column 137 reads mask value 127 and is new, column 138 reads 128
    // and is old. Anchoring at the clip's left edge instead would move it to 178.
    TransitionBlit(2, &d, &old, &neu, &at, &zero, &zero, &size, &clip, 512);
    // Destination x shows mask column x - 10 whatever the clip cut; the mask is 256 wide.
    for (int x = 50; x < 266; ++x) EXPECT_EQ(d.Raw(x, 0), (x - 10) < 128 ? 0xFFFFFFu : 0u) << x;
    EXPECT_EQ(d.Raw(270, 0), 0u);  // beyond the mask's width: not drawn
    EXPECT_EQ(d.Raw(40, 0), 0u);   // outside the clip

    // Without a mask, mode 2 draws nothing.
    TransitionRuleImage.Release();
    CTestSurface e(300, 2, 32);
    e.FillRaw(0x123456);
    // Progress 1024 would turn the area white if anything were drawn. The mask is already
    // released, so Release is called a second time in TearDown.
    TransitionBlit(2, &e, &old, &neu, &zero, &zero, &zero, &size, &clip, 1024);
    EXPECT_EQ(e.Raw(100, 0), 0x123456u);
}

// SetUp has loaded a mask, so the colour key on the destination is what stops the drawing here.
// Without it, 1024 would fill the surface with 0xFFFF.
TEST_F(TransitionModesTest, RuleTransitionRefusesAKeyedDestination)
{
    CTestSurface old(16, 2, 16), neu(16, 2, 16), d(16, 2, 16);
    neu.FillRaw(0xFFFF);
    d.SetColorKeyEnabled(true);
    const POINT zero{0, 0};
    const SIZE size{16, 2};
    const RECT clip{0, 0, 16, 2};
    TransitionBlit(2, &d, &old, &neu, &zero, &zero, &zero, &size, &clip, 1024);
    EXPECT_EQ(d.Raw(3, 1), 0u);
}

}  // namespace
