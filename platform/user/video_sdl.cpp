// SDL video: its start on the thread of the first window, the desktop, and applying the state of
// each window to its SDL window.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"
#include "platform/user/display.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

// Carries the state that the window system keeps for each window over to SDL. EnsureVideo starts
// SDL video and records the calling thread in the shared State, and RequestSync, SyncAll and
// SyncWindow compare against that thread before they touch a window. A change made on the video
// thread is applied at once; one made elsewhere only sets needsSync and wakes the video thread,
// where SyncAll applies it. SyncWindow compares the wanted values with the applied ones stored in
// the Window, so SDL is called for differences only. QuitVideoIfUnused ends video once no SDL
// window is left.
bool HasFrame(DWORD style) { return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0; }

// Clearing the pointer makes a second call do nothing, and a null sdl is what SyncWindow and
// QuitVideoIfUnused take as having no SDL window.
void DestroySdlWindow(Window& w)
{
    if (w.sdl != nullptr) {
        SDL_DestroyWindow(w.sdl);
        w.sdl = nullptr;
        w.sdlId = 0;
    }
}

DWORD VideoThread() { return S().videoThread; }
bool OnVideoThread() { return S().videoThread != 0 && S().videoThread == GetCurrentThreadId(); }

namespace {

// When the mode cannot be read, the size already in State stays. desktopKnown is set either way,
// so DesktopSize does not try again on each call.
void ReadDesktop()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        S().desktopWidth = mode.w;
        S().desktopHeight = mode.h;
        SetDisplayRefreshRateFromDesktop(mode.refresh_rate);
    }
    S().desktopKnown = true;
}

void SetVideoHints()
{
    // The window system decides itself what focus loss, the last window and signals mean.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without this SDL posts a quit event of its own when the last window is closed.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that gives a window the focus also arrives as a mouse event.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

// True only when video runs on the calling thread. A repeated call there starts nothing new, and a
// call from another thread answers false while video is running.
bool EnsureVideo()
{
    State& s = S();
    if (s.videoThread != 0) return s.videoThread == GetCurrentThreadId();
    SetVideoHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Printed for the first failure only; a later success clears videoFailed and so allows the
        // message again.
        if (!s.videoFailed) std::fprintf(stderr, "zantorie: no window can be opened: %s\n", SDL_GetError());
        s.videoFailed = true;
        return false;
    }
    s.videoFailed = false;
    s.videoThread = GetCurrentThreadId();
    WatchWindowSizes(true);
    ReadDesktop();
    SDL_StartTextInput();
    return true;
}

void QuitVideoIfUnused()
{
    State& s = S();
    if (s.videoThread == 0 || !OnVideoThread()) return;
    for (auto& [h, w] : s.windows) {
        if (w->sdl != nullptr) return;
    }
    WatchWindowSizes(false);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With 0 here the next EnsureVideo starts video afresh, possibly on another thread.
    // desktopKnown stays set, so DesktopSize still answers in between.
    s.videoThread = 0;
    s.creationOrder.clear();
}

void DesktopSize(int* width, int* height)
{
    State& s = S();
    if (!s.desktopKnown) {
        if (s.videoThread != 0) {
            ReadDesktop();
        } else {
            // Asked before any window exists (the centring of the first window): a short-lived
            // initialisation on this thread, so that the real one stays with the window's thread.
            SetVideoHints();
            CurrentQueue();  // so that the thread's SDL data goes with the thread
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                ReadDesktop();
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            } else {
                s.desktopKnown = true;
            }
        }
    }
    *width = s.desktopWidth;
    *height = s.desktopHeight;
}

void RequestSync(Window& w)
{
    // Set before the attempt because SyncWindow may return early, for example while ModalActive;
    // the mark then stays for a later SyncAll.
    w.needsSync = true;
    if (OnVideoThread()) {
        SyncWindow(w);
    } else {
        WakeThread(S().videoThread);
    }
}

void MarkAllForSync()
{
    for (auto& [h, w] : S().windows) RequestSync(*w);
}

void SyncAll()
{
    // Handles are collected under the lock and presented after it is released, so no Window
    // pointer is held across that gap.
    std::vector<HWND> shown;
    {
        Guard g(StateLock());
        if (!OnVideoThread()) return;
        for (auto& [h, w] : S().windows) {
            if (w->needsSync) SyncWindow(*w);
            if (w->sdl != nullptr) shown.push_back(h);
        }
    }
    for (HWND h : shown) PresentPending(h);
}

