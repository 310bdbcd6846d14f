#include "graphics/transition/ripple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "runtime/sin_table.h"
#include "tests/graphics/transition/test_surface.h"

namespace {

TEST(RippleTest, DistanceTableEntries)
{
    EXPECT_EQ(GetRippleDistance(3, 4), 5);
    EXPECT_EQ(GetRippleDistance(1, 1), 1);
    EXPECT_EQ(GetRippleDistance(0, 0), 0);
    EXPECT_EQ(GetRippleDistance(599, 511), 787);  // the largest distance
    InitRippleDistanceTable();  // a second call changes nothing
    EXPECT_EQ(GetRippleDistance(3, 4), 5);
}

TEST(RippleTest, RingsBehindTheFront)
{
    std::int32_t a[kRippleAmplitudes];
    BuildRippleAmplitudes(a, 10, 800);
    EXPECT_EQ(a[10], 0);  // phase 0 at the front
    EXPECT_EQ(a[9], FixedSin(16) * 6);
    EXPECT_EQ(a[11], 0);
    BuildRippleAmplitudes(a, 200, 800);
    EXPECT_EQ(a[200 - 16], FixedSin(16 * 16) * 5);  // the 17th ring has amplitude 5
    EXPECT_EQ(a[200 - 95], FixedSin((95 * 16) & 511) * 1);
    EXPECT_EQ(a[200 - 96], 0);  // from the 96th ring on: nothing
}

TEST(RippleTest, RingsStayWithinTheAmplitudeTable)
{
    // An 800-pixel-wide picture counts rings from radius 799 on, past every distance the table
    // can give; those rings are counted (the wave keeps its phase) but not stored.
    struct Guarded {
        std::int32_t table[kRippleAmplitudes];
        std::int32_t guard[16];
    } a;
    for (std::int32_t& v : a.guard) v = 0x5A5A5A5A;
    BuildRippleAmplitudes(a.table, 800, 800);
    for (std::int32_t v : a.guard) EXPECT_EQ(v, 0x5A5A5A5A);
    EXPECT_EQ(a.table[787], FixedSin((799 - 787) * 16) * 6);
    EXPECT_EQ(a.table[700], FixedSin(((799 - 700) * 16) & 511) * 0);  // the 100th ring: amplitude 0
}

TEST(RippleTest, ARadiusFarBeyondThePictureGivesTheRingsOfItsLastRadius)
{
    // Radii at the picture's size and beyond count no ring: any larger radius is the same wave as
    // the largest radius below the size, however large it grows.
    std::int32_t far[kRippleAmplitudes], last[kRippleAmplitudes];
    BuildRippleAmplitudes(last, 599, 600);
    for (int radius : {600, 5000, 0x7FFFFFFF}) {
        BuildRippleAmplitudes(far, radius, 600);
        EXPECT_TRUE(std::equal(std::begin(far), std::end(far), std::begin(last))) << radius;
    }
    BuildRippleAmplitudes(far, 50, 0);  // no picture: no ring
    EXPECT_TRUE(std::all_of(std::begin(far), std::end(far), [](std::int32_t v) { return v == 0; }));
}

TEST(RippleTest, OnlyTheRingsMove)
{
    for (int bpp : {16, 24, 32}) {
        CTestSurface src(64, 48, bpp), dst(64, 48, bpp);
        std::mt19937 rng(11);
        src.Randomise(rng);
        const POINT offset{0, 0}, at{0, 0};
        const RECT rect{0, 0, 64, 48}, clip{0, 0, 64, 48};
        RippleBlit(&dst, &src, &offset, &at, &rect, &clip, 256, 10);
        int moved = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const int dx = x - 32, dy = y - 24;
                const int d = GetRippleDistance(std::abs(dy), std::abs(dx) >> 1);
                if (d == 0 || d >= 10) {
                    EXPECT_EQ(dst.Raw(x, y), src.Raw(x, y)) << bpp << " at " << x << "," << y;
                } else if (dst.Raw(x, y) != src.Raw(x, y)) {
                    ++moved;
                }
            }
        }
        EXPECT_GT(moved, 0) << bpp;
    }
}

TEST(RippleTest, CentreFollowsTheSourceSurfaceAndTheOffset)
{
    // 800 x 600 with offset (0, 20): the centre is (400, 320) of the source rectangle.
    CTestSurface src(800, 600, 16), dst(800, 600, 16);
    std::mt19937 rng(12);
    src.Randomise(rng);
    const POINT offset{0, 20}, at{0, 0};
    const RECT rect{0, 0, 800, 600}, clip{0, 0, 800, 600};
    RippleBlit(&dst, &src, &offset, &at, &rect, &clip, 256, 40);
    EXPECT_EQ(dst.Raw(400, 320), src.Raw(400, 320));
    // Distance 20 (an ellipse twice as wide): (440, 320) and (400, 340) lie on the same ring.
    const int moved = (dst.Raw(440, 320) != src.Raw(440, 320)) + (dst.Raw(400, 340) != src.Raw(400, 340));
    EXPECT_GT(moved, 0);
    EXPECT_EQ(dst.Raw(400, 100), src.Raw(400, 100));  // far outside the front
}

TEST(RippleTest, SamplesOutsideTheSourceLeaveTheDestination)
{
    // The centre on the left edge: the inner rings (negative amplitudes) pull samples left of
    // the source, which are refused and leave the destination as it was.
    CTestSurface src(40, 40, 32), dst(40, 40, 32);
    src.FillRaw(0x00FF00);
    dst.FillRaw(0x0000FF);
    const POINT offset{-20, 0}, at{0, 0};
    const RECT rect{0, 0, 40, 40}, clip{0, 0, 40, 40};
    RippleBlit(&dst, &src, &offset, &at, &rect, &clip, 256, 30);
    int kept = 0, copied = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            kept += dst.Raw(x, y) == 0x0000FF;
            copied += dst.Raw(x, y) == 0x00FF00;
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(kept + copied, 40 * 40);
    EXPECT_EQ(dst.Raw(0, 20), 0x00FF00u);  // the centre itself
}

TEST(RippleTest, UnequalDepthsOrFailedLocksDrawNothing)
{
    CTestSurface src(8, 8, 16), dst(8, 8, 32);
    src.FillRaw(0x1234);
    const POINT offset{0, 0}, at{0, 0};
    const RECT rect{0, 0, 8, 8}, clip{0, 0, 8, 8};
    RippleBlit(&dst, &src, &offset, &at, &rect, &clip, 256, 4);
    EXPECT_EQ(dst.Raw(0, 0), 0u);
    CTestSurface same(8, 8, 16);
    same.m_LockSucceeds = false;
    RippleBlit(&same, &src, &offset, &at, &rect, &clip, 256, 4);
    EXPECT_EQ(same.Raw(0, 0), 0u);
}

}  // namespace
