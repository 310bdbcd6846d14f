/*
 * Feeds injected window events to CMouse and CKeyboard and checks what they report after each
 * update, on a clock moved by hand. A frame first pumps the messages and then calls Update(), so
 * an event injected before Frame() belongs to that frame. The two readers differ in one point: the
 * mouse still reports a click that began and ended between two updates, while the keyboard samples
 * the state and misses such a tap. The facade tests need no window, because they remove the
 * implementation and check the neutral answers.
 */
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/kernel/time.h"
#include "platform/user/input.h"
#include "platform/user/test_hooks.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"

namespace {

using testing_support::PumpMessages;

// Not reset between tests, so the tests rely on differences in time and not on its value.
DWORD g_now = 1000;
DWORD TestClock() { return g_now; }

class InputTest : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        // The clock is set before the base fixture starts and removed after it ends, so both run
        // on test time.
        platform::SetTestClock(&TestClock);
        AppFixture::SetUp();
        // The pointer starts inside the window, since the mouse reads no buttons outside it.
        platform::test::InjectPointerMove(Window(), 400, 300);
        PumpMessages();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        platform::SetTestClock(nullptr);
    }
    // Button 1 is the left one and 2 the right. The position repeats the one from SetUp(), so a
    // click does not move the pointer.
    void Button(int button, bool down) { platform::test::InjectButton(Window(), button, down, 400, 300); }
    void Key(int vk, bool down) { platform::test::InjectKey(Window(), vk, down); }
    // One frame: the pump, then the update.
    template <class Input>
    void Frame(Input& input)
    {
        // With the two calls swapped, Update() would see the events one frame late.
        PumpMessages();
        input.Update();
    }
};

struct MouseState {
    bool held, pressed, released;
    // Lets one EXPECT_EQ compare all three flags, so an unexpected extra edge fails too.
    bool operator==(const MouseState&) const = default;
};
MouseState Left(CMouse& m) { return {m.IsLeftHeld(), m.IsLeftPressed(), m.IsLeftReleased()}; }

TEST_F(InputTest, MouseEdgesFollowTheFrames)
{
    CMouse mouse;
    ASSERT_TRUE(mouse.IsValid());
    // A click within one frame: pressed and held now, released in the next.
    Button(1, true);
    Button(1, false);
    Frame(mouse);
    EXPECT_EQ(Left(mouse), (MouseState{true, true, false}));
    Frame(mouse);
    EXPECT_EQ(Left(mouse), (MouseState{false, false, true}));
    Frame(mouse);
    EXPECT_EQ(Left(mouse), (MouseState{false, false, false}));
    // Held over several frames: pressed in the first only.
    platform::test::InjectButton(Window(), 2, true, 400, 300);
    Frame(mouse);
    EXPECT_TRUE(mouse.IsRightPressed());
    Frame(mouse);
    Frame(mouse);
    EXPECT_TRUE(mouse.IsRightHeld());
    EXPECT_FALSE(mouse.IsRightPressed());
    platform::test::InjectButton(Window(), 2, false, 400, 300);
    Frame(mouse);
    EXPECT_TRUE(mouse.IsRightReleased());
    EXPECT_FALSE(mouse.IsRightHeld());
}

TEST_F(InputTest, WheelStepsCountForOneFrame)
{
    CMouse mouse;
    platform::test::InjectWheel(Window(), 1);
    platform::test::InjectWheel(Window(), 1);
    Frame(mouse);
    // Notches within a frame add up, and the sign is the reverse of the injected one: 1 + 1 reads
    // as -2.
    EXPECT_EQ(mouse.GetWheel(), -2) << "two notches away from the user";
    Frame(mouse);
    EXPECT_EQ(mouse.GetWheel(), 0);
    platform::test::InjectWheel(Window(), -1);
    Frame(mouse);
    EXPECT_EQ(mouse.GetWheel(), 1);
}

