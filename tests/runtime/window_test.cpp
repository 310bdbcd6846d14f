/*
 * Checks window creation, message dispatch and the switch between window and full screen on a
 * simulated desktop. A message goes to the listeners first and reaches the default procedure only
 * when none of them takes it. Full screen is reached through a replaceable display changer, which
 * sets the mode and remembers that it did. The main window turns system commands, Alt+Enter, focus
 * changes and pointer moves into such switches, and the recording subclass notes each one. Its
 * tests pump messages after injecting input, so that the reaction has happened before they check.
 * A depth of 0 bits per pixel stands for the normal window throughout.
 */
#include "runtime/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app_fixture.h"
#include "platform/user/display.h"
#include "platform/user/framebuffer.h"
#include "platform/user/input.h"
#include "platform/user/test_hooks.h"
#include "runtime/change_display.h"
#include "runtime/main_window.h"

namespace {

using testing_support::PumpMessages;

// Gives one fixed answer and records what it was asked. With only left at 0 it takes every
// message; otherwise it answers 0 to the others and does not record them, so seen holds just the
// messages it answered with its own value.
struct Listener : IMessageListener {
    explicit Listener(LRESULT answer, UINT only = 0) : answer(answer), only(only) {}
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (only != 0 && message != only) return 0;
        seen.push_back(message);
        return answer;
    }
    LRESULT answer;
    UINT only;
    std::vector<UINT> seen;
};

int g_defaultCalls = 0;
// Stands in for the window's default procedure. The answer 77 differs from every listener's answer
// and from 0, so a result of 77 can only have come from here.
LRESULT SavedProcedure(HWND, UINT, WPARAM, LPARAM)
{
    ++g_defaultCalls;
    return 77;
}

TEST(MessageListenerList, FirstNonZeroAnswerWins)
{
    CMessageListenerList list;
    Listener silent(0);
    Listener taker(5);
    Listener late(9);
    list.Add(&silent);
    list.Add(&taker);
    list.Add(&late);
    g_defaultCalls = 0;
    // The list asks in the order of adding: silent gives 0, so taker is asked and its 5 ends the
    // round. The last argument allows the default procedure, which shows that the 5 alone kept it
    // from running.
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, &SavedProcedure, true), 5);
    EXPECT_EQ(silent.seen.size(), 1u);
    EXPECT_EQ(late.seen.size(), 0u) << "later listeners are not asked";
    EXPECT_EQ(g_defaultCalls, 0) << "nor the default procedure";
    list.Remove(&taker);
    list.Remove(&late);
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, &SavedProcedure, true), 77) << "all answered 0";
    EXPECT_EQ(g_defaultCalls, 1);
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, &SavedProcedure, false), 0) << "no default handling allowed";
    EXPECT_EQ(g_defaultCalls, 1);
}

TEST(MessageListenerList, AListenerAddedTwiceIsAskedTwiceAndRemovedOnce)
{
    CMessageListenerList list;
    Listener twice(0);
    list.Add(&twice);
    list.Add(&twice);
    list.Dispatch(nullptr, WM_USER, 0, 0, &SavedProcedure, false);
    EXPECT_EQ(twice.seen.size(), 2u);
    list.Remove(&twice);
    list.Dispatch(nullptr, WM_USER, 0, 0, &SavedProcedure, false);
    EXPECT_EQ(twice.seen.size(), 2u) << "Remove removes both entries";
}

// The application instance exists before each test body runs, because the default window
// parameters take their instance handle from it.
class WindowTest : public ::testing::Test {
protected:
    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
};

