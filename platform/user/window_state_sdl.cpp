// The window system's state: the one table of windows, classes, menus and the desktop, and the
// state lock (see user_state_sdl.h for the lock order).
#include "platform/kernel/thread.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

State& S()
{
    static State* state = new State;  // never destroyed: used until the last thread has ended
    return *state;
}

std::recursive_mutex& StateLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;  // never destroyed, as the state
    return *lock;
}

std::map<HWND, std::unique_ptr<Window>>& Windows() { return S().windows; }

Window* FindWindow(HWND window)
{
    if (window == nullptr) return nullptr;
    auto& windows = S().windows;
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

Window* MainWindow()
{
    for (HWND h : S().creationOrder) {
        Window* w = FindWindow(h);
        if (w != nullptr && !w->destroying && w->parent == nullptr) return w;
    }
    return nullptr;
}

}  // namespace platform::user
