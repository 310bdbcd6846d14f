// The framebuffer of each top-level window and its presentation on the SDL window.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/user/framebuffer.h"
#include "platform/user/scale_rows.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

// Records the client size as the framebuffer's size; it takes that size the next time it is locked
// or presented (the state lock is held here, so the framebuffer's mutex cannot be waited for).
void FitFramebuffer(Window& w)
{
    if (!w.framebuffer) return;
    w.framebuffer->wantedWidth = std::max(1, ClientWidth(w));
    w.framebuffer->wantedHeight = std::max(1, ClientHeight(w));
}

namespace {

bool IsXrgbSurface(const SDL_Surface* s)
{
    return s->format->BytesPerPixel == 4 && s->format->Rmask == 0x00FF0000 && s->format->Gmask == 0x0000FF00 &&
           s->format->Bmask == 0x000000FF;
}

// Copies the rectangle r of the framebuffer to the window surface; answers the surface area touched.
bool CopyToSurface(bool fullScreen, Framebuffer& fb, SDL_Surface* surface, RECT r, SDL_Rect* touched)
{
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, fb.width);
    r.bottom = std::min<LONG>(r.bottom, fb.height);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    if (!fullScreen) {
        SDL_Rect src{r.left, r.top, r.right - r.left, r.bottom - r.top};
        if (src.x >= surface->w || src.y >= surface->h) return false;
        src.w = std::min(src.w, surface->w - src.x);
        src.h = std::min(src.h, surface->h - src.y);
        if (fb.surface == surface) {
            // The framebuffer's pixels are the surface's: they are there already.
        } else if (IsXrgbSurface(surface)) {
            for (int y = 0; y < src.h; ++y) {
                const std::uint32_t* from = fb.pixels + static_cast<size_t>(src.y + y) * fb.width + src.x;
                std::uint8_t* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(src.y + y) * surface->pitch + src.x * 4;
                std::memcpy(to, from, static_cast<size_t>(src.w) * 4);
            }
        } else {
            const std::uint32_t* from = fb.pixels + static_cast<size_t>(src.y) * fb.width + src.x;
            std::uint8_t* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(src.y) * surface->pitch +
                               src.x * surface->format->BytesPerPixel;
            SDL_ConvertPixels(src.w, src.h, SDL_PIXELFORMAT_RGB888, from, fb.width * 4, surface->format->format, to, surface->pitch);
        }
        *touched = src;
        return true;
    }
    // Full screen: nearest-neighbour scaling with one mapping for the whole picture, so that
    // rectangles presented apart meet without seams.
    const SDL_Rect box = Letterbox(fb.width, fb.height, surface->w, surface->h);
    if (box.w <= 0 || box.h <= 0) return false;
    const int x0 = box.x + static_cast<int>(static_cast<long long>(r.left) * box.w / fb.width);
    const int x1 = box.x + static_cast<int>((static_cast<long long>(r.right) * box.w + fb.width - 1) / fb.width);
    const int y0 = box.y + static_cast<int>(static_cast<long long>(r.top) * box.h / fb.height);
    const int y1 = box.y + static_cast<int>((static_cast<long long>(r.bottom) * box.h + fb.height - 1) / fb.height);
    const int bpp = surface->format->BytesPerPixel;
    const bool xrgb = IsXrgbSurface(surface);
    const size_t count = static_cast<size_t>(x1 - x0);
    // The column of each surface pixel, (x - box.x) * width / box.w stepped without a division
    // per pixel. The buffers are kept: presentation runs on the video thread only.
    static thread_local std::vector<int> columns;
    static thread_local std::vector<std::uint32_t> row;
    columns.resize(count);
    {
        const long long start = static_cast<long long>(x0 - box.x) * fb.width;
        int column = static_cast<int>(start / box.w);
        int remainder = static_cast<int>(start % box.w);
        const int step = fb.width / box.w, carry = fb.width % box.w;
        for (size_t i = 0; i < count; ++i) {
            columns[i] = std::min(fb.width - 1, column);
            column += step;
            remainder += carry;
            if (remainder >= box.w) remainder -= box.w, ++column;
        }
    }
    if (!xrgb) row.resize(count);
    const ScaleRow scale = ChooseScaleRow();
    int lastSource = -1;
    const std::uint8_t* lastRow = nullptr;
    for (int y = y0; y < y1; ++y) {
        const int sy = std::min(fb.height - 1, static_cast<int>(static_cast<long long>(y - box.y) * fb.height / box.h));
        std::uint8_t* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch + x0 * bpp;
        if (sy == lastSource) {
            // Enlarged, a picture row shows on several surface rows: the one above is copied.
            std::memcpy(to, lastRow, count * bpp);
            continue;
        }
        const std::uint32_t* from = fb.pixels + static_cast<size_t>(sy) * fb.width;
        if (xrgb) {
            scale(from, fb.width, columns.data(), reinterpret_cast<std::uint32_t*>(to), count);
        } else {
            scale(from, fb.width, columns.data(), row.data(), count);
            SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_RGB888, row.data(), (x1 - x0) * 4, surface->format->format, to,
                              surface->pitch);
        }
        lastSource = sy;
        lastRow = to;
    }
    *touched = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return true;
}


