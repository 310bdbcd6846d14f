/*
 * Drives the window system through its Win32 calls and checks the messages, geometry, pixels,
 * input and display modes that come out. The fixture's tests use a window class whose procedure
 * logs each call in g_seen, lets g_answer reply, and otherwise falls back to DefWindowProcA. A
 * typical test makes a window, pumps away the creation messages, clears the log, injects or posts
 * something, pumps again and reads the log. The log and the answer hook are globals, so SetUp
 * resets them before each test. SetUp also asserts that the class registers, so its name must be
 * free at that point.
 */
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/error.h"
#include "platform/user/display.h"
#include "platform/user/framebuffer.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"

namespace {

// One call of the window procedure with its arguments as they arrived, kept so that a test can
// look at wParam and lParam after the pump has returned.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Holds the calls for all windows in one sequence, so positions in it also give the order between
// two windows.
std::vector<Seen> g_seen;
// A nonzero result replaces the default handling, while zero means "not answered" and goes on to
// DefWindowProcA. A hook therefore can't suppress the default by returning 0. It is a plain
// function pointer, so only lambdas without captures fit.
LRESULT (*g_answer)(HWND, UINT, WPARAM, LPARAM) = nullptr;

// The entry is logged before anything is answered. The default procedure can send further messages
// from inside this call, as WM_SYSCOMMAND leads to WM_CLOSE, and logging first keeps the outer
// message ahead of the nested one.
LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back({window, message, wParam, lParam});
    if (g_answer != nullptr) {
        const LRESULT r = g_answer(window, message, wParam, lParam);
        if (r != 0) return r;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A null window selects the messages of all windows. The result is a copy, so it stays as it was
// when the log is cleared or grows.
std::vector<UINT> Messages(HWND window = nullptr)
{
    std::vector<UINT> list;
    for (const Seen& s : g_seen) {
        if (window == nullptr || s.window == window) list.push_back(s.message);
    }
    return list;
}

// Empties the queue without waiting. PeekMessageA also returns true for WM_QUIT, so a quit message
// doesn't end the loop. TranslateMessage posts the WM_CHAR of a key press back to the queue, where
// the same loop picks it up.
void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        // A hook left from an earlier test would otherwise answer the creation messages of the
        // next window.
        g_answer = nullptr;
        WNDCLASSEXA c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = &Recorder;
        // ShowingPaintsOnceWithTheClassBrush reads this brush's colour back from the framebuffer,
        // so changing it changes the pixel expected there.
        c.hbrBackground = platform::GetStockBrush(platform::StockGrayBrush);
        c.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassExA(&c), 0);
    }

    // The default size gives a client area of 800x600: 806 less 3 on each side, and 625 less 22
    // above and 3 below. The check is an EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value, so a failed creation still hands back null.
    HWND Make(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, int x = 10, int y = 20, int w = 806, int h = 625)
    {
        HWND window = CreateWindowExA(0, "Recorder", "test", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }
};

TEST_F(WindowTest, ClassesRegisterOnceByNameWithoutCase)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = &Recorder;
    c.lpszClassName = "RECORDER";
    EXPECT_EQ(RegisterClassExA(&c), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEXA found{};
    EXPECT_TRUE(GetClassInfoExA(nullptr, "recorder", &found));
    EXPECT_EQ(found.lpfnWndProc, &Recorder);
    EXPECT_TRUE(GetClassInfoExA(nullptr, "EDIT", &found)) << "system classes exist from the start";
    EXPECT_FALSE(GetClassInfoExA(nullptr, "Nothing", &found));
    // Only the size is wrong here: the name is new and the procedure valid, so a refusal can't
    // come from a duplicate.
    c.cbSize = 48;
    c.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&c), 0) << "a record of another size is refused";
}

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    // Without WS_VISIBLE no show, activation or paint messages mix in, so the exact list can be
    // compared.
    HWND window = Make(WS_POPUP | WS_CAPTION);
    EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_FALSE(IsWindowVisible(window));
    g_seen.clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
    // The old handle value is used on purpose: sending to it gives 0, while posting and destroying
    // report failure.
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(window));
    // The class was registered with a null instance, so asking with another one doesn't find it.
    // The window is already gone, so a live window can't be the reason for the refusal.
    EXPECT_FALSE(UnregisterClassA("Recorder", reinterpret_cast<HINSTANCE>(1)));
}