TEST_F(InputTest, MouseLocksForFramesAndMilliseconds)
{
    CMouse mouse;
    // A lock of 3 covers the next three updates, and the fourth reads normally again.
    mouse.LockFrames(3);
    for (int i = 0; i < 3; ++i) {
        Button(1, true);
        platform::test::InjectWheel(Window(), 1);
        Frame(mouse);
        EXPECT_TRUE(mouse.IsLocked()) << i;
        EXPECT_FALSE(mouse.IsLeftHeld());
        // Wheel steps that arrive under the lock read as 0.
        EXPECT_EQ(mouse.GetWheel(), 0);
        // Left in the queue without a frame of its own, so the next pump handles this release
        // before the new press.
        Button(1, false);
    }
    Button(1, true);
    Frame(mouse);
    EXPECT_FALSE(mouse.IsLocked()) << "ends in the fourth update";
    EXPECT_TRUE(mouse.IsLeftHeld());
    // The button is let go and one frame run, so the timed lock below begins with nothing held.
    Button(1, false);
    Frame(mouse);

    // The lock holds while less than 500 ms have passed: at 499 it is on, at 500 the update ends
    // it.
    mouse.LockMs(500);
    g_now += 499;
    Button(1, true);
    Frame(mouse);
    EXPECT_TRUE(mouse.IsLocked());
    EXPECT_FALSE(mouse.IsLeftPressed());
    g_now += 1;
    Frame(mouse);
    EXPECT_FALSE(mouse.IsLocked());
    EXPECT_TRUE(mouse.IsLeftHeld());
    EXPECT_FALSE(mouse.IsLeftPressed()) << "held through the lock: no pressed edge";
    // A lock of 0 ms is over at once, without waiting for an update.
    mouse.LockMs(0);
    EXPECT_FALSE(mouse.IsLocked());
}

TEST_F(InputTest, MouseOutsideOrInactiveReadsNothing)
{
    CMouse mouse;
    Button(1, true);
    Frame(mouse);
    EXPECT_TRUE(mouse.IsLeftHeld());
    platform::test::InjectPointerMove(Window(), -10, 300);
    Frame(mouse);
    int x = 0;
    int y = 0;
    // The position is still reported outside the window; only buttons and wheel are silenced.
    mouse.GetCursorPos(x, y);
    EXPECT_EQ(x, -10) << "left of the window is negative";
    EXPECT_FALSE(mouse.IsLeftHeld());
    EXPECT_FALSE(mouse.IsLeftReleased()) << "dropped without a released edge";
    // Brought back inside, so that the lost focus alone explains the empty reading below.
    platform::test::InjectPointerMove(Window(), 400, 300);
    Frame(mouse);
    // The wheel turns while the window is still active, but the focus is gone by the time of the
    // update, and the steps are dropped.
    platform::test::InjectWheel(Window(), 3);
    platform::test::InjectFocus(Window(), false);
    Frame(mouse);
    EXPECT_FALSE(mouse.IsLeftHeld());
    EXPECT_EQ(mouse.GetWheel(), 0);
}