TEST_F(WindowTest, DefaultParametersAndTheirReset)
{
    CWindowParams p;
    EXPECT_EQ(p.m_WndClass.cbSize, sizeof(WNDCLASSEXA));
    EXPECT_EQ(p.m_WndClass.style, 0u);
    EXPECT_EQ(p.m_WndClass.lpfnWndProc, nullptr);
    EXPECT_EQ(p.m_WndClass.hInstance, CAppInstance::GetHInstance());
    EXPECT_EQ(p.m_WndClass.hIcon, LoadIconA(nullptr, IDI_WINLOGO));
    EXPECT_NE(p.m_WndClass.hIcon, nullptr);
    EXPECT_EQ(p.m_WndClass.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(p.m_WndClass.hbrBackground, platform::GetStockBrush(platform::StockBlackBrush));
    EXPECT_EQ(p.m_WndClass.lpszMenuName, nullptr);
    EXPECT_STREQ(p.m_WndClass.lpszClassName, "Application");
    EXPECT_EQ(p.m_WndClass.hIconSm, nullptr);
    EXPECT_EQ(p.m_Title, "Application");
    EXPECT_EQ(p.m_Style, 0x90CA0000u);
    // The same value from its parts: 0x80000000 + 0x10000000 + 0x00C00000 + 0x00080000 +
    // 0x00020000 = 0x90CA0000.
    EXPECT_EQ(p.m_Style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(p.m_ExStyle, 0u);
    EXPECT_EQ(p.m_X, 0);
    EXPECT_EQ(p.m_Y, 0);
    EXPECT_EQ(p.m_Width, 800);
    EXPECT_EQ(p.m_Height, 600);
    EXPECT_EQ(p.m_hParent, nullptr);
    EXPECT_TRUE(p.m_Center);
    EXPECT_TRUE(p.m_ClientSize);
    EXPECT_FALSE(p.m_Focus);
    EXPECT_EQ(p.m_hMenu, nullptr);

    CWindowParams copy;
    // Emptied first, so that the equal values below must come from the assignment and not from
    // both objects starting with the same defaults.
    copy.Reset();
    copy = p;
    EXPECT_EQ(copy.m_Title, p.m_Title);
    EXPECT_EQ(copy.m_Style, p.m_Style);
    // Compares the pointers, not the text: the copy refers to the same class name string, which
    // must therefore outlive both objects.
    EXPECT_EQ(copy.m_WndClass.lpszClassName, p.m_WndClass.lpszClassName);
    EXPECT_EQ(copy.m_Width, p.m_Width);
    EXPECT_EQ(copy.m_Center, p.m_Center);

    // Reset clears everything and does not bring the defaults back. Even cbSize becomes 0, so the
    // class description has to be filled in again before it can be registered.
    p.Reset();
    const WNDCLASSEXA zero{};
    EXPECT_EQ(std::memcmp(&p.m_WndClass, &zero, sizeof(zero)), 0);
    EXPECT_TRUE(p.m_Title.empty());
    EXPECT_EQ(p.m_Style, 0u);
    EXPECT_EQ(p.m_Width, 0);
    EXPECT_FALSE(p.m_Center);
    EXPECT_FALSE(p.m_ClientSize);
}

TEST_F(WindowTest, TwoWindowsShareOneClassAndTheCentreStaysInTheParameters)
{
    CWindow first;
    CWindow second;
    CWindowParams p;
    ASSERT_TRUE(first.Create(p));
    CWindowParams q;
    ASSERT_TRUE(second.Create(q)) << "the class is registered once";
    // 800x600 client with a caption (806x625 outside) centred on the 1024x768 desktop.
    EXPECT_EQ(q.m_X, 109);
    // Create writes the computed position back into the caller's parameters. Across: (1024 - 806)
    // / 2 = 109. Down: (768 - 625) / 2 = 71.5, cut to 71.
    EXPECT_EQ(q.m_Y, 71);
    EXPECT_EQ(second.GetParams().m_X, 109);
    RECT r;
    GetWindowRect(second.GetHWnd(), &r);
    EXPECT_EQ(r.left, 109);
    EXPECT_EQ(r.top, 71);
    EXPECT_EQ(r.right - r.left, 806);
    int w = 0;
    int h = 0;
    EXPECT_TRUE(second.GetClientSize(w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The window's user data holds an IWindow pointer, so it must be read back as exactly that
    // type; &second is converted to the base for the comparison.
    EXPECT_EQ(reinterpret_cast<IWindow*>(GetWindowLongA(second.GetHWnd(), GWL_USERDATA)), &second);
    second.Destroy();
    EXPECT_EQ(second.GetHWnd(), nullptr);
    // Without a window the call fails and also zeroes its outputs, so the 800 from the earlier
    // call does not linger in w.
    EXPECT_FALSE(second.GetClientSize(w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(second.GetParams().m_Width, 0) << "parameters reset";
    CWindowParams again;
    EXPECT_TRUE(second.Create(again)) << "the object can make a new window";
}

TEST_F(WindowTest, WithoutListenersMessagesReachTheDefaultProcedure)
{
    CWindow window;
    CWindowParams p;
    ASSERT_TRUE(window.Create(p));
    const HWND hwnd = window.GetHWnd();
    // Takes WM_CLOSE alone, so the window's other messages are still handled as usual while it is
    // attached.
    Listener taker(1, WM_CLOSE);
    window.AddListener(&taker);
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd)) << "a listener took WM_CLOSE";
    window.RemoveListener(&taker);
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd)) << "the default procedure destroys the window";
}

TEST_F(WindowTest, StyleSizeAndPosition)
{
    CWindow window;
    EXPECT_FALSE(window.SetPosition(1, 2)) << "no window";
    CWindowParams p;
    // With centring on, Create would replace m_X and m_Y; it is off so that ApplyPosition has the
    // known values 5 and 6 to return to.
    p.m_Center = false;
    p.m_X = 5;
    p.m_Y = 6;
    ASSERT_TRUE(window.Create(p));
    EXPECT_TRUE(window.SetClientSize(320, 200));
    int w = 0;
    int h = 0;
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // The outer width is 320 + 6 = 326. Without a caption there is no frame to subtract, so all of
    // it becomes client area.
    EXPECT_TRUE(window.SetStyle(WS_POPUP | WS_VISIBLE));
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 326) << "the outer size stays, the caption's room goes to the client";
    // The Apply calls go back to the creation parameters, which the Set calls left alone: the
    // caption returns first, then the 800 pixel client width is measured with it.
    EXPECT_TRUE(window.ApplyStyle());
    EXPECT_TRUE(window.ApplyClientSize());
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_TRUE(window.SetPosition(50, 60));
    RECT r;
    GetWindowRect(window.GetHWnd(), &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_TRUE(window.ApplyPosition());
    GetWindowRect(window.GetHWnd(), &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_TRUE(window.IsActive());
    EXPECT_FALSE(window.IsIconic());
    EXPECT_FALSE(window.HasMenu());
}

// A changer whose change always fails, having set its flag as the real ones do.
struct FailingChanger : IChangeDisplay {
    bool ChangeDisplay(int, int, int) override
    {
        // Set before the failure is returned, because the window's way back looks at IsChanged to
        // decide whether the mode must be reset.
        changed = true;
        return false;
    }
    bool Test(int, int, int) override { return false; }
    bool Reset() override
    {
        ++resets;
        changed = false;
        return true;
    }
    bool IsChanged() override { return changed; }
    int GetKind() override { return 1; }
    bool changed = false;
    int resets = 0;
};

// Adds a changer kind of its own, 7, and passes other kinds to the base. The old changer is
// destroyed before the pointer is overwritten, or it would be lost. The failing field points to
// the same object as m_ChangeDisplay and is kept only to read the counter through the concrete
// type.
struct WindowWithChanger : CWindow {
    void _CreateDisplayChanger(int kind) override
    {
        if (kind != 7) return CWindow::_CreateDisplayChanger(kind);
        _DestroyDisplayChanger();
        failing = new FailingChanger;
        m_ChangeDisplay = failing;
    }
    FailingChanger* failing = nullptr;
};

TEST_F(WindowTest, FullScreenAndBack)
{
    CWindow window;
    CWindowParams p;
    ASSERT_TRUE(window.Create(p));
    const HWND hwnd = window.GetHWnd();
    EXPECT_TRUE(window.SetFullScreen(0)) << "not in full screen: nothing to do";
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_TRUE(window.IsDisplayModeSupported(16));
    EXPECT_TRUE(window.IsDisplayModeSupported(0));

    ASSERT_TRUE(window.SetFullScreen(16));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(window.GetFullScreenBpp(), 16);
    EXPECT_TRUE(platform::IsWindowFullScreen(hwnd));
    // GetWindowLongA returns a signed value and WS_POPUP sets its top bit, hence the cast before
    // comparing. The caption and its buttons are gone from the style.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 16);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 0);
    // 800 and not 806: without a frame the outer size equals the client size and fills the mode
    // exactly.
    EXPECT_EQ(r.right, 800);

    ASSERT_TRUE(window.SetFullScreen(0));
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(platform::IsDisplayModeChanged());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), p.m_Style);
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 109) << "centred again from the outer size";
    EXPECT_EQ(r.top, 71);
    EXPECT_EQ(r.right - r.left, 806);
}

