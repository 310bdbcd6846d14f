// The text window as the message scene draws it: the panel and the message window (or the
// backlog) in one layer list that redraws only what changed each frame. Whatever changes (a line
// printing, a caption fading, a line cleared, the backlog taking the window's place), the screen
// must equal a full redraw of the same state.
#include <gtest/gtest.h>

#include "game/story/backlog_window.h"
#include "game/story/message_window.h"
#include "game/story/text_window_panel.h"
#include "graphics/compose/render_list.h"
#include "ui/sprite.h"
#include "story_test_support.h"

namespace {

using story_test::StoryFixture;

class StoryLayersTest : public StoryFixture {
protected:
    void SetUp() override
    {
        StoryFixture::SetUp();
        PutPanelPictures();
        PutIcon();
        m_Panel = std::make_unique<CTextWindowPanel>();
        m_Panel->SetOwner(Mode());
        m_Window = std::make_unique<CMessageWindow>();
        m_Backlog = std::make_unique<CBacklogWindow>();
        // The stage's place: an opaque picture under everything, as the story always has one.
        m_Stage.SetRect(0, 0, 800, 600);
        m_Stage.SetColor(0);
        m_Layers.AddOnTop(&m_Stage);
        m_Layers.AddOnTop(m_Panel.get());
        m_Layers.AddOnTop(m_Window.get());
        m_Layers.AddOnTop(m_Backlog.get());
        ASSERT_TRUE(m_Screen.Create(800, 600, 0, false));
        ASSERT_TRUE(m_Full.Create(800, 600, 0, false));
        m_Screen.FillAll(0);
        m_Layers.InvalidateAll();
        m_Layers.DrawAll(&m_Screen);
    }
    void TearDown() override
    {
        m_Layers.RemoveAll();
        m_Backlog.reset();
        m_Window.reset();
        m_Panel.reset();
        StoryFixture::TearDown();
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            testing_support::PumpMessages();
            Game().GetKeyboard()->Update();
            Game().GetMouse()->Update();
            m_Layers.Update();
            m_Layers.DrawAll(&m_Screen);
        }
    }
    // The screen against a redraw of everything onto black.
    ::testing::AssertionResult SameAsFullRedraw()
    {
        m_Full.FillAll(0);
        m_Layers.InvalidateAll();
        m_Layers.Draw(&m_Full, 0, 0, 800, 600);
        int differing = 0;
        POINT first{-1, -1};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if ((m_Screen.GetPixel(x, y) & 0xFFFFFF) != (m_Full.GetPixel(x, y) & 0xFFFFFF)) {
                    if (differing++ == 0)
                        first = POINT{x, y};
                }
        if (differing == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first.x << ", "
                                             << first.y << ")";
    }

    CRenderList m_Layers;
    CColorBox m_Stage;
    std::unique_ptr<CTextWindowPanel> m_Panel;
    std::unique_ptr<CMessageWindow> m_Window;
    std::unique_ptr<CBacklogWindow> m_Backlog;
    CDirtySurface m_Full;
};

TEST_F(StoryLayersTest, EveryChangeOfTheTextWindowIsRedrawnWhereItHappens)
{
    const std::string line = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA1\xA3 A line of the story.";
    Move(300, 100);
    m_Panel->Show();
    m_Window->Show("\xC0\xEE", line);
    m_Window->StartShow();
    Step(3);
    EXPECT_TRUE(m_Window->IsShowing());
    EXPECT_TRUE(SameAsFullRedraw()) << "printing";
    Step(200);
    EXPECT_TRUE(m_Window->IsIconShown());
    EXPECT_TRUE(SameAsFullRedraw()) << "printed, with the icon turning";

    const POINT over = CTextWindowPanel::GetButtonInfo(1).position;
    Move(over.x + story_test::kButtonWidth / 2, over.y + story_test::kButtonHeight / 2);
    Step(3);
    EXPECT_TRUE(SameAsFullRedraw()) << "a caption fading in over a hovered button";
    Move(300, 100);
    Step(15);
    EXPECT_EQ(m_Panel->GetCaption(1)->GetAlpha(), 0);
    EXPECT_TRUE(SameAsFullRedraw()) << "the caption gone";

    m_Window->Hide();
    m_Backlog->AddEntry("\xCD\xF5", "\xC9\xCF\xD2\xBB\xBE\xE4 an older line", "", 100, 0);
    m_Backlog->Open(0);
    Step(2);
    EXPECT_TRUE(SameAsFullRedraw()) << "the backlog in the window's place";
    m_Backlog->Close();
    m_Window->Clear();
    Step(2);
    EXPECT_TRUE(SameAsFullRedraw()) << "everything cleared";
    m_Panel->Hide();
    Step(2);
    EXPECT_TRUE(SameAsFullRedraw()) << "the panel hidden";
    for (int x = 0; x < 800; x += 7)
        for (int y = 400; y < 600; y += 7)
            ASSERT_EQ(m_Screen.GetPixel(x, y) & 0xFFFFFF, 0u) << x << ", " << y;
}

}  // namespace
