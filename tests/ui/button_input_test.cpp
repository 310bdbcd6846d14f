// Buttons driven as the game drives them: the desktop's pointer events reach the window, the
// mouse samples them once a frame, and the input group gets the frame's pointer in game pixels and
// the press edge of the left button, in the window and in scaled full screen.
#include <gtest/gtest.h>

#include <memory>

#include "button_fixture.h"
#include "platform/user/test_hooks.h"
#include "runtime/mouse.h"
#include "tests/runtime/app_fixture.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"

using namespace testing_support;

namespace {

class ButtonInputTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_Mouse = std::make_unique<CMouse>();  // it listens to the application's window
        ASSERT_TRUE(MakeStateImage(m_Image));
        for (CFadeClickButton* b : {&m_Left, &m_Right}) {
            ASSERT_TRUE(b->Create(&m_Image, 1, 5));
            m_Group.Add(b, true);
            m_Screen.Add(b);
        }
        m_Left.SetPosition(10, 10);
        m_Right.SetPosition(700, 550);
        m_Left.SetListener(&m_LeftHeard);
        m_Right.SetListener(&m_RightHeard);
        // Set after Add: the group passes events on to the listener a button had when added.
        m_Group.Clear();
        m_Group.Add(&m_Left, true);
        m_Group.Add(&m_Right, true);
    }
    void TearDown() override
    {
        m_Group.Clear();
        m_Mouse.reset();
        AppFixture::TearDown();
    }
    // One frame of a screen: the window's messages, the mouse, the buttons.
    void Frame()
    {
        PumpMessages();
        m_Mouse->Update();
        POINT p{0, 0};
        m_Mouse->GetCursorPos(&p);
        m_Group.Dispatch(p.x, p.y, m_Mouse->IsLeftPressed());
        m_Screen.Frame();
    }
    void Move(int x, int y) { platform::test::InjectPointerMove(Window(), x, y); }
    void Button(bool down, int x, int y) { platform::test::InjectButton(Window(), 1, down, x, y); }

    std::unique_ptr<CMouse> m_Mouse;
    CScreen m_Screen;
    CSurface m_Image;
    CFadeClickButton m_Left, m_Right;
    CRecorder m_LeftHeard, m_RightHeard;
    CInputGroup m_Group;
};

}  // namespace

TEST_F(ButtonInputTest, AClickOnAButtonPressesItAndReleasesItSixFramesLater)
{
    Move(20, 15);
    Frame();
    EXPECT_EQ(m_Left.GetState(), 1);
    EXPECT_EQ(m_LeftHeard.Take(), "hover");
    Button(true, 20, 15);
    Frame();
    EXPECT_EQ(m_Left.GetState(), 2);
    EXPECT_EQ(m_LeftHeard.Take(), "press");
    Frame();
    EXPECT_EQ(m_LeftHeard.Take(), "") << "held down: no further press";
    // The exclusive press keeps the other button from taking one until the left one is released.
    Button(false, 20, 15);
    Move(710, 560);
    Frame();
    EXPECT_EQ(m_Right.GetState(), 1);
    Button(true, 710, 560);
    Frame();
    EXPECT_EQ(m_Right.GetState(), 1) << "locked by the left button's press";
    Button(false, 710, 560);
    Frame();
    EXPECT_EQ(m_LeftHeard.Take(), "");
    Frame();
    EXPECT_EQ(m_LeftHeard.Take(), "release") << "in the sixth frame from the press";
    EXPECT_EQ(m_Left.GetState(), 0) << "the pointer had left it";
    Button(true, 710, 560);
    Frame();
    EXPECT_EQ(m_Right.GetState(), 2);
    EXPECT_EQ(m_RightHeard.Take(), "hover press");
}

TEST_F(ButtonInputTest, InScaledFullScreenTheButtonsSeeGamePixels)
{
    ASSERT_TRUE(m_Window.SetFullScreen(32));
    PumpMessages();
    Move(705, 555);
    Frame();
    POINT p{0, 0};
    m_Mouse->GetCursorPos(&p);
    EXPECT_EQ(p.x, 705);
    EXPECT_EQ(p.y, 555);
    EXPECT_EQ(m_Right.GetState(), 1);
    Button(true, 705, 555);
    Frame();
    EXPECT_EQ(m_Right.GetState(), 2);
    EXPECT_EQ(m_RightHeard.Take(), "hover press");
    EXPECT_EQ(m_Left.GetState(), 0);
}