TEST_F(WindowTest, AFailedSwitchReturnsToTheWindow)
{
    WindowWithChanger window;
    CWindowParams p;
    ASSERT_TRUE(window.Create(p));
    window.SelectDisplayChanger(7);
    ASSERT_NE(window.failing, nullptr);
    // The order checked here: the window asks for the mode, the changer marks itself changed and
    // fails, and the window then resets the mode once and puts its old style back.
    EXPECT_FALSE(window.SetFullScreen(32));
    EXPECT_EQ(window.failing->resets, 1) << "the flag set by the failed change made the return reset the mode";
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window.GetHWnd(), GWL_STYLE)), p.m_Style);
    EXPECT_EQ(window.GetFullScreenBpp(), 0);
}

TEST_F(WindowTest, ChangerKindOneComesFromTheRegisteredFactory)
{
    CWindow window;
    window.SelectDisplayChanger(1);
    ASSERT_NE(window.GetDisplayChanger(), nullptr);
    EXPECT_EQ(window.GetDisplayChanger()->GetKind(), 2) << "without a factory: the DirectDraw changer's kind";
    // Static, so that the lambda can count without capturing anything.
    static int made = 0;
    SetDirectDrawDisplayChangerFactory([]() -> IChangeDisplay* {
        ++made;
        return new FailingChanger;
    });
    window.SelectDisplayChanger(1);
    EXPECT_EQ(made, 1);
    window.SelectDisplayChanger(0);
    EXPECT_EQ(window.GetDisplayChanger()->GetKind(), 1) << "any other kind: the Win32 API changer";
    EXPECT_EQ(made, 1);
    // The factory is registered for the whole program and not for this window. It is taken back
    // because the kind 2 expected above holds only while none is registered.
    SetDirectDrawDisplayChangerFactory(nullptr);
}

