// Geometry: frames, client areas, the screen and metrics; showing, placing and sizing windows.
#include <algorithm>

#include "platform/kernel/error.h"
#include "platform/user/display.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

// Works out where windows, their frames and their client areas lie, and shows, places and sizes
// them. Window geometry derives from the stored rect: FrameInsets turns style bits into border
// widths, ClientRectOnScreen takes those off and adds the parents' origins, and the size and point
// queries build on that. ShowWindow and SetWindowPos edit the Window under the state lock, ask for
// a sync, and leave activation until the lock is released. Helpers that take a Window expect their
// caller to hold that lock.
SDL_Rect Letterbox(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight)
{
    SDL_Rect r{0, 0, surfaceWidth, surfaceHeight};
    // A picture without area has no aspect ratio; the whole surface is answered and the divisions
    // below never meet a zero.
    if (pictureWidth <= 0 || pictureHeight <= 0) return r;
    // Compare the aspect ratios in integers: wider surface -> bars left and right.
    if (static_cast<long long>(surfaceWidth) * pictureHeight > static_cast<long long>(surfaceHeight) * pictureWidth) {
        r.h = surfaceHeight;
        // A 640x480 picture on 1920x1080 compares 921600 with 691200, so the width becomes 1080 *
        // 640 / 480 = 1440 and x becomes 240.
        r.w = static_cast<int>(static_cast<long long>(surfaceHeight) * pictureWidth / pictureHeight);
    } else {
        r.w = surfaceWidth;
        r.h = static_cast<int>(static_cast<long long>(surfaceWidth) * pictureHeight / pictureWidth);
    }
    r.x = (surfaceWidth - r.w) / 2;
    r.y = (surfaceHeight - r.h) / 2;
    return r;
}

// Answers the thickness taken from each side of the window, not a position. With WS_CAPTION,
// WS_THICKFRAME and a menu the sides are 4 and the top is 4 + 19 + 19 = 42.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    // The frames exclude each other and the sizing frame wins: a captioned window also carries the
    // WS_DLGFRAME and WS_BORDER bits, which would otherwise pick a thinner one.
    if (style & WS_THICKFRAME) {
        frame = SizingFrame;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frame = FixedFrame;
    } else if (style & WS_BORDER) {
        frame = 1;
    }
    RECT r{frame, frame, frame, frame};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the test needs both; either
    // one alone gives a frame but no caption.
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

bool HasMenuBar(const Window& w) { return w.menu != nullptr && w.IsTopLevel(); }


// Recurses up the chain of parents until a top-level window, whose rect is already in screen
// coordinates. If the parent cannot be found, the result stays relative to it.
RECT ClientRectOnScreen(const Window& w)
{
    const RECT in = FrameInsets(w.style, w.exStyle, HasMenuBar(w));
    RECT r{w.rect.left + in.left, w.rect.top + in.top, w.rect.right - in.right, w.rect.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area, never a negative one: 5 wide with
    // sizing frames, the right edge would fall 3 left of the left edge.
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

// While a display mode change is in force, its width is reported instead of the desktop's; default
// placement and the full-screen test both follow it.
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

// Full screen is inferred, not requested: the display mode must be changed and a visible,
// frameless top-level window must cover the whole screen.
bool WantsFullScreen(const Window& w)
{
    if (!w.IsTopLevel() || !w.IsVisible() || w.minimized || w.destroying) return false;
    if (!platform::IsDisplayModeChanged()) return false;
    // The mask contains WS_BORDER through WS_CAPTION, so even a one-pixel border keeps a window
    // out of full screen.
    if ((w.style & (WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME)) != 0) return false;
    return w.rect.left <= 0 && w.rect.top <= 0 && w.rect.right >= ScreenWidth() && w.rect.bottom >= ScreenHeight();
}

}  // namespace platform::user

using namespace platform::user;

// The result tells whether the window was visible before, not whether the call succeeded; an
// unknown handle also gives FALSE, but sets the last error.
BOOL ShowWindow(HWND window, int showCommand)
{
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
            // The three minimising commands differ only in activation: SW_MINIMIZE passes it on,
            // SW_SHOWMINIMIZED takes it, SW_SHOWMINNOACTIVE leaves it alone.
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
            // Restoring undoes one step at a time. A maximised window that was minimised keeps
            // zoomed set, so the first restore brings it back maximised and the second returns it
            // to normal.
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
        // Only the change from hidden to visible asks for a full repaint; showing a window that is
        // already visible does not.
        if (!wasVisible && w->IsVisible()) InvalidateAll(*w, true);
        RequestSync(*w);
    }
    // ActivateNextAfter must be called without the state lock, hence the flags gathered above.
    if (deactivate) ActivateNextAfter(window);
    if (activate) ActivateWindow(window, true);
    return wasVisible;
}

// Paints at once, inside the call, but only when an update area is pending; with none it succeeds
// without sending anything.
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
        // Clears the update area even if the window procedure did not, so the same area is not
        // painted again.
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
        // For a hidden window or a child this is a successful no-op, since only visible top-level
        // windows are activated here.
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

BOOL IsZoomed(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    // zoomed stays set while a maximised window is minimised, so minimised has to be ruled out
    // separately.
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
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            // Shifting both edges keeps the size: {10,10,110,60} moved to 50,20 becomes
            // {50,20,150,70}.
            OffsetRect(&r, x - r.left, y - r.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            // Measured from the left and top just moved, so this must follow the move; negative
            // sizes count as zero.
            r.right = r.left + std::max(0, width);
            r.bottom = r.top + std::max(0, height);
        }
        // Taken before the new rect is stored, because the repaint decision below compares the
        // client size before and after.
        const int oldWidth = ClientWidth(*w);
        const int oldHeight = ClientHeight(*w);
        w->rect = r;
        if (!(flags & SWP_NOZORDER)) {
            // Of the insertAfter values only the two topmost ones change stored state; with others
            // the call merely activates the window, if the flags allow.
            if (insertAfter == HWND_TOPMOST) w->topmost = true;
            if (insertAfter == HWND_NOTOPMOST) w->topmost = false;
            if (!(flags & SWP_NOACTIVATE) && w->IsVisible() && w->IsTopLevel()) activate = true;
        }
        if (flags & SWP_SHOWWINDOW) {
            // Must be asked before the style bit is set, or the window would already look visible
            // and miss its repaint.
            if (!w->IsVisible()) InvalidateAll(*w, true);
            w->style |= WS_VISIBLE;
            if (!(flags & SWP_NOACTIVATE) && w->IsTopLevel()) activate = true;
        }
        if (flags & SWP_HIDEWINDOW) {
            w->style &= ~WS_VISIBLE;
            deactivate = true;
        }
        FitFramebuffer(*w);
        // A pure move leaves the client size alone and repaints nothing. SWP_FRAMECHANGED forces a
        // repaint, and SWP_NOREDRAW suppresses it in either case.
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
    // SWP_NOZORDER makes the null insertAfter irrelevant.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || rect == nullptr) {
        // An unknown window is reported ahead of a null rect when both are wrong.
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

// The inverse of ClientRectOnScreen for a top-level window, from styles alone. A 640x480 client
// with WS_CAPTION and no menu becomes {-3,-22,643,483}.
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
    // Fails without setting the last error, and the point is left unchanged.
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
    // The height left under a caption: 768 - 19 = 749.
    case SM_CYFULLSCREEN: return ScreenHeight() - CaptionHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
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

// Judges by the window's present style and rect, while presentation goes by appliedFullScreen, so
// the two can differ until a sync.
bool platform::IsWindowFullScreen(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return w != nullptr && WantsFullScreen(*w);
}
