// The screen DC and window DCs. A window DC draws into its window's 32-bit framebuffer; releasing
// it (ReleaseDC, EndPaint) presents the rectangle that was touched.
#include <mutex>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/error.h"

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

}  // namespace

bool WindowDCPixels(CDeviceContext*, PixelView*) { return false; }

SIZE DesktopSize() { return SIZE{1024, 768}; }

bool GetClientScreenRect(HWND, RECT*) { return false; }

void TouchDC(HDC handle, int x, int y, int w, int h)
{
    std::lock_guard lock(GdiLock());
    if (CDeviceContext* dc = FindDC(handle)) dc->Touch(x, y, w, h);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND window)
{
    std::lock_guard lock(GdiLock());
    if (window == nullptr) return reinterpret_cast<HDC>(ScreenDC());
    auto* dc = new CDeviceContext;
    dc->m_Kind = DCKind::Window;
    dc->m_Window = window;
    return RegisterDC(dc);
}

int ReleaseDC(HWND window, HDC handle)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    if (dc == nullptr) return 0;
    if (dc->m_Kind == DCKind::Screen) return window == nullptr ? 1 : 0;
    if (dc->m_Kind != DCKind::Window || dc->m_Window != window || dc->m_Painting) return 0;
    DestroyDC(dc);
    return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (paint == nullptr || window == nullptr) return nullptr;
    std::lock_guard lock(GdiLock());
    auto* dc = new CDeviceContext;
    dc->m_Kind = DCKind::Window;
    dc->m_Window = window;
    dc->m_Painting = true;
    *paint = PAINTSTRUCT{};
    paint->hdc = RegisterDC(dc);
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(paint->hdc);
    if (dc == nullptr || !dc->m_Painting || dc->m_Window != window) return FALSE;
    DestroyDC(dc);
    return TRUE;
}
