// Windows: creation, destruction and their properties (procedure, styles, texts).
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "platform/kernel/error.h"
#include "platform/kernel/log.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "platform/user/window_internal_sdl.h"

using namespace platform::user;

// Creates and destroys windows and reads or changes their properties, keeping them in the shared
// table S().windows under the state lock. CreateWindowExA fills a Window, gives a top-level one a
// framebuffer and a hidden SDL window, enters it in the table and then sends the creation
// messages. DestroyWindow takes this apart in stages. Messages are sent with the lock released, so
// handlers can call back in, and a window must be looked up again afterwards because it may be
// gone.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    HWND handle = nullptr;
    CREATESTRUCTA create{};
    {
        Guard g(StateLock());
        WindowClass* c = FindClass(className, instance, true);
        if (c == nullptr) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        Window* parentWindow = FindWindow(parent);
        // A null parent is allowed here; only a handle that names no window is refused.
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
        // Only top-level windows need video, since a child gets no SDL window of its own. The
        // error tells a video system that failed from a refusal for another reason.
        if (!child && !EnsureVideo()) {
            SetLastError(S().videoFailed ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED);
            return nullptr;
        }
        if (!child) {
            // Default positions and sizes: centred, a quarter of the screen.
            const int sw = ScreenWidth();
            const int sh = ScreenHeight();
            // CW_USEDEFAULT in width decides both dimensions, and the height argument is then
            // ignored; x does the same for y. Size comes first because centring needs it: on
            // 1024x768 the window is 512x384 at 256,192.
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
        // Handles only count upwards (0x10010, 0x10012 and so on), so a stale handle does not come
        // to name a newer window.
        S().nextHandle += 2;
        w->handle = handle;
        // DestroyWindow accepts calls from this thread only.
        w->threadId = GetCurrentThreadId();
        w->windowClass = c;
        w->procedure = c->record.lpfnWndProc;
        w->instance = instance;
        // The window starts hidden even if WS_VISIBLE was asked for; ShowWindow at the end makes
        // the change to visible, which triggers the first full repaint.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->parent = parent;
        w->topmost = (exStyle & WS_EX_TOPMOST) != 0;
        w->zoomed = (style & WS_MAXIMIZE) != 0;
        // The menu argument has two meanings: for a child it is the numeric id, for a top-level
        // window a menu handle, which also takes height from the client area.
        if (child) {
            w->id = reinterpret_cast<LONG_PTR>(menu);
        } else {
            w->menu = menu;
        }
        w->title = windowName ? windowName : "";
        w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        if (!child) {
            w->framebuffer = std::make_shared<Framebuffer>();
            // Needs the style, menu and rect set above, as the client size is computed from them.
            FitFramebuffer(*w);
            w->framebuffer->Resize(w->framebuffer->wantedWidth, w->framebuffer->wantedHeight);  // not shared yet
            // The SDL window covers the client area, not the whole rect: a fixed-size captioned
            // window without a menu at 100,100 has its SDL window at 103,122.
            const RECT client = ClientRectOnScreen(*w);
            Uint32 flags = SDL_WINDOW_HIDDEN;
            if (!HasFrame(style)) flags |= SDL_WINDOW_BORDERLESS;
            if (w->topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
            if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
            const std::string title = ToDisplayText(w->title.c_str());
            // An empty client area still gets a 1x1 window, matching the minimum that
            // FitFramebuffer uses.
            w->sdl = SDL_CreateWindow(title.c_str(), client.left, client.top, std::max<int>(1, client.right - client.left),
                                      std::max<int>(1, client.bottom - client.top), flags);
            // Nothing has been entered in the table, the creation order or the class count yet, so
            // dropping w undoes the window and only the video system needs attention.
            if (w->sdl == nullptr) {
                LogDiagnostic("CreateWindowExA() SDL_CreateWindow: %s", SDL_GetError());
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                QuitVideoIfUnused();
                return nullptr;
            }
            w->sdlId = SDL_GetWindowID(w->sdl);
            // The applied fields start as what SDL was just given, while the plain fields hold
            // what is wanted.
            w->appliedTitle = title;
            w->appliedBordered = HasFrame(style);
            w->appliedTopmost = w->topmost;
            w->appliedX = client.left;
            w->appliedY = client.top;
            w->appliedWidth = std::max<int>(1, client.right - client.left);
            w->appliedHeight = std::max<int>(1, client.bottom - client.top);
            S().creationOrder.push_back(handle);
        }
        // Balanced by the decrement in DestroyWindow.
        ++c->windows;
        create.lpCreateParams = parameter;
        create.hInstance = instance;
        create.hMenu = menu;
        create.hwndParent = parent;
        // The handlers see the resolved size and position, not CW_USEDEFAULT.
        create.cx = width;
        create.cy = height;
        create.x = x;
        create.y = y;
        create.style = static_cast<LONG>(style);
        create.lpszName = windowName;
        create.lpszClass = className;
        create.dwExStyle = exStyle;
        // The entry must exist before the messages go out, so that handlers can use the handle.
        // From here w is empty.
        S().windows.emplace(handle, std::move(w));
    }
    // WM_NCCREATE refuses with 0 and WM_CREATE with -1; after the first refusal WM_CREATE is not
    // sent. The create record lives on this stack, so its pointer is good only during these calls.
    if (SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0 ||
        SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        // Set after DestroyWindow, whose own calls could overwrite the last error.
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

// Works in stages with the lock dropped between them: dependants go first, then the window is
// hidden, loses the activation, gets its last messages and is finally removed. Destruction from
// within one of those steps counts as success.
BOOL DestroyWindow(HWND window)
{
    // Handles are collected first because the recursive calls erase from the table being walked.
    // parent is also set for owned top-level windows, so they go along with the children.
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
        // A handler of WM_DESTROY that calls DestroyWindow again ends here, and the messages are
        // not sent twice.
        if (w->destroying) return TRUE;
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
    // Runs while the window is still in the table, hidden but not yet marked as destroying.
    ActivateNextAfter(window);
    {
        Guard g(StateLock());
        if (Window* w = FindWindow(window)) w->destroying = true;
        // Clears what still names this window after the activation moved, so no dead handle stays
        // behind as focus or active window.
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
        // Asked while the window is still in the table; the shots are then written without the
        // state lock and before the pixels go.
        wasMain = (MainWindow() == w);
    }
    if (wasMain) WriteRemainingShots(window);
    // This waits for the framebuffer's mutex, which comes before the state lock in the lock order,
    // so it must stay ahead of the Guard below.
    PrepareSurfaceChange(window);  // SDL frees the surface with the window
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) return TRUE;
    if (w->windowClass) --w->windowClass->windows;
    if (w->systemMenu) S().menus.erase(w->systemMenu);
    DestroySdlWindow(*w);
    auto& order = S().creationOrder;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    // Frees the Window, so w must not be used after this. The framebuffer itself survives as long
    // as a thread has it locked.
    S().windows.erase(window);
    // Comes after the removal so that this window no longer counts as using video.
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

// For a top-level window this is the owner passed at creation, if it had one.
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
    // The windows in the table belong to this process, so its own id is the answer; an unknown
    // window gives 0.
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
    // The cast through LONG extends the sign: WS_POPUP, 0x80000000, comes back negative even where
    // LONG_PTR has 64 bits.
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
    // The previous value may properly be 0, so callers tell failure from success by the last
    // error, which must start out clear.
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
        // Read before the style is replaced, since it is the change from hidden to visible that
        // calls for a repaint.
        const bool wasVisible = w->IsVisible();
        w->style = style;
        if (!wasVisible && w->IsVisible()) InvalidateAll(*w, true);
        // New style bits can change the frame thickness, and with it the client size, although the
        // rect stays the same.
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
    // Only the stored title changes here; the SDL window's title follows with the sync.
    RequestSync(*w);
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (text == nullptr || size <= 0) return 0;
    // Done before the window is checked, so an unknown handle still leaves the caller an empty
    // string.
    text[0] = '\0';
    if (w == nullptr) return 0;
    // Leaves room for the terminator: "Window" with size 5 gives "Wind" and returns 4.
    const int n = std::min<int>(size - 1, static_cast<int>(w->title.size()));
    std::memcpy(text, w->title.data(), static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}
