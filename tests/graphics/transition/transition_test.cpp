/*
 * Tests the transition entry points from clipping down to single pixels. A call first clips the
 * three points and the size against the clip and the surfaces, then draws, and reports the clipped
 * area once, even when the drawing was refused. The tests follow that path: a table of clipping
 * cases, the clamping of the progress, refusals for unequal depths or failed locks, and the choice
 * between table and lane arithmetic by CPU flags. The dissolves are checked cell by cell, the
 * random one by replaying its generator from the same seed.
 */
#include "graphics/transition/transition.h"

#include <gtest/gtest.h>

#include "graphics/blit/cpu_path.h"
#include "graphics/surface/tables/blend_tables.h"
#include "graphics/transition/transition_kernels.h"
#include "graphics/transition/transition_modes.h"
#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"
#include "runtime/random.h"
#include "tests/graphics/transition/test_surface.h"

namespace {

class TransitionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    // The CPU flags are global and a failed ASSERT leaves its test early, so the override is
    // removed here rather than at the end of the test that sets it.
    void TearDown() override { platform::ClearTestCpuFlags(); }

    // Runs one transition over whole surfaces of one size.
    static void Run(int mode, CTestSurface& d, CTestSurface& o, CTestSurface& n, int progress, RECT clip)
    {
        // All three points are the origin and the size is that of the destination, so the clip
        // alone limits the area.
        const POINT zero{0, 0};
        const SIZE size{d.m_Width, d.m_Height};
        TransitionBlit(mode, &d, &o, &n, &zero, &zero, &zero, &size, &clip, progress);
    }
};

// One row of the clipping table: the input points, size and clip, followed by the values they must
// have after the call.
struct ClipCase {
    // Used as the suffix of the test name, so it may hold only letters and digits and must differ
    // from row to row.
    const char* name;
    POINT dest, old, neu;
    SIZE size;
    RECT clip;
    POINT wantDest, wantOld, wantNew;
    SIZE wantSize;
};

class ClipTransitionRectTable : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTransitionRectTable, Clips)
{
    const ClipCase& c = GetParam();
    // The new picture is half as wide as the other two, so its width can become the limit of the
    // area.
    CTestSurface dest(800, 600, 32), old(800, 600, 32), neu(400, 600, 32);
    // The call changes points and size in place, and the table row is const, so it works on
    // copies.
    POINT d = c.dest, o = c.old, n = c.neu;
    SIZE s = c.size;
    ClipTransitionRect(&dest, &old, &neu, &d, &o, &n, &s, &c.clip);
    EXPECT_EQ(d.x, c.wantDest.x);
    EXPECT_EQ(d.y, c.wantDest.y);
    EXPECT_EQ(o.x, c.wantOld.x);
    EXPECT_EQ(o.y, c.wantOld.y);
    EXPECT_EQ(n.x, c.wantNew.x);
    EXPECT_EQ(n.y, c.wantNew.y);
    EXPECT_EQ(s.cx, c.wantSize.cx);
    EXPECT_EQ(s.cy, c.wantSize.cy);
}

