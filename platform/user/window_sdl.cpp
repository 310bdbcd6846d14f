// Window classes, windows and their SDL windows, geometry, activation, focus, update regions,
// metrics, menus and icons.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <set>

#include <unistd.h>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"
#include "platform/kernel/log.h"
#include "platform/kernel/thread.h"
#include "platform/user/display.h"
#include "platform/user/framebuffer.h"
#include "platform/user/input.h"
#include "platform/user/scale_rows.h"
#include "platform/user/user_state_sdl.h"

namespace platform::user {
namespace {

// Models a window system on top of SDL: each window is a record with a style and an outer
// rectangle, and the SDL window is made to follow it. API calls change the record under the state
// lock and call RequestSync. On the video thread SyncWindow compares wanted with applied values
// and makes the SDL calls that differ, then PresentPending copies changed pixels to the window
// surface. Other threads only mark a window and wake the video thread. Messages are sent with the
// lock released, and since a handler may destroy windows, handles are looked up again afterwards.
constexpr int CaptionHeight = 19;
constexpr int MenuHeight = 19;
constexpr int FixedFrame = 3;
constexpr int SizingFrame = 4;
constexpr int ClientEdge = 2;

// Classes are held through unique_ptr so that a WindowClass keeps its address when the vector
// grows or another class is erased; windows store that address as a raw pointer.
struct ClassTable {
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
};

// Shared by all threads and guarded by StateLock(). S() itself takes no lock, so whoever reads or
// changes a field is responsible for holding it.
struct State {
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> creationOrder;  // top-level windows of the video thread, oldest first
    // Handles advance by 2 and are not handed out again, so a stale handle fails the lookup
    // instead of reaching a newer window. The first ones are 0x10010, 0x10012 and 0x10014.
    std::uintptr_t nextHandle = 0x10010;
    ClassTable classes;
    // Zero while video is not running; otherwise the id of the thread on which EnsureVideo started
    // it.
    DWORD videoThread = 0;
    // Keeps a run of failed starts from printing the same error each time, and lets
    // CreateWindowExA tell a missing display from a call on the wrong thread.
    bool videoFailed = false;
    // Set even when the query fails, so the size below then stands in for the desktop and
    // DesktopSize does not ask SDL again.
    bool desktopKnown = false;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    HWND active = nullptr;
    HWND focus = nullptr;
    HCURSOR cursor = nullptr;
    // Menus: the items of each (command ids), by handle.
    std::map<HMENU, std::vector<UINT_PTR>> menus;
    // Ordinary and system menus draw from this one counter and share the map, so their handles
    // cannot collide.
    std::uintptr_t nextMenu = 0x20010;
    BrushColorFunction brushColor = nullptr;
};

State& S()
{
    static State* state = new State;  // never destroyed: used until the last thread has ended
    return *state;
}

// Folds only the ASCII letters, so bytes above 0x7F must match exactly and the result does not
// depend on the locale. A null b equals nothing, not even an empty name.
bool EqualNoCase(const std::string& a, const char* b)
{
    if (b == nullptr || a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

LRESULT SystemClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterSystemClasses(ClassTable& table)
{
    static const char* const names[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR", "STATIC"};
    for (const char* name : names) {
        auto c = std::make_unique<WindowClass>();
        c->name = name;
        c->system = true;
        c->record.cbSize = sizeof(WNDCLASSEXA);
        c->record.lpfnWndProc = &SystemClassProcedure;
        c->record.hbrBackground = GetStockBrush(StockWhiteBrush);
        // Points into the string owned by the class object itself. Moving the unique_ptr into the
        // table does not move the object, so the pointer stays good.
        c->record.lpszClassName = c->name.c_str();
        table.classes.push_back(std::move(c));
    }
}

// Registers the system classes on first use, recognised by the empty table. UnregisterClassA skips
// system classes, so the table does not become empty again and they are registered once.
ClassTable& Classes()
{
    ClassTable& table = S().classes;
    if (table.classes.empty()) RegisterSystemClasses(table);
    return table;
}

// The first match in registration order wins, and the system classes come first. With anyInstance
// false a program's class matches only its own hInstance, which lets two modules register the same
// name; CreateWindowExA passes true and takes whichever of them came first.
WindowClass* FindClass(const char* name, HINSTANCE instance, bool anyInstance)
{
    if (name == nullptr) return nullptr;
    for (auto& c : Classes().classes) {
        if (!EqualNoCase(c->name, name)) continue;
        if (c->system || anyInstance || c->record.hInstance == instance) return c.get();
    }
    return nullptr;
}

bool HasFrame(DWORD style) { return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0; }

// Keeps the framebuffer at the client size.
void FitFramebuffer(Window& w)
{
    // Child windows are created without a framebuffer, so callers need not check the kind of
    // window first.
    if (!w.framebuffer) return;
    // An empty client area still gets one pixel. The scaling code divides by the framebuffer's
    // width and height, so neither may become zero.
    const int width = std::max(1, ClientWidth(w));
    const int height = std::max(1, ClientHeight(w));
    std::lock_guard<std::recursive_mutex> lock(w.framebuffer->mutex);
    if (w.framebuffer->width != width || w.framebuffer->height != height) {
        w.framebuffer->Resize(width, height);
        // Resize already marks all pixels as pending. This flag adds the letterbox bars, whose
        // place depends on the picture's shape.
        w.presentAll = true;
    }
}

// Replaces the update rectangle instead of merging with it, so a remainder from a larger client
// size goes too. The erase flag is only ever switched on here: a request without erasing does not
// cancel an earlier one with it.
void InvalidateAll(Window& w, bool erase)
{
    w.update = RECT{0, 0, ClientWidth(w), ClientHeight(w)};
    if (erase) w.updateErase = true;
    w.paintHandedOut = false;
    WakeThread(w.threadId);
}

// Clearing the pointer makes SyncWindow, PresentPending and QuitVideoIfUnused treat the record as
// one without an SDL window, should it live on for a while.
void DestroySdlWindow(Window& w)
{
    if (w.sdl != nullptr) {
        SDL_DestroyWindow(w.sdl);
        w.sdl = nullptr;
        w.sdlId = 0;
    }
}


// Tells whether surface pixels have the framebuffer's own 0x00RRGGBB layout, in which case rows
// can be copied or scaled straight into the surface. The alpha mask is not looked at.
bool IsXrgbSurface(const SDL_Surface* s)
{
    return s->format->BytesPerPixel == 4 && s->format->Rmask == 0x00FF0000 && s->format->Gmask == 0x0000FF00 &&
           s->format->Bmask == 0x000000FF;
}

// Copies the rectangle r of the framebuffer to the window surface; answers the surface area touched.
bool CopyToSurface(Window& w, Framebuffer& fb, SDL_Surface* surface, RECT r, SDL_Rect* touched)
{
    // The rectangle is clipped to the picture first, because the row pointers below are computed
    // from it without further checks.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, fb.width);
    r.bottom = std::min<LONG>(r.bottom, fb.height);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // In a window, picture pixel (x, y) lands on surface pixel (x, y). If the surface is smaller
    // than the picture for the moment, the excess is cut off rather than scaled.
    if (!w.appliedFullScreen) {
        SDL_Rect src{r.left, r.top, r.right - r.left, r.bottom - r.top};
        if (src.x >= surface->w || src.y >= surface->h) return false;
        src.w = std::min(src.w, surface->w - src.x);
        src.h = std::min(src.h, surface->h - src.y);
        if (IsXrgbSurface(surface)) {
            for (int y = 0; y < src.h; ++y) {
                const std::uint32_t* from = fb.pixels.data() + static_cast<size_t>(src.y + y) * fb.width + src.x;
                // Surface rows are found through pitch, in bytes, because they may be padded.
                // Framebuffer rows follow each other directly, width pixels apart.
                std::uint8_t* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(src.y + y) * surface->pitch + src.x * 4;
                std::memcpy(to, from, static_cast<size_t>(src.w) * 4);
            }
        } else {
            const std::uint32_t* from = fb.pixels.data() + static_cast<size_t>(src.y) * fb.width + src.x;
            std::uint8_t* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(src.y) * surface->pitch +
                               src.x * surface->format->BytesPerPixel;
            // In SDL 2 this format name means 32-bit pixels with an unused top byte, hence the
            // source pitch of four bytes a pixel.
            SDL_ConvertPixels(src.w, src.h, SDL_PIXELFORMAT_RGB888, from, fb.width * 4, surface->format->format, to, surface->pitch);
        }
        *touched = src;
        return true;
    }
    // Full screen: nearest-neighbour scaling with one mapping for the whole picture, so that
    // rectangles presented apart meet without seams.
    const SDL_Rect box = Letterbox(fb.width, fb.height, surface->w, surface->h);
    if (box.w <= 0 || box.h <= 0) return false;
    // Left and top edges round down, right and bottom edges round up, so a surface pixel that
    // shows even part of the rectangle is redrawn. With a picture 640 wide in a box 800 wide at 0,
    // r.left 1 gives 1 (from 1.25) and r.right 2 gives 3 (from 2.5). The products are formed in
    // long long so that they cannot overflow an int.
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
        // column and remainder are the quotient and rest of a division by box.w; one pixel to the
        // right adds fb.width to the dividend. For width 640 and box.w 800, step is 0 and carry
        // 640, which yields the columns 0, 0, 1, 2, 3, 4, 4. Remainder and carry are each below
        // box.w, so a single subtraction brings the sum back into range.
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
    // The scaler writes 32-bit pixels, so any other surface format needs a row in between to
    // convert from.
    if (!xrgb) row.resize(count);
    const ScaleRow scale = ChooseScaleRow();
    // No source row has the number -1, so the first surface row is scaled and lastRow is set
    // before anything is copied from it. Rows run from top to bottom, which puts equal source rows
    // next to each other: a picture 480 high in a box 960 high reads row 0 for box rows 0 and 1,
    // and the second is a plain copy.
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
        const std::uint32_t* from = fb.pixels.data() + static_cast<size_t>(sy) * fb.width;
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

}  // namespace

// Finds the largest rectangle of the picture's shape, centred on the surface. For 640 by 480 on
// 1920 by 1080, 1920 * 480 = 921600 exceeds 1080 * 640 = 691200, so the height is 1080, the width
// 1080 * 640 / 480 = 1440 and x is 240. A picture without size gets the whole surface. Scaling and
// bar filling both use this result and therefore agree on where the picture ends.
SDL_Rect Letterbox(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight)
{
    SDL_Rect r{0, 0, surfaceWidth, surfaceHeight};
    if (pictureWidth <= 0 || pictureHeight <= 0) return r;
    // Compare the aspect ratios in integers: wider surface -> bars left and right.
    if (static_cast<long long>(surfaceWidth) * pictureHeight > static_cast<long long>(surfaceHeight) * pictureWidth) {
        r.h = surfaceHeight;
        r.w = static_cast<int>(static_cast<long long>(surfaceHeight) * pictureWidth / pictureHeight);
    } else {
        r.w = surfaceWidth;
        r.h = static_cast<int>(static_cast<long long>(surfaceWidth) * pictureHeight / pictureWidth);
    }
    // When the spare space is odd, the extra pixel falls to the right or the bottom.
    r.x = (surfaceWidth - r.w) / 2;
    r.y = (surfaceHeight - r.h) / 2;
    return r;
}

// Keeps the top left part common to both sizes and fills new area with 0, which is black. The copy
// goes row by row because the row length changes. The pixel vector is replaced, so a pointer taken
// from the old one is no longer valid, and a framebuffer that other threads can reach must have
// its mutex held during the call.
void Framebuffer::Resize(int newWidth, int newHeight)
{
    std::vector<std::uint32_t> fresh(static_cast<size_t>(newWidth) * newHeight, 0);
    const int w = std::min(width, newWidth);
    const int h = std::min(height, newHeight);
    for (int y = 0; y < h; ++y) {
        std::memcpy(fresh.data() + static_cast<size_t>(y) * newWidth, pixels.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(w) * 4);
    }
    pixels.swap(fresh);
    width = newWidth;
    height = newHeight;
    // Rectangles noted for the old size may lie outside the new one; the whole new picture takes
    // their place.
    pending.Clear();
    pending.Add(RECT{0, 0, newWidth, newHeight});
}

// Recursive, so a thread that already holds it may call functions that lock it again.
std::recursive_mutex& StateLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;  // never destroyed, as the state
    return *lock;
}

std::map<HWND, std::unique_ptr<Window>>& Windows() { return S().windows; }

// The pointer can be relied on only while the state lock is held, since DestroyWindow erases the
// record. Across a message send the handle is what must be kept, and looked up once more.
Window* FindWindow(HWND window)
{
    if (window == nullptr) return nullptr;
    auto& windows = S().windows;
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

// The oldest top-level window that has no parent and is not being destroyed. An owned dialog has
// its parent set and is passed over.
Window* MainWindow()
{
    for (HWND h : S().creationOrder) {
        Window* w = FindWindow(h);
        if (w != nullptr && !w->destroying && w->parent == nullptr) return w;
    }
    return nullptr;
}

DWORD VideoThread() { return S().videoThread; }
// False on all threads until video has started. A sync requested that early just leaves needsSync
// set.
bool OnVideoThread() { return S().videoThread != 0 && S().videoThread == GetCurrentThreadId(); }

namespace {

// Reads the first display. If the query fails or gives an empty size, the previous numbers remain,
// yet the desktop still counts as known.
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

// Has to run before SDL_InitSubSystem, because SDL reads some of these hints, such as the one on
// signal handlers, while it initialises.
void SetVideoHints()
{
    // The window system decides itself what focus loss, the last window and signals mean.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

// Answers true only on the thread that owns video. The first thread to succeed here becomes that
// thread until QuitVideoIfUnused resets it; other threads get false. After a failure videoThread
// is still zero, so the next call tries again.
bool EnsureVideo()
{
    State& s = S();
    if (s.videoThread != 0) return s.videoThread == GetCurrentThreadId();
    SetVideoHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!s.videoFailed) std::fprintf(stderr, "zantorie: no window can be opened: %s\n", SDL_GetError());
        s.videoFailed = true;
        return false;
    }
    s.videoFailed = false;
    s.videoThread = GetCurrentThreadId();
    ReadDesktop();
    SDL_StartTextInput();
    return true;
}

// Shuts video down once no record has an SDL window, and frees the role of video thread, so that
// the next window may be opened on a different thread. Calls from other threads do nothing, as SDL
// has to be closed where it was started.
void QuitVideoIfUnused()
{
    State& s = S();
    if (s.videoThread == 0 || !OnVideoThread()) return;
    for (auto& [h, w] : s.windows) {
        if (w->sdl != nullptr) return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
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

// Computes what the modelled frame takes from each side of the outer rectangle. The three frame
// kinds exclude each other and the widest is tested first. WS_CAPTION with WS_THICKFRAME and a
// menu gives 4 on each side, and 4 + 19 + 19 = 42 at the top.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    if (style & WS_THICKFRAME) {
        frame = SizingFrame;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frame = FixedFrame;
    } else if (style & WS_BORDER) {
        frame = 1;
    }
    RECT r{frame, frame, frame, frame};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Comparing with the full mask is needed, or
    // a window with a plain border would be given a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += CaptionHeight;
    if (menu) r.top += MenuHeight;
    if (exStyle & WS_EX_CLIENTEDGE) {
        r.left += ClientEdge;
        r.top += ClientEdge;
        r.right += ClientEdge;
        r.bottom += ClientEdge;
    }
    return r;
}

namespace {
bool HasMenuBar(const Window& w) { return w.menu != nullptr && w.IsTopLevel(); }
}  // namespace

// Takes the insets off the outer rectangle and, for a child, adds the origin of the parent's
// client area, climbing recursively to the top-level window. A frameless child at {10, 20, 60, 50}
// in a parent whose client area starts at (100, 100) gives {110, 120, 160, 150}. Parents are
// looked up in the shared map, so the state lock must be held.
RECT ClientRectOnScreen(const Window& w)
{
    const RECT in = FrameInsets(w.style, w.exStyle, HasMenuBar(w));
    RECT r{w.rect.left + in.left, w.rect.top + in.top, w.rect.right - in.right, w.rect.bottom - in.bottom};
    // A window smaller than its own frame ends up with an empty client area instead of a negative
    // size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    if (!w.IsTopLevel()) {
        // A child's rectangle is in its parent's client coordinates.
        if (const Window* parent = FindWindow(w.parent)) {
            const RECT p = ClientRectOnScreen(*parent);
            OffsetRect(&r, p.left, p.top);
        }
    }
    return r;
}

int ClientWidth(const Window& w)
{
    const RECT r = ClientRectOnScreen(w);
    return r.right - r.left;
}

int ClientHeight(const Window& w)
{
    const RECT r = ClientRectOnScreen(w);
    return r.bottom - r.top;
}

// After a display mode change the program is told the size of the chosen mode. The real desktop
// keeps its resolution, because SyncWindow uses SDL's desktop full screen and the picture is
// scaled.
int ScreenWidth()
{
    int w = 0;
    int h = 0;
    DesktopSize(&w, &h);
    return platform::IsDisplayModeChanged() ? DisplayModeWidth() : w;
}

int ScreenHeight()
{
    int w = 0;
    int h = 0;
    DesktopSize(&w, &h);
    return platform::IsDisplayModeChanged() ? DisplayModeHeight() : h;
}

// Full screen is inferred, not requested: the display mode has been changed and a visible
// top-level window without any border bits covers that screen. In an 800 by 600 mode {0, 0, 800,
// 600} qualifies and {0, 0, 799, 600} does not.
bool WantsFullScreen(const Window& w)
{
    if (!w.IsTopLevel() || !w.IsVisible() || w.minimized || w.destroying) return false;
    if (!platform::IsDisplayModeChanged()) return false;
    if ((w.style & (WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME)) != 0) return false;
    return w.rect.left <= 0 && w.rect.top <= 0 && w.rect.right >= ScreenWidth() && w.rect.bottom >= ScreenHeight();
}

// On the video thread the change is applied before this returns; elsewhere the flag waits until
// the video thread is awake and runs SyncAll. Callers hold the state lock, because the window and
// the map are used here without taking it.
void RequestSync(Window& w)
{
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

// Presents even windows that need no sync, because PresentWindowRects on another thread only
// records rectangles and wakes this one. For a visible window that was just synced, the second
// call finds nothing pending.
void SyncAll()
{
    if (!OnVideoThread()) return;
    for (auto& [h, w] : S().windows) {
        if (w->needsSync) SyncWindow(*w);
        PresentPending(*w);
    }
}

// Brings the SDL window in line with the record. Each applied field says what SDL was last told,
// so it must be updated together with its SDL call, or the next sync skips a needed change or
// repeats a finished one. The early return comes before needsSync is cleared, so work that cannot
// be done now stays marked for a later SyncAll.
void SyncWindow(Window& w)
{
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
            // Going full screen switched the border off, so false is what SDL has now. Position
            // and size are set to values no real window has (a width is at least 1), which forces
            // the block below to apply all of them again.
            w.appliedBordered = false;
            w.appliedX = w.appliedY = INT32_MIN;
            w.appliedWidth = w.appliedHeight = 0;
        }
        w.appliedFullScreen = full;
        w.presentAll = true;
    }
    // In full screen SDL sizes the window to the desktop, so border, size and position are left
    // alone until it ends.
    if (!full) {
        const bool bordered = HasFrame(w.style);
        if (bordered != w.appliedBordered) {
            SDL_SetWindowBordered(w.sdl, bordered ? SDL_TRUE : SDL_FALSE);
            w.appliedBordered = bordered;
        }
        // SDL counts position and size without the decorations, so it is given the client
        // rectangle and not w.rect.
        const RECT client = ClientRectOnScreen(w);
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
            // Nothing was copied to the surface while the window was hidden, so the whole picture
            // has to follow.
            w.presentAll = true;
        } else {
            SDL_HideWindow(w.sdl);
        }
        w.appliedVisible = w.IsVisible();
    }
    // While the window is hidden the difference is left standing, and the first sync after it is
    // shown applies it.
    if (w.IsVisible() && w.minimized != w.appliedMinimized) {
        if (w.minimized) {
            SDL_MinimizeWindow(w.sdl);
        } else {
            SDL_RestoreWindow(w.sdl);
            w.presentAll = true;
        }
        w.appliedMinimized = w.minimized;
    }
    // A raise requested for a hidden or minimised window is dropped here, not saved for the time
    // it appears.
    if (w.raiseRequested && w.IsVisible() && !w.minimized) SDL_RaiseWindow(w.sdl);
    w.raiseRequested = false;
    // Comes last because PresentPending goes by appliedVisible, appliedMinimized and
    // appliedFullScreen, which were brought up to date above.
    PresentPending(w);
}

namespace {

// Clears what the letterboxed picture leaves of the surface (the picture itself is drawn after).
void FillBars(const Framebuffer& fb, SDL_Surface* surface)
{
    const SDL_Rect box = Letterbox(fb.width, fb.height, surface->w, surface->h);
    // A 640 by 480 picture on 1920 by 1080 leaves two bars of 240 by 1080 at the sides; the ones
    // above and below come out with height 0 and are skipped.
    const SDL_Rect bars[] = {
        {0, 0, surface->w, box.y},                                   // above
        {0, box.y + box.h, surface->w, surface->h - box.y - box.h},  // below
        {0, box.y, box.x, box.h},                                    // left
        {box.x + box.w, box.y, surface->w - box.x - box.w, box.h},   // right
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, 0);
}

}  // namespace

// Copies the pending rectangles from the framebuffer to the SDL surface and shows them. An early
// return happens before the list is cleared, so the rectangles wait for a later call. The
// framebuffer's mutex is held throughout, which keeps other threads from drawing or resizing
// during the copy.
void PresentPending(Window& w)
{
    if (w.sdl == nullptr || !w.framebuffer || !OnVideoThread() || ModalActive()) return;
    Framebuffer& fb = *w.framebuffer;
    std::lock_guard<std::recursive_mutex> lock(fb.mutex);
    if (!w.appliedVisible || w.appliedMinimized) return;  // kept pending until the window shows
    SDL_Surface* surface = SDL_GetWindowSurface(w.sdl);
    if (surface == nullptr) return;
    // SDL may hand out a different surface after a size change, and the new one holds none of the
    // picture. A change of pointer or size therefore forces a complete copy.
    if (surface != w.lastSurface || surface->w != w.lastSurfaceWidth || surface->h != w.lastSurfaceHeight) {
        w.lastSurface = surface;
        w.lastSurfaceWidth = surface->w;
        w.lastSurfaceHeight = surface->h;
        w.presentAll = true;
    }
    platform::TouchedRects rects = fb.pending;
    fb.pending.Clear();
    if (w.presentAll) {
        rects.Clear();
        rects.Add(RECT{0, 0, fb.width, fb.height});
        if (w.appliedFullScreen) FillBars(fb, surface);
    }
    if (rects.IsEmpty()) return;
    // Remembered before the reset, because the update at the end depends on it: a full
    // presentation also has to show the bars, which are not among the touched rectangles.
    const bool all = w.presentAll;
    w.presentAll = false;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_Rect touched[platform::TouchedRects::kMax];
    int copied = 0;
    // copied advances only when something was really drawn, so the touched array has no gaps when
    // SDL receives its first entries.
    for (int i = 0; i < rects.Count(); ++i)
        if (CopyToSurface(w, fb, surface, rects.Rects()[i], &touched[copied])) ++copied;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (all) {
        SDL_UpdateWindowSurface(w.sdl);
    } else if (copied > 0) {
        SDL_UpdateWindowSurfaceRects(w.sdl, touched, copied);
    }
}

// Tries the text as UTF-8, then as the code page, and as a last resort replaces each byte above
// 0x7F with a question mark. A text that ends in the single byte 0xE9 shows the order: its high
// bits announce three bytes, the text stops after one, so it is not UTF-8 and goes to the code
// page conversion. Null gives an empty string.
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
        // The high bits of the lead byte give the length of the sequence: 110 means two bytes,
        // 1110 three, 11110 four. For 0xC3, 0xC3 >> 5 is 6, so n is 2. A continuation byte in this
        // place matches none of them and yields 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test keeps the reads of view[i + k] below inside the text. Two-byte leads
        // under 0xC2 could only spell what fits in one byte, and leads above 0xF4 lie beyond the
        // last Unicode code point.
        if (n == 0 || i + n > view.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) {
            valid = false;
            break;
        }
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(view[i + k]) & 0xC0) != 0x80) valid = false;
        }
        if (valid && n == 3) {
            const unsigned char d = static_cast<unsigned char>(view[i + 1]);
            // After 0xE0 a second byte below 0xA0 would be a needlessly long form; after 0xED one
            // from 0xA0 up would encode a surrogate. Neither is valid UTF-8.
            if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) valid = false;
        }
        if (valid && n == 4) {
            const unsigned char d = static_cast<unsigned char>(view[i + 1]);
            // The same for four bytes: 0xF0 with a second byte below 0x90 is too long a form, and
            // 0xF4 with 0x90 or more goes past U+10FFFF.
            if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) valid = false;
        }
        i += n;
    }
    if (valid) return std::string(view);
    if (platform::CodePageToUtf8(view, utf8)) return utf8;
    // Neither: show what can be shown rather than nothing.
    std::string ascii;
    for (char c : view) ascii.push_back((static_cast<unsigned char>(c) < 0x80) ? c : '?');
    return ascii;
}

