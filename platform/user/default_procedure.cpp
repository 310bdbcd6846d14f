// The default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/user/framebuffer.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/user_state_sdl.h"
#include "platform/user/window.h"

namespace {

using namespace platform::user;

// Fills the update area (the whole client area when there is none) with the class brush.
LRESULT EraseBackground(HWND window)
{
    // Returns nonzero when the background counts as erased, 0 when there is no window,
    // framebuffer, class or brush colour to work with.
    HBRUSH brush = nullptr;
    RECT area{0, 0, 0, 0};
    {
        // Brush and area are copied out under StateLock, which is released before the framebuffer
        // is locked. A thread holding the framebuffer may call window functions, so taking the two
        // locks in the opposite order here could deadlock.
        Guard g(StateLock());
        const Window* w = FindWindow(window);
        if (w == nullptr || !w->framebuffer || w->windowClass == nullptr) return 0;
        brush = w->windowClass->record.hbrBackground;
        area = IsRectEmpty(&w->update) ? RECT{0, 0, ClientWidth(*w), ClientHeight(*w)} : w->update;
    }
    std::uint32_t rgb = 0;
    if (!platform::GetBrushColor(brush, &rgb)) return 0;
    {
        platform::ScopedWindowFramebuffer fb(window);
        if (!fb.IsLocked()) return 0;
        const platform::WindowFramebuffer& f = fb.Get();
        const RECT all{0, 0, f.width, f.height};
        RECT r;
        // The window may have been resized since the area was copied, so it is clipped to the
        // framebuffer as it is now. An update area of x 10 to 900 in an 800-pixel-wide framebuffer
        // fills columns 10 to 799.
        if (!IntersectRect(&r, &area, &all)) return 1;
        for (LONG y = r.top; y < r.bottom; ++y) {
            std::uint32_t* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(f.pixels) + static_cast<size_t>(y) * f.pitch);
            std::fill(row + r.left, row + r.right, rgb & 0x00FFFFFF);
        }
        area = r;
    }
    platform::PresentWindowRect(window, area);
    return 1;
}

// Climbs the parent chain under one lock. An unknown handle, or a chain that ends before a
// top-level window, gives null.
HWND TopLevelOf(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    while (w != nullptr && !w->IsTopLevel()) w = FindWindow(w->parent);
    return w ? w->handle : nullptr;
}

// Whether the window, or the window it belongs to, is shown in full screen.
bool InFullScreen(HWND window)
{
    HWND top = TopLevelOf(window);
    // GetParent carries the search on from a top-level window, so a dialog belonging to a
    // full-screen window counts as full screen too.
    while (top != nullptr) {
        if (platform::IsWindowFullScreen(top)) return true;
        top = GetParent(top);
    }
    return false;
}

bool ClassHasNoClose(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return w != nullptr && w->windowClass != nullptr && (w->windowClass->record.style & CS_NOCLOSE) != 0;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of the command for itself, so 0xF063 must still match
        // SC_CLOSE (0xF060).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (!ClassHasNoClose(window)) SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN: {
        const bool alt = ((lParam >> 29) & 1) != 0;
        const bool repeat = ((lParam >> 30) & 1) != 0;
        // F10 alone also arrives as WM_SYSKEYDOWN, but without bit 29. The repeat test stops a
        // held Alt+Enter from flipping between full screen and restored.
        if (alt && wParam == static_cast<WPARAM>(VK_F4) && !repeat) {
            SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (alt && wParam == static_cast<WPARAM>(VK_RETURN) && !repeat) {
            SendMessageA(TopLevelOf(window), WM_SYSCOMMAND, InFullScreen(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
        }
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(window);
    case WM_PAINT: {
        RECT r;
        GetUpdateRect(window, &r, TRUE);
        ValidateRect(window, nullptr);
        return 0;
    }
    case WM_ACTIVATE:
        // Focus already on a child of this window is left there.
        if (LOWORD(wParam) != WA_INACTIVE && TopLevelOf(GetFocus()) != window) SetFocus(window);
        return 0;
    case WM_SETTEXT: return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    default: return 0;
    }
}
