// Same-size blits through surfaces: dispatch, paths, keys, alpha planes, locks and clipping.
#include "graphics/blit/blend_blit.h"

#include <gtest/gtest.h>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/pixel.h"
#include "graphics/surface/tables/blend_tables.h"
#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"
#include "test_surface.h"

namespace {

// The sets grow by one feature at a time, from no flags up to AVX2. The first entry, 0, forces the
// table path, and the clipping test relies on that when it singles out flags == 0.
constexpr DWORD kAllPaths[] = {0, CPU_MMX, CPU_MMX | CPU_SSE, CPU_MMX | CPU_SSE | CPU_SSE2,
                               CPU_MMX | CPU_SSE | CPU_SSE2 | blit::kBlitCpuAvx2};

class BlendBlitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    // Forced flags outlive the test body. If they were not dropped here, a test that sets none,
    // such as the colour key one, would run on the last path forced before it.
    void TearDown() override { platform::ClearTestCpuFlags(); }
};

// x and y place the rectangle's top left corner, not the source's origin. The default clip is
// larger than every surface here, so it never cuts a draw.
void Blt(ISurface* d, ISurface* s, int x, int y, RECT r, int opacity, RECT clip = {0, 0, 1000, 1000})
{
    const POINT p{x, y};
    _Blt(d, s, &p, &r, &clip, opacity, 0);
}

TEST_F(BlendBlitTest, OpaqueCopyIsAByteCopyOnEveryPath)
{
    std::mt19937 rng(1);
    for (int bpp : {15, 16, 24, 32}) {
        for (DWORD flags : kAllPaths) {
            platform::SetTestCpuFlags(flags);
            CTestSurface d(40, 20, bpp), s(40, 20, bpp);
            d.Randomize(rng), s.Randomize(rng);
            // The rectangle is 33 by 14 pixels. The odd width leaves a pixel over after steps of 4
            // or 8, so the ends of the rows are tested too, and the report must end at 3 + 33 = 36
            // and 2 + 14 = 16.
            Blt(&d, &s, 3, 2, RECT{1, 1, 34, 15}, 255);
            const int bytes = BytesPerPixel(bpp);
            for (int y = 0; y < 14; ++y)
                ASSERT_EQ(0, std::memcmp(d.At(3, 2 + y), s.At(1, 1 + y), 33 * bytes)) << bpp << " " << flags;
            ASSERT_EQ(d.m_Reports.size(), 1u);
            EXPECT_EQ(d.m_Reports[0], (RECT{3, 2, 36, 16}));
        }
    }
}

TEST_F(BlendBlitTest, PathsFollowTheFlagsAndDifferOnlyWithinTheirBounds)
{
    CTestSurface s(8, 1, 16);
    for (int x = 0; x < 8; ++x) StorePixel16(s.At(x, 0), 0xFFFF);
    platform::SetTestCpuFlags(0);
    CTestSurface table(8, 1, 16);
    Blt(&table, &s, 0, 0, RECT{0, 0, 8, 1}, 128);
    // 0x8410 unpacks to red 16, green 32 and blue 16, one more in each channel than the vector
    // result 0x7BEF, which is 15, 31 and 15. The destination starts black, so only the source's
    // share shows.
    EXPECT_EQ(LoadPixel16(table.At(0, 0)), 0x8410);  // levels 16 of the source, 15 of black
    for (DWORD flags : {CPU_MMX, CPU_MMX | CPU_SSE | CPU_SSE2}) {
        platform::SetTestCpuFlags(flags);
        CTestSurface vec(8, 1, 16);
        Blt(&vec, &s, 0, 0, RECT{0, 0, 8, 1}, 128);
        EXPECT_EQ(LoadPixel16(vec.At(0, 0)), 0x7BEF) << flags;  // 31 * 128 / 256 = 15, 63 -> 31
    }
}

TEST_F(BlendBlitTest, OpacityZeroLeavesTheDestinationOnEveryPath)
{
    std::mt19937 rng(2);
    for (int bpp : {15, 16, 24, 32}) {
        for (DWORD flags : kAllPaths) {
            platform::SetTestCpuFlags(flags);
            CTestSurface d(20, 4, bpp), s(20, 4, bpp);
            d.Randomize(rng), s.Randomize(rng);
            const auto before = d.m_Pixels;
            Blt(&d, &s, 0, 0, RECT{0, 0, 20, 4}, 0);
            EXPECT_EQ(d.m_Pixels, before) << bpp << " " << flags;
        }
    }
}