TEST_F(WindowTest, OwnedWindowsGoFirstAndCreationFailureIsReported)
{
    HWND owner = Make();
    // For a popup the parent argument names the owner, which is what ties its lifetime to the
    // other window.
    HWND owned = CreateWindowExA(WS_EX_TOPMOST, "Recorder", "pop", WS_POPUP | WS_CAPTION, 0, 0, 100, 25, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    g_seen.clear();
    DestroyWindow(owner);
    const std::vector<UINT> all = Messages();
    // Two windows with WM_DESTROY and WM_NCDESTROY each make at least four.
    ASSERT_GE(all.size(), 4u);
    EXPECT_FALSE(IsWindow(owned));
    // The owned window's WM_DESTROY comes before its owner's.
    size_t ownedDestroy = 0;
    size_t ownerDestroy = 0;
    for (size_t i = 0; i < g_seen.size(); ++i) {
        if (g_seen[i].message == WM_DESTROY && g_seen[i].window == owned) ownedDestroy = i;
        if (g_seen[i].message == WM_DESTROY && g_seen[i].window == owner) ownerDestroy = i;
    }
    EXPECT_LT(ownedDestroy, ownerDestroy);

    // Returning -1 from WM_CREATE cancels the creation. WM_NCCREATE gets 0 from the hook and so
    // the default answer, which lets creation get as far as WM_CREATE.
    g_answer = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_CREATE ? -1 : 0; };
    EXPECT_EQ(CreateWindowExA(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "Missing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST(WindowGeometry, AdjustWindowRectFollowsTheStyle)
{
    // The outer rectangles add up from the frame parts. A caption without a sizing border has 3 on
    // each side and 19 for the caption, so the top is -22; a menu adds another 19, giving -41. The
    // sizing border is 4, so the top is -23. A thin border of 1 plus a client edge of 2 gives 3
    // all round.
    const struct {
        DWORD style;
        BOOL menu;
        DWORD exStyle;
        RECT outer;
    } cases[] = {
        {WS_POPUP, FALSE, 0, {0, 0, 800, 600}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0, {-3, -22, 803, 603}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, TRUE, WS_EX_TOPMOST, {-3, -41, 803, 603}},
        {WS_OVERLAPPEDWINDOW, FALSE, 0, {-4, -23, 804, 604}},
        {WS_POPUP | WS_BORDER, FALSE, WS_EX_CLIENTEDGE, {-3, -3, 803, 603}},
    };
    for (const auto& c : cases) {
        // The input is the wanted client area with its corner at the origin, which is why the
        // outer left and top come out negative.
        RECT r{0, 0, 800, 600};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_TRUE(EqualRect(&r, &c.outer)) << std::hex << c.style << ": " << std::dec << r.left << "," << r.top << ","
                                             << r.right << "," << r.bottom;
    }
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, 0, FALSE, 0));
}

TEST_F(WindowTest, ClientAreaAndScreenCoordinates)
{
    HWND window = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 806, 625);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT p{0, 0};
    ClientToScreen(window, &p);
    // The client origin is the window position plus the frame: 100 + 3 and 50 + 22.
    EXPECT_EQ(p.x, 103);
    EXPECT_EQ(p.y, 72);
    p = POINT{90, 60};
    ScreenToClient(window, &p);
    // 90 - 103 is -13 and 60 - 72 is -12; the result must not be clamped to the client area.
    EXPECT_EQ(p.x, -13) << "left of the window is negative";
    EXPECT_EQ(p.y, -12);
    // Taking the caption away keeps the outer rectangle and grows the client area.
    SetWindowLongA(window, GWL_STYLE, WS_POPUP);
    // In Win32 a style change alone doesn't recompute the frame; SWP_FRAMECHANGED asks for that.
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 806);
    EXPECT_EQ(client.bottom, 625);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "the dummy driver's desktop";
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(WindowTest, FramebufferFollowsTheClientSizeAndKeepsItsPixels)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    {
        // The inner block ends the lock before the window is resized below, and the framebuffer is
        // then locked anew to see the new size.
        platform::ScopedWindowFramebuffer fb(window);
        ASSERT_TRUE(fb.IsLocked());
        EXPECT_EQ(fb.Get().width, 40);
        EXPECT_EQ(fb.Get().height, 30);
        // The pitch is in bytes, 40 pixels of 4 bytes, while the pixels are indexed by whole
        // pixels.
        EXPECT_EQ(fb.Get().pitch, 160);
        fb.Get().pixels[0] = 0x123456;
        fb.Get().pixels[39 + 29 * 40] = 0x654321;
    }
    // Narrower and taller at once, so the row length changes and 20 rows are new.
    SetWindowPos(window, nullptr, 0, 0, 20, 50, SWP_NOMOVE | SWP_NOZORDER);
    platform::ScopedWindowFramebuffer fb(window);
    ASSERT_TRUE(fb.IsLocked());
    EXPECT_EQ(fb.Get().width, 20);
    EXPECT_EQ(fb.Get().height, 50);
    EXPECT_EQ(fb.Get().pixels[0], 0x123456u);
    // Index 999 is the last pixel, in row 49; the old picture ended at row 29.
    EXPECT_EQ(fb.Get().pixels[19 + 49 * 20], 0u) << "new area is black";
    // The framebuffer object is still alive here, so presenting has to work for the thread that
    // holds the lock.
    EXPECT_TRUE(platform::PresentWindowRect(window, RECT{0, 0, 5, 5}));
    EXPECT_TRUE(platform::PresentWindowRect(window, RECT{100, 100, 200, 200})) << "outside: nothing to do";
    EXPECT_FALSE(platform::LockWindowFramebuffer(reinterpret_cast<HWND>(0x1234), nullptr));
}

