/*
 * Checks the list of screen areas waiting to be redrawn, which holds at most four rectangles and
 * merges those that touch. An added rectangle is cut to the bounds in effect, dropped if nothing
 * is left or it is already covered, and otherwise kept or merged; a fifth one collapses the list
 * into a single rectangle. Bounds set with SetBounds stay pending until Clear, so tests that want
 * clipping call both, in that order. A table covers single rules, separate tests cover bounds,
 * clearing and extreme coordinates, and random adds check the invariants.
 */
#include "graphics/surface/dirty_rect_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// RECT has no comparison of its own. This one is visible to code in this namespace but not inside
// gtest's or the standard library's templates, so the tests compare one rectangle at a time within
// EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<RECT> Held(const CDirtyRectList& list)
{
    std::vector<RECT> rects;
    for (int i = 0; i < list.GetCount(); ++i) {
        RECT r;
        rects.push_back(*list.GetRect(&r, i));
    }
    return rects;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores only.
struct MergeCase {
    const char* name;
    std::optional<RECT> bounds;  // set and applied with Clear before the adds
    std::vector<RECT> adds;
    std::vector<RECT> expected;
    bool full;
};

class DirtyRectListMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(DirtyRectListMerge, HoldsTheExpectedRectangles)
{
    const MergeCase& c = GetParam();
    CDirtyRectList list;
    if (c.bounds) {
        list.SetBounds(c.bounds->left, c.bounds->top, c.bounds->right, c.bounds->bottom);
        list.Clear();
    }
    for (const RECT& r : c.adds) list.Add(r);
    const std::vector<RECT> held = Held(list);
    // Has to be an ASSERT: the loop below indexes expected by held's size and would run past its
    // end if the sizes differed.
    ASSERT_EQ(held.size(), c.expected.size());
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(held[i] == c.expected[i]) << "slot " << i << ": " << held[i].left << "," << held[i].top << ","
                                              << held[i].right << "," << held[i].bottom;
    }
    EXPECT_EQ(list.IsFull(), c.full);
    EXPECT_LE(list.GetCount(), CDirtyRectList::kMaxRects);
}

const RECT kScreen{0, 0, 800, 600};

