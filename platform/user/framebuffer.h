// The client framebuffer of a top-level window: what the window shows, one 32-bit pixel
// 0x00RRGGBB per client pixel (the fourth byte carries nothing), rows top-down. The window's device
// context draws into it (converting from its source's format) and presents the rectangles it
// touched; the window system presents it again by itself when the desktop exposes the window.
//
// Presentation shows the touched rectangles in the SDL window: at once when called on the thread
// that runs SDL video, else at that thread's next PeekMessageA. Shown unscaled, the framebuffer's
// pixels are those of the SDL window's surface and nothing is copied; in full screen the picture is
// copied scaled to the desktop, keeping its shape, with black bars at the sides or above and below.
//
// The framebuffer keeps the client size: a change of the client size keeps the pixels that still
// fit (top-left) and clears the rest to black. It starts black.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

struct WindowFramebuffer {
    std::uint32_t* pixels = nullptr;  // row y starts at (char*)pixels + y * pitch
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes per row (width * 4)
};

// Locks the window's framebuffer and describes it: the pixels stay valid and the size stays until
// UnlockWindowFramebuffer (on the same thread). The lock is re-entrant on one thread; the window
// system takes it to present and to resize. The window functions may be called while it is held,
// but a thread holding it must not wait for the window's own thread (SendMessageA to one of its
// windows): that thread may be waiting for the lock to present.
// False (nothing locked) for a handle that names no top-level window.
bool LockWindowFramebuffer(HWND window, WindowFramebuffer* framebuffer);
void UnlockWindowFramebuffer(HWND window);

// Marks the rectangle (client coordinates; clipped to the client area) touched and presents it.
// False for a handle that names no top-level window; true for an empty rectangle (nothing to do).
bool PresentWindowRect(HWND window, const RECT& rect);
bool PresentWindow(HWND window);  // the whole client area
// The same for several rectangles at once; each is copied to the window by itself, so that small
// changes far apart cost what they cover rather than the rectangle around them all.
bool PresentWindowRects(HWND window, const RECT* rects, int count);

// At most kMax rectangles that together cover every rectangle added: one that overlaps or meets
// a rectangle already there is merged with it, and when all places are taken a new one is merged
// with the one that makes the smallest union with it. Empty rectangles are ignored.
class TouchedRects {
public:
    static constexpr int kMax = 8;

    void Add(const RECT& rect);
    void Clear() { m_Count = 0; }
    bool IsEmpty() const { return m_Count == 0; }
    int Count() const { return m_Count; }
    const RECT* Rects() const { return m_Rects; }

private:
    RECT m_Rects[kMax]{};
    int m_Count = 0;
};

// The scoped form of the lock.
class ScopedWindowFramebuffer {
public:
    explicit ScopedWindowFramebuffer(HWND window) : m_Window(window), m_Locked(LockWindowFramebuffer(window, &m_Framebuffer)) {}
    ~ScopedWindowFramebuffer()
    {
        if (m_Locked) UnlockWindowFramebuffer(m_Window);
    }
    bool IsLocked() const { return m_Locked; }
    const WindowFramebuffer& Get() const { return m_Framebuffer; }

    ScopedWindowFramebuffer(const ScopedWindowFramebuffer&) = delete;
    ScopedWindowFramebuffer& operator=(const ScopedWindowFramebuffer&) = delete;

private:
    HWND m_Window;
    WindowFramebuffer m_Framebuffer;
    bool m_Locked;
};

// Writes the window's framebuffer as a 24-bit BMP file at a host path; false when it cannot.
bool SaveWindowFramebufferBmp(HWND window, const char* hostPath);

}  // namespace platform

namespace platform::test {
// What the window's SDL window shows now, as 0x00RRGGBB rows top-down (the whole surface, bars
// included in full screen); false off the thread that runs SDL video or without an SDL window.
// Without a display (the dummy driver) that is what SDL was last handed to show; with one, it is
// what the window's surface holds, which, shown unscaled, is the framebuffer itself.
bool ReadShownPixels(HWND window, std::vector<std::uint32_t>* pixels, int* width, int* height);
// Without a display (the dummy driver) the window system keeps a copy of what it handed SDL to show,
// so that ReadShownPixels can answer it; a benchmark turns that off to time presentation alone.
void SetShownPixelsKept(bool kept);
}  // namespace platform::test