TEST_F(WindowTest, ShowingPaintsOnceWithTheClassBrush)
{
    // Created hidden, so the paint and erase messages found below come from showing it and not
    // from its creation.
    HWND window = Make(WS_POPUP, 0, 0, 8, 8);
    ShowWindow(window, SW_SHOW);
    // Makes the paint happen at once, so the log and the pixels can be checked without a pump.
    UpdateWindow(window);
    const std::vector<UINT> seen = Messages(window);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_PAINT), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_ERASEBKGND), seen.end());
    {
        platform::ScopedWindowFramebuffer fb(window);
        EXPECT_EQ(fb.Get().pixels[0], 0x808080u) << "the grey stock brush";
    }
    g_seen.clear();
    Pump();
    EXPECT_EQ(std::count(Messages(window).begin(), Messages(window).end(), WM_PAINT), 0) << "validated";
    // A procedure that never validates still ends the pump: one WM_PAINT per invalidation.
    g_answer = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_PAINT ? 1 : 0; };
    // The hook's nonzero answer keeps WM_PAINT away from the default procedure, which is what
    // would validate the window.
    InvalidateRect(window, nullptr, FALSE);
    Pump();
    // The second pump shows that the area still not validated isn't offered again; only a new
    // invalidation would bring another WM_PAINT.
    Pump();
    const std::vector<UINT> after = Messages(window);
    EXPECT_EQ(std::count(after.begin(), after.end(), WM_PAINT), 1);
}

TEST_F(WindowTest, QueueOrderAndFilters)
{
    HWND window = Make();
    Pump();
    // The calls are made in a different order from the one expected: the quit comes before the
    // second post, yet must be delivered after it, and the paint must wait until last.
    PostMessageA(window, WM_USER + 1, 1, 0);
    PostQuitMessage(7);
    PostMessageA(window, WM_USER + 2, 2, 0);
    PostMessageA(nullptr, WM_USER + 3, 3, 0);
    InvalidateRect(window, nullptr, FALSE);
    MSG m;
    // The filter reaches past the earlier message and the pending quit. PM_NOREMOVE leaves the
    // message in place, so it appears again in the loop below.
    ASSERT_TRUE(PeekMessageA(&m, window, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // A window of -1 selects only messages posted with a null window. This one is removed, which
    // is why WM_USER + 3 is absent from the final order.
    ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3u) << "thread messages only";
    std::vector<UINT> order;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 7u);
        }
        DispatchMessageA(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT}));
}