TEST(ChangeDisplay, Win32ApiChangerRecordsItsChange)
{
    {
        // The inner block ends the changer's life while its last change, to 24 bits, is still in
        // force, so the check after it sees what the destructor did.
        CChangeDisplayWin32API changer;
        EXPECT_EQ(changer.GetKind(), 1);
        EXPECT_TRUE(changer.Test(800, 600, 0));
        EXPECT_TRUE(changer.Test(800, 600, 15));
        EXPECT_FALSE(changer.Test(800, 600, 8));
        EXPECT_TRUE(changer.ChangeDisplay(800, 600, 15)) << "15 is asked as 15";
        EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 15);
        EXPECT_TRUE(changer.IsChanged());
        EXPECT_TRUE(changer.ChangeDisplay(800, 600, 0)) << "0 bits per pixel is a reset";
        EXPECT_FALSE(changer.IsChanged());
        EXPECT_FALSE(platform::IsDisplayModeChanged());
        EXPECT_TRUE(changer.Reset()) << "nothing changed: true";

        // The flag is raised by the attempt and not by its success. A later Reset therefore still
        // runs and clears it, which the window relies on after a failed switch.
        EXPECT_FALSE(changer.ChangeDisplay(100, 100, 32)) << "no such mode";
        EXPECT_TRUE(changer.IsChanged()) << "the flag stays after a failed change";
        EXPECT_TRUE(changer.Reset());
        EXPECT_FALSE(changer.IsChanged());
        ASSERT_TRUE(changer.ChangeDisplay(800, 600, 24));
        EXPECT_EQ(platform::GetDisplayRefreshRate(), 60) << "the refresh rate kept";
    }
    EXPECT_FALSE(platform::IsDisplayModeChanged()) << "the destructor restores the desktop's mode";
    CChangeDisplayDDrawFallback fallback;
    EXPECT_EQ(fallback.GetKind(), 2);
    EXPECT_TRUE(fallback.ChangeDisplay(800, 600, 16));
    EXPECT_TRUE(fallback.Reset());
}