// Rectangles that share just an edge or a corner count as touching. In BridgeJoinsAll the third
// one reaches both others, so all become (0, 0, 30, 30). In FifthCollapsesEvenWhenItTouches,
// merging would have given (0, 0, 12, 12) beside three others, but four are already held, so the
// result is the box around all five, (0, 0, 70, 12). In MergedAreaReachesBounds the two halves
// meet at y = 50, and their union equals the bounds, which makes the list full.
INSTANTIATE_TEST_SUITE_P(
    Table, DirtyRectListMerge,
    ::testing::Values(
        MergeCase{"EqualIgnored", {}, {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}, false},
        MergeCase{"InsideIgnored", {}, {{0, 0, 10, 10}, {2, 2, 8, 8}}, {{0, 0, 10, 10}}, false},
        MergeCase{"SharedEdgeMerges", {}, {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}, false},
        MergeCase{"SharedCornerMerges", {}, {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}, false},
        MergeCase{"GapKeepsTwo", {}, {{0, 0, 10, 10}, {11, 0, 20, 10}}, {{0, 0, 10, 10}, {11, 0, 20, 10}}, false},
        MergeCase{"BridgeJoinsAll", {}, {{0, 0, 10, 10}, {20, 20, 30, 30}, {9, 9, 21, 21}}, {{0, 0, 30, 30}}, false},
        // The union grows over a third rectangle that touched neither of the two alone.
        MergeCase{"GrownUnionAbsorbs",
                  {},
                  {{0, 0, 10, 10}, {30, 0, 40, 10}, {0, 20, 10, 30}, {12, 0, 28, 10}, {0, 0, 1, 20}},
                  {{0, 0, 40, 30}},
                  false},
        MergeCase{"FourApartKept",
                  {},
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}},
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}},
                  false},
        MergeCase{"FifthWithoutBoundsGivesTheBox",
                  {},
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}, {80, 50, 90, 60}},
                  {{0, 0, 90, 60}},
                  false},
        // Collapse comes before merging: the fifth rectangle would have merged with the first.
        MergeCase{"FifthCollapsesEvenWhenItTouches",
                  {},
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}, {5, 5, 12, 12}},
                  {{0, 0, 70, 12}},
                  false},
        MergeCase{"FifthWithBoundsFillsThem",
                  kScreen,
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}, {80, 50, 90, 60}},
                  {kScreen},
                  true},
        MergeCase{"FullIgnoresMore",
                  kScreen,
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}, {80, 50, 90, 60}, {1, 1, 2, 2}},
                  {kScreen},
                  true},
        MergeCase{"ClippedToBounds", kScreen, {{-5, -5, 10, 10}}, {{0, 0, 10, 10}}, false},
        MergeCase{"CoveringBoundsFillsAtOnce", kScreen, {{-50, -50, 900, 700}}, {kScreen}, true},
        MergeCase{"MergedAreaReachesBounds",
                  RECT{0, 0, 100, 100},
                  {{0, 0, 100, 50}, {0, 50, 100, 100}},
                  {RECT{0, 0, 100, 100}},
                  true},
        MergeCase{"OutsideBoundsIgnored", kScreen, {{900, 0, 950, 10}, {0, 600, 10, 610}}, {}, false},
        MergeCase{"EmptyIgnored", {}, {{5, 5, 5, 10}, {5, 5, 10, 5}, {10, 10, 5, 20}}, {}, false}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(DirtyRectList, NewBoundsWaitForClear)
{
    CDirtyRectList list;
    list.AddRect(-10, -10, 50, 50);
    list.SetBounds(0, 0, 20, 20);
    EXPECT_FALSE(list.HasBounds());
    list.AddRect(100, 100, 120, 120);  // not clipped yet: the bounds are only pending
    ASSERT_EQ(list.GetCount(), 2);
    RECT r;
    EXPECT_TRUE(*list.GetRect(&r, 0) == (RECT{-10, -10, 50, 50}));

    // Does two things at once: it drops both rectangles and puts the pending bounds in effect, so
    // the same kind of add is clipped from here on.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_TRUE(list.HasBounds());
    EXPECT_TRUE(*list.GetBounds(&r) == (RECT{0, 0, 20, 20}));
    list.AddRect(-10, -10, 10, 10);
    EXPECT_TRUE(*list.GetRect(&r, 0) == (RECT{0, 0, 10, 10}));
}

TEST(DirtyRectList, CollapseWithoutBoundsAppliesPendingBoundsButKeepsTheBox)
{
    CDirtyRectList list;
    list.SetBounds(0, 0, 1000, 1000);  // pending: no bounds in effect yet
    // Gives columns 0-10, 20-30, 40-50, 60-70 and 80-90, each 10 apart, so nothing merges and the
    // fifth add forces the collapse to (0, 0, 90, 10).
    for (int i = 0; i < 5; ++i) list.AddRect(i * 20, 0, i * 20 + 10, 10);
    // The collapse cleared the list, which put the bounds in effect; the box is not clipped.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.HasBounds());
    // No bounds were in effect when the fifth rectangle came, so the list takes the box. Had they
    // been applied with Clear first, it would have become full with the whole bounds, as in
    // FifthWithBoundsFillsThem.
    EXPECT_FALSE(list.IsFull());
    RECT r;
    EXPECT_TRUE(*list.GetRect(&r, 0) == (RECT{0, 0, 90, 10}));
    // It stays open: a later rectangle merges with the box.
    list.AddRect(90, 0, 100, 10);
    EXPECT_TRUE(*list.GetRect(&r, 0) == (RECT{0, 0, 100, 10}));
}