// Activation.

HWND ActiveWindow() { return S().active; }
HWND FocusWindow() { return S().focus; }

namespace {

// Returns handles instead of pointers, because SendActivateApp uses the list after the lock is
// released, when a window in it may already be gone.
std::vector<HWND> TopLevelWindowsOfThread(DWORD threadId)
{
    std::vector<HWND> list;
    for (auto& [h, w] : S().windows) {
        if (w->threadId == threadId && w->IsTopLevel() && !w->destroying) list.push_back(h);
    }
    return list;
}

// The list is fixed before the first message goes out, so windows created by a handler during the
// loop are not told.
void SendActivateApp(DWORD threadId, BOOL active)
{
    std::vector<HWND> targets;
    {
        Guard g(StateLock());
        targets = TopLevelWindowsOfThread(threadId);
    }
    for (HWND h : targets) SendMessageA(h, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
}

// Climbs from a child to the top-level window that contains it. A top-level window is its own root
// even if it has an owner. An unknown handle, or a chain that breaks on the way up, gives null.
HWND RootOf(HWND window)
{
    Window* w = FindWindow(window);
    while (w != nullptr && !w->IsTopLevel()) w = FindWindow(w->parent);
    return w ? w->handle : nullptr;
}

}  // namespace

// Makes the root of the given window active: the state changes under the lock, the messages follow
// without it. The old window hears of its deactivation first, then WM_ACTIVATEAPP goes to the new
// and the old thread if they differ, and the new window's WM_ACTIVATE comes last. With no window
// active before, only the new side is told. A window that is active already gets no messages,
// though a requested raise is still carried out.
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
        if (raise) {
            w->raiseRequested = true;
            RequestSync(*w);
        }
        if (S().active == window) return;
        old = S().active;
        // The stored handle may name a window that no longer exists; then old becomes null and the
        // messages go out as if nothing had been active.
        if (Window* o = FindWindow(old)) {
            oldThread = o->threadId;
            oldMinimized = o->minimized ? TRUE : FALSE;
        } else {
            old = nullptr;
        }
        newThread = w->threadId;
        S().active = window;
        // Keeps the focus inside the active window: a focus on one of its own children survives,
        // one in another top-level window is cleared.
        if (S().focus != nullptr && RootOf(S().focus) != window) S().focus = nullptr;
    }
    if (old != nullptr) SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(oldMinimized)),
                                     reinterpret_cast<LPARAM>(window));
    if (old == nullptr || oldThread != newThread) SendActivateApp(newThread, TRUE);
    if (old != nullptr && oldThread != newThread) SendActivateApp(oldThread, FALSE);
    BOOL minimized = FALSE;
    {
        Guard g(StateLock());
        if (S().active != window) return;  // a handler moved the activation on
        if (Window* w = FindWindow(window)) minimized = w->minimized ? TRUE : FALSE;
    }
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, static_cast<WORD>(minimized)), reinterpret_cast<LPARAM>(old));
}