void SyncWindow(Window& w)
{
    // Returns before needsSync is cleared, so a change that cannot be applied now is not lost.
    if (w.sdl == nullptr || !OnVideoThread() || ModalActive()) return;
    w.needsSync = false;
    FitFramebuffer(w);
    const bool full = WantsFullScreen(w);
    if (full != w.appliedFullScreen) {
        if (full) {
            SDL_SetWindowBordered(w.sdl, SDL_FALSE);
            SDL_SetWindowFullscreen(w.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(w.sdl, 0);
            // These values force the windowed state to be applied again. The border was switched
            // off on entering full screen, and a width of at least 1 never equals 0, so a 640x480
            // window gets its size set even if it was 640x480 before.
            w.appliedBordered = false;
            w.appliedX = w.appliedY = INT32_MIN;
            w.appliedWidth = w.appliedHeight = 0;
        }
        w.appliedFullScreen = full;
        w.presentAll = true;
    }
    // Frame, size, position and topmost wait while in full screen; the comparisons here catch up
    // once it ends.
    if (!full) {
        const bool bordered = HasFrame(w.style);
        if (bordered != w.appliedBordered) {
            SDL_SetWindowBordered(w.sdl, bordered ? SDL_TRUE : SDL_FALSE);
            w.appliedBordered = bordered;
        }
        const RECT client = ClientRectOnScreen(w);
        // SDL refuses a size of zero, so an empty client area (left 100, right 100) becomes 1
        // wide.
        const int width = std::max<int>(1, client.right - client.left);
        const int height = std::max<int>(1, client.bottom - client.top);
        if (width != w.appliedWidth || height != w.appliedHeight) {
            SDL_SetWindowSize(w.sdl, width, height);
            w.appliedWidth = width;
            w.appliedHeight = height;
            w.presentAll = true;
        }
        if (client.left != w.appliedX || client.top != w.appliedY) {
            SDL_SetWindowPosition(w.sdl, client.left, client.top);
            w.appliedX = client.left;
            w.appliedY = client.top;
        }
        if (w.topmost != w.appliedTopmost) {
            SDL_SetWindowAlwaysOnTop(w.sdl, w.topmost ? SDL_TRUE : SDL_FALSE);
            w.appliedTopmost = w.topmost;
        }
    }
    const std::string title = ToDisplayText(w.title.c_str());
    if (title != w.appliedTitle) {
        SDL_SetWindowTitle(w.sdl, title.c_str());
        w.appliedTitle = title;
    }
    if (w.IsVisible() != w.appliedVisible) {
        if (w.IsVisible()) {
            SDL_ShowWindow(w.sdl);
            w.presentAll = true;
        } else {
            SDL_HideWindow(w.sdl);
        }
        w.appliedVisible = w.IsVisible();
    }
    // Comes after showing, so a window that becomes visible in the minimised state is shown first
    // and then minimised. While it is hidden, the difference simply waits.
    if (w.IsVisible() && w.minimized != w.appliedMinimized) {
        if (w.minimized) {
            SDL_MinimizeWindow(w.sdl);
        } else {
            SDL_RestoreWindow(w.sdl);
            w.presentAll = true;
        }
        w.appliedMinimized = w.minimized;
    }
    if (w.raiseRequested && w.IsVisible() && !w.minimized) SDL_RaiseWindow(w.sdl);
    // A request made while the window is hidden or minimised is dropped here, not kept for later.
    w.raiseRequested = false;
}

std::string ToDisplayText(const char* text)
{
    if (text == nullptr) return std::string();
    std::string utf8;
    // Valid UTF-8 is the system's own text; anything else is a game text in the code page.
    if (SDL_strlen(text) == 0) return utf8;
    const std::string_view view(text);
    bool valid = true;
    for (size_t i = 0; i < view.size() && valid;) {
        const unsigned char c = static_cast<unsigned char>(view[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so 2 bytes; 0xE4 >> 4 is 14, so
        // 3. A stray continuation byte such as 0x80 gives 0 and is invalid.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also refuses a sequence cut off by the end of the text, the overlong leads 0xC0 and
        // 0xC1, and leads past the Unicode range.
        if (n == 0 || i + n > view.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) {
            valid = false;
            break;
        }
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(view[i + k]) & 0xC0) != 0x80) valid = false;
        }
        if (valid && n == 3) {
            const unsigned char d = static_cast<unsigned char>(view[i + 1]);
            // Refuses overlong forms after 0xE0 and the surrogates U+D800 to U+DFFF after 0xED.
            if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) valid = false;
        }
        if (valid && n == 4) {
            const unsigned char d = static_cast<unsigned char>(view[i + 1]);
            // Refuses overlong forms after 0xF0 and values above U+10FFFF after 0xF4.
            if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) valid = false;
        }
        i += n;
    }
    if (valid) return std::string(view);
    if (platform::CodePageToUtf8(view, utf8)) return utf8;
    // Neither: show what can be shown rather than nothing.
    std::string ascii;
    // Each byte outside ASCII becomes one question mark: 41 E4 42 gives "A?B".
    for (char c : view) ascii.push_back((static_cast<unsigned char>(c) < 0x80) ? c : '?');
    return ascii;
}

}  // namespace platform::user
