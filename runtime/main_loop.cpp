/*
 * Forwards loop and display control to the thread's application and its window. Each call tests
 * for a missing application or window and then answers false or 0, or does nothing. The
 * constructor registers the object and the destructor removes it, so it must live as long as the
 * loop is in use.
 */
#include "runtime/main_loop.h"

#include "platform/kernel/thread.h"
#include "runtime/app_manager.h"

CMainLoop::CMainLoop()
{
    CAppManager::SetMainLoop(this);
    m_App = CAppManager::GetApp();
    m_hWnd = CAppManager::GetHWnd();
    if (IWindow* window = _GetWindow()) {
        // Taken once: the supported depths do not change while the game runs.
        m_Supports16 = window->IsDisplayModeSupported(16);
        m_Supports24 = window->IsDisplayModeSupported(24);
        m_Supports32 = window->IsDisplayModeSupported(32);
    }
}

CMainLoop::~CMainLoop() { CAppManager::RemoveMainLoop(this); }

IWindow* CMainLoop::_GetWindow() { return m_App ? m_App->GetWindow() : nullptr; }

void CMainLoop::Loop()
{
    while (Continue()) ::Sleep(20);
}

void CMainLoop::Run()
{
    // Read again in case they changed since construction. The supported depths are not tested
    // again, so the window must exist when the constructor runs for them to be known.
    m_App = CAppManager::GetApp();
    m_hWnd = CAppManager::GetHWnd();
    Loop();
}

bool CMainLoop::PostClose() { return m_App != nullptr && m_App->PostClose(); }
bool CMainLoop::ForceClose() { return m_App != nullptr && m_App->ForceClose(); }
bool CMainLoop::Continue() { return m_App != nullptr && m_App->Continue(); }

void CMainLoop::Stop()
{
    if (m_App != nullptr) m_App->Stop();
}

bool CMainLoop::SetFullScreen(int bitsPerPixel)
{
    IWindow* window = _GetWindow();
    return window != nullptr && window->SetFullScreen(bitsPerPixel);
}

bool CMainLoop::IsBppSupported(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    // Depth 0 stands for the window, which needs no display mode.
    case 0: return true;
    case 16: return m_Supports16;
    case 24: return m_Supports24;
    case 32: return m_Supports32;
    default: return false;
    }
}

bool CMainLoop::IsFullScreen()
{
    IWindow* window = _GetWindow();
    return window != nullptr && window->IsFullScreen();
}

int CMainLoop::GetFullScreenBpp()
{
    IWindow* window = _GetWindow();
    return window ? window->GetFullScreenBpp() : 0;
}