// Leaves the program without an active window. The state is cleared before the messages are sent,
// so a handler that asks for the active or focused window already gets null. If the old window is
// gone, the state is still cleared but nobody is told.
void DeactivateApplication()
{
    HWND old = nullptr;
    DWORD thread = 0;
    BOOL minimized = FALSE;
    {
        Guard g(StateLock());
        old = S().active;
        Window* o = FindWindow(old);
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

namespace {

// Moves the activation away from a window that is hidden, minimised or destroyed.
void ActivateNextAfter(HWND window)
{
    HWND next = nullptr;
    {
        Guard g(StateLock());
        // Hiding or closing a window that is not the active one must not disturb the activation.
        if (S().active != window) return;
        Window* w = FindWindow(window);
        if (w != nullptr) {
            // Only the direct owner is considered, so closing a dialog returns to the window that
            // opened it. If that one is hidden, minimised or being destroyed, the whole program is
            // deactivated, even when other windows are still open.
            Window* owner = FindWindow(w->parent);
            if (owner != nullptr && owner->IsVisible() && !owner->destroying && !owner->minimized) next = owner->handle;
        }
    }
    if (next != nullptr) {
        ActivateWindow(next, false);
    } else {
        DeactivateApplication();
    }
}

}  // namespace

}  // namespace platform::user

using namespace platform::user;

// Classes.

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    // IS_INTRESOURCE is tested before the first character is read, because such a name is a small
    // integer in the shape of a pointer and must not be dereferenced.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard g(StateLock());
    // A system class name counts as taken for every instance, while a program's name is taken only
    // for the same hInstance.
    if (FindClass(windowClass->lpszClassName, windowClass->hInstance, false) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassTable& table = Classes();
    auto c = std::make_unique<WindowClass>();
    c->name = windowClass->lpszClassName;
    // The copy still holds the caller's string pointers, which may not outlive this call. The
    // name, and the menu name if it is a real string, are therefore redirected to strings owned by
    // the class; a menu given as an integer id stays as it is.
    c->record = *windowClass;
    if (windowClass->lpszMenuName != nullptr && IS_INTRESOURCE(windowClass->lpszMenuName)) {
        c->menuNameIsId = true;
    } else if (windowClass->lpszMenuName != nullptr) {
        c->menuName = windowClass->lpszMenuName;
        c->record.lpszMenuName = c->menuName.c_str();
    }
    c->record.lpszClassName = c->name.c_str();
    const ATOM atom = table.nextAtom++;
    table.classes.push_back(std::move(c));
    return atom;
}

// The strings in the returned structure still belong to the registered class, so they are good
// only until it is unregistered.
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA windowClass)
{
    if (windowClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard g(StateLock());
    WindowClass* c = FindClass(className, instance, false);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = c->record;
    windowClass->cbSize = sizeof(WNDCLASSEXA);
    return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    Guard g(StateLock());
    ClassTable& table = Classes();
    for (auto it = table.classes.begin(); it != table.classes.end(); ++it) {
        WindowClass* c = it->get();
        if (c->system || !EqualNoCase(c->name, className) || c->record.hInstance != instance) continue;
        // Windows keep a raw pointer to their class, so erasing it under them would leave that
        // pointer dangling. CreateWindowExA and DestroyWindow keep this count.
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        table.classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

// Windows.

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    HWND handle = nullptr;
    // Declared outside the locked block because its address goes out with both creation messages.
    // They are sent once the window is in the map and the lock is released, so a handler can
    // already use the handle.
    CREATESTRUCTA create{};
    {
        Guard g(StateLock());
        WindowClass* c = FindClass(className, instance, true);
        if (c == nullptr) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        Window* parentWindow = FindWindow(parent);
        if (parent != nullptr && parentWindow == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        const bool child = (style & WS_CHILD) != 0;
        if (child && parentWindow == nullptr) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        CurrentQueue();  // the thread receives the window's messages
        // A child has no SDL window of its own, so it may be created without video and on a thread
        // other than the video thread.
        if (!child && !EnsureVideo()) {
            SetLastError(S().videoFailed ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED);
            return nullptr;
        }
        if (!child) {
            // Default positions and sizes: centred, a quarter of the screen.
            const int sw = ScreenWidth();
            const int sh = ScreenHeight();
            // A default width also discards the given height, and a default x the given y. On a
            // 1024 by 768 screen both defaults together give 512 by 384 at (256, 192).
            if (width == CW_USEDEFAULT) {
                width = sw / 2;
                height = sh / 2;
            }
            if (x == CW_USEDEFAULT) {
                x = (sw - width) / 2;
                y = (sh - height) / 2;
            }
        } else {
            if (width == CW_USEDEFAULT) width = height = 0;
            if (x == CW_USEDEFAULT) x = y = 0;
        }
        auto w = std::make_unique<Window>();
        handle = reinterpret_cast<HWND>(S().nextHandle);
        S().nextHandle += 2;
        w->handle = handle;
        w->threadId = GetCurrentThreadId();
        w->windowClass = c;
        w->procedure = c->record.lpfnWndProc;
        w->instance = instance;
        // Visibility is held back until the creation messages are through. ShowWindow at the end
        // then sees a change from hidden to visible, and so invalidates the client area and
        // activates the window.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->parent = parent;
        w->topmost = (exStyle & WS_EX_TOPMOST) != 0;
        w->zoomed = (style & WS_MAXIMIZE) != 0;
        // The menu parameter has two meanings: for a child it carries the control id, for a
        // top-level window the menu bar.
        if (child) {
            w->id = reinterpret_cast<LONG_PTR>(menu);
        } else {
            w->menu = menu;
        }
        w->title = windowName ? windowName : "";
        w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        if (!child) {
            w->framebuffer = std::make_shared<Framebuffer>();
            // The client size is derived from the styles, the menu and the rectangle, so all of
            // them must have been assigned by now.
            w->framebuffer->Resize(std::max(1, ClientWidth(*w)), std::max(1, ClientHeight(*w)));
            const RECT client = ClientRectOnScreen(*w);
            Uint32 flags = SDL_WINDOW_HIDDEN;
            if (!HasFrame(style)) flags |= SDL_WINDOW_BORDERLESS;
            if (w->topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
            if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
            const std::string title = ToDisplayText(w->title.c_str());
            w->sdl = SDL_CreateWindow(title.c_str(), client.left, client.top, std::max<int>(1, client.right - client.left),
                                      std::max<int>(1, client.bottom - client.top), flags);
            if (w->sdl == nullptr) {
                LogDiagnostic("CreateWindowExA() SDL_CreateWindow: %s", SDL_GetError());
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                // The new record was not yet in the map and is freed on return. If no other window
                // has an SDL window, video ends too, so a failed first window does not tie video
                // to this thread.
                QuitVideoIfUnused();
                return nullptr;
            }
            w->sdlId = SDL_GetWindowID(w->sdl);
            // Notes what SDL_CreateWindow was just given, so that the first sync does not send the
            // same values again.
            w->appliedTitle = title;
            w->appliedBordered = HasFrame(style);
            w->appliedTopmost = w->topmost;
            w->appliedX = client.left;
            w->appliedY = client.top;
            w->appliedWidth = std::max<int>(1, client.right - client.left);
            w->appliedHeight = std::max<int>(1, client.bottom - client.top);
            S().creationOrder.push_back(handle);
        }
        // Counted only after the last early return, so a failed creation leaves the class free to
        // be unregistered.
        ++c->windows;
        create.lpCreateParams = parameter;
        create.hInstance = instance;
        create.hMenu = menu;
        create.hwndParent = parent;
        create.cx = width;
        create.cy = height;
        create.x = x;
        create.y = y;
        create.style = static_cast<LONG>(style);
        create.lpszName = windowName;
        create.lpszClass = className;
        create.dwExStyle = exStyle;
        S().windows.emplace(handle, std::move(w));
    }
    // A 0 from WM_NCCREATE or a -1 from WM_CREATE refuses the window, and after the first refusal
    // the second message is not sent. DestroyWindow then does the cleaning up, so the procedure
    // may receive WM_DESTROY for a window it has just turned down.
    if (SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0 ||
        SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        // Set after DestroyWindow, which can set an error code of its own.
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

// Works in stages, each with its own hold of the lock and its own lookup, because the messages in
// between can change or remove windows. Dependants go first; then the window is hidden, passes on
// the activation, receives WM_DESTROY and WM_NCDESTROY, and last of all loses its record. Only the
// thread that created the window may destroy it.
BOOL DestroyWindow(HWND window)
{
    std::vector<HWND> dependants;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A WM_DESTROY handler may call this again for the same window; the mark turns that call
        // into a success that does nothing.
        if (w->destroying) return TRUE;
        // The parent field holds the owner of a top-level window as well as the parent of a child,
        // so both kinds are collected. The calls are made after the loop because each one erases
        // from the map being walked.
        for (auto& [h, other] : S().windows) {
            if (other->parent == window && !other->destroying) dependants.push_back(h);
        }
    }
    for (HWND h : dependants) DestroyWindow(h);
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) return TRUE;
        w->style &= ~WS_VISIBLE;
        RequestSync(*w);
    }
    ActivateNextAfter(window);
    {
        Guard g(StateLock());
        // From here on ActivateWindow refuses the window, and WM_ACTIVATEAPP passes it by. The
        // record itself stays, so the handlers of the two messages below can still query the
        // window.
        if (Window* w = FindWindow(window)) w->destroying = true;
        if (S().focus == window) S().focus = nullptr;
        if (S().active == window) S().active = nullptr;
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    bool wasMain = false;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) return TRUE;
        wasMain = (MainWindow() == w);
    }
    if (wasMain) WriteRemainingShots(window);
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) return TRUE;
    if (w->windowClass) --w->windowClass->windows;
    // The system menu was made for this window and goes with it. The menu bar is left in the map
    // and lives until DestroyMenu.
    if (w->systemMenu) S().menus.erase(w->systemMenu);
    // The SDL window has to go before QuitVideoIfUnused runs, which must be able to find that no
    // record has one left.
    DestroySdlWindow(*w);
    auto& order = S().creationOrder;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    S().windows.erase(window);
    QuitVideoIfUnused();
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr && w->IsVisible()) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return w ? w->parent : nullptr;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (processId) *processId = w ? static_cast<DWORD>(getpid()) : 0;
    return w ? w->threadId : 0;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongA(HWND window, int index)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWL_ID: return w->id;
    // Passing through the signed 32-bit type makes a style with the top bit set, such as WS_POPUP,
    // come back negative, also where LONG_PTR has 64 bits.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Zero is a possible previous value as well as the failure result. With the error code cleared
    // first, the caller can tell the two apart.
    SetLastError(ERROR_SUCCESS);
    LONG_PTR previous = 0;
    switch (index) {
    case GWL_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w->procedure);
        w->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWL_ID:
        previous = w->id;
        w->id = value;
        break;
    case GWL_STYLE: {
        previous = static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        const DWORD style = static_cast<DWORD>(value);
        const bool wasVisible = w->IsVisible();
        w->style = style;
        // Setting WS_VISIBLE through the style shows the window without ShowWindow, so the first
        // painting must be asked for here. The activation does not move.
        if (!wasVisible && w->IsVisible()) InvalidateAll(*w, true);
        // The border and caption bits decide how much of the outer rectangle is client area, so
        // the framebuffer may need a new size.
        FitFramebuffer(*w);
        RequestSync(*w);
        break;
    }
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        w->exStyle = static_cast<DWORD>(value);
        FitFramebuffer(*w);
        RequestSync(*w);
        break;
    case GWL_USERDATA:
        previous = w->userData;
        w->userData = value;
        break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return previous;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->title = text ? text : "";
    RequestSync(*w);
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (text == nullptr || size <= 0) return 0;
    text[0] = '\0';
    if (w == nullptr) return 0;
    // One byte is kept for the terminator: the title "Options" with size 5 gives "Opti" and
    // returns 4. The count is in bytes of the stored title, not of the form shown by SDL.
    const int n = std::min<int>(size - 1, static_cast<int>(w->title.size()));
    std::memcpy(text, w->title.data(), static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}

// Showing and placing.

BOOL ShowWindow(HWND window, int showCommand)
{
    // Both are decided under the lock and carried out after its release, because changing the
    // activation sends messages.
    bool activate = false;
    bool deactivate = false;
    BOOL wasVisible = FALSE;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = w->IsVisible() ? TRUE : FALSE;
        const bool top = w->IsTopLevel();
        switch (showCommand) {
        case SW_HIDE:
            w->style &= ~WS_VISIBLE;
            deactivate = true;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->style |= WS_VISIBLE;
            w->minimized = true;
            // The three ways to minimise differ in the activation: SW_MINIMIZE passes it on,
            // SW_SHOWMINIMIZED gives it to the minimised window, and SW_SHOWMINNOACTIVE leaves it
            // where it is.
            deactivate = (showCommand == SW_MINIMIZE);
            activate = (showCommand == SW_SHOWMINIMIZED) && top;
            break;
        case SW_MAXIMIZE:
            w->style |= WS_VISIBLE;
            w->minimized = false;
            w->zoomed = true;
            activate = top;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            w->style |= WS_VISIBLE;
            // Restoring a minimised window returns it to its former state, so one that was
            // maximised is still zoomed. A second restore then clears zoomed.
            if (w->minimized) {
                w->minimized = false;
            } else {
                w->zoomed = false;
            }
            activate = top;
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            w->style |= WS_VISIBLE;
            break;
        case SW_SHOW:
        default:
            w->style |= WS_VISIBLE;
            activate = top;
            break;
        }
        if (!wasVisible && w->IsVisible()) InvalidateAll(*w, true);
        RequestSync(*w);
    }
    if (deactivate) ActivateNextAfter(window);
    if (activate) ActivateWindow(window, true);
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    bool paint = false;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        paint = !IsRectEmpty(&w->update);
    }
    if (paint) {
        SendMessageA(window, WM_PAINT, 0, 0);
        // Clears whatever the handler left invalid, so a procedure that ignores WM_PAINT is not
        // asked again for the same area.
        ValidateRect(window, nullptr);
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND window)
{
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!w->IsVisible() || !w->IsTopLevel()) return TRUE;
    }
    ActivateWindow(window, true);
    return TRUE;
}

