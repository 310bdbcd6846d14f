// The screen DC and window DCs. A window DC draws into its window's 32-bit framebuffer; releasing
// it (ReleaseDC, EndPaint) presents the rectangle that was touched.
#include <mutex>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/error.h"
#include "platform/user/framebuffer.h"
#include "platform/user/window.h"

namespace platform::gdi {

namespace {

// GetDC(0) answers the one screen DC, which is never deleted.
CDeviceContext* ScreenDC()
{
    static CDeviceContext* screen = [] {
        auto* dc = new CDeviceContext;
        dc->m_Kind = DCKind::Screen;
        RegisterDC(dc);
        return dc;
    }();
    return screen;
}

// Presents what a window DC touched; called after the DC is gone, outside the GDI lock.
void Present(HWND window, const platform::TouchedRects& touched)
{
    if (!touched.IsEmpty()) platform::PresentWindowRects(window, touched.Rects(), touched.Count());
}

HDC MakeWindowDC(HWND window, bool painting)
{
    // Only top-level windows have a framebuffer to draw into.
    WindowFramebuffer probe;
    if (!platform::LockWindowFramebuffer(window, &probe)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    platform::UnlockWindowFramebuffer(window);
    std::lock_guard lock(GdiLock());
    auto* dc = new CDeviceContext;
    dc->m_Kind = DCKind::Window;
    dc->m_Window = window;
    dc->m_Painting = painting;
    return RegisterDC(dc);
}

}  // namespace

bool LockWindowDCPixels(CDeviceContext* dc, PixelView* view)
{
    WindowFramebuffer fb;
    if (!platform::LockWindowFramebuffer(dc->m_Window, &fb)) return false;
    *view = PixelView{reinterpret_cast<BYTE*>(fb.pixels), fb.pitch, fb.width, fb.height, PixelFormat::Xrgb8888};
    return true;
}

void UnlockWindowDCPixels(CDeviceContext* dc) { platform::UnlockWindowFramebuffer(dc->m_Window); }

bool GetClientScreenRect(HWND window, RECT* rect)
{
    RECT client;
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return false;
    *rect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    return true;
}

void TouchDC(HDC handle, int x, int y, int w, int h)
{
    std::lock_guard lock(GdiLock());
    if (CDeviceContext* dc = FindDC(handle)) dc->Touch(x, y, w, h);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND window)
{
    if (window == nullptr) {
        std::lock_guard lock(GdiLock());
        return reinterpret_cast<HDC>(ScreenDC());
    }
    return MakeWindowDC(window, false);
}

int ReleaseDC(HWND window, HDC handle)
{
    platform::TouchedRects touched;
    {
        std::lock_guard lock(GdiLock());
        CDeviceContext* dc = FindDC(handle);
        if (dc == nullptr) return 0;
        if (dc->m_Kind == DCKind::Screen) return window == nullptr ? 1 : 0;
        if (dc->m_Kind != DCKind::Window || dc->m_Window != window || dc->m_Painting) return 0;
        touched = dc->m_Touched;
        DestroyDC(dc);
    }
    Present(window, touched);
    return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (paint == nullptr || window == nullptr) return nullptr;
    *paint = PAINTSTRUCT{};
    // The update rectangle (a pending erase carried out first), then the window is valid again.
    GetUpdateRect(window, &paint->rcPaint, TRUE);
    ValidateRect(window, nullptr);
    paint->hdc = MakeWindowDC(window, true);
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    platform::TouchedRects touched;
    {
        std::lock_guard lock(GdiLock());
        CDeviceContext* dc = FindDC(paint->hdc);
        if (dc == nullptr || !dc->m_Painting || dc->m_Window != window) return FALSE;
        touched = dc->m_Touched;
        DestroyDC(dc);
    }
    Present(window, touched);
    return TRUE;
}