TEST_F(BlendBlitTest, ColourKeys)
{
    // 555: a key pixel with bit 15 set is skipped when copied, blended at opacity 200.
    CTestSurface d(1, 1, 15), s(1, 1, 15);
    s.SetColorKeyEnabled(true);
    s.m_Key = 0x00F80000;  // red: 0x7C00
    // 0xFC00 is the converted key 0x7C00 plus bit 15. The copy skips it and leaves 0x001F in place
    // as the starting value of the second blit, where the same pixel no longer matches and is
    // drawn.
    StorePixel16(s.At(0, 0), 0xFC00);
    StorePixel16(d.At(0, 0), 0x001F);
    Blt(&d, &s, 0, 0, RECT{0, 0, 1, 1}, 255);
    EXPECT_EQ(LoadPixel16(d.At(0, 0)), 0x001F);
    Blt(&d, &s, 0, 0, RECT{0, 0, 1, 1}, 200);
    EXPECT_NE(LoadPixel16(d.At(0, 0)), 0x001F);

    // 32: a pixel that differs from the key only in its fourth byte is the key.
    CTestSurface d32(1, 1, 32), s32(1, 1, 32);
    s32.SetColorKeyEnabled(true);
    s32.m_Key = 0x00112233;
    StorePixel32(s32.At(0, 0), 0xAB112233);
    StorePixel32(d32.At(0, 0), 0x00000000);
    Blt(&d32, &s32, 0, 0, RECT{0, 0, 1, 1}, 255);
    EXPECT_EQ(LoadPixel32(d32.At(0, 0)), 0u);
}

TEST_F(BlendBlitTest, SourceAlphaSubtractsTheOpacity)
{
    platform::SetTestCpuFlags(0);
    CTestSurface d(1, 1, 32), s(1, 1, 32);
    s.SetAlphaEnabled(true);
    StorePixel32(s.At(0, 0), 0x00FFFFFF);
    s.m_Alpha[0] = 100;
    // Opacity 200 takes 255 - 200 = 55 off the alpha of 100 and leaves a weight of 45. Over black
    // only the source term remains, so the channel is exactly the table's product of 45 and 255.
    Blt(&d, &s, 0, 0, RECT{0, 0, 1, 1}, 200);
    EXPECT_EQ(d.At(0, 0)[0], Multiply(45, 255));  // weight 100 - 55
    StorePixel32(d.At(0, 0), 0);
    Blt(&d, &s, 0, 0, RECT{0, 0, 1, 1}, 150);      // 100 - 105 <= 0
    EXPECT_EQ(LoadPixel32(d.At(0, 0)), 0u);
}

TEST_F(BlendBlitTest, AlphaOntoAlpha)
{
    for (int bpp : {15, 16, 24, 32}) {
        CTestSurface d(1, 1, bpp), s(1, 1, bpp);
        d.SetAlphaEnabled(true), s.SetAlphaEnabled(true);
        d.m_Alpha[0] = 100, s.m_Alpha[0] = 100;
        s.SetPixel(0, 0, 0xFFFFFF);
        d.SetPixel(0, 0, 0x000000);
        Blt(&d, &s, 0, 0, RECT{0, 0, 1, 1}, 255);
        // The old alpha keeps 100 * 155 / 255 = 60, so the total is 160. The source's share is 255
        // * 100 / 160 = 159, which the pixel checks below use; the black destination adds nothing.
        EXPECT_EQ(d.m_Alpha[0], 160) << bpp;  // 100 + 100 * 155 / 255
        if (bpp == 16) {
            EXPECT_EQ(LoadPixel16(d.At(0, 0)), Level565(19, 0xFFFF));  // ws 159 -> level 19
        }
        if (bpp == 32) {
            EXPECT_EQ(d.At(0, 0)[0], Multiply(159, 255));
        }
    }
    // A transparent destination takes the source pixel and the weight.
    CTestSurface d(1, 1, 32), s(1, 1, 32);
    d.SetAlphaEnabled(true), s.SetAlphaEnabled(true);
    // The destination alpha stays at its starting 0, so the total is 77 + 0 and the source's share
    // is 255 * 77 / 77 = 255. The pixel therefore arrives whole, fourth byte included.
    s.m_Alpha[0] = 77;
    StorePixel32(s.At(0, 0), 0x12345678);
    Blt(&d, &s, 0, 0, RECT{0, 0, 1, 1}, 255);
    EXPECT_EQ(LoadPixel32(d.At(0, 0)), 0x12345678u);
    EXPECT_EQ(d.m_Alpha[0], 77);
    // A keyed source onto an alpha plane leaves key pixels and their alpha alone.
    CTestSurface dk(2, 1, 16), sk(2, 1, 16);
    dk.SetAlphaEnabled(true);
    sk.SetColorKeyEnabled(true);
    // No key is assigned, so this relies on the test surface's default key being the same green.
    // Pixel 1 is no key and gets the full weight, 255.
    StorePixel16(sk.At(0, 0), Rgb888To565(0x00FF00));
    StorePixel16(sk.At(1, 0), 0x1234);
    Blt(&dk, &sk, 0, 0, RECT{0, 0, 2, 1}, 255);
    EXPECT_EQ(dk.m_Alpha[0], 0);
    EXPECT_EQ(dk.m_Alpha[1], 255);
    EXPECT_EQ(LoadPixel16(dk.At(1, 0)), 0x1234);
}