// Clears what the letterboxed picture leaves of the surface (the picture itself is drawn after).
void FillBars(const Framebuffer& fb, SDL_Surface* surface)
{
    const SDL_Rect box = Letterbox(fb.width, fb.height, surface->w, surface->h);
    const SDL_Rect bars[] = {
        {0, 0, surface->w, box.y},                                   // above
        {0, box.y + box.h, surface->w, surface->h - box.y - box.h},  // below
        {0, box.y, box.x, box.h},                                    // left
        {box.x + box.w, box.y, surface->w - box.x - box.w, box.h},   // right
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, 0);
}

// SDL frees a window's surface, and makes a new one, at the first SDL_GetWindowSurface after the
// window's size changed. A framebuffer whose pixels live in that surface must move out before: the
// size changes are noted here as SDL reports them (on the video thread, from inside SDL calls
// made with or without the state lock, so under a lock of its own that nothing else is taken under).
std::mutex& ResizedLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<Uint32>& ResizedWindows()
{
    static std::vector<Uint32>* ids = new std::vector<Uint32>;
    return *ids;
}

int SDLCALL NoteResize(void*, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        std::lock_guard<std::mutex> lock(ResizedLock());
        ResizedWindows().push_back(event->window.windowID);
    }
    return 0;
}

// Whether the window's size changed since this was last asked (its surface is to be made again).
bool TakeResized(Uint32 id)
{
    std::lock_guard<std::mutex> lock(ResizedLock());
    auto& ids = ResizedWindows();
    const auto end = std::remove(ids.begin(), ids.end(), id);
    const bool found = end != ids.end();
    ids.erase(end, ids.end());
    return found;
}

// Whether the framebuffer can live in the surface: the same size and pixel layout, shown unscaled.
bool CanLiveIn(const Framebuffer& fb, const SDL_Surface* surface, bool fullScreen)
{
    return !fullScreen && IsXrgbSurface(surface) && !SDL_MUSTLOCK(surface) && surface->w == fb.width &&
           surface->h == fb.height && surface->pitch == fb.width * 4;
}

// The framebuffers this thread has locked, innermost last: unlocking needs no lookup (and so no
// state lock), and a framebuffer stays alive while it is locked, also when its window goes.
struct LockedFramebuffer {
    HWND window;
    std::shared_ptr<Framebuffer> framebuffer;
};
thread_local std::vector<LockedFramebuffer> t_locked;

// The framebuffer of a top-level window, or null; takes and leaves the state lock.
std::shared_ptr<Framebuffer> FramebufferOf(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr) ? w->framebuffer : nullptr;
}

}  // namespace

void Framebuffer::Resize(int newWidth, int newHeight)
{
    std::vector<std::uint32_t> fresh(static_cast<size_t>(newWidth) * newHeight, 0);
    const int w = std::min(width, newWidth);
    const int h = std::min(height, newHeight);
    for (int y = 0; y < h; ++y) {
        std::memcpy(fresh.data() + static_cast<size_t>(y) * newWidth, pixels + static_cast<size_t>(y) * width,
                    static_cast<size_t>(w) * 4);
    }
    own.swap(fresh);
    pixels = own.data();
    surface = nullptr;  // a surface of the old size no longer holds them
    width = newWidth;
    height = newHeight;
    pending.Clear();
    pending.Add(RECT{0, 0, newWidth, newHeight});
    resized = true;
}

void Framebuffer::MoveOut()
{
    if (surface == nullptr) return;
    own.assign(pixels, pixels + static_cast<size_t>(width) * height);
    pixels = own.data();
    surface = nullptr;
}

void Framebuffer::MoveInto(SDL_Surface* target)
{
    if (surface == target) return;
    MoveOut();
    std::memcpy(target->pixels, pixels, static_cast<size_t>(width) * height * 4);
    pixels = static_cast<std::uint32_t*>(target->pixels);
    surface = target;
    std::vector<std::uint32_t>().swap(own);
}

void Framebuffer::Fit()
{
    int w = 0;
    int h = 0;
    {
        Guard g(StateLock());  // after the framebuffer's mutex: the lock order
        w = wantedWidth;
        h = wantedHeight;
    }
    if (w > 0 && h > 0 && (w != width || h != height)) Resize(w, h);
}

SDL_Surface* TakeWindowSurface(Window& w, Framebuffer& fb)
{
    if (TakeResized(w.sdlId)) fb.MoveOut();
    return SDL_GetWindowSurface(w.sdl);
}

void PrepareSurfaceChange(HWND window)
{
    const std::shared_ptr<Framebuffer> fb = FramebufferOf(window);
    if (!fb) return;
    std::lock_guard<std::recursive_mutex> lock(fb->mutex);
    fb->MoveOut();
}

