/*
 * Checks how a CRenderList orders, updates and draws its entries, and how their dirty rectangles
 * become the rectangles passed to Draw. Recording drawables write their calls to a shared CallLog,
 * and their m_OnUpdate and m_OnDraw hooks change the list in the middle of a walk. Frame runs one
 * DrawAll and returns the draw calls as text, so one comparison covers both order and rectangles.
 * Several tests run a frame first to use up the rectangles that come from adding entries; without
 * it these would mix with the ones under test.
 */
#include "graphics/compose/render_list.h"

#include <gtest/gtest.h>

#include "graphics/compose/surface_facade.h"
#include "tests/graphics/compose/recording_drawable.h"

namespace {

using Calls = std::vector<std::string>;

class RenderListTest : public ::testing::Test {
protected:
    // The draws of one DrawAll, in order.
    Calls Frame(CRenderList& list)
    {
        // Emptied before the pass, so calls logged by earlier frames cannot appear in the result.
        m_Log.calls.clear();
        list.DrawAll(&m_Target);
        Calls draws;
        for (const std::string& c : m_Log.calls) {
            if (c.find(".Draw") != std::string::npos) draws.push_back(c);
        }
        return draws;
    }

    CallLog m_Log;
    CSurface m_Target;  // any non-null target; the recording drawables do not touch it
};

TEST_F(RenderListTest, EqualPrioritiesDrawInTheOrderOfAdding)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), b("b", {0, 0, 10, 10}, &m_Log), c("c", {0, 0, 10, 10}, &m_Log);
    // b goes in before a, so the expected order cannot come from the names or the declarations. c
    // has the lowest priority and is drawn first, beneath the others.
    list.Add(&b, 5);
    list.Add(&a, 5);
    list.Add(&c, 1);
    EXPECT_EQ(Frame(list), (Calls{"c.Draw(0,0,10,10)", "b.Draw(0,0,10,10)", "a.Draw(0,0,10,10)"}));
    list.SetPriority(&c, 9);  // takes effect at the next draw, and makes c's area dirty
    // c moves from first to last, while b and a keep their order of adding.
    EXPECT_EQ(Frame(list), (Calls{"b.Draw(0,0,10,10)", "a.Draw(0,0,10,10)", "c.Draw(0,0,10,10)"}));
}

TEST_F(RenderListTest, AddOnTopPriorities)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 1, 1}), b("b", {0, 0, 1, 1}), c("c", {0, 0, 1, 1});
    list.AddOnTop(&a);
    // The priority given on a list with no entries.
    EXPECT_EQ(list.GetPriority(&a), -1000);
    list.SetPriority(&a, 5);
    // Removed during a walk, a still counts for the highest priority.
    b.m_OnUpdate = [&] {
        // Removing a before c is added leaves only b at 0 in the list, which would lead to 10; the
        // expected 15 is a's 5 plus 10.
        list.Remove(&a);
        list.AddOnTop(&c);
    };
    list.Add(&b, 0);
    list.Update();
    EXPECT_EQ(list.GetPriority(&c), 15);
    EXPECT_FALSE(list.Contains(&a));
    list.AddOnTop(&c);  // already held: stays once, keeps its priority
    EXPECT_EQ(list.GetPriority(&c), 15);
}

TEST_F(RenderListTest, AddingAHeldDrawableChangesNothing)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 1, 1});
    list.Add(&a, 3);
    list.Add(&a, 7);
    EXPECT_EQ(list.GetPriority(&a), 3);
    // A null pointer is ignored. GetPriority answers 0 for it, which is also a valid priority, so
    // only Contains tells the two apart.
    list.Add(nullptr, 1);
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_EQ(list.GetPriority(nullptr), 0);
}

TEST_F(RenderListTest, RemovalDuringUpdateTakesEffectAtOnceAndDrawsTheAreaNextFrame)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), b("b", {50, 50, 60, 60}, &m_Log);
    list.Add(&a, 0);
    list.Add(&b, 1);
    Frame(list);
    // a has the lower priority and is visited first, so b is removed before the walk reaches it.
    a.m_OnUpdate = [&] {
        list.Remove(&b);
        EXPECT_FALSE(list.Contains(&b));
    };
    list.Update();
    EXPECT_EQ(b.m_Updates, 0);
    EXPECT_FALSE(list.Contains(&b));
    // The removed drawable's area is drawn again (by what lies under it), without b.
    EXPECT_EQ(Frame(list), (Calls{"a.Draw(50,50,60,60)"}));
}

TEST_F(RenderListTest, AdditionsDuringUpdateAreUpdatedAndDuringDrawAreDrawnNextFrame)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), late("late", {20, 0, 30, 10}, &m_Log), later("later", {40, 0, 50, 10}, &m_Log);
    // Priority 1 places the new entry after a, ahead of the walk's position.
    a.m_OnUpdate = [&] { list.Add(&late, 1); };
    list.Add(&a, 0);
    list.Update();
    EXPECT_EQ(late.m_Updates, 1);  // reached in the same walk

    Frame(list);
    a.m_OnDraw = [&] { list.Add(&later, 2); };
    CRecordingDrawable* mover = &a;
    // Moving a to the place it already has makes its area dirty, so this frame has something to
    // draw.
    mover->Move(RECT{0, 0, 10, 10});
    const Calls first = Frame(list);
    // rfind with position 0 matches only at the start of the string, and "late.Draw" does not
    // begin with "later".
    for (const std::string& c : first) EXPECT_EQ(c.rfind("later", 0), std::string::npos) << c;
    a.m_OnDraw = nullptr;
    // Its area is drawn in the next pass.
    EXPECT_EQ(Frame(list), (Calls{"a.Draw(40,0,50,10)", "late.Draw(40,0,50,10)", "later.Draw(40,0,50,10)"}));
}