BOOL IsIconic(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr && w->minimized) ? TRUE : FALSE;
}

// A window minimised from the maximised state answers FALSE while it is minimised, although the
// flag is kept for its return.
BOOL IsZoomed(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr && w->zoomed && !w->minimized) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    bool activate = false;
    bool deactivate = false;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Works in the coordinates of w->rect: the screen for a top-level window, the parent's
        // client area for a child.
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            // Moves the rectangle without changing its size, and the size step then starts from
            // the new corner. {10, 10, 110, 60} moved to (50, 20) and sized 200 by 80 passes
            // through {50, 20, 150, 70} to {50, 20, 250, 100}.
            OffsetRect(&r, x - r.left, y - r.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(0, width);
            r.bottom = r.top + std::max(0, height);
        }
        // Measured before the new rectangle is stored, so that the test further down can tell a
        // resize from a mere move.
        const int oldWidth = ClientWidth(*w);
        const int oldHeight = ClientHeight(*w);
        w->rect = r;
        if (!(flags & SWP_NOZORDER)) {
            // Of the insertAfter values only these two have an effect on the order: they switch
            // the topmost flag, which SyncWindow passes on to SDL.
            if (insertAfter == HWND_TOPMOST) w->topmost = true;
            if (insertAfter == HWND_NOTOPMOST) w->topmost = false;
            if (!(flags & SWP_NOACTIVATE) && w->IsVisible() && w->IsTopLevel()) activate = true;
        }
        if (flags & SWP_SHOWWINDOW) {
            // Has to be asked before the style bit is set, or the window would look visible
            // already and would not be invalidated.
            if (!w->IsVisible()) InvalidateAll(*w, true);
            w->style |= WS_VISIBLE;
            if (!(flags & SWP_NOACTIVATE) && w->IsTopLevel()) activate = true;
        }
        if (flags & SWP_HIDEWINDOW) {
            w->style &= ~WS_VISIBLE;
            deactivate = true;
        }
        FitFramebuffer(*w);
        // A plain move keeps the client pixels and asks for no painting. SWP_NOREDRAW holds back
        // the request even when the size has changed.
        if ((ClientWidth(*w) != oldWidth || ClientHeight(*w) != oldHeight || (flags & SWP_FRAMECHANGED)) &&
            !(flags & SWP_NOREDRAW)) {
            InvalidateAll(*w, true);
        }
        RequestSync(*w);
    }
    if (deactivate) ActivateNextAfter(window);
    if (activate) ActivateWindow(window, true);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->rect;
    if (!w->IsTopLevel()) {
        if (const Window* parent = FindWindow(w->parent)) {
            const RECT p = ClientRectOnScreen(*parent);
            OffsetRect(rect, p.left, p.top);
        }
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, ClientWidth(*w), ClientHeight(*w)};
    return TRUE;
}