// Moving one edge moves all three points alike. In InsideTheClip the destination goes from (5, 6)
// to the clip corner (10, 20), so both picture points move by (5, 14) to (6, 16) and (8, 18), and
// 40 by 20 pixels remain. A negative picture point pushes the destination instead: (-5, -7) moves
// it to (5, 7).
INSTANTIATE_TEST_SUITE_P(
    Table, ClipTransitionRectTable,
    ::testing::Values(
        ClipCase{"LeftOfTheSurface", {-10, 0}, {0, 0}, {0, 0}, {100, 50}, {0, 0, 800, 600}, {0, 0}, {10, 0}, {10, 0}, {90, 50}},
        ClipCase{"InsideTheClip", {5, 6}, {1, 2}, {3, 4}, {100, 50}, {10, 20, 50, 40}, {10, 20}, {6, 16}, {8, 18}, {40, 20}},
        ClipCase{"NegativeOldPoint", {0, 0}, {-5, -7}, {0, 0}, {100, 50}, {0, 0, 800, 600}, {5, 7}, {0, 0}, {5, 7}, {95, 43}},
        // The new picture is 400 wide: its width cuts the area.
        ClipCase{"CutByTheNarrowPicture", {0, 0}, {0, 0}, {300, 0}, {800, 600}, {0, 0, 800, 600}, {0, 0}, {0, 0}, {300, 0}, {100, 600}},
        ClipCase{"OldPointBeyondItsPicture", {0, 0}, {800, 0}, {0, 0}, {100, 50}, {0, 0, 800, 600}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        ClipCase{"NegativeClipKeepsThePoints", {3, 4}, {5, 6}, {7, 8}, {100, 50}, {0, 0, -1, 600}, {3, 4}, {5, 6}, {7, 8}, {0, 0}},
        ClipCase{"BeyondTheDestination", {780, 590}, {0, 0}, {0, 0}, {100, 50}, {0, 0, 1000, 1000}, {780, 590}, {0, 0}, {0, 0}, {20, 10}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// The destination is only 10 by 10, yet the rectangle comes out as 800 by 600: pictures, size and
// clip limit it, the destination does not.
TEST_F(TransitionTest, CalcTransitionRectIgnoresTheDestinationSize)
{
    CTestSurface dest(10, 10, 32), old(800, 600, 32), neu(800, 600, 32);
    const POINT zero{0, 0}, at{-10, 5};
    const SIZE size{800, 600};
    const RECT clip{0, 0, 800, 600};
    RECT r;
    CalcTransitionRect(&r, &dest, &old, &neu, &zero, &zero, &zero, &size, &clip, 0);
    EXPECT_TRUE(r == (RECT{0, 0, 800, 600}));
    // From (-10, 5) the area reaches x = 790 and y = 605. The clip cuts the left side to 0 and the
    // bottom to 600.
    CalcTransitionRect(&r, &dest, &old, &neu, &at, &zero, &zero, &size, &clip, 0);
    EXPECT_TRUE(r == (RECT{0, 5, 790, 600}));
    // A missing picture gives an empty rectangle at the origin.
    CalcTransitionRect(&r, &dest, nullptr, &neu, &zero, &zero, &zero, &size, &clip, 0);
    EXPECT_TRUE(r == (RECT{0, 0, 0, 0}));
}

// -2 and 35 lie just beyond the lowest and highest mode numbers that draw, -1 and 34. A mode that
// is not known has to leave both the pixels and the report list alone.
TEST_F(TransitionTest, ModeZeroAndUnknownModesDrawAndReportNothing)
{
    for (int mode : {0, 35, -2, 1000}) {
        CTestSurface d(16, 8, 32), o(16, 8, 32), n(16, 8, 32);
        d.FillRaw(0x123456);
        o.FillRaw(0x010101);
        n.FillRaw(0xFEFEFE);
        Run(mode, d, o, n, 512, RECT{0, 0, 16, 8});
        EXPECT_EQ(d.Raw(3, 3), 0x123456u) << mode;
        EXPECT_TRUE(d.m_Effects.empty()) << mode;
    }
}

// The corner pixels checked lie outside the area, because this mode ignores it when drawing. The
// report is still clipped: the area from (2, 3) to (7, 7) is cut at x = 6.
TEST_F(TransitionTest, FillWhiteWhitensTheWholeDestinationAndReportsTheClippedArea)
{
    CTestSurface d(20, 10, 16), o(20, 10, 16), n(20, 10, 16);
    const POINT at{2, 3}, zero{0, 0};
    const SIZE size{5, 4};
    const RECT clip{0, 0, 6, 20};
    TransitionBlit(-1, &d, &o, &n, &at, &zero, &zero, &size, &clip, 300);
    EXPECT_EQ(d.Raw(0, 0), 0xFFFFu & 0xFFFF);
    EXPECT_EQ(d.Raw(19, 9), 0xFFFFu);
    ASSERT_EQ(d.m_Effects.size(), 1u);
    EXPECT_TRUE(d.m_Effects[0] == (RECT{2, 3, 6, 7}));
}

TEST_F(TransitionTest, ProgressOutsideTheRangeCountsAsItsEnd)
{
    std::mt19937 rng(7);
    // These modes are exact at both ends and use no random numbers, so whole frames can be
    // compared.
    for (int mode : {1, 15, 16}) {
        for (int bpp : {15, 16, 24, 32}) {
            CTestSurface o(13, 9, bpp), n(13, 9, bpp);
            o.Randomise(rng);
            n.Randomise(rng);
            const RECT clip{0, 0, 13, 9};
            auto frame = [&](int progress) {
                CTestSurface d(13, 9, bpp);
                Run(mode, d, o, n, progress, clip);
                return d.m_Pixels;
            };
            EXPECT_EQ(frame(-5), frame(0)) << mode << " " << bpp;
            // 1023 already counts as the end, so the last step of a counter that stops one short
            // still shows the complete new picture.
            EXPECT_EQ(frame(1023), frame(1024)) << mode << " " << bpp;
            EXPECT_EQ(frame(5000), frame(1024)) << mode << " " << bpp;
            EXPECT_EQ(frame(0), o.m_Pixels) << mode << " " << bpp;
            EXPECT_EQ(frame(1024), n.m_Pixels) << mode << " " << bpp;
        }
    }
}

// The depths are compared after the area is known, so a refused transition still reports the
// rectangle it would have drawn.
TEST_F(TransitionTest, UnequalDepthsDrawNothingButTheAreaIsReported)
{
    for (int mode : {1, 15, 16, 17}) {
        CTestSurface d(8, 8, 32), o(8, 8, 16), n(8, 8, 32);
        d.FillRaw(0xABCDEF);
        Run(mode, d, o, n, 1024, RECT{0, 0, 8, 8});
        EXPECT_EQ(d.Raw(4, 4), 0xABCDEFu) << mode;
        ASSERT_EQ(d.m_Effects.size(), 1u);
        EXPECT_TRUE(d.m_Effects[0] == (RECT{0, 0, 8, 8}));
    }
}

TEST_F(TransitionTest, PixelModesRefuseAKeyedOrAlphaOldPictureAndFailedLocks)
{
    // Each round has one obstacle: a colour key on the old picture, alpha on it, a failed lock of
    // the new picture, or a failed lock of the destination. At 1024 a drawn pixel would be
    // 0x999999, so the unchanged fill proves the refusal.
    for (int mode : {1, 15, 16, 17}) {
        for (int trouble = 0; trouble < 4; ++trouble) {
            CTestSurface d(8, 8, 32), o(8, 8, 32), n(8, 8, 32);
            d.FillRaw(0x111111);
            n.FillRaw(0x999999);
            if (trouble == 0) o.SetColorKeyEnabled(true);
            if (trouble == 1) {
                o.FillAlpha(255);
                o.SetAlphaEnabled(true);
            }
            if (trouble == 2) n.m_LockSucceeds = false;
            if (trouble == 3) d.m_LockSucceeds = false;
            Run(mode, d, o, n, 1024, RECT{0, 0, 8, 8});
            EXPECT_EQ(d.Raw(0, 0), 0x111111u) << mode << " " << trouble;
            // Whatever was locked was unlocked again; a failed lock is not undone.
            for (CTestSurface* s : {&d, &o, &n}) EXPECT_EQ(s->m_Unlocks, s->m_LockSucceeds ? s->m_Locks : 0);
        }
    }
}

// The expected rows always come from the reference kernels. Whatever set the flags select, it has
// to produce the same bytes.
TEST_F(TransitionTest, CrossFadePathsFollowTheCpuFlags)
{
    std::mt19937 rng(8);
    for (int bpp : {15, 16, 24, 32}) {
        CTestSurface o(37, 5, bpp), n(37, 5, bpp);
        o.Randomise(rng);
        n.Randomise(rng);
        const int format = TransitionFormatOfBpp(bpp);
        const int bytes = BytesPerPixel(bpp);
        // The values sit on both sides of weight changes: 3 gives weight 0 and 4 gives 1, 511
        // gives 127 and 512 gives 128, 1019 gives 254 and 1020 the end weight.
        for (int progress : {0, 3, 4, 100, 511, 512, 1019, 1020, 1022}) {
            // Table path (flags 0) against the reference mix; lane path (flags 3) against the
            // reference lane formula; a clipped area offset inside the destination.
            for (DWORD flags : {0u, 3u, 7u, 7u | blit::kBlitCpuAvx2}) {
                platform::SetTestCpuFlags(flags);
                CTestSurface d(40, 8, bpp);
                // Random pixels around the area make a stray write visible, because the whole
                // surface is compared at the end.
                d.Randomise(rng);
                CTestSurface expected = d;
                const POINT at{2, 1}, zero{0, 0};
                const SIZE size{37, 5};
                const RECT clip{0, 0, 40, 8};
                TransitionBlit(1, &d, &o, &n, &at, &zero, &zero, &size, &clip, progress);
                for (int y = 0; y < 5; ++y) {
                    // The area starts at (2, 1), so line y of the pictures lands one line lower
                    // and two pixels further right.
                    BYTE* row = &expected.m_Pixels[static_cast<size_t>(y + 1) * expected.m_Pitch + 2 * bytes];
                    const BYTE* orow = &o.m_Pixels[static_cast<size_t>(y) * o.m_Pitch];
                    const BYTE* nrow = &n.m_Pixels[static_cast<size_t>(y) * n.m_Pitch];
                    const TransitionKernels& ref = GetReferenceTransitionKernels();
                    if (flags == 0) {
                        MixWeights w;
                        // From 1020 on the table weight is 255, and the lane weight below is 256;
                        // each is the full weight on its own scale.
                        PrepareMixWeights(w, progress < 1020 ? progress >> 2 : 255);
                        ref.mix[format](row, orow, nrow, 37, nullptr, w);
                    } else {
                        ref.crossFade[format](row, orow, nrow, 37, (progress >> 2) >= 255 ? 256 : progress >> 2);
                    }
                }
                ASSERT_EQ(d.m_Pixels, expected.m_Pixels) << bpp << " " << progress << " " << flags;
            }
        }
    }
}

TEST_F(TransitionTest, DissolvePatternsTurnTheirCellsAtTheirThresholds)
{
    CTestSurface o(8, 8, 32), n(8, 8, 32);
    o.FillRaw(0x000000);
    n.FillRaw(0xFFFFFF);
    // Returns the (row, column) pairs that show the new picture in the 4 by 4 cell at (4, 4). That
    // corner is a multiple of 4, so with the destination point at the origin the pairs are the
    // positions in the pattern itself.
    auto newCells = [&](int mode, int progress, POINT at) {
        CTestSurface d(8, 8, 32);
        const POINT zero{0, 0};
        const SIZE size{8, 8};
        const RECT clip{0, 0, 8, 8};
        TransitionBlit(mode, &d, &o, &n, &at, &zero, &zero, &size, &clip, progress);
        std::vector<std::pair<int, int>> cells;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                if (d.Raw(x + 4, y + 4) == 0xFFFFFF) cells.emplace_back(y, x);
            }
        }
        return cells;
    };
    using Cells = std::vector<std::pair<int, int>>;
    EXPECT_EQ(newCells(15, 100, POINT{0, 0}), (Cells{{0, 2}, {2, 0}}));
    // Each threshold is tested on both sides where it matters: mode 15 has no cell at 63, and mode
    // 16 gets its first between 31 and 32 and its last between 991 and 992.
    EXPECT_EQ(newCells(15, 63, POINT{0, 0}), Cells{});
    EXPECT_EQ(newCells(15, 960, POINT{0, 0}).size(), 16u);
    EXPECT_EQ(newCells(16, 31, POINT{0, 0}), Cells{});
    EXPECT_EQ(newCells(16, 32, POINT{0, 0}), (Cells{{0, 0}}));
    EXPECT_EQ(newCells(16, 991, POINT{0, 0}).size(), 15u);
    EXPECT_EQ(newCells(16, 992, POINT{0, 0}).size(), 16u);
    // Anchored at the destination point as passed: (1, 0) shifts the pattern one pixel right.
    // The area is cut at the right edge, so column 4..7 of the destination hold columns 3..6 of
    // the pattern.
    EXPECT_EQ(newCells(15, 100, POINT{1, 0}), (Cells{{0, 3}, {2, 1}}));
}

TEST_F(TransitionTest, DissolvePatternAnchorSurvivesClipping)
{
    // A clip that removes the first columns does not move the cells.
    CTestSurface o(12, 4, 16), n(12, 4, 16);
    o.FillRaw(0x0000);
    n.FillRaw(0xFFFF);
    const POINT zero{0, 0};
    const SIZE size{12, 4};
    CTestSurface whole(12, 4, 16), clipped(12, 4, 16);
    // The clip corner (5, 1) is no multiple of 4 in either direction, so a pattern anchored there
    // would be shifted by one column and one row.
    const RECT all{0, 0, 12, 4}, part{5, 1, 12, 4};
    TransitionBlit(16, &whole, &o, &n, &zero, &zero, &zero, &size, &all, 400);
    TransitionBlit(16, &clipped, &o, &n, &zero, &zero, &zero, &size, &part, 400);
    EXPECT_TRUE(clipped.SameArea(5, 1, whole, 5, 1, 7, 3));
    EXPECT_EQ(clipped.Raw(4, 1), 0u);
}

// The order in which blocks draw their numbers is part of the result, so a change of order fails
// even if each block is still drawn whole.
TEST_F(TransitionTest, RandomDissolveDrawsWholeBlocksInItsOrder)
{
    for (int bpp : {16, 24, 32}) {
        // Both sides are odd, so all four block shapes occur: 2 by 2, 1 by 2, 2 by 1 and the
        // single pixel.
        CTestSurface o(7, 5, bpp), n(7, 5, bpp);
        o.FillRaw(0x000000);
        n.FillRaw(0x00FFFF);
        CTestSurface d(7, 5, bpp);
        CRandom rng;
        rng.SetSeed(99);
        const POINT zero{0, 0};
        const SIZE size{7, 5};
        const RECT clip{0, 0, 7, 5};
        const int progress = 500;
        DissolveRandomTransition(&d, &o, &n, &zero, &zero, &zero, &size, &clip, progress, &rng);
        // Replay the generator: blocks row pair by row pair, the odd column's pieces at the end of
        // each pair, then the odd row's pieces and the last pixel.
        CRandom replay;
        // The same seed as the generator that was passed in, so the replay yields the same numbers
        // as long as one is drawn per block.
        replay.SetSeed(99);
        auto check = [&](int x, int y, int w, int h) {
            // Takes exactly one number per call, so the calls below have to follow the order of
            // the drawing. A block is new when its number is not above the progress.
            const DWORD want = progress >= static_cast<int>(replay.Rand(1024)) ? n.Raw(0, 0) : o.Raw(0, 0);
            for (int row = y; row < y + h; ++row) {
                for (int col = x; col < x + w; ++col) EXPECT_EQ(d.Raw(col, row), want) << bpp << " at " << col << "," << row;
            }
        };
        // Two row pairs take four numbers each and the last row four more, 12 in all.
        for (int y = 0; y < 4; y += 2) {
            for (int x = 0; x < 6; x += 2) check(x, y, 2, 2);
            check(6, y, 1, 2);
        }
        for (int x = 0; x < 6; x += 2) check(x, 4, 2, 1);
        check(6, 4, 1, 1);
    }
}

TEST_F(TransitionTest, RandomDissolveEnds)
{
    CTestSurface o(9, 9, 32), n(9, 9, 32);
    o.FillRaw(0x000001);
    n.FillRaw(0x000002);
    CTestSurface d(9, 9, 32);
    // No generator is passed here, so the numbers are not known to the test; at 1024 each block
    // has to be new whatever they are.
    Run(17, d, o, n, 1024, RECT{0, 0, 9, 9});
    EXPECT_EQ(d.m_Pixels, n.m_Pixels);
}

}  // namespace