TEST_F(WindowTest, SendMessageFromAnotherThreadWaitsForTheOwner)
{
    HWND window = Make();
    // Doubling shows that the argument went over and the result came back: 21 becomes 42.
    g_answer = [](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT { return message == WM_USER ? static_cast<LRESULT>(wParam * 2) : 0; };
    LRESULT answer = 0;
    std::atomic<bool> sent{false};  // read by this thread while the other one sends
    std::thread other([&] {
        answer = SendMessageA(window, WM_USER, 21, 0);
        sent = true;
    });
    MSG m;
    // The sender stays blocked until this thread looks at its queue, so the loop must keep
    // peeking. The limit of 20000 rounds of at least 100 microseconds, about two seconds or more,
    // ends the polling if no answer comes.
    for (int i = 0; i < 20000 && !sent; ++i) {
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles what other threads send
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The join orders the write of answer before the read below, so answer itself need not be
    // atomic.
    other.join();
    EXPECT_EQ(answer, 42);
    std::thread stranger([&] { EXPECT_FALSE(DestroyWindow(window)) << "only the owner destroys"; });
    stranger.join();
}

TEST_F(WindowTest, ActivationMessagesComeInOrder)
{
    HWND first = Make();
    EXPECT_EQ(GetActiveWindow(), first);
    std::vector<UINT> seen = Messages(first);
    const auto app = std::find(seen.begin(), seen.end(), WM_ACTIVATEAPP);
    const auto act = std::find(seen.begin(), seen.end(), WM_ACTIVATE);
    // Both must be found before their positions are compared, since a missing one would stand at
    // the end of the list.
    ASSERT_NE(app, seen.end());
    ASSERT_NE(act, seen.end());
    EXPECT_LT(app - seen.begin(), act - seen.begin()) << "the application first, then the window";
    EXPECT_EQ(GetFocus(), first);

    HWND second = Make();
    EXPECT_EQ(GetActiveWindow(), second);
    g_seen.clear();
    // Takes the focus away with no other window gaining it, so the application as a whole is
    // deactivated.
    platform::test::InjectFocus(second, false);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_GE(g_seen.size(), 2u);
    bool inactiveBeforeApp = false;
    // Looks for an inactive WM_ACTIVATE with a WM_ACTIVATEAPP of FALSE anywhere after it. Other
    // messages may lie between them, and the two may go to different windows.
    for (size_t i = 0; i + 1 < g_seen.size(); ++i) {
        if (g_seen[i].message == WM_ACTIVATE && LOWORD(g_seen[i].wParam) == WA_INACTIVE) {
            for (size_t k = i + 1; k < g_seen.size(); ++k) {
                if (g_seen[k].message == WM_ACTIVATEAPP && g_seen[k].wParam == FALSE) inactiveBeforeApp = true;
            }
        }
    }
    EXPECT_TRUE(inactiveBeforeApp) << "the window first, then the application";
    platform::test::InjectFocus(first, true);
    EXPECT_EQ(GetActiveWindow(), first);
    ShowWindow(first, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(first));
    // The second window is still there, but minimizing the active one doesn't hand activation to
    // it.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, CloseButtonBecomesSysCommandThenCloseThenDestroy)
{
    HWND window = Make();
    Pump();
    g_seen.clear();
    platform::test::InjectCloseButton(window);
    Pump();
    // The chain runs through the default procedure: WM_SYSCOMMAND with SC_CLOSE sends WM_CLOSE,
    // and that destroys the window.
    const std::vector<UINT> seen = Messages(window);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], WM_SYSCOMMAND);
    // Messages keeps no parameters, so wParam is read from the log itself. The indices agree
    // because this is the only window.
    EXPECT_EQ(g_seen[0].wParam, SC_CLOSE);
    EXPECT_EQ(seen[1], WM_CLOSE);
    EXPECT_FALSE(IsWindow(window)) << "the default procedure destroys on WM_CLOSE";
}

TEST_F(WindowTest, PointerAndWheelMessagesCarrySignedCoordinatesAndButtons)
{
    HWND window = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 806, 625);
    Pump();
    g_seen.clear();
    // Both coordinates lie outside the 800x600 client area, one of them negative, and must arrive
    // unclamped.
    platform::test::InjectPointerMove(window, -5, 700);
    platform::test::InjectButton(window, 1, true, 10, 20);
    // A button event stands between this move and the first one, so the two don't merge and five
    // messages remain.
    platform::test::InjectPointerMove(window, 11, 21);
    platform::test::InjectButton(window, 1, false, 11, 21);
    platform::test::InjectWheel(window, -2);
    Pump();
    std::vector<Seen> mouse;
    for (const Seen& s : g_seen) {
        if (s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST) mouse.push_back(s);
    }
    ASSERT_EQ(mouse.size(), 5u);
    EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE);
    // LOWORD gives an unsigned value, 65531 for -5; the cast to SHORT brings the sign back.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(mouse[0].lParam)), -5);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(mouse[0].lParam)), 700);
    EXPECT_EQ(mouse[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(mouse[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(mouse[2].wParam & MK_LBUTTON, MK_LBUTTON) << "a move while held";
    EXPECT_EQ(mouse[3].message, WM_LBUTTONUP);
    EXPECT_EQ(mouse[3].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(mouse[4].message, WM_MOUSEWHEEL);
    // Two notches of 120 each, negative for turning towards the user.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(mouse[4].wParam)), -240) << "towards the user";
    POINT cursor;
    GetCursorPos(&cursor);
    // The last pointer position was 11, 21 in the client area, whose origin is the window's 100,
    // 100 plus the frame's 3 and 22.
    EXPECT_EQ(cursor.x, 103 + 11);
    EXPECT_EQ(cursor.y, 122 + 21);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(mouse[4].lParam)), cursor.x) << "the wheel carries screen coordinates";
}

TEST_F(WindowTest, PointerMovesCoalesce)
{
    HWND window = Make();
    Pump();
    g_seen.clear();
    // No pump runs between the moves, so all fifty are waiting together and must be delivered as
    // one.
    for (int i = 0; i < 50; ++i) platform::test::InjectPointerMove(window, i, i);
    Pump();
    const std::vector<UINT> seen = Messages(window);
    ASSERT_EQ(std::count(seen.begin(), seen.end(), WM_MOUSEMOVE), 1);
}

TEST_F(WindowTest, KeysUpdateTheThreadStateAsTheyAreTaken)
{
    HWND window = Make();
    Pump();
    g_seen.clear();
    BYTE state[256];
    platform::test::InjectKey(window, VK_SPACE, true);
    // GetKeyboardState follows the messages the thread has taken, and GetAsyncKeyState the key as
    // it is now. Before the pump the two must differ.
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_SPACE] & 0x80, 0) << "not taken yet";
    EXPECT_NE(GetAsyncKeyState(VK_SPACE) & 0x8000, 0) << "but down now";
    Pump();
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_SPACE] & 0x80, 0x80);
    // The last argument marks an auto-repeat, which has to show in bit 30 of lParam as "was
    // already down".
    platform::test::InjectKey(window, VK_SPACE, true, true);
    platform::test::InjectKey(window, VK_SPACE, false);
    platform::test::InjectKey(window, VK_LSHIFT, true);
    Pump();
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_SPACE] & 0x80, 0);
    // Pressing the left shift sets both the generic and the left entry, while the message carries
    // only the generic key.
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
    EXPECT_EQ(state[VK_LSHIFT] & 0x80, 0x80);
    std::vector<Seen> keys;
    for (const Seen& s : g_seen) {
        // The space presses are also translated to WM_CHAR, which lies in the same range and would
        // spoil the count of four.
        if (s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST && s.message != WM_CHAR) keys.push_back(s);
    }
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ((keys[0].lParam >> 30) & 1, 0);
    EXPECT_EQ((keys[1].lParam >> 30) & 1, 1) << "a repeat was down before";
    EXPECT_EQ(keys[2].message, WM_KEYUP);
    EXPECT_EQ(keys[3].wParam, static_cast<WPARAM>(VK_SHIFT)) << "the generic key";
}

