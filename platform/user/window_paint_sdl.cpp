// Update regions: what a window must paint again.
#include "platform/kernel/error.h"
#include "platform/user/message.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

// Tracks what a window must repaint as a single bounding rectangle in client coordinates, with a
// flag that asks for the background to be erased. Invalidation grows the rectangle and wakes the
// window's thread, validation empties it, and GetUpdateRect reports it. The public functions
// change these fields under the state lock and send the erase message only after releasing it.
void InvalidateAll(Window& w, bool erase)
{
    w.update = RECT{0, 0, ClientWidth(w), ClientHeight(w)};
    if (erase) w.updateErase = true;
    w.paintHandedOut = false;
    WakeThread(w.threadId);
}

}  // namespace platform::user

using namespace platform::user;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    Guard g(StateLock());
    if (window == nullptr) {
        // The whole screen: every window.
        for (auto& [h, w] : S().windows) InvalidateAll(*w, erase != FALSE);
        return TRUE;
    }
    Window* w = FindWindow(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const RECT client{0, 0, ClientWidth(*w), ClientHeight(*w)};
    RECT r = client;
    if (rect != nullptr && !IntersectRect(&r, rect, &client)) return TRUE;
    RECT merged;
    // The union is a bounding box: {0, 0, 10, 10} and {20, 20, 30, 30} merge into {0, 0, 30, 30},
    // which includes area that nobody named.
    UnionRect(&merged, &w->update, &r);
    w->update = merged;
    if (erase) w->updateErase = true;
    w->paintHandedOut = false;
    WakeThread(w->threadId);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        w->update = RECT{0, 0, 0, 0};
        w->updateErase = false;
        return TRUE;
    }
    // A bounding rectangle cannot have holes: it is cleared only when the rectangle covers it.
    RECT u = w->update;
    if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom) {
        w->update = RECT{0, 0, 0, 0};
        w->updateErase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    bool sendErase = false;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (rect) *rect = w->update;
        if (IsRectEmpty(&w->update)) return FALSE;
        if (erase && w->updateErase) {
            // Cleared before the message goes out, so a handler that calls GetUpdateRect again
            // does not set off a second erase.
            w->updateErase = false;
            sendErase = true;
        }
    }
    if (sendErase) SendMessageA(window, WM_ERASEBKGND, 0, 0);
    return TRUE;
}
