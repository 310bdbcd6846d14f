/*
 * Runs an application on its own thread and passes the result of the window creation back to the
 * thread that called Run. The two sides meet at two events: m_CreateWndEvent says that creation
 * succeeded or failed, m_ThreadEndedEvent that the body has returned. A close request travels as
 * WM_CLOSE through the message pump to OnMessage, which merely stops the thread; the loop in Main
 * then sees Continue fail, and ThreadProc does the teardown.
 */
#include "runtime/app_base.h"

#include <new>

#include "platform/kernel/handle.h"
#include "platform/kernel/log.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "runtime/app_manager.h"

bool CAppBase::s_CloseQuery = false;

CAppBase::CAppBase() : m_Thread(this) { m_CreateWndEvent.Reset(); }

CAppBase::~CAppBase()
{
    // The thread that uses the window object is joined before the object goes.
    _StopAndJoin();
    IWindow* window = m_Window.exchange(nullptr);
    delete window;
}

void CAppBase::_StopAndJoin()
{
    m_Thread.StopThread();
    // The exchange lets one caller wait for each started body, so a repeated call, or one without
    // a started thread, skips the wait.
    if (m_ThreadStarted.exchange(false)) m_ThreadEndedEvent.Wait(INFINITE);
    m_Thread.StopAndWait();
}

void CAppBase::Main()
{
    while (Continue()) m_Thread.Sleep(16);
}

bool CAppBase::Run()
{
    // Reset before the start: a body that fails at once may already have set the event, and a
    // later reset would wipe that signal and leave the join waiting forever.
    m_ThreadEndedEvent.Reset();
    m_ThreadStarted = true;
    if (!m_Thread.Start()) {
        m_ThreadStarted = false;
        // Nothing would end the timer thread, and WinMain waits for every thread.
        m_TimerThread.StopAndWait();
        return false;
    }
    if (m_CreateWndEvent.Wait(CreateWindowTimeout) != WAIT_OBJECT_0) {
        LogDiagnostic("CAppBase::Run() m_CreateWndEventがタイムアウトした");
    }
    // The pointer decides, not the result of the wait: a body that fails clears m_Window before it
    // sets the event.
    if (m_Window.load() != nullptr) return true;
    // No window: the application thread has given up (or never got that far); it and the timer
    // thread are joined here, so that WinMain's wait for every thread ends.
    _StopAndJoin();
    m_TimerThread.StopAndWait();
    return false;
}

bool CAppBase::PostClose() { return PostMessageA(GetHWnd(), WM_CLOSE, 0, 0) != FALSE; }

bool CAppBase::ForceClose()
{
    // Set before the message is posted, so that OnMessage finds the flag when WM_CLOSE arrives and
    // skips CanClose.
    m_ForcedClose = true;
    return PostClose();
}

bool CAppBase::Continue()
{
    // Pumping comes first, so a close handled in this pass already makes the answer false.
    PumpMessages();
    return m_Thread.IsRunning();
}

void CAppBase::Stop() { m_Thread.StopThread(); }

HWND CAppBase::GetHWnd()
{
    IWindow* window = m_Window.load();
    return window ? window->GetHWnd() : nullptr;
}

void CAppBase::PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void CAppBase::CreateWindowObject()
{
    DestroyWindowObject();
    // A failed allocation leaves null here, which ThreadProc treats like a failed window creation.
    m_Window = new (std::nothrow) CWindow;
}

void CAppBase::DestroyWindowObject()
{
    IWindow* window = m_Window.exchange(nullptr);
    delete window;
}

// Answers 1 for every WM_CLOSE, refused or accepted, and 0 for any other message. An accepted
// close does not destroy the window here; ThreadProc does that once the main loop has ended.
LRESULT CAppBase::OnMessage(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_DESTROY) {
        if (m_QuitOnDestroy) PostQuitMessage(0);
        return 0;
    }
    if (message != WM_CLOSE) return 0;
    if (!m_ForcedClose) {
        CCriticalLock lock(&m_CloseLock);
        // A close that arrives while the question is shown (its loop runs on this thread and
        // re-enters the lock) is swallowed.
        if (s_CloseQuery) return 1;
        s_CloseQuery = true;
        const bool close = CanClose();
        s_CloseQuery = false;
        if (!close) return 1;
    }
    Stop();
    return 1;
}

void CAppBase::_OnForcedClose(void* app) { static_cast<CAppBase*>(app)->ForceClose(); }

void CAppBase::ThreadProc()
{
    // Declared first, so its destructor runs last on both ways out, after the final use of the
    // members by the body.
    struct EndSignal {
        CManualEvent& event;
        ~EndSignal() { event.Set(); }
    } endSignal{m_ThreadEndedEvent};
    if (!m_TimerThread.IsRunning()) m_TimerThread.Start();
    CreateWindowObject();
    m_ForcedClose = false;
    CAppManager::SetApp(this);
    CAppManager::AddMessageListener(this);
    CWindowParams params;
    OnPreCreateWindow();
    OnSetupWindow(params);
    IWindow* window = m_Window.load();
    if (window == nullptr || !window->Create(params)) {
        LogDiagnostic("CAppBase::ThreadProc() ウィンドウ作成に失敗しました");
        CAppManager::RemoveMessageListener(this);
        DestroyWindowObject();
        // Set only after the window object is gone, because Run reads m_Window as soon as it
        // wakes.
        m_CreateWndEvent.Set();
        m_TimerThread.Stop();
        CAppManager::RemoveApp(this);
        return;
    }
    BringWindowToTop(window->GetHWnd());
    // A frame limit of an end-to-end run ends the application as a forced close.
    platform::SetForcedCloseHandler(&CAppBase::_OnForcedClose, this);
    m_CreateWndEvent.Set();
    Main();
    OnExit();
    // The handler holds a plain pointer to this object, so it is withdrawn before the window goes.
    platform::SetForcedCloseHandler(nullptr, nullptr);
    window->Destroy();
    PumpMessages();
    m_TimerThread.Stop();
    if (m_QuitOnDestroy) CThreadRegistry::GetInstance()->StopAllAndWait();
    Stop();
    CAppManager::RemoveMessageListener(this);
    CAppManager::RemoveApp(this);
}

bool CAppBase::SetFullScreen(int bitsPerPixel)
{
    IWindow* window = m_Window.load();
    return window != nullptr && window->SetFullScreen(bitsPerPixel);
}

bool CAppBase::IsDisplayModeSupported(int bitsPerPixel)
{
    IWindow* window = m_Window.load();
    return window != nullptr && window->IsDisplayModeSupported(bitsPerPixel);
}

bool CAppBase::IsFullScreen()
{
    IWindow* window = m_Window.load();
    return window != nullptr && window->IsFullScreen();
}

int CAppBase::GetFullScreenBpp()
{
    IWindow* window = m_Window.load();
    return window ? window->GetFullScreenBpp() : 0;
}

void CAppWindow::OnFullScreenChanged(int bitsPerPixel)
{
    if (m_App != nullptr) m_App->OnFullScreenChanged(bitsPerPixel);
}

// Joins while the CApp part still exists, since the body calls virtual functions such as OnExit;
// in the base destructor they would no longer reach the overrides of CApp.
CApp::~CApp() { _StopAndJoin(); }

void CApp::CreateWindowObject()
{
    DestroyWindowObject();
    SetWindowObject(new (std::nothrow) CAppWindow(this));
}
