#include "graphics/transition/screen/screen_transition.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/compose/surface_facade.h"
#include "graphics/surface/tables/blend_tables.h"

namespace {

// A screen image that records the progress of every transition drawn into it.
class CRecordingScreen : public CSurface {
public:
    void OnEffectDrawn(ISurface*, ISurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*, int progress,
                       RECT) override
    {
        m_Progress.push_back(progress);
    }
    std::vector<int> m_Progress;
};

class ScreenTransitionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_Screen.Create(40, 30, 0, false));
        m_Screen.FillAll(RGB(255, 0, 0));
        m_Transition.SetScreen(&m_Screen);
    }
    // One frame of the main loop: the scene (which may start a transition), the step, the scene's
    // drawing into the draw target, the composition.
    void Frame(COLORREF sceneColour, int startMode = -100, int startFrames = 0)
    {
        if (startMode != -100) m_Transition.Start(startMode, startFrames);
        m_Transition.Step();
        m_Transition.GetDrawTarget()->FillAll(sceneColour);
        m_Transition.Draw();
    }

    CRecordingScreen m_Screen;
    CScreenTransition m_Transition;
};

TEST_F(ScreenTransitionTest, ThirtyFrameCrossFade)
{
    Frame(RGB(0, 0, 255), 1, 30);
    for (int k = 2; k <= 30; ++k) Frame(RGB(0, 0, 255));
    std::vector<int> expected;
    for (int k = 1; k <= 29; ++k) expected.push_back(1024 * k / 30);
    EXPECT_EQ(m_Screen.m_Progress, expected);
    EXPECT_EQ(m_Screen.m_Progress.front(), 34);
    EXPECT_EQ(m_Screen.m_Progress.back(), 989);
    // The 30th frame copied the new picture and ended the transition.
    EXPECT_FALSE(m_Transition.IsActive());
    EXPECT_EQ(m_Screen.GetPixel(5, 5), 0x0000FFu);
    EXPECT_EQ(m_Transition.GetDrawTarget(), &m_Screen);
}

TEST_F(ScreenTransitionTest, TheScreenShowsTheMixWhileTheSceneDrawsHidden)
{
    Frame(RGB(0, 0, 255), 1, 4);
    EXPECT_TRUE(m_Transition.IsActive());
    EXPECT_NE(m_Transition.GetDrawTarget(), &m_Screen);
    const DWORD mixed = m_Screen.GetPixel(5, 5);
    EXPECT_NE(mixed, 0x0000FFu);
    EXPECT_NE(mixed, 0xFF0000u);
}

TEST_F(ScreenTransitionTest, ModeZeroAndZeroFramesEndAtTheFirstDraw)
{
    for (auto [mode, frames] : {std::pair{0, 60}, std::pair{1, 0}}) {
        m_Screen.FillAll(RGB(255, 0, 0));
        m_Screen.m_Progress.clear();
        Frame(RGB(0, 255, 0), mode, frames);
        EXPECT_FALSE(m_Transition.IsActive()) << mode;
        EXPECT_EQ(m_Screen.GetPixel(1, 1), 0x00FF00u) << mode;
        EXPECT_TRUE(m_Screen.m_Progress.empty()) << mode;  // nothing blended
    }
}

TEST_F(ScreenTransitionTest, WithoutAScreenNothingStarts)
{
    CScreenTransition transition;
    EXPECT_EQ(transition.GetDrawTarget(), nullptr);
    transition.Start(1, 30);
    EXPECT_FALSE(transition.IsActive());
    EXPECT_FALSE(transition.IsReady());
    transition.End();  // harmless while idle
    transition.Draw();
    EXPECT_FALSE(transition.IsActive());
}

TEST_F(ScreenTransitionTest, AStartThatCannotMakeItsSnapshotsEndsTheRunningOne)
{
    Frame(RGB(0, 0, 255), 1, 30);
    ASSERT_TRUE(m_Transition.IsActive());
    CSurface empty;  // a screen that is not created: no snapshot can be made
    m_Transition.SetScreen(&empty);
    m_Transition.Start(1, 30);
    EXPECT_FALSE(m_Transition.IsActive());
    EXPECT_EQ(m_Transition.GetDrawTarget(), &empty);
}

TEST_F(ScreenTransitionTest, ARestartRecapturesTheLastComposedFrame)
{
    Frame(RGB(0, 0, 255), 1, 4);
    const DWORD shown = m_Screen.GetPixel(5, 5);
    Frame(RGB(0, 255, 0), 1, 2);  // restart: the old picture is what the screen showed
    // Progress 512 of 2 frames between the composed frame and green.
    EXPECT_NE(m_Screen.GetPixel(5, 5), shown);
    Frame(RGB(0, 255, 0));
    EXPECT_EQ(m_Screen.GetPixel(5, 5), 0x00FF00u);
    EXPECT_FALSE(m_Transition.IsActive());
}

}  // namespace