TEST_F(BlendBlitTest, TwoDepthsDrawNothing)
{
    CTestSurface d(10, 10, 16), s(10, 10, 32);
    std::mt19937 rng(3);
    s.Randomize(rng);
    const auto before = d.m_Pixels;
    for (int opacity : {255, 128}) Blt(&d, &s, 0, 0, RECT{0, 0, 10, 10}, opacity);
    EXPECT_EQ(d.m_Pixels, before);
}

TEST_F(BlendBlitTest, LocksPairInOrder)
{
    CTestSurface d(4, 4, 32), s(4, 4, 32);
    d.m_Name = "d";
    std::vector<std::string> log;
    d.m_Log.clear(), s.m_Log.clear();
    Blt(&d, &s, 0, 0, RECT{0, 0, 4, 4}, 128);
    EXPECT_EQ(d.m_Log, (std::vector<std::string>{"d+", "d-"}));
    EXPECT_EQ(s.m_Log, (std::vector<std::string>{"s+", "s-"}));
    // A failed source lock unlocks the destination and draws nothing.
    s.m_LockSucceeds = false;
    std::mt19937 rng(4);
    // Both surfaces have been blank until now. Without new source pixels a copy made despite the
    // failed lock would change nothing and go unnoticed.
    s.Randomize(rng);
    const auto before = d.m_Pixels;
    Blt(&d, &s, 0, 0, RECT{0, 0, 4, 4}, 255);
    EXPECT_EQ(d.m_Pixels, before);
    EXPECT_EQ(d.m_Log.back(), "d-");
}

// On the table path every pixel is blended alone; the vector path's steps of 4 or 8 pixels start
// at the clipped rectangle's left, so there only copies, keys and alpha-over-alpha are compared.
TEST_F(BlendBlitTest, ClippedBlitEqualsThePartOfTheUnclipped)
{
    std::mt19937 rng(5);
    for (DWORD flags : kAllPaths) {
        platform::SetTestCpuFlags(flags);
        for (int bpp : {15, 16, 24, 32}) {
            // Mode 0 is a plain source, 1 a colour key, 2 source alpha onto a plain surface and 3
            // alpha onto alpha. Only mode 0 on a vector path gets opacity 255, which makes it a
            // copy.
            for (int mode : {0, 1, 2, 3}) {
                if (flags != 0 && mode == 2) continue;
                const int opacity = flags == 0 || mode == 1 || mode == 3 ? 170 : 255;
                CTestSurface s(30, 20, bpp), d(40, 30, bpp);
                s.Randomize(rng), d.Randomize(rng);
                if (mode == 1) s.SetColorKeyEnabled(true), s.m_Key = Rgb565To888(LoadPixel16(s.At(3, 3)));
                if (mode >= 2) s.SetAlphaEnabled(true), s.Randomize(rng);
                if (mode == 3) d.SetAlphaEnabled(true), d.Randomize(rng);
                CTestSurface full = d, clipped = d;
                // With the picture at -3, 5 the clip's corner 7, 9 falls on source column 10, row
                // 4. A blit that cut the destination without moving the source start by the same
                // amount would differ from the full one.
                Blt(&full, &s, -3, 5, RECT{0, 0, 30, 20}, opacity);
                Blt(&clipped, &s, -3, 5, RECT{0, 0, 30, 20}, opacity, RECT{7, 9, 21, 18});
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 40; ++x) {
                        const bool inside = x >= 7 && x < 21 && y >= 9 && y < 18;
                        ASSERT_EQ(clipped.Raw(x, y), inside ? full.Raw(x, y) : d.Raw(x, y))
                            << x << "," << y << " flags " << flags << " depth " << bpp << " mode " << mode;
                    }
            }
        }
    }
}

}  // namespace
