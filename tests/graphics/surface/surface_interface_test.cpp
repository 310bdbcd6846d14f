/*
 * Checks the pixel arithmetic and the base behaviour of surfaces. The first two tests call free
 * functions directly: colour conversion, and the packing of storage base, depth and transparency
 * mode into one blit code. The others drive a CFakeSurface and then look at its raw bytes and lock
 * counters, so storage layout and lock pairing are verified apart from the values the getters
 * return.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/surface/surface.h"
#include "tests/graphics/surface/fake_surface.h"

namespace {

TEST(ColourConversionTest, PartExamplesAndRoundTrips)
{
    // Widening shifts a channel up and leaves its low bits zero, so full white gives 31 << 3 =
    // 0xF8, not 0xFF.
    EXPECT_EQ(Rgb555To888(0x7FFF), 0x00F8F8F8u);
    EXPECT_EQ(Rgb565To888(0xFFFF), 0x00F8FCF8u);
    // 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10, packed as 2 << 11 | 13 << 5 | 10.
    EXPECT_EQ(Rgb888To565(0x00123456), 0x11AA);
    EXPECT_EQ(Rgb565To888(0x11AA), 0x00103450u);
    EXPECT_EQ(Rgb888To555(0x00FFFFFF), 0x7FFF);
    EXPECT_EQ(Rgb888To555(0x00FF0000), 0x7C00);
    EXPECT_EQ(Rgb888To565(0x0000FF00), 0x07E0);
    EXPECT_EQ(SwapRedBlue(0x0000FF), 0x00FF0000u);
    EXPECT_EQ(SwapRedBlue(0x123456), 0x563412u);
    // Narrowing then widening keeps the top bits of each channel exactly.
    for (DWORD c : {0x00000000u, 0x00FFFFFFu, 0x00123456u, 0x00ABCDEFu, 0x00807F01u}) {
        EXPECT_EQ(Rgb555To888(Rgb888To555(c)), c & 0xF8F8F8u);
        EXPECT_EQ(Rgb565To888(Rgb888To565(c)), c & 0xF8FCF8u);
    }
    // Every 16-bit word survives widening and narrowing again.
    for (unsigned p = 0; p < 0x10000; ++p) {
        ASSERT_EQ(Rgb888To565(Rgb565To888(static_cast<WORD>(p))), p);
        // Narrowing to 555 leaves bit 15 clear, so words from 0x8000 up could not come back
        // unchanged.
        if (p < 0x8000) {
            ASSERT_EQ(Rgb888To555(Rgb555To888(static_cast<WORD>(p))), p);
        }
    }
}

struct KindCase {
    int base, bpp;
    bool alphaEnabled, plane, key;
    BlitKind expected;
};

TEST(BlitKindTest, CodesForEveryBaseFormatAndMode)
{
    // The codes work out as 16 per base step, 4 per format, plus 1 for the key or 2 for alpha with
    // a plane, which wins over the key: 24-bit memory with both is 8 + 2 = 10. Alpha without a
    // plane counts as off, hence 12 + 1 = 13.
    const KindCase cases[] = {
        {kBlitBaseMemory, 15, false, false, false, 0},  {kBlitBaseMemory, 16, false, false, true, 5},
        {kBlitBaseMemory, 24, true, true, true, 10},    {kBlitBaseMemory, 32, true, false, true, 13},
        {kBlitBaseMemory, 32, true, false, false, 12},  {kBlitBaseDIB, 16, false, false, false, 20},
        {kBlitBaseDIB, 32, true, true, false, 30},      {kBlitBaseDDSystem, 16, false, false, false, 36},
        {kBlitBaseDDSystem, 16, false, false, true, 37}, {kBlitBaseDDSystem, 16, true, true, false, 38},
        {kBlitBaseDDVideo, 32, false, false, true, 61}, {kBlitBaseText, 24, true, true, false, 74},
        {kBlitBaseMemory, 8, false, false, false, -1},  {kBlitBaseDIB, 0, false, false, false, -1},
    };
    for (const KindCase& c : cases) {
        const BlitKind kind = CalcBlitKind(c.base, true, c.bpp, c.alphaEnabled, c.plane, c.key);
        EXPECT_EQ(kind, c.expected) << c.base << " " << c.bpp;
        if (kind >= 0) {
            EXPECT_EQ(BlitKindBase(kind), c.base);
            EXPECT_EQ(BlitKindFormat(kind), BlitFormatOf(c.bpp));
        }
    }
    EXPECT_EQ(CalcBlitKind(kBlitBaseMemory, false, 32, false, false, false), -1);
}

TEST(SurfaceBaseTest, PixelsInEveryDepth)
{
    CFakeSurface s15(4, 2, 15), s16(4, 2, 16), s24(4, 2, 24), s32(4, 2, 32);
    s15.SetPixel(1, 1, 0x00FFFFFF);
    EXPECT_EQ(s15.GetPixel(1, 1), 0x00F8F8F8u);
    WORD w;
    std::memcpy(&w, s15.GetBits() + s15.GetPitch() + 2, 2);
    EXPECT_EQ(w, 0x7FFF);

    s16.SetPixel(2, 0, 0x00123456);
    std::memcpy(&w, s16.GetBits() + 4, 2);
    EXPECT_EQ(w, 0x11AA);
    EXPECT_EQ(s16.GetPixel(2, 0), 0x00103450u);

    s24.SetPixel(3, 1, 0x00123456);
    // Row 1, column 3 at three bytes per pixel, with blue stored first.
    const BYTE* p = s24.GetBits() + s24.GetPitch() + 9;
    EXPECT_EQ(p[0], 0x56);
    EXPECT_EQ(p[1], 0x34);
    EXPECT_EQ(p[2], 0x12);
    EXPECT_EQ(s24.GetPixel(3, 1), 0x00123456u);

    // 32 bits store and answer the whole word, top byte included.
    s32.SetPixel(0, 0, 0xAB123456);
    EXPECT_EQ(s32.GetPixel(0, 0), 0xAB123456u);
}

TEST(SurfaceBaseTest, OutOfRangeAndLocking)
{
    CFakeSurface s(3, 3, 32);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 3}}) {
        s.SetPixel(x, y, 0xFFFFFF);
        EXPECT_EQ(s.GetPixel(x, y), 0u);
    }
    EXPECT_EQ(s.m_Locks, 0);  // nothing locked for coordinates outside
    // A stray write could land inside the buffer without crashing, so the whole of it is
    // inspected.
    for (BYTE b : s.m_Pixels) EXPECT_EQ(b, 0);

    // A failed lock still writes through a non-null pointer and unlocks nothing.
    s.m_LockSucceeds = false;
    s.SetPixel(1, 1, 0x00112233);
    EXPECT_EQ(s.m_Unlocks, 0);
    s.m_LockSucceeds = true;
    EXPECT_EQ(s.GetPixel(1, 1), 0x00112233u);
    // The counter includes the failed attempt; only the GetPixel after it had a lock to give back.
    EXPECT_EQ(s.m_Locks, 2);
    EXPECT_EQ(s.m_Unlocks, 1);
}

TEST(SurfaceBaseTest, AlphaNeedsAPlane)
{
    CFakeSurface s(4, 4, 16);
    s.SetAlpha(1, 1, 77);
    EXPECT_FALSE(s.HasAlphaPlane());  // no plane is made
    EXPECT_EQ(s.GetAlpha(1, 1), 0);
    s.FillAlpha(255);
    s.SetAlpha(1, 2, 77);
    EXPECT_EQ(s.GetAlpha(1, 2), 77);
    EXPECT_EQ(s.m_Alpha[2 * 4 + 1], 77);
    // Index 4 of the plane belongs to pixel (0, 1); reading 0 rather than the fill value 255 shows
    // that the column is checked.
    s.SetAlpha(4, 0, 1);
    EXPECT_EQ(s.GetAlpha(4, 0), 0);
}

TEST(SurfaceLockTest, UnlocksOnlyWhatItLocked)
{
    CFakeSurface s(1, 1);
    {
        CSurfaceLock lock(&s);
        EXPECT_TRUE(lock.IsLocked());
    }
    EXPECT_EQ(s.m_Unlocks, 1);
    s.m_LockSucceeds = false;
    {
        CSurfaceLock lock(&s);
        EXPECT_FALSE(lock.IsLocked());
    }
    EXPECT_EQ(s.m_Unlocks, 1);
}

}  // namespace