// Reverses what ClientRectOnScreen does, with the same insets, so a window created with the result
// gets the wanted client size. With WS_CAPTION and no menu, {0, 0, 640, 480} becomes {-3, -22,
// 643, 483}: a frame of 3, and 19 more at the top.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT in = FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || point == nullptr) return FALSE;
    const RECT c = ClientRectOnScreen(*w);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || point == nullptr) return FALSE;
    const RECT c = ClientRectOnScreen(*w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

// Activation and focus.

HWND GetActiveWindow()
{
    Guard g(StateLock());
    // Answers only the thread that owns the active window; to others it says null, while
    // GetForegroundWindow gives the handle to any thread.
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
        // A hidden window is not activated, but the call still reports the previous window as a
        // success would.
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
    // SetActiveWindow also returns null when no window was active before, so null counts as a
    // failure only if the handle names no window.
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
        // Read a second time because ActivateWindow can clear the focus, and its messages run
        // handlers that may have moved it. The new focus is stored before the messages below, so
        // their handlers already see it.
        previous = S().focus;
        S().focus = window;
    }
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

// Update regions.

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
    // A rectangle wholly outside the client area is accepted, but it marks nothing and wakes no
    // thread.
    if (rect != nullptr && !IntersectRect(&r, rect, &client)) return TRUE;
    RECT merged;
    // An empty update rectangle does not stretch the union, so the first invalidation after
    // painting gives exactly the clipped rectangle.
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
    // With an update rectangle of {0, 0, 100, 100}, validating {0, 0, 100, 50} changes nothing,
    // and the window is painted in full.
    if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom) {
        w->update = RECT{0, 0, 0, 0};
        w->updateErase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    // Carried out of the locked block so that the erase handler runs without this call holding the
    // state lock. The rectangle has been copied out by then, so the caller sees it as it was
    // before the handler ran.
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
            w->updateErase = false;
            sendErase = true;
        }
    }
    if (sendErase) SendMessageA(window, WM_ERASEBKGND, 0, 0);
    return TRUE;
}

