/*
 * Checks that a sent message reaches the handler registered for its window, and that other windows
 * answer 0.
 */
#include "platform/user/message.h"

#include <gtest/gtest.h>

namespace {

LRESULT Echo(HWND, UINT message, WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(message + wParam + lParam); }

TEST(SendMessage, ReachesTheRegisteredHandlerOnly)
{
    int a = 0;
    int b = 0;
    // The addresses serve only as two distinct handles.
    const HWND first = reinterpret_cast<HWND>(&a);
    const HWND second = reinterpret_cast<HWND>(&b);
    platform::SetMessageHandler(first, &Echo);
    EXPECT_EQ(SendMessageA(first, WM_USER, 2, 3), static_cast<LRESULT>(WM_USER + 5));
    EXPECT_EQ(SendMessageA(second, WM_USER, 2, 3), 0);
    // A null handler ends the registration.
    platform::SetMessageHandler(first, nullptr);
    EXPECT_EQ(SendMessageA(first, WM_USER, 2, 3), 0);
}

}  // namespace
