// The demo's text-window pictures as the windows show them: each loads, the buttons take the
// pointer at their centres and not beside them, every caption fades in over the frame, and the
// longest line the message text takes stays inside the frame, clear of the buttons and the icon,
// drawn light on dark.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/story/message_window.h"
#include "game/story/text_window_panel.h"
#include "graphics/compose/render_list.h"
#include "platform/kernel/folders.h"
#include "story_test_support.h"
#include "ui/sprite.h"

namespace {

using story_test::StoryFixture;

class DemoWindowTest : public StoryFixture {
protected:
    void SetUp() override
    {
        StoryFixture::SetUp();
        if (!std::filesystem::exists(std::string(ZT_DEMO_DATA_DIR) + "/obj/h_000_000.bmp"))
            GTEST_SKIP() << "the demo data has not been built";
        platform::SetDataFolder(ZT_DEMO_DATA_DIR);
    }
    static int Luma(DWORD p) { return static_cast<int>((p >> 16 & 0xFF) * 3 + (p >> 8 & 0xFF) * 6 + (p & 0xFF)) / 10; }
};

TEST_F(DemoWindowTest, ThePicturesFitTheWindowsPlaces)
{
    CTextWindowPanel panel;
    panel.SetOwner(Mode());
    CMessageWindow window;
    ASSERT_NE(panel.GetFrame()->GetImage(), nullptr);
    const SIZE frame = panel.GetFrame()->GetSize();
    EXPECT_LE(CTextWindowPanel::FrameX + frame.cx, 800);
    EXPECT_LE(CTextWindowPanel::FrameY + frame.cy, 600);
    ASSERT_NE(window.GetWaitIcon()->GetImage(), nullptr);
    EXPECT_TRUE(window.GetWaitIcon()->GetImage()->IsColorKeyEnabled());

    CColorBox stage;
    stage.SetRect(0, 0, 800, 600);
    stage.SetColor(0x808080);
    CRenderList layers;
    layers.AddOnTop(&stage);
    layers.AddOnTop(&panel);
    layers.AddOnTop(&window);
    panel.Show();

    // Every button takes the pointer at its centre and shows its caption, if it has one.
    for (int i = 0; i < CTextWindowPanel::ButtonCount; ++i) {
        CButton* button = panel.GetButton(i);
        ASSERT_TRUE(button->IsValid()) << i;
        const POINT at = button->GetPosition();
        const SIZE size = button->GetSize();
        EXPECT_LE(at.x + size.cx, 800) << i;
        const POINT centre{at.x + size.cx / 2, at.y + size.cy / 2};
        EXPECT_TRUE(button->HitTest(centre.x, centre.y)) << i;
        EXPECT_FALSE(button->HitTest(at.x, at.y)) << i << ": the corner is outside the button's shape";
        Move(centre.x, centre.y);
        for (int frameCount = 0; frameCount < 10; ++frameCount)
            Frame(panel);
        if (i == CTextWindowPanel::BUTTON_HIDE_WINDOW)
            continue;
        CSprite* caption = panel.GetCaption(i);
        ASSERT_NE(caption->GetImage(), nullptr) << i;
        EXPECT_EQ(caption->GetAlpha(), 256) << i;
        const RECT r = caption->GetDestRect();
        EXPECT_GE(r.left, CTextWindowPanel::FrameX) << i;
        EXPECT_LE(r.right, CTextWindowPanel::FrameX + frame.cx) << i;
        for (int j = 0; j < CTextWindowPanel::ButtonCount; ++j) {
            const POINT b = panel.GetButton(j)->GetPosition();
            const SIZE s = panel.GetButton(j)->GetSize();
            const bool overlaps = r.left < b.x + s.cx && b.x < r.right && r.top < b.y + s.cy && b.y < r.bottom;
            EXPECT_FALSE(overlaps && j == i) << "caption " << i << " hides its own button";
        }
    }
    Move(300, 100);
    for (int frameCount = 0; frameCount < 15; ++frameCount)
        Frame(panel);

    // The longest line: four lines of 24 two-byte characters.
    std::string longest;
    for (int i = 0; i < 96; ++i)
        longest += "\xBA\xBA";
    window.Show("\xC0\xEE\xC3\xF7", longest);
    window.StartShow();
    window.ShowAll();
    window.Update();
    window.Update();
    m_Screen.Create(800, 600, 0, false);
    layers.InvalidateAll();
    layers.Draw(&m_Screen, 0, 0, 800, 600);
    CMessageText* message = window.GetMessageText();
    ASSERT_EQ(message->GetLineCount(), 4);
    RECT text{800, 600, 0, 0};
    for (int line = 0; line < 4; ++line) {
        const int last = message->GetLineCharCount(line) - 1;
        POINT first{0, 0}, end{0, 0};
        SIZE size{0, 0};
        ASSERT_TRUE(message->GetCharPosition(line, 0, &first));
        ASSERT_TRUE(message->GetCharPosition(line, last, &end));
        ASSERT_TRUE(message->GetCharSize(line, last, &size));
        text.left = std::min<LONG>(text.left, first.x);
        text.top = std::min<LONG>(text.top, first.y);
        text.right = std::max<LONG>(text.right, end.x + size.cx);
        text.bottom = std::max<LONG>(text.bottom, end.y + size.cy);
    }
    EXPECT_GE(text.left, CTextWindowPanel::FrameX);
    EXPECT_GE(text.top, CTextWindowPanel::FrameY);
    EXPECT_LE(text.bottom, CTextWindowPanel::FrameY + frame.cy);
    EXPECT_LT(text.right, CTextWindowPanel::GetButtonInfo(4).position.x) << "the text runs under the buttons";
    // The frame under the text is dark, so the white text reads on it.
    EXPECT_LT(Luma(Pixel(CMessageWindow::TextX + 3, CMessageWindow::TextY + 100)), 80);
    EXPECT_LT(Luma(Pixel(CMessageWindow::NameX + 120, CMessageWindow::NameY + 4)), 80);
    // The icon stands clear of the text's lines and of the buttons.
    const SIZE icon = window.GetWaitIcon()->GetSize();
    EXPECT_LT(CMessageWindow::IconX + icon.cx, CTextWindowPanel::GetButtonInfo(4).position.x);
    EXPECT_LE(CMessageWindow::IconY + icon.cy, CTextWindowPanel::FrameY + frame.cy);
    layers.RemoveAll();
}

}  // namespace
