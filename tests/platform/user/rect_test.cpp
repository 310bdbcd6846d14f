/*
 * Checks the rectangle functions against tables and short chains of calls with known results.
 * Right and bottom lie outside a rectangle, so one without width or height is empty, and this rule
 * decides the edge cases of intersection, union and point tests.
 */
#include "platform/user/rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST(Rect, IntersectionAndUnion)
{
    const struct {
        RECT a, b;
        BOOL intersects;
        RECT intersection;
        RECT bounds;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},   // touching only
        {{0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {2, 2, 4, 4}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},      // an empty one is ignored
        {{5, 5, 1, 1}, {7, 7, 7, 7}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},          // both empty
        {{-20, -20, -10, -10}, {-15, -30, 0, -12}, TRUE, {-15, -20, -10, -12}, {-20, -30, 0, -10}},
    };
    for (const auto& c : cases) {
        // Filled with other values, so an expected zero rectangle must really have been written.
        RECT out{1, 2, 3, 4};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.intersects);
        EXPECT_TRUE(Same(out, c.intersection)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
        const BOOL nonEmpty = UnionRect(&out, &c.a, &c.b);
        EXPECT_TRUE(Same(out, c.bounds)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
        // UnionRect returns FALSE just when the union is empty, as when both inputs are.
        EXPECT_EQ(nonEmpty, IsRectEmpty(&c.bounds) ? FALSE : TRUE);
    }
}

TEST(Rect, PointsAreInsideUpToButNotIncludingRightAndBottom)
{
    const RECT r{1, 2, 4, 6};
    EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
    EXPECT_TRUE(PtInRect(&r, POINT{3, 5}));
    // x equals right and so is outside, while 3 in the check before is the last column inside.
    EXPECT_FALSE(PtInRect(&r, POINT{4, 5}));
    EXPECT_FALSE(PtInRect(&r, POINT{3, 6}));
    EXPECT_FALSE(PtInRect(&r, POINT{0, 3}));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(Rect, SettersAndMoves)
{
    RECT r{};
    EXPECT_TRUE(SetRect(&r, 1, 2, 3, 4));
    EXPECT_TRUE(Same(r, RECT{1, 2, 3, 4}));
    EXPECT_TRUE(OffsetRect(&r, 10, -2));
    EXPECT_TRUE(Same(r, RECT{11, 0, 13, 2}));
    EXPECT_TRUE(InflateRect(&r, 1, -1));
    // The width grows by 1 on both sides, 11..13 to 10..14, and the height shrinks from 0..2 to
    // 1..1, which leaves the rectangle empty.
    EXPECT_TRUE(Same(r, RECT{10, 1, 14, 1}));
    EXPECT_TRUE(IsRectEmpty(&r));
    RECT copy{};
    EXPECT_TRUE(CopyRect(&copy, &r));
    EXPECT_TRUE(Same(copy, r));
    EXPECT_TRUE(SetRectEmpty(&r));
    EXPECT_TRUE(Same(r, RECT{0, 0, 0, 0}));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(EqualRect(&r, nullptr));

    RECT edge{INT_MAX - 1, 0, INT_MAX, 1};  // wraps like 32-bit arithmetic, no overflow trap
    EXPECT_TRUE(OffsetRect(&edge, 2, 0));
    // INT_MAX + 1 wraps to INT_MIN, and one more step gives INT_MIN + 1.
    EXPECT_EQ(edge.right, INT_MIN + 1);
}

}  // namespace
