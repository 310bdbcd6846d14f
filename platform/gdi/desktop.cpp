// The desktop's depth and the device capabilities GDI reports.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/gdi.h"

namespace {

// The desktop's own depth: ZANTORIE_DESKTOP_BPP (15, 16, 24 or 32), else 32.
int SettingBpp()
{
    static const int bpp = [] {
        const char* v = std::getenv("ZANTORIE_DESKTOP_BPP");
        if (v == nullptr) return 32;
        const int n = std::atoi(v);
        return (n == 15 || n == 16 || n == 24 || n == 32) ? n : 32;
    }();
    return bpp;
}

std::atomic<int> s_TestBpp{0};
std::atomic<int> s_ModeBpp{0};

}  // namespace

namespace platform {

int GetDesktopBpp()
{
    if (const int mode = s_ModeBpp.load()) return mode;
    if (const int test = s_TestBpp.load()) return test;
    return SettingBpp();
}

void SetDisplayModeBpp(int bpp) { s_ModeBpp = (bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32) ? bpp : 0; }

}  // namespace platform

namespace platform::gdi {

PixelFormat DesktopFormat() { return FormatOfDepth(platform::GetDesktopBpp()); }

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
    case VREFRESH: return 60;
    default: return 0;
    }
}
