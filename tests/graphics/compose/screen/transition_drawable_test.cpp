/*
 * Checks that CTransitionDrawable blends from its old content to the new one while playing, and
 * passes drawing straight through when idle. The fixture nests its objects: m_Box sits in
 * m_Content, m_Drawable shows that list, and m_Stage draws the drawable to m_Screen. Update
 * advances a transition by one step and DrawAll shows the result, so Frame calls them in that
 * order. The tests call Start before they change the box, so the colour at that moment is where
 * the fade begins.
 */
#include "graphics/compose/screen/transition_drawable.h"

#include <gtest/gtest.h>

#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/tables/blend_tables.h"
#include "platform/user/rect.h"
#include "tests/graphics/compose/recording_drawable.h"

namespace {

// A box of one colour: draws its area cut by the rectangle it is given.
class CBox : public IDrawable {
public:
    CBox(RECT area, COLORREF colour) : m_Area(area), m_Colour(colour) {}
    void Update() override {}
    void Draw(CSurface* target, int l, int t, int r, int b) override
    {
        RECT part, given{l, t, r, b};
        if (IntersectRect(&part, &m_Area, &given)) target->Fill(m_Colour, part.left, part.top, part.right, part.bottom);
        // Cleared even when nothing was drawn, so the parent does not gather the same area again.
        m_Dirty.Clear();
    }
    void Invalidate() override { m_Dirty.Add(m_Area); }
    void InvalidateAll() override { Invalidate(); }
    int GetDirtyRectCount() override { return m_Dirty.GetCount(); }
    RECT* GetDirtyRect(RECT* out, int i) override { return m_Dirty.GetRect(out, i); }
    bool IsValid() override { return true; }
    // Marks the whole box dirty, since a new colour alone would give the parent nothing to redraw.
    void SetColour(COLORREF colour)
    {
        m_Colour = colour;
        Invalidate();
    }

    RECT m_Area;
    COLORREF m_Colour;
    CDirtyRectList m_Dirty;
};

class TransitionDrawableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_Screen.Create(40, 30, 0, false));
        m_Content.Add(&m_Box, 0);
        m_Drawable.SetContent(&m_Content);
        m_Drawable.SetSize(40, 30);
        m_Stage.Add(&m_Drawable, 0);
        // Brings the red box to the screen and uses up the first rectangles before a test begins.
        Frame();
    }
    void Frame()
    {
        m_Stage.Update();
        m_Stage.DrawAll(&m_Screen);
    }
    DWORD Shown() { return m_Screen.GetPixel(20, 15); }

    CSurface m_Screen;
    CBox m_Box{RECT{0, 0, 40, 30}, RGB(255, 0, 0)};
    CRenderList m_Content, m_Stage;
    CTransitionDrawable m_Drawable;
};

TEST_F(TransitionDrawableTest, CrossFadeOverItsFrames)
{
    ASSERT_EQ(Shown(), 0xFF0000u);
    m_Drawable.Start(1, 4);  // the Update inside Start makes the first step
    m_Box.SetColour(RGB(0, 0, 255));
    EXPECT_TRUE(m_Drawable.IsPlaying());
    std::vector<DWORD> shown;
    // Draws without Update: Start has already made step 1, and another Update would skip the
    // picture at 256.
    m_Stage.DrawAll(&m_Screen);
    shown.push_back(Shown());
    // Four frames make steps of 1024 / 4 = 256. These three rounds reach 512, 768 and 1024, where
    // playing ends.
    for (int i = 0; i < 3; ++i) {
        // While playing the parent sees the whole area dirty every frame.
        EXPECT_EQ(m_Drawable.GetDirtyRectCount(), 1);
        RECT r;
        EXPECT_TRUE(*m_Drawable.GetDirtyRect(&r, 0) == (RECT{0, 0, 40, 30}));
        Frame();
        shown.push_back(Shown());
    }
    EXPECT_FALSE(m_Drawable.IsPlaying());
    // Progress 256, 512, 768, then the content drawn directly.
    EXPECT_NE(shown[0], 0xFF0000u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_EQ(shown[3], 0x0000FFu);
}

TEST_F(TransitionDrawableTest, ModeZeroAndOneFrameChangeAtOnce)
{
    // Mode 0 does not play at any length tried here, nor does mode 1 with one frame or none.
    for (auto [mode, frames] : {std::pair{0, 30}, std::pair{1, 1}, std::pair{1, 0}}) {
        m_Drawable.Start(mode, frames);
        EXPECT_FALSE(m_Drawable.IsPlaying()) << mode << " " << frames;
        // Switches between green and red, so each round has a visible change to check.
        m_Box.SetColour(m_Box.m_Colour == RGB(0, 255, 0) ? RGB(255, 0, 0) : RGB(0, 255, 0));
        m_Stage.DrawAll(&m_Screen);
        // The box holds a COLORREF with red in the low byte, while GetPixel returns red in the
        // high one.
        EXPECT_EQ(Shown(), SwapRedBlue(m_Box.m_Colour));
    }
}

TEST_F(TransitionDrawableTest, InvalidateAllMakesBothPicturesCurrent)
{
    m_Drawable.Start(1, 10);
    m_Box.SetColour(RGB(0, 0, 255));
    // Without this call the next frame would still be a mixture of red and blue.
    m_Drawable.InvalidateAll();
    Frame();
    EXPECT_EQ(Shown(), 0x0000FFu);  // no visible change left in the remaining frames
    Frame();
    EXPECT_EQ(Shown(), 0x0000FFu);
    // Start and two frames make 3 of the 10 steps, so the steady blue is not the end of the
    // transition.
    EXPECT_TRUE(m_Drawable.IsPlaying());
}

TEST_F(TransitionDrawableTest, NotPlayingPassesTheRectangleOn)
{
    CRenderList content;
    CRecordingDrawable probe("probe", {0, 0, 5, 5});
    content.Add(&probe, 0);
    CTransitionDrawable drawable;
    EXPECT_FALSE(drawable.IsValid());
    drawable.Draw(&m_Screen, 1, 2, 3, 4);  // without content: nothing
    drawable.SetContent(&content);
    EXPECT_TRUE(drawable.IsValid());
    // The rectangle reaches the probe unchanged, through both the drawable and its content list.
    drawable.Draw(&m_Screen, 1, 2, 3, 4);
    ASSERT_EQ(probe.m_Draws.size(), 1u);
    EXPECT_TRUE(probe.m_Draws[0] == (RECT{1, 2, 3, 4}));
    // Without content Start leaves it idle.
    CTransitionDrawable idle;
    idle.Start(1, 10);
    EXPECT_FALSE(idle.IsPlaying());
}

TEST_F(TransitionDrawableTest, TheEndRedrawsTheWholeContent)
{
    m_Drawable.Start(1, 2);
    // Uses up the rectangles of the first step, so the one counted below belongs to the end.
    m_Stage.DrawAll(&m_Screen);
    // Start made step 1 of 2, so this single Update completes the transition.
    m_Stage.Update();  // the last step: the transition stops and invalidates the content
    EXPECT_FALSE(m_Drawable.IsPlaying());
    EXPECT_EQ(m_Drawable.GetDirtyRectCount(), 1);
    RECT r;
    EXPECT_TRUE(*m_Drawable.GetDirtyRect(&r, 0) == (RECT{0, 0, 40, 30}));
}

}  // namespace
