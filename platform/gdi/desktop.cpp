// The device capabilities GDI reports: the display layer's current mode (its depth is the
// desktop's, or that of a mode set with ChangeDisplaySettingsA).
#include <atomic>
#include <mutex>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/gdi.h"
#include "platform/user/display.h"
#include "platform/user/window.h"

namespace {

std::atomic<int> s_TestBpp{0};

}  // namespace

namespace platform {

int GetDesktopBpp()
{
    // A display mode in force wins over the tests' desktop, as it wins over the real one.
    if (platform::IsDisplayModeChanged()) return platform::GetDisplayBitsPerPixel();
    if (const int test = s_TestBpp.load()) return test;
    return platform::GetDisplayBitsPerPixel();
}

}  // namespace platform

namespace platform::gdi {

PixelFormat DesktopFormat() { return FormatOfDepth(platform::GetDesktopBpp()); }

SIZE DesktopSize() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace platform::gdi

namespace platform::test {

void SetDesktopBpp(int bpp) { s_TestBpp = bpp; }

}  // namespace platform::test

int GetDeviceCaps(HDC dc, int index)
{
    {
        std::lock_guard lock(platform::gdi::GdiLock());
        if (platform::gdi::FindDC(dc) == nullptr) return 0;
    }
    switch (index) {
    case BITSPIXEL: return platform::GetDesktopBpp();
    case PLANES: return 1;
    case HORZRES: return platform::gdi::DesktopSize().cx;
    case VERTRES: return platform::gdi::DesktopSize().cy;
    case VREFRESH: return platform::GetDisplayRefreshRate();
    default: return 0;
    }
}