TEST_F(WindowTest, AltKeysAreSystemKeysAndAltEnterAsksForFullScreen)
{
    HWND window = Make();
    Pump();
    g_seen.clear();
    // Alt is held around the whole Enter press, which turns its WM_KEYDOWN into WM_SYSKEYDOWN.
    platform::test::InjectKey(window, VK_LMENU, true);
    platform::test::InjectKey(window, VK_RETURN, true);
    platform::test::InjectKey(window, VK_RETURN, false);
    platform::test::InjectKey(window, VK_LMENU, false);
    Pump();
    bool sysKey = false;
    bool maximize = false;
    for (const Seen& s : g_seen) {
        if (s.message == WM_SYSKEYDOWN && s.wParam == static_cast<WPARAM>(VK_RETURN)) sysKey = true;
        // The low four bits of a system command are used by the system itself, so they are masked
        // off before comparing.
        if (s.message == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_MAXIMIZE) maximize = true;
        EXPECT_NE(s.message, WM_KEYDOWN);
    }
    EXPECT_TRUE(sysKey);
    EXPECT_TRUE(maximize);
    EXPECT_TRUE(IsZoomed(window));
}

TEST_F(WindowTest, TypedTextArrivesAsCodePageCharacters)
{
    HWND window = Make();
    Pump();
    g_seen.clear();
    // The text goes in as UTF-8 and comes out in the code page, one WM_CHAR per byte: the three
    // bytes of U+4E2D become 0xD6 and 0xD0, lead byte first. The 0x0D comes from the Enter press,
    // translated in Pump.
    platform::test::InjectText(window, "a\xE4\xB8\xAD");  // "a" and U+4E2D
    platform::test::InjectKey(window, VK_RETURN, true);
    Pump();
    std::vector<WPARAM> chars;
    for (const Seen& s : g_seen) {
        if (s.message == WM_CHAR) chars.push_back(s.wParam);
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xD6, 0xD0, 0x0D}));
}

