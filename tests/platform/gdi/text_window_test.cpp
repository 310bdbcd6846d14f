// Text drawn through a window's DC lands in the window's framebuffer and leaves it unlocked.
#include <gtest/gtest.h>

#include <thread>

#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/platform/gdi/text_test_support.h"

using namespace text_test;

// Draws white text through the DC of a visible popup window, releases the DC, and then searches
// the window's framebuffer for a lit pixel. The search runs on a second thread, so a lock still
// held by the drawing thread would show there. The thread is joined before the result is read and
// the window destroyed.
TEST(TextWindow, TextOutOnAWindowDCDrawsIntoItsFramebuffer)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "TextWindow";
    ASSERT_NE(RegisterClassExA(&c), 0);
    HWND window = CreateWindowExA(0, "TextWindow", "text", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    {
        // The scope ends before ReleaseDC, so the old font is back in the DC while the DC is still
        // valid.
        CSelectedFont selected(dc, MakeFont(30));
        SetTextColor(dc, 0xFFFFFF);
        SetBkMode(dc, TRANSPARENT);
        const std::string text = Cp("汉字");
        ASSERT_TRUE(TextOutA(dc, 10, 10, text.c_str(), static_cast<int>(text.size())));
    }
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // The framebuffer can be taken from another thread: drawing left it unlocked.
    bool lit = false;
    std::thread([&] {
        platform::ScopedWindowFramebuffer fb(window);
        ASSERT_TRUE(fb.IsLocked());
        const auto& f = fb.Get();
        // Rows are pitch bytes apart, so the pointer advances in bytes before it is read as 32-bit
        // pixels. A low byte of 0xFF marks a fully covered pixel of the white text.
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                lit |= (reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(f.pixels) + y * f.pitch)[x] &
                        0xFF) == 0xFF;
    }).join();
    EXPECT_TRUE(lit);
    DestroyWindow(window);
}