// The main window, with its switches recorded.
struct RecordingMainWindow : CMainWindow {
    // Records the depth of each switch in order: 16 for going to full screen, 0 for coming back. A
    // request that changes nothing must add no entry.
    void OnFullScreenChanged(int bitsPerPixel) override { reported.push_back(bitsPerPixel); }
    std::vector<int> reported;
};

// Gives each test a main window on a desktop 16 bits deep, which is where the 16 in the
// expectations comes from. The white class brush makes an erased pixel read 0xFFFFFF, and the
// maximise box is missing from the default style. The instance is declared before the window, so
// it is built first and destroyed last.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZANTORIE_DESKTOP_BPP", "16", 1);
        CWindowParams p;
        p.m_Style |= WS_MAXIMIZEBOX;
        p.m_WndClass.hbrBackground = platform::GetStockBrush(platform::StockWhiteBrush);
        ASSERT_TRUE(m_Window.Create(p));
        PumpMessages();
    }
    HWND Window() { return m_Window.GetHWnd(); }
    // Sends the command directly, then handles whatever it left in the queue, so that callers can
    // check the result at once.
    void SysCommand(WPARAM command)
    {
        SendMessageA(Window(), WM_SYSCOMMAND, command, 0);
        PumpMessages();
    }
    std::uint32_t Pixel()
    {
        platform::ScopedWindowFramebuffer fb(Window());
        return fb.Get().pixels[0];
    }

    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
    RecordingMainWindow m_Window;
};

TEST_F(MainWindowTest, MaximiseGoesToFullScreenAtTheDesktopDepthAndRestoreComesBack)
{
    SysCommand(SC_MAXIMIZE);
    EXPECT_TRUE(m_Window.IsFullScreen());
    EXPECT_EQ(m_Window.GetFullScreenBpp(), 16);
    EXPECT_TRUE(platform::IsWindowFullScreen(Window()));
    EXPECT_FALSE(IsZoomed(Window())) << "never reached the default procedure";
    SysCommand(SC_MAXIMIZE);
    EXPECT_EQ(m_Window.reported, (std::vector<int>{16})) << "a second maximise does nothing";
    SysCommand(SC_RESTORE);
    EXPECT_FALSE(m_Window.IsFullScreen());
    EXPECT_EQ(m_Window.reported, (std::vector<int>{16, 0}));
}

TEST_F(MainWindowTest, AltEnterSwitchesBothWays)
{
    // Alt goes down before Return and comes up after it, so that Return arrives while Alt is held.
    const auto altEnter = [&] {
        platform::test::InjectKey(Window(), VK_LMENU, true);
        platform::test::InjectKey(Window(), VK_RETURN, true);
        platform::test::InjectKey(Window(), VK_RETURN, false);
        platform::test::InjectKey(Window(), VK_LMENU, false);
        PumpMessages();
    };
    altEnter();
    EXPECT_TRUE(m_Window.IsFullScreen());
    altEnter();
    EXPECT_FALSE(m_Window.IsFullScreen());
    EXPECT_EQ(m_Window.reported, (std::vector<int>{16, 0}));
}

TEST_F(MainWindowTest, MinimiseFromFullScreenGivesTheModeBackAndRestoreReturns)
{
    SysCommand(SC_MAXIMIZE);
    ASSERT_TRUE(m_Window.IsFullScreen());
    // Minimising out of full screen is two steps, a switch back to the window (reported as 0) and
    // then the minimise. The window remembers where it came from, so the restore reports 16 again.
    SysCommand(SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(Window()));
    EXPECT_FALSE(platform::IsDisplayModeChanged());
    EXPECT_FALSE(m_Window.IsFullScreen());
    // The desktop restores the minimised window.
    platform::test::InjectRestore(Window());
    PumpMessages();
    EXPECT_FALSE(IsIconic(Window()));
    EXPECT_TRUE(m_Window.IsFullScreen());
    EXPECT_EQ(m_Window.GetFullScreenBpp(), 16);
    EXPECT_EQ(m_Window.reported, (std::vector<int>{16, 0, 16}));
    // Minimising the window itself is the normal minimise.
    SysCommand(SC_RESTORE);
    SysCommand(SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(Window()));
    // This time full screen had been left before the minimise, so the restore ends in the normal
    // window.
    SysCommand(SC_RESTORE);
    EXPECT_FALSE(IsIconic(Window()));
    EXPECT_FALSE(m_Window.IsFullScreen());
}