TEST_F(WindowTest, DisplayModesAreRecordedAndACoveringPopupIsFullScreen)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    // Names the members of the record that are filled in.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // All cases but the last only test a mode, so the state checked after the loop must be
    // unchanged. The last names a size and depth that could be fine and is refused for its flags.
    const struct {
        DWORD bpp, width, height, flags;
        LONG result;
    } cases[] = {
        {16, 800, 600, CDS_TEST, DISP_CHANGE_SUCCESSFUL}, {15, 800, 600, CDS_TEST, DISP_CHANGE_SUCCESSFUL},
        {8, 800, 600, CDS_TEST, DISP_CHANGE_BADMODE},     {32, 100, 100, CDS_TEST, DISP_CHANGE_BADMODE},
        {32, 800, 600, 0x80, DISP_CHANGE_BADFLAGS},
    };
    for (const auto& c : cases) {
        mode.dmBitsPerPel = c.bpp;
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, c.flags), c.result) << c.bpp << " " << c.width;
    }
    EXPECT_FALSE(platform::IsDisplayModeChanged()) << "tests change nothing";
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 32);

    // At 800x600 it doesn't cover the 1024x768 desktop yet. Once the mode is 800x600 the same
    // window does, without being moved or resized.
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 0, 800, 600);
    EXPECT_FALSE(platform::IsWindowFullScreen(window));
    mode.dmBitsPerPel = 16;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 16);
    EXPECT_TRUE(platform::IsWindowFullScreen(window));
    Pump();
    // The 800x600 picture on the 1024x768 desktop: scaled by 1.28, no bars; the window's pixel
    // 512, 384 is the picture's 400, 300.
    const POINT p = platform::test::MapWindowPoint(window, 512, 384);
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    // A null mode with no flags goes back to the desktop's own settings, so size, depth and the
    // full-screen answer all return.
    ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(platform::IsWindowFullScreen(window));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 32);
}

