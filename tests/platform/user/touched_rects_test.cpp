// The touched rectangles a framebuffer or a window DC presents: few and apart stay apart, what
// meets is merged, and whatever was added stays covered.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/user/framebuffer.h"

namespace {

using platform::TouchedRects;

// Edges may coincide, so a rectangle counts as inside itself; one that was kept unchanged
// therefore still covers the one that was added.
bool Inside(const RECT& in, const RECT& out)
{
    return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

// The comparisons are closed, so touching is enough: {0, 0, 10, 10} and {10, 0, 20, 10} meet
// because 10 <= 10. This matches the "sharing an edge" case below, where such a pair must merge.
bool Meet(const RECT& a, const RECT& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::vector<RECT> Of(const TouchedRects& t) { return std::vector<RECT>(t.Rects(), t.Rects() + t.Count()); }

// Compares all four edges exactly, wherever the rectangle stands in the list, so the tests don't
// depend on the order in which rectangles are kept.
bool Has(const TouchedRects& t, const RECT& r)
{
    for (const RECT& x : Of(t))
        if (x.left == r.left && x.top == r.top && x.right == r.right && x.bottom == r.bottom) return true;
    return false;
}

TEST(TouchedRects, RectanglesApartStayApartAndWhatMeetsIsMerged)
{
    struct Case {
        const char* what;
        std::vector<RECT> added;
        std::vector<RECT> kept;
    };
    // In the bridge case {8, 2, 42, 4} reaches into the left one (8 < 10) and the right one (42 >
    // 40), so all three become {0, 0, 50, 10}. In the last case the fourth rectangle overlaps two
    // and touches {0, 30, 10, 40} at y = 30.
    const Case cases[] = {
        {"empty ones are nothing", {{5, 5, 5, 9}, {3, 3, 2, 8}}, {}},
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"inside", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
        {"a bridge joins both", {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 2, 42, 4}}, {{0, 0, 50, 10}}},
        {"a union that then meets another", {{0, 0, 10, 10}, {0, 30, 10, 40}, {20, 0, 30, 10}, {5, 5, 25, 30}},
         {{0, 0, 30, 40}}},
    };
    for (const Case& c : cases) {
        TouchedRects t;
        for (const RECT& r : c.added) t.Add(r);
        EXPECT_EQ(t.Count(), static_cast<int>(c.kept.size())) << c.what;
        for (const RECT& r : c.kept) EXPECT_TRUE(Has(t, r)) << c.what;
    }
}

TEST(TouchedRects, WhenFullTheNewOneJoinsTheNearest)
{
    TouchedRects t;
    // Each is 10 wide and starts 100 after the last, so the gaps of 90 keep them from merging and
    // the list fills up.
    for (int i = 0; i < TouchedRects::kMax; ++i) t.Add(RECT{i * 100, 0, i * 100 + 10, 10});
    ASSERT_EQ(t.Count(), TouchedRects::kMax);
    // It starts at 312, past the right edge at 310, so it meets nothing and joins by distance
    // alone: 2 to the left neighbour against 80 to a next one at 400.
    t.Add(RECT{312, 0, 320, 10});  // nearest to the one at 300
    EXPECT_EQ(t.Count(), TouchedRects::kMax);
    EXPECT_TRUE(Has(t, RECT{300, 0, 320, 10}));
    EXPECT_TRUE(Has(t, RECT{200, 0, 210, 10}));
    t.Clear();
    EXPECT_TRUE(t.IsEmpty());
}

// Random rectangles: every one added stays inside one kept, the kept never meet and are at most kMax.
TEST(TouchedRects, EverythingAddedStaysCovered)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        TouchedRects t;
        std::vector<RECT> added;
        const int n = 1 + static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) {
            const LONG x = static_cast<LONG>(rng() % 800), y = static_cast<LONG>(rng() % 600);
            // The added 1 keeps width and height above zero; an empty rectangle is dropped by Add
            // and would fail the coverage check.
            const RECT r{x, y, x + 1 + static_cast<LONG>(rng() % 120), y + 1 + static_cast<LONG>(rng() % 90)};
            t.Add(r);
            added.push_back(r);
            ASSERT_LE(t.Count(), TouchedRects::kMax);
            const std::vector<RECT> kept = Of(t);
            // Everything added so far is checked again after each Add, since a later merge could
            // lose an earlier rectangle.
            for (const RECT& a : added) {
                bool covered = false;
                for (const RECT& k : kept) covered = covered || Inside(a, k);
                ASSERT_TRUE(covered) << "round " << round;
            }
            for (size_t p = 0; p < kept.size(); ++p)
                for (size_t q = p + 1; q < kept.size(); ++q) ASSERT_FALSE(Meet(kept[p], kept[q])) << "round " << round;
        }
    }
}

}  // namespace