TEST(DirtyRectList, ClearEmptiesAFullList)
{
    CDirtyRectList list;
    list.SetBounds(0, 0, 10, 10);
    list.Clear();
    // Equals the bounds exactly, which is enough to make the list full.
    list.AddRect(0, 0, 10, 10);
    EXPECT_TRUE(list.IsFull());
    list.Clear();
    EXPECT_FALSE(list.IsFull());
    EXPECT_EQ(list.GetCount(), 0);
    // Takes a width and a height in place of the far corner: 2 + 4 = 6 and 3 + 5 = 8.
    list.AddRectSize(2, 3, 4, 5);
    RECT r;
    EXPECT_TRUE(*list.GetRect(&r, 0) == (RECT{2, 3, 6, 8}));
}

TEST(DirtyRectList, HugeRectanglesDoNotOverflowTheAreas)
{
    CDirtyRectList list;
    // Each side is 2^32 - 1 long, too much for a 32-bit signed difference, and the area is just
    // under 2^64, too much for a signed 64-bit integer. A wrapped area could make the list full
    // too early or never.
    list.SetBounds(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    list.Clear();
    list.AddRect(INT32_MIN, INT32_MIN, 0, 0);
    EXPECT_FALSE(list.IsFull());
    // Starts one past the corner (0, 0) where the first rectangle ends, so the two do not touch
    // and both are kept.
    list.AddRect(1, 1, INT32_MAX, INT32_MAX);
    EXPECT_FALSE(list.IsFull());
    EXPECT_EQ(list.GetCount(), 2);
    list.AddRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_TRUE(list.IsFull());
}

TEST(DirtyRectList, RandomAddsKeepTheInvariants)
{
    // Whatever is added, the list holds at most four rectangles, none touching another, covering
    // every rectangle added (clipped to the bounds).
    unsigned seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sequence on
    // each run, so a failing round can be repeated. The shift drops the low bits, which repeat
    // after short periods in this kind of generator. The result lies in 0 to n - 1, so n must be
    // positive.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    for (int round = 0; round < 500; ++round) {
        CDirtyRectList list;
        const bool bounded = round % 2 == 0;
        if (bounded) {
            list.SetBounds(0, 0, 400, 300);
            list.Clear();
        }
        std::vector<RECT> added;
        // Up to eight adds, so that rounds can go past four rectangles and reach the collapse.
        const int adds = 1 + next(8);
        for (int a = 0; a < adds; ++a) {
            // Corners run from -25 to 424 across and -25 to 324 down, so in bounded rounds some
            // rectangles stick out of the 400 by 300 bounds and some miss them. Sides are 1 to 60
            // long, so none is empty.
            const int l = next(450) - 25, t = next(350) - 25;
            const RECT rect{l, t, l + 1 + next(60), t + 1 + next(60)};
            list.Add(rect);
            added.push_back(rect);
        }
        const std::vector<RECT> held = Held(list);
        ASSERT_LE(held.size(), 4u);
        for (size_t i = 0; i < held.size(); ++i) {
            for (size_t j = i + 1; j < held.size(); ++j) {
                const RECT& a = held[i];
                const RECT& b = held[j];
                // The comparisons include equality, so a shared edge or corner fails here too,
                // matching the list's own merging rule.
                EXPECT_FALSE(a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom);
            }
        }
        // Taken by value, because bounded rounds cut the copy down to what the list was able to
        // keep.
        for (RECT r : added) {
            if (bounded) {
                r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, 400),
                         std::min<LONG>(r.bottom, 300)};
                // Lies wholly outside the bounds, so the list ignored it and there is nothing to
                // cover.
                if (r.right <= r.left || r.bottom <= r.top) continue;
            }
            bool covered = false;
            // One held rectangle has to contain it whole; being covered by several together does
            // not count. Merging and collapsing only ever replace rectangles with a larger one
            // around them, so this holds after any number of adds.
            for (const RECT& h : held) {
                covered = covered || (h.left <= r.left && h.top <= r.top && h.right >= r.right && h.bottom >= r.bottom);
            }
            EXPECT_TRUE(covered) << "round " << round;
        }
    }
}

}  // namespace