void PresentPending(HWND window)
{
    // What the window shows and where, read under the state lock; the rest is done under the
    // framebuffer's mutex (and the state lock taken inside it, as the order allows). Only this
    // thread (the video thread) changes or destroys the SDL window and its surface.
    std::shared_ptr<Framebuffer> framebuffer;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr || w->sdl == nullptr || !w->framebuffer || !OnVideoThread() || ModalActive()) return;
        if (!w->appliedVisible || w->appliedMinimized) return;  // kept pending until the window shows
        framebuffer = w->framebuffer;
    }
    Framebuffer& fb = *framebuffer;
    std::lock_guard<std::recursive_mutex> lock(fb.mutex);
    fb.Fit();
    SDL_Window* sdl = nullptr;
    SDL_Surface* surface = nullptr;
    bool all = false;
    bool fullScreen = false;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr || w->sdl == nullptr || w->framebuffer != framebuffer) return;
        sdl = w->sdl;
        surface = TakeWindowSurface(*w, fb);
        if (surface == nullptr) return;
        if (surface != w->lastSurface || surface->w != w->lastSurfaceWidth || surface->h != w->lastSurfaceHeight) {
            w->lastSurface = surface;
            w->lastSurfaceWidth = surface->w;
            w->lastSurfaceHeight = surface->h;
            w->presentAll = true;
        }
        all = w->presentAll;
        w->presentAll = false;
        fullScreen = w->appliedFullScreen;
    }
    // Shown unscaled, the framebuffer lives in the surface itself: drawing into the window then
    // writes where SDL shows from, and presenting copies nothing.
    if (CanLiveIn(fb, surface, fullScreen)) {
        if (fb.surface != surface) all = true;
        fb.MoveInto(surface);
    } else {
        fb.MoveOut();
    }
    if (fb.resized) all = true;
    fb.resized = false;
    platform::TouchedRects rects = fb.pending;
    fb.pending.Clear();
    if (all) {
        rects.Clear();
        rects.Add(RECT{0, 0, fb.width, fb.height});
        if (fullScreen) FillBars(fb, surface);
    }
    if (rects.IsEmpty()) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_Rect touched[platform::TouchedRects::kMax];
    int copied = 0;
    for (int i = 0; i < rects.Count(); ++i)
        if (CopyToSurface(fullScreen, fb, surface, rects.Rects()[i], &touched[copied])) ++copied;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (all) {
        SDL_UpdateWindowSurface(sdl);
    } else if (copied > 0) {
        SDL_UpdateWindowSurfaceRects(sdl, touched, copied);
    }
    if (all || copied > 0) NoteShown(window, surface, all, touched, copied);
}

void WatchWindowSizes(bool on)
{
    if (on) {
        SDL_AddEventWatch(&NoteResize, nullptr);
    } else {
        SDL_DelEventWatch(&NoteResize, nullptr);
        std::lock_guard<std::mutex> lock(ResizedLock());
        ResizedWindows().clear();
    }
}

}  // namespace platform::user

using namespace platform::user;

namespace platform {

bool LockWindowFramebuffer(HWND window, WindowFramebuffer* framebuffer)
{
    // The state lock is left before the framebuffer's mutex is waited for (see the lock order).
    std::shared_ptr<Framebuffer> fb = FramebufferOf(window);
    if (!fb) return false;
    fb->mutex.lock();
    if (FramebufferOf(window) != fb) {
        fb->mutex.unlock();  // the window went meanwhile
        return false;
    }
    fb->Fit();
    if (framebuffer) {
        framebuffer->pixels = fb->pixels;
        framebuffer->width = fb->width;
        framebuffer->height = fb->height;
        framebuffer->pitch = fb->width * 4;
    }
    t_locked.push_back({window, std::move(fb)});
    return true;
}

void UnlockWindowFramebuffer(HWND window)
{
    for (auto it = t_locked.rbegin(); it != t_locked.rend(); ++it) {
        if (it->window != window) continue;
        const std::shared_ptr<Framebuffer> fb = std::move(it->framebuffer);
        t_locked.erase(std::next(it).base());
        fb->mutex.unlock();
        return;
    }
}

bool PresentWindowRect(HWND window, const RECT& rect) { return PresentWindowRects(window, &rect, 1); }

bool PresentWindowRects(HWND window, const RECT* rects, int count)
{
    const std::shared_ptr<Framebuffer> framebuffer = FramebufferOf(window);
    if (!framebuffer) return false;
    bool any = false;
    {
        Framebuffer& fb = *framebuffer;
        std::lock_guard<std::recursive_mutex> lock(fb.mutex);
        fb.Fit();
        const RECT all{0, 0, fb.width, fb.height};
        for (int i = 0; i < count; ++i) {
            RECT r;
            if (!IntersectRect(&r, &rects[i], &all)) continue;
            fb.pending.Add(r);
            any = true;
        }
    }
    if (!any) return true;
    bool video = false;
    {
        Guard g(StateLock());
        video = OnVideoThread();
        if (!video) WakeThread(S().videoThread);
    }
    if (video) PresentPending(window);
    return true;
}

bool PresentWindow(HWND window) { return PresentWindowRect(window, RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF}); }

}  // namespace platform
