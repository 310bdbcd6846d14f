/*
 * Checks the clipping arithmetic behind a blit, which cuts a source rectangle and its destination
 * point to the source surface, the destination surface and a clip rectangle. ClipBltRect changes
 * the point and rectangle in place, while CalcBltRect and GetBltDestRect take them as constants
 * and yield the destination rectangle. A table fixes exact results for all three, a sweep checks
 * that point and rectangle move together, and a last test passes null surfaces.
 */
#include <gtest/gtest.h>

#include <climits>

#include "graphics/surface/clip_rect.h"
#include "tests/graphics/surface/fake_surface.h"

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct ClipCase {
    const char* name;
    int dw, dh, sw, sh;
    POINT point;
    RECT src, clip;
    POINT clippedPoint;
    RECT clippedSrc, dest;  // dest (0, 0, 0, 0) means nothing is drawn
};

TEST(ClipBltRectTest, Table)
{
    // In "above left" the point (-10, -20) costs 10 columns and 20 rows: the source starts at (10,
    // 20), the point moves to (0, 0), and 90 by 30 pixels remain. In "past the destination's
    // corner" 64 - 50 = 14 columns and 48 - 40 = 8 rows fit. In "far off point" adding the source
    // height of 50 to INT_MAX - 5 would overflow an int.
    const ClipCase cases[] = {
        {"inside", 640, 480, 100, 50, {10, 20}, {0, 0, 100, 50}, {0, 0, 640, 480}, {10, 20}, {0, 0, 100, 50}, {10, 20, 110, 70}},
        {"above left", 640, 480, 100, 50, {-10, -20}, {0, 0, 100, 50}, {0, 0, 640, 480}, {0, 0}, {10, 20, 100, 50}, {0, 0, 90, 30}},
        {"past the source's right", 640, 480, 100, 50, {0, 0}, {50, 0, 130, 50}, {0, 0, 640, 480}, {0, 0}, {50, 0, 100, 50}, {0, 0, 50, 50}},
        {"negative source left", 640, 480, 100, 50, {10, 10}, {-5, -3, 20, 20}, {0, 0, 640, 480}, {15, 13}, {0, 0, 20, 20}, {15, 13, 35, 33}},
        {"past the destination's corner", 64, 48, 100, 50, {50, 40}, {0, 0, 100, 50}, {0, 0, 640, 480}, {50, 40}, {0, 0, 14, 8}, {50, 40, 64, 48}},
        {"inside a clip", 640, 480, 100, 50, {0, 0}, {0, 0, 100, 50}, {20, 10, 60, 30}, {20, 10}, {20, 10, 60, 30}, {20, 10, 60, 30}},
        {"far right", 640, 480, 100, 50, {700, 0}, {0, 0, 100, 50}, {0, 0, 640, 480}, {700, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"negative clip right", 640, 480, 100, 50, {0, 0}, {0, 0, 100, 50}, {0, 0, -1, 480}, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"negative clip bottom", 640, 480, 100, 50, {0, 0}, {0, 0, 100, 50}, {0, 0, 640, -5}, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"empty source", 640, 480, 100, 50, {0, 0}, {10, 10, 10, 20}, {0, 0, 640, 480}, {0, 0}, {10, 10, 10, 20}, {0, 0, 0, 0}},
        {"far off point", 640, 480, 100, 50, {INT_MIN + 5, INT_MAX - 5}, {0, 0, 100, 50}, {0, 0, 640, 480}, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeSurface dest(c.dw, c.dh), src(c.sw, c.sh);
        POINT p = c.point;
        RECT r = c.src;
        ClipBltRect(&dest, &src, &p, &r, &c.clip);
        EXPECT_TRUE(Same(r, c.clippedSrc)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // When no width is left the point has no meaning, so it is not compared.
        if (r.right > r.left) {
            EXPECT_EQ(p.x, c.clippedPoint.x);
            EXPECT_EQ(p.y, c.clippedPoint.y);
        }
        // Starts non-zero so that a result left unwritten cannot pass for an empty one.
        RECT out{1, 1, 1, 1};
        // Takes the case's own point and source, since p and r have already been clipped above.
        CalcBltRect(&out, &dest, &src, &c.point, &c.src, &c.clip, 255, 0);
        EXPECT_TRUE(Same(out, c.dest)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
        EXPECT_TRUE(Same(GetBltDestRect(&dest, &src, &c.point, &c.src, &c.clip, 128, 7), c.dest));
    }
}

// A clipped blit draws exactly the part of the unclipped one that lies inside: the point and the
// rectangle move together.
TEST(ClipBltRectTest, ClippingNeverShiftsThePicture)
{
    CFakeSurface dest(40, 30), src(25, 17);
    const RECT clip{3, 5, 33, 27};
    for (int x = -30; x <= 45; x += 3) {
        for (int y = -20; y <= 35; y += 4) {
            POINT p{x, y};
            // Sticks out of the 25 by 17 source on all four sides. At x = 0, cutting the 2 columns
            // left of the source moves the point to 2, and the clip's left edge at 3 takes one
            // more: point and source left have both moved by 3.
            RECT r{-2, -1, 27, 20};
            const POINT p0 = p;
            const RECT r0 = r;
            ClipBltRect(&dest, &src, &p, &r, &clip);
            if (r.right - r.left <= 0 || r.bottom - r.top <= 0) continue;
            // Every source pixel lands where the unclipped blit would put it.
            EXPECT_EQ(p.x - p0.x, r.left - r0.left);
            EXPECT_EQ(p.y - p0.y, r.top - r0.top);
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, 25);
            EXPECT_GE(p.x, clip.left);
            EXPECT_LE(p.x + (r.right - r.left), clip.right);
            EXPECT_GE(p.y, clip.top);
            EXPECT_LE(p.y + (r.bottom - r.top), clip.bottom);
        }
    }
}

TEST(ClipBltRectTest, NullSurfacesGiveNothing)
{
    CFakeSurface s(10, 10);
    const POINT p{0, 0};
    const RECT r{0, 0, 5, 5}, clip{0, 0, 10, 10};
    RECT out;
    // out is uninitialized here, so the call itself has to write the empty rectangle.
    CalcBltRect(&out, nullptr, &s, &p, &r, &clip, 255, 0);
    EXPECT_TRUE(Same(out, RECT{0, 0, 0, 0}));
    CalcBltRect(&out, &s, nullptr, &p, &r, &clip, 255, 0);
    EXPECT_TRUE(Same(out, RECT{0, 0, 0, 0}));
}

}  // namespace