TEST_F(MainWindowTest, LosingTheFocusInFullScreenReturnsToTheWindowOnlyWithTheWin32Changer)
{
    SysCommand(SC_MAXIMIZE);
    platform::test::InjectFocus(Window(), false);
    PumpMessages();
    EXPECT_FALSE(m_Window.IsFullScreen());
    // The focus is given back first, so that the second half starts from an active window and
    // differs only in the changer.
    platform::test::InjectFocus(Window(), true);
    // The window stays in full screen with this changer, although it does become inactive.
    m_Window.SelectDisplayChanger(1);  // the DirectDraw changer (here without a device)
    SysCommand(SC_MAXIMIZE);
    ASSERT_TRUE(m_Window.IsFullScreen());
    platform::test::InjectFocus(Window(), false);
    PumpMessages();
    EXPECT_TRUE(m_Window.IsFullScreen());
    EXPECT_FALSE(m_Window.IsActive());
}

TEST_F(MainWindowTest, TheTopEdgeOpensTheMenuPopupInFullScreen)
{
    platform::test::InjectPointerMove(Window(), 400, 0);
    PumpMessages();
    EXPECT_EQ(m_Window.GetMenuPopup(), nullptr) << "only in full screen";
    SysCommand(SC_MAXIMIZE);
    // Row 1 is enough: the pointer need not be exactly on the top row.
    platform::test::InjectPointerMove(Window(), 400, 1);
    PumpMessages();
    const HWND popup = m_Window.GetMenuPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(GetParent(popup), Window());
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 25) << "the caption and its frame";
    EXPECT_TRUE(m_Window.IsActive()) << "active while the pop-up is open";
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(popup, FALSE)), 5) << "no move";
    // The pop-up is 25 pixels high and covers rows 0 to 24, so 24 is the last row that keeps it
    // open and 25 the first that closes it.
    platform::test::InjectPointerMove(Window(), 400, 24);
    PumpMessages();
    EXPECT_EQ(m_Window.GetMenuPopup(), popup) << "still within the pop-up's height";
    platform::test::InjectPointerMove(Window(), 400, 25);
    PumpMessages();
    EXPECT_EQ(m_Window.GetMenuPopup(), nullptr);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_TRUE(m_Window.IsActive());
}

TEST_F(MainWindowTest, ThePopupsCloseButtonReachesTheMainWindowsClose)
{
    // Answers 1, so the close is taken before the default procedure could destroy the main window.
    // That keeps the window alive for the checks below.
    Listener closes(1, WM_CLOSE);
    m_Window.AddListener(&closes);
    SysCommand(SC_MAXIMIZE);
    platform::test::InjectPointerMove(Window(), 400, 0);
    PumpMessages();
    ASSERT_NE(m_Window.GetMenuPopup(), nullptr);
    platform::test::InjectCloseButton(m_Window.GetMenuPopup());
    PumpMessages();
    // Exactly one entry: the pop-up passes its close on once.
    EXPECT_EQ(closes.seen, (std::vector<UINT>{WM_CLOSE}));
    EXPECT_TRUE(IsWindow(Window()));
    // The listener lives on this stack frame but the window belongs to the fixture and outlives
    // it, so it has to be detached before the test returns.
    m_Window.RemoveListener(&closes);
}

TEST_F(MainWindowTest, OnlyTheFirstEraseReachesTheDefaultProcedure)
{
    EXPECT_EQ(Pixel(), 0xFFFFFFu) << "the first erase painted the class brush";
    {
        platform::ScopedWindowFramebuffer fb(Window());
        // A mark in a colour that the white brush cannot produce. If a later erase reached the
        // default procedure, the pixel would read 0xFFFFFF again.
        fb.Get().pixels[0] = 0x123456;
    }
    // TRUE asks for an erase along with the repaint, and UpdateWindow has it handled before it
    // returns, so no pumping is needed here.
    InvalidateRect(Window(), nullptr, TRUE);
    UpdateWindow(Window());
    EXPECT_EQ(Pixel(), 0x123456u) << "later erases are left to the presenter";
}

}  // namespace
