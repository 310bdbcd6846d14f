// Activation and focus: which window is active, which has the keyboard, and their messages.
#include <vector>

#include "platform/kernel/error.h"
#include "platform/kernel/thread.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

// Keeps the active window and the focus window of the whole process in the shared State and sends
// the messages that go with a change. ActivateWindow and DeactivateApplication change the state
// under StateLock and send only after releasing it, so handlers already see the new state and may
// change it again. SetActiveWindow, SetForegroundWindow and SetFocus lead into ActivateWindow.
// ActivateNextAfter either passes the activation to the owner or deactivates the application.
HWND ActiveWindow() { return S().active; }
HWND FocusWindow() { return S().focus; }

namespace {

// Walks the window table, so the caller holds StateLock. Windows being destroyed are left out.
std::vector<HWND> TopLevelWindowsOfThread(DWORD threadId)
{
    std::vector<HWND> list;
    for (auto& [h, w] : S().windows) {
        if (w->threadId == threadId && w->IsTopLevel() && !w->destroying) list.push_back(h);
    }
    return list;
}

void SendActivateApp(DWORD threadId, BOOL active)
{
    // The targets are listed first and messaged without the lock, because a handler may create or
    // destroy windows while the list is being worked through.
    std::vector<HWND> targets;
    {
        Guard g(StateLock());
        targets = TopLevelWindowsOfThread(threadId);
    }
    for (HWND h : targets) SendMessageA(h, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
}

}  // namespace

// Climbs the parents to the top-level window, which is its own root. An unknown handle or a broken
// parent chain gives null.
HWND RootOf(HWND window)
{
    Window* w = FindWindow(window);
    while (w != nullptr && !w->IsTopLevel()) w = FindWindow(w->parent);
    return w ? w->handle : nullptr;
}

void ActivateWindow(HWND window, bool raise)
{
    HWND old = nullptr;
    DWORD oldThread = 0;
    DWORD newThread = 0;
    BOOL oldMinimized = FALSE;
    {
        Guard g(StateLock());
        window = RootOf(window);
        Window* w = FindWindow(window);
        if (w == nullptr || w->destroying) return;
        // Done before the test for an already active window, so that one can still be brought to
        // the front.
        if (raise) {
            w->raiseRequested = true;
            RequestSync(*w);
        }
        if (S().active == window) return;
        old = S().active;
        if (Window* o = FindWindow(old)) {
            oldThread = o->threadId;
            oldMinimized = o->minimized ? TRUE : FALSE;
        } else {
            // A handle that no longer names a window counts as no active window, so the new one
            // gets WM_ACTIVATEAPP.
            old = nullptr;
        }
        newThread = w->threadId;
        S().active = window;
        // The focus survives only if it lies inside the window being activated.
        if (S().focus != nullptr && RootOf(S().focus) != window) S().focus = nullptr;
    }
    if (old != nullptr) SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(oldMinimized)),
                                     reinterpret_cast<LPARAM>(window));
    // Only a change of thread, or a start from no active window, concerns WM_ACTIVATEAPP. Moving
    // between two windows of one thread sends just the two WM_ACTIVATE messages.
    if (old == nullptr || oldThread != newThread) SendActivateApp(newThread, TRUE);
    if (old != nullptr && oldThread != newThread) SendActivateApp(oldThread, FALSE);
    BOOL minimized = FALSE;
    {
        Guard g(StateLock());
        if (S().active != window) return;  // a handler moved the activation on
        // Read again because the handlers called above may have minimised or restored the window.
        if (Window* w = FindWindow(window)) minimized = w->minimized ? TRUE : FALSE;
    }
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, static_cast<WORD>(minimized)), reinterpret_cast<LPARAM>(old));
}

void DeactivateApplication()
{
    HWND old = nullptr;
    DWORD thread = 0;
    BOOL minimized = FALSE;
    {
        Guard g(StateLock());
        old = S().active;
        Window* o = FindWindow(old);
        // Cleared before the check below, so a stale handle is dropped too, without any messages.
        S().active = nullptr;
        S().focus = nullptr;
        if (o == nullptr) return;
        thread = o->threadId;
        minimized = o->minimized ? TRUE : FALSE;
        ResetKeyState();
    }
    SendMessageA(old, WM_KILLFOCUS, 0, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(minimized)), 0);
    SendActivateApp(thread, FALSE);
}


// Moves the activation away from a window that is hidden, minimised or destroyed.
void ActivateNextAfter(HWND window)
{
    HWND next = nullptr;
    {
        Guard g(StateLock());
        // Nothing to move when another window has become active meanwhile.
        if (S().active != window) return;
        Window* w = FindWindow(window);
        if (w != nullptr) {
            Window* owner = FindWindow(w->parent);
            // For a top-level window the parent is its owner. It takes over only if it can be seen
            // and used; otherwise the application is deactivated.
            if (owner != nullptr && owner->IsVisible() && !owner->destroying && !owner->minimized) next = owner->handle;
        }
    }
    if (next != nullptr) {
        ActivateWindow(next, false);
    } else {
        DeactivateApplication();
    }
}

}  // namespace platform::user

using namespace platform::user;

HWND GetActiveWindow()
{
    Guard g(StateLock());
    const Window* w = FindWindow(S().active);
    return (w != nullptr && w->threadId == GetCurrentThreadId()) ? w->handle : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    HWND previous = nullptr;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr || !w->IsTopLevel()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = S().active;
        // A hidden window is not activated, yet the call still answers the window that is active.
        if (!w->IsVisible()) return previous;
    }
    ActivateWindow(window, true);
    return previous;
}

HWND GetForegroundWindow()
{
    Guard g(StateLock());
    return S().active;
}

BOOL SetForegroundWindow(HWND window)
{
    // Null from SetActiveWindow can also mean that no window was active before, so IsWindow tells
    // that case from a bad handle.
    if (SetActiveWindow(window) == nullptr && !IsWindow(window)) return FALSE;
    return TRUE;
}

HWND SetFocus(HWND window)
{
    HWND previous = nullptr;
    {
        Guard g(StateLock());
        previous = S().focus;
        if (window != nullptr) {
            Window* w = FindWindow(window);
            if (w == nullptr) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A thread may give the focus only to its own windows; null skips these checks and
            // takes the focus away.
            if (w->threadId != GetCurrentThreadId()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        if (previous == window) return previous;
    }
    if (window != nullptr && RootOf(window) != ActiveWindow()) ActivateWindow(window, false);
    {
        Guard g(StateLock());
        // Read again because ActivateWindow may have cleared the focus, or one of its handlers may
        // have moved it.
        previous = S().focus;
        S().focus = window;
    }
    // Sent after the new focus is stored; each of the two messages names the other window in
    // wParam.
    if (previous != nullptr && IsWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    Guard g(StateLock());
    const Window* w = FindWindow(S().focus);
    return (w != nullptr && w->threadId == GetCurrentThreadId()) ? w->handle : nullptr;
}