// Metrics.

int GetSystemMetrics(int index)
{
    Guard g(StateLock());
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN: return ScreenWidth();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return ScreenHeight();
    // The room left under a caption: on a screen 1080 high this gives 1061.
    case SM_CYFULLSCREEN: return ScreenHeight() - CaptionHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    // Caption, frame, menu and edge sizes come from the constants that FrameInsets uses, so a
    // program that adds them up itself arrives at the result of AdjustWindowRectEx.
    case SM_CYCAPTION: return CaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return FixedFrame;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME: return SizingFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return MenuHeight;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return ClientEdge;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

// Menus.

HMENU CreateMenu()
{
    Guard g(StateLock());
    const HMENU menu = reinterpret_cast<HMENU>(S().nextMenu);
    S().nextMenu += 2;
    // The lookup creates an empty item list, and that entry is what makes the handle valid for the
    // other menu functions.
    S().menus[menu];
    return menu;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

BOOL DestroyMenu(HMENU menu)
{
    Guard g(StateLock());
    if (S().menus.erase(menu) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    for (auto& [h, w] : S().windows) {
        if (w->menu == menu) w->menu = nullptr;
    }
    return TRUE;
}

BOOL SetMenu(HWND window, HMENU menu)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || !w->IsTopLevel()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (menu != nullptr && S().menus.count(menu) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The outer rectangle stays; the client area gives way to the menu bar (or takes its place).
    w->menu = menu;
    FitFramebuffer(*w);
    RequestSync(*w);
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr && w->IsTopLevel()) ? w->menu : nullptr;
}

HMENU GetSystemMenu(HWND window, BOOL revert)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) return nullptr;
    if (revert) return nullptr;
    // Built on the first request and kept with the window, so later calls return the same handle
    // together with any items the program has added or deleted.
    if (w->systemMenu == nullptr) {
        const HMENU menu = reinterpret_cast<HMENU>(S().nextMenu);
        S().nextMenu += 2;
        S().menus[menu] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
        w->systemMenu = menu;
    }
    return w->systemMenu;
}