TEST_F(InputTest, MouseCursorIsInClientCoordinates)
{
    CMouse mouse;
    POINT p{0, 0};
    mouse.GetCursorPos(&p);
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    EXPECT_TRUE(mouse.SetCursorPos(10, 20));
    POINT screen{0, 0};
    // This is the system's function, not the mouse's. Converting its screen position back to the
    // client area shows that SetCursorPos() took client coordinates.
    GetCursorPos(&screen);
    POINT client = screen;
    ScreenToClient(Window(), &client);
    EXPECT_EQ(client.x, 10);
    EXPECT_EQ(client.y, 20);
    // In full screen the screen's coordinates are the client's.
    ASSERT_TRUE(m_Window.SetFullScreen(32));
    platform::test::InjectPointerMove(Window(), 30, 40);
    PumpMessages();
    mouse.GetCursorPos(&p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    GetCursorPos(&screen);
    EXPECT_EQ(screen.x, 30);
}

TEST(MouseFacade, WithoutAnImplementationAnswersNothing)
{
    // Removes the implementation that the base constructor made. The pointer must become null, as
    // that is the state the facade's methods have to cope with.
    struct Empty : CMouse {
        Empty()
        {
            delete m_Impl;
            m_Impl = nullptr;
        }
    } mouse;
    EXPECT_FALSE(mouse.IsValid());
    EXPECT_FALSE(mouse.Update());
    // Starts away from zero, which shows that the call writes 0, 0 and does not just leave the
    // point alone.
    POINT p{5, 5};
    mouse.GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_FALSE(mouse.IsLeftPressed());
    EXPECT_EQ(mouse.GetWheel(), 0);
    // There is nothing to hold the lock, so the request is dropped.
    mouse.LockFrames(2);
    EXPECT_FALSE(mouse.IsLocked());
}

TEST_F(InputTest, KeyEdgesAreSampledOncePerFrame)
{
    CKeyboard keyboard;
    Key(VK_RETURN, true);
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsPressed(VK_RETURN));
    EXPECT_TRUE(keyboard.IsHeld(VK_RETURN));
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsHeld(VK_RETURN));
    EXPECT_FALSE(keyboard.IsPressed(VK_RETURN));
    Key(VK_RETURN, false);
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsReleased(VK_RETURN));
    // Down and up between two updates: not seen.
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    Frame(keyboard);
    EXPECT_FALSE(keyboard.IsPressed(VK_SPACE));
    EXPECT_FALSE(keyboard.IsHeld(VK_SPACE));
    // Mouse buttons are keys too.
    Button(1, true);
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsPressed(VK_LBUTTON));
}

TEST_F(InputTest, KeyboardLocksForFramesAndMilliseconds)
{
    CKeyboard keyboard;
    Key(VK_ESCAPE, true);
    // The key stays down throughout, so the lock alone hides it: two updates read nothing and the
    // third sees it held.
    keyboard.LockFrames(2);
    Frame(keyboard);
    EXPECT_FALSE(keyboard.IsHeld(VK_ESCAPE));
    Frame(keyboard);
    EXPECT_FALSE(keyboard.IsHeld(VK_ESCAPE));
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsHeld(VK_ESCAPE)) << "normal again after the third update";
    // As with the mouse, 99 ms keep the lock and the update at 100 ms ends it.
    keyboard.LockMs(100);
    g_now += 99;
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsLocked());
    g_now += 1;
    Frame(keyboard);
    EXPECT_FALSE(keyboard.IsLocked());
}

TEST_F(InputTest, AnInactiveWindowReadsNoKeysAndReactivationPressesOnce)
{
    CKeyboard keyboard;
    Key(VK_SPACE, true);
    Frame(keyboard);
    ASSERT_TRUE(keyboard.IsHeld(VK_SPACE));
    platform::test::InjectFocus(Window(), false);
    Frame(keyboard);
    EXPECT_FALSE(keyboard.IsHeld(VK_SPACE));
    // Losing the focus drops the key without a released edge, so code waiting for a release gets
    // none.
    EXPECT_FALSE(keyboard.IsReleased(VK_SPACE));
    platform::test::InjectFocus(Window(), true);
    Key(VK_SPACE, true);  // the desktop reports the key still down on return
    Frame(keyboard);
    EXPECT_TRUE(keyboard.IsPressed(VK_SPACE));
    Frame(keyboard);
    EXPECT_FALSE(keyboard.IsPressed(VK_SPACE));
}

TEST(KeyboardFacade, WithoutAnImplementationAnswersFalse)
{
    // The same set-up as for the mouse: a keyboard whose implementation is gone.
    struct Empty : CKeyboard {
        Empty()
        {
            delete m_Impl;
            m_Impl = nullptr;
        }
    } keyboard;
    EXPECT_FALSE(keyboard.IsValid());
    EXPECT_FALSE(keyboard.Update());
    EXPECT_FALSE(keyboard.IsHeld(VK_RETURN));
    keyboard.LockMs(10);
    EXPECT_FALSE(keyboard.IsLocked());
}

}  // namespace
