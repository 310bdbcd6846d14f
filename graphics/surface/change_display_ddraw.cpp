/*
 * Switches the screen mode through the window's DirectDraw device, or hands the job to the
 * embedded Win32 changer when the constructor finds no device. That choice is made once, and a
 * null m_DirectDraw marks the Win32 path from then on. On the DirectDraw path ChangeDisplay and
 * Reset look the device up again before they use it. m_Changed records that a switch was begun and
 * decides whether Reset and the destructor have anything to undo.
 */
#include "graphics/surface/change_display_ddraw.h"

#include <atomic>
#include <new>

#include "graphics/surface/direct_draw.h"
#include "platform/kernel/log.h"
#include "platform/kernel/thread.h"
#include "runtime/app_manager.h"

namespace {

// In milliseconds and shared by all changers. Each value is atomic by itself, but SetSettleTimes
// does not store the two as a pair.
std::atomic<DWORD> s_Before{100}, s_After{200};

}  // namespace

void CChangeDisplayDDraw::SetSettleTimes(DWORD before, DWORD after)
{
    s_Before = before;
    s_After = after;
}

CChangeDisplayDDraw::CChangeDisplayDDraw() : m_Window(CAppManager::GetHWnd())
{
    if (m_Window == nullptr) {
        LogDiagnostic("CChangeDisplayDDraw::CChangeDisplayDDraw() CAppManager::GetHWnd()に失敗.以後Win32APIを使用します");
        return;
    }
    m_DirectDraw = CDirectDrawManager::GetDirectDraw(m_Window);
    if (m_DirectDraw == nullptr)
        LogDiagnostic("CChangeDisplayDDraw::CChangeDisplayDDraw() DirectDrawインターフェースを取得できません.以後Win32APIを使用します");
}

CChangeDisplayDDraw::~CChangeDisplayDDraw()
{
    // m_Changed is set only on the DirectDraw path, so a mode set through m_Fallback is not undone
    // here.
    if (m_Changed && m_DirectDraw != nullptr) Reset();
}

bool CChangeDisplayDDraw::ChangeDisplay(int width, int height, int bitsPerPixel)
{
    if (m_DirectDraw == nullptr) return m_Fallback.ChangeDisplay(width, height, bitsPerPixel);
    // The device found at construction may be gone; then this changer can do nothing.
    CDirectDraw* device = CDirectDrawManager::GetDirectDraw(m_Window);
    if (device == nullptr) return false;
    m_DirectDraw = device;
    // A depth of 0 is a request to undo the switch; width and height are then ignored.
    if (bitsPerPixel == 0) return Reset();
    Sleep(s_Before);
    // Set before the first device call, so that a switch that fails halfway, with the exclusive
    // level granted but the mode refused, can still be undone by Reset.
    m_Changed = true;
    if (!device->SetCooperativeLevel(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_MULTITHREADED)) {
        LogDiagnostic("CChangeDisplayDDraw::ChangeDisplay() SetCooperativeLevelに失敗");
        return false;
    }
    if (!device->SetDisplayMode(width, height, bitsPerPixel, 0)) {
        LogDiagnostic("CChangeDisplayDDraw::ChangeDisplay() SetDisplayModeに失敗");
        return false;
    }
    Sleep(s_After);
    return true;
}

bool CChangeDisplayDDraw::Reset()
{
    if (m_DirectDraw == nullptr) return m_Fallback.Reset();
    if (!m_Changed) return true;
    CDirectDraw* device = CDirectDrawManager::GetDirectDraw(m_Window);
    // m_Changed stays set here, so a later Reset can try again once the window has a device.
    if (device == nullptr) return false;
    m_DirectDraw = device;
    Sleep(s_Before);
    m_Changed = false;
    // The mode is restored while the window still holds the exclusive level; only then is the
    // level lowered to normal.
    if (!device->RestoreDisplayMode()) {
        LogDiagnostic("CChangeDisplayDDraw::Reset() RestoreDisplayModeに失敗");
        return false;
    }
    if (!device->SetCooperativeLevel(DDSCL_NORMAL | DDSCL_MULTITHREADED)) {
        LogDiagnostic("CChangeDisplayDDraw::Reset() SetCooperativeLevelに失敗");
        return false;
    }
    Sleep(s_After);
    return true;
}

// Goes to the Win32 changer on both paths, so a test never touches the DirectDraw device.
bool CChangeDisplayDDraw::Test(int width, int height, int bitsPerPixel) { return m_Fallback.Test(width, height, bitsPerPixel); }

bool CChangeDisplayDDraw::IsChanged() { return m_DirectDraw == nullptr ? m_Fallback.IsChanged() : m_Changed; }

void InstallDirectDrawDisplayChanger()
{
    SetDirectDrawDisplayChangerFactory([]() -> IChangeDisplay* { return new (std::nothrow) CChangeDisplayDDraw; });
}