BOOL AppendMenuA(HMENU menu, UINT, UINT_PTR id, LPCSTR)
{
    Guard g(StateLock());
    auto it = S().menus.find(menu);
    if (it == S().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    it->second.push_back(id);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Guard g(StateLock());
    auto it = S().menus.find(menu);
    if (it == S().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    auto& items = it->second;
    // Positions start at 0 and close up after each removal, so a program that deletes several
    // items by position should start from the end.
    if (flags & MF_BYPOSITION) {
        if (position >= items.size()) return FALSE;
        items.erase(items.begin() + position);
        return TRUE;
    }
    const auto found = std::find(items.begin(), items.end(), static_cast<UINT_PTR>(position));
    if (found == items.end()) return FALSE;
    items.erase(found);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    Guard g(StateLock());
    auto it = S().menus.find(menu);
    // -1 stands for an unknown handle, 0 for a menu that exists without items.
    return it == S().menus.end() ? -1 : static_cast<int>(it->second.size());
}

// Icons and cursors: the system's own are handles of their own numbers.

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (instance == nullptr && name != nullptr && IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<ULONG_PTR>(name);
        if (id >= 32512 && id <= 32518) return reinterpret_cast<HICON>(0x7F000000u + id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance == nullptr && name != nullptr && IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<ULONG_PTR>(name);
        // The base differs from that of the icons, so id 32512 gives 0x7E007F00 as a cursor and
        // 0x7F007F00 as an icon.
        if (id >= 32512 && id <= 32651) return reinterpret_cast<HCURSOR>(0x7E000000u + id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    Guard g(StateLock());
    const HCURSOR previous = S().cursor;
    S().cursor = cursor;
    return previous;
}

namespace platform {

// A stock brush is just a number built from its index, and nothing has to be created or freed.
// GetBrushColor recognises one by computing the same handles again.
HBRUSH GetStockBrush(int index)
{
    if (index < StockWhiteBrush || index > StockNullBrush) return nullptr;
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x7D000000u + static_cast<unsigned>(index)));
}

void SetBrushColorFunction(BrushColorFunction function)
{
    Guard g(StateLock());
    S().brushColor = function;
}

bool GetBrushColor(HBRUSH brush, std::uint32_t* rgb)
{
    // Read with the stock index itself, so the order must follow the Stock constants. The null
    // brush has no entry, which is why it is dealt with before the table is read.
    static const std::uint32_t stock[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    for (int i = StockWhiteBrush; i <= StockNullBrush; ++i) {
        if (brush != GetStockBrush(i)) continue;
        if (i == StockNullBrush) return false;
        if (rgb) *rgb = stock[i];
        return true;
    }
    BrushColorFunction function = nullptr;
    {
        Guard g(StateLock());
        function = S().brushColor;
    }
    return brush != nullptr && function != nullptr && function(brush, rgb);
}

bool IsWindowFullScreen(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return w != nullptr && WantsFullScreen(*w);
}

// The framebuffer.

bool LockWindowFramebuffer(HWND window, WindowFramebuffer* framebuffer)
{
    std::shared_ptr<Framebuffer> fb;
    {
        Guard g(StateLock());
        const Window* w = FindWindow(window);
        if (w == nullptr || !w->framebuffer) return false;
        fb = w->framebuffer;
        fb->mutex.lock();
    }
    // The pixel pointer leads into the framebuffer's vector. If the locking thread itself resizes
    // the window before unlocking, the recursive mutex lets it through and the vector is replaced,
    // so the pointer must then be fetched anew.
    if (framebuffer) {
        framebuffer->pixels = fb->pixels.data();
        framebuffer->width = fb->width;
        framebuffer->height = fb->height;
        framebuffer->pitch = fb->width * 4;
    }
    return true;
}

// Must be called by the thread that took the lock, once for each successful LockWindowFramebuffer,
// as a recursive mutex requires.
void UnlockWindowFramebuffer(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w != nullptr && w->framebuffer) w->framebuffer->mutex.unlock();
}

bool PresentWindowRect(HWND window, const RECT& rect) { return PresentWindowRects(window, &rect, 1); }

// Clips each rectangle to the picture and adds it to the pending list; those wholly outside are
// dropped. True means that the window has a framebuffer, not that anything is on the screen yet:
// another thread only wakes the video thread, and a hidden window keeps its rectangles for later.
bool PresentWindowRects(HWND window, const RECT* rects, int count)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || !w->framebuffer) return false;
    bool any = false;
    {
        Framebuffer& fb = *w->framebuffer;
        std::lock_guard<std::recursive_mutex> lock(fb.mutex);
        const RECT all{0, 0, fb.width, fb.height};
        for (int i = 0; i < count; ++i) {
            RECT r;
            if (!IntersectRect(&r, &rects[i], &all)) continue;
            fb.pending.Add(r);
            any = true;
        }
    }
    if (!any) return true;
    if (OnVideoThread()) {
        PresentPending(*w);
    } else {
        WakeThread(S().videoThread);
    }
    return true;
}

// The oversized rectangle is clipped to the picture, which saves looking up its size first.
bool PresentWindow(HWND window) { return PresentWindowRect(window, RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF}); }

}  // namespace platform

// Reads back the window surface and not the framebuffer, so in full screen the result contains the
// bars and the scaled picture, in the surface's size. Works on the video thread only. When there
// is no SDL window or no surface, it returns false with the three outputs untouched.
bool platform::test::ReadShownPixels(HWND window, std::vector<std::uint32_t>* pixels, int* width, int* height)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->sdl == nullptr || !OnVideoThread()) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(w->sdl);
    if (surface == nullptr) return false;
    pixels->assign(static_cast<size_t>(surface->w) * surface->h, 0);
    *width = surface->w;
    *height = surface->h;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                            SDL_PIXELFORMAT_RGB888, pixels->data(), surface->w * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return converted == 0;
}