TEST_F(WindowTest, ShotsAreWrittenAsBottomUp24BitBitmaps)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 0, 3, 2);
    {
        platform::ScopedWindowFramebuffer fb(window);
        // Each pixel is a different multiple, and its three bytes differ, so a swapped row or
        // channel shows. Pixel 3, the start of the second row, is 4 times 0x010203, or 0x04080C.
        for (int i = 0; i < 6; ++i) fb.Get().pixels[i] = 0x010203u * static_cast<unsigned>(i + 1);
    }
    const std::string path = std::string(ZT_TEST_BINARY_DIR) + "/shot_test.bmp";
    ASSERT_TRUE(platform::SaveWindowFramebufferBmp(window, path.c_str()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Larger than the expected file, so the number of bytes read is the file's real length.
    unsigned char data[128] = {};
    const size_t n = std::fread(data, 1, sizeof(data), f);
    std::fclose(f);
    // The headers take 14 + 40 bytes. A row of 3 pixels is 9 bytes, padded to 12 because BMP rows
    // end on a multiple of four.
    ASSERT_EQ(n, 54u + 2 * 12);
    EXPECT_EQ(data[0], 'B');
    // Offsets 28, 18 and 22 hold bit count, width and height. The height is positive, which marks
    // the rows as bottom-up.
    EXPECT_EQ(data[28], 24);
    EXPECT_EQ(data[18], 3);
    EXPECT_EQ(data[22], 2);
    // The bottom row first: pixel (0, 1) is 0x04080C, blue first.
    EXPECT_EQ(data[54], 0x0C);
    EXPECT_EQ(data[55], 0x08);
    EXPECT_EQ(data[56], 0x04);
    EXPECT_EQ(data[54 + 9], 0);  // row padding
    // The second stored row is the picture's top row, and its first byte is the blue 0x03 of
    // 0x010203.
    EXPECT_EQ(data[54 + 12], 0x03);
}

TEST(InputScript, BadLinesAreReportedWithTheirNumber)
{
    const struct {
        const char* text;
        bool ok;
        const char* error;
    } cases[] = {
        {"# comment\n\n10 move 1 2\n11 click left\n12 down right 5 6\n13 wheel -1\n14 key down enter\n15 keypress a\n"
         "16 text hello world\n17 close\n18 focus out\n19 minimize\n",
         true, ""},
        {"10 move 1\n", false, "line 1"},
        {"1 move 1 2\n0 close\n", false, "line 2"},
        {"5 hover\n", false, "unknown event"},
        {"5 key down nokey\n", false, "unknown key"},
        {"5 wheel 0\n", false, "non-zero"},
        {"5 click side\n", false, "line 1"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(platform::test::LoadInputScript(c.text, &error), c.ok) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // A shot is a frame number, a colon and a path, with commas between shots. A frame that isn't
    // a number and an empty path are both refused.
    EXPECT_TRUE(platform::test::SetShots("1:/tmp/a.bmp,20:/tmp/b.bmp", &error));
    EXPECT_FALSE(platform::test::SetShots("x:/tmp/a.bmp", &error));
    EXPECT_FALSE(platform::test::SetShots("3:", &error));
}

TEST_F(WindowTest, PumpsCountFramesAndDeliverTheScriptAndShots)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
    const std::string path = std::string(ZT_TEST_BINARY_DIR) + "/frame_shot.bmp";
    // Removes the file of an earlier run, so finding it later proves that this run wrote it.
    std::remove(path.c_str());
    std::string error;
    ASSERT_TRUE(platform::test::LoadInputScript("3 move 2 3\n3 click left\n", &error)) << error;
    ASSERT_TRUE(platform::test::SetShots("2:" + path, &error));
    platform::test::SetFrameLimit(4);
    const unsigned start = platform::test::GetFrameCount();
    Pump();  // frame 1 (or later when the window's show already pumped)
    while (platform::test::GetFrameCount() < 2) Pump();
    EXPECT_FALSE(IsWindow(nullptr));
    // Cleared once frame 2 is reached, so the click found below can only have come with a later
    // frame.
    g_seen.clear();
    while (platform::test::GetFrameCount() < 3) Pump();
    std::vector<UINT> seen = Messages(window);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_LBUTTONDOWN), seen.end()) << "frame 3's click";
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << "frame 2's shot is written at the start of frame 3";
    if (f) std::fclose(f);
    while (platform::test::GetFrameCount() < 5 && IsWindow(window)) Pump();
    // With the limit at 4 the loop above also stops at frame 5, so a limit that has no effect
    // fails here and doesn't hang.
    EXPECT_FALSE(IsWindow(window)) << "the frame limit closed the window (WM_CLOSE without a handler)";
    EXPECT_GE(platform::test::GetFrameCount(), start);
}

}  // namespace
