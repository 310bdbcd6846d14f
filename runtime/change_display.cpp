/*
 * Switches the screen to a full-screen mode and back through ChangeDisplaySettingsA, and makes the
 * DirectDraw changer through a registered factory. m_Changed ties the steps together:
 * ChangeDisplay sets it, and Reset or the destructor restores the desktop only while it is set.
 */
#include "runtime/change_display.h"

#include <atomic>
#include <new>

#include "platform/kernel/log.h"
#include "platform/user/display.h"
#include "runtime/system.h"

namespace {

constexpr WORD kDevModeSize = 156;

// Windows reads only the members named in fields, so the zeroed rest of the record is ignored.
DEVMODEA Mode(DWORD fields, int width, int height, int bitsPerPixel)
{
    DEVMODEA mode{};
    mode.dmSize = kDevModeSize;
    mode.dmFields = fields;
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    return mode;
}

std::atomic<DisplayChangerFactory> g_DirectDrawFactory{nullptr};

}  // namespace

CChangeDisplayWin32API::~CChangeDisplayWin32API() { _Finalize(); }

void CChangeDisplayWin32API::_Finalize()
{
    if (!m_Changed) return;
    m_Changed = false;
    // A null mode with no flags returns to the mode stored in the registry; CDS_FULLSCREEN changes
    // are temporary and never stored there.
    if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) {
        LogDiagnostic("CChangeDisplayWin32API::_Finalize() 後処理に失敗した");
    }
}

bool CChangeDisplayWin32API::ChangeDisplay(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel == 0) return Reset();
    m_Changed = true;
    if (IsWindowsNT()) {
        // The screen's refresh rate, so that the mode keeps it.
        DEVMODEA mode = Mode(DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, width, height, bitsPerPixel);
        mode.dmDisplayFrequency = static_cast<DWORD>(platform::GetDisplayRefreshRate());
        // A driver may refuse this refresh rate, so a failure falls through to a second attempt
        // that leaves the rate to Windows.
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
    }
    DEVMODEA mode = Mode(DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, width, height, bitsPerPixel);
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

bool CChangeDisplayWin32API::Test(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel == 0) return true;
    if (bitsPerPixel == 15) bitsPerPixel = 16;
    DEVMODEA mode = Mode(DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, width, height, bitsPerPixel);
    // CDS_TEST only asks whether the mode would work; the screen and m_Changed stay as they are.
    return ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool CChangeDisplayWin32API::Reset()
{
    if (!m_Changed) return true;
    m_Changed = false;
    return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL;
}

void SetDirectDrawDisplayChangerFactory(DisplayChangerFactory factory) { g_DirectDrawFactory = factory; }

IChangeDisplay* CreateDirectDrawDisplayChanger()
{
    // The pointer is loaded once, so the test and the call use the same factory even if another
    // thread registers a new one.
    if (DisplayChangerFactory factory = g_DirectDrawFactory.load()) return factory();
    return new (std::nothrow) CChangeDisplayDDrawFallback;
}