TEST_F(RenderListTest, HiddenEntriesUpdateAndPausedEntriesDraw)
{
    CRenderList list;
    CRecordingDrawable hidden("hidden", {0, 0, 10, 10}, &m_Log), paused("paused", {0, 0, 10, 10}, &m_Log);
    list.Add(&hidden, 0);
    list.Add(&paused, 1);
    list.SetHidden(&hidden, true);
    list.SetPaused(&paused, true);
    list.Update();
    EXPECT_EQ(hidden.m_Updates, 1);
    EXPECT_EQ(paused.m_Updates, 0);
    EXPECT_TRUE(list.IsHidden(&hidden));
    EXPECT_TRUE(list.IsPaused(&paused));
    // Hiding does not skip the entry: it still gets its Draw call, but with the empty rectangle.
    EXPECT_EQ(Frame(list), (Calls{"hidden.Draw(0,0,0,0)", "paused.Draw(0,0,10,10)"}));
    // Showing it again makes its area dirty.
    list.SetHidden(&hidden, false);
    EXPECT_EQ(Frame(list), (Calls{"hidden.Draw(0,0,10,10)", "paused.Draw(0,0,10,10)"}));
}

TEST_F(RenderListTest, WithoutDirtyRectanglesEveryEntryGetsTheEmptyRectangle)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), b("b", {0, 0, 10, 10}, &m_Log);
    list.Add(&a, 0);
    list.Add(&b, 1);
    list.SetHidden(&b, true);
    // Uses up the rectangles from adding, so the next frame has none.
    Frame(list);
    EXPECT_EQ(Frame(list), (Calls{"a.Draw(0,0,0,0)", "b.Draw(0,0,0,0)"}));
}

TEST_F(RenderListTest, ClipThatMissesADirtyRectangleDrawsTheEmptyRectangle)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), b("b", {100, 100, 110, 110}, &m_Log);
    list.Add(&a, 0);
    list.Add(&b, 1);
    list.SetClip(0, 0, 50, 50);
    // Ends the cycle in which the clip was set, so the clip bounds the rectangles recorded from
    // here on.
    Frame(list);
    b.Move(RECT{100, 100, 110, 110});
    a.Move(RECT{0, 0, 10, 10});
    // The bounds of the dirty list (the clip) drop b's rectangle; a clip that did not meet it
    // would give every entry the empty rectangle.
    EXPECT_EQ(Frame(list), (Calls{"a.Draw(0,0,10,10)", "b.Draw(0,0,10,10)"}));

    CRenderList unclipped;
    CRecordingDrawable c("c", {100, 100, 110, 110}, &m_Log);
    unclipped.Add(&c, 0);
    unclipped.Draw(&m_Target, 0, 0, 0, 0);
    m_Log.calls.clear();
    RECT clip{0, 0, 50, 50};
    unclipped.SetClip(clip.left, clip.top, clip.right, clip.bottom);  // bounds pending until the clear
    // The new bounds do not cut this rectangle yet. At the draw it lies at 100 to 110 and the clip
    // ends at 50, so c gets one call with the empty rectangle.
    unclipped.AddDirtyRect(100, 100, 110, 110);
    EXPECT_EQ(Frame(unclipped), (Calls{"c.Draw(0,0,0,0)"}));
}

TEST_F(RenderListTest, NestedListsGatherTheChildrensRectangles)
{
    CRenderList parent, child;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), b("b", {30, 30, 40, 40}, &m_Log);
    child.Add(&b, 0);
    parent.Add(&a, 0);
    parent.Add(&child, 1);
    Frame(parent);
    b.Move(RECT{30, 30, 40, 40});
    // b's rectangle reaches the parent through the child list, and the parent hands it to a as
    // well. The child writes no line of its own to the log.
    EXPECT_EQ(Frame(parent), (Calls{"a.Draw(30,30,40,40)", "b.Draw(30,30,40,40)"}));
    parent.InvalidateAll();
    EXPECT_EQ(b.m_InvalidateAlls, 1);
}

TEST_F(RenderListTest, RemoveAllDuringAWalk)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log), b("b", {20, 0, 30, 10}, &m_Log);
    list.Add(&a, 0);
    list.Add(&b, 1);
    Frame(list);
    a.m_OnUpdate = [&] { list.RemoveAll(); };
    list.Update();
    EXPECT_EQ(b.m_Updates, 0);
    EXPECT_FALSE(list.Contains(&a));
    // The two areas do not touch, so each removed entry leaves its own rectangle.
    EXPECT_EQ(list.GetDirtyRectCount(), 2);
    EXPECT_EQ(Frame(list), Calls{});
}

TEST_F(RenderListTest, NullTargetStillEndsTheCycle)
{
    CRenderList list;
    CRecordingDrawable a("a", {0, 0, 10, 10}, &m_Log);
    list.Add(&a, 0);
    list.DrawAll(nullptr);
    // Without a target no entry is drawn, yet the list still finishes its pass.
    EXPECT_TRUE(a.m_Draws.empty());
    EXPECT_EQ(list.GetDirtyRectCount(), 1);  // a's own rectangle, gathered again
}

}  // namespace
