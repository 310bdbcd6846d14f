// The application: its own thread, its main window, its timer thread. The main thread calls Run,
// which starts the application thread and waits until the window exists; from then on the
// application thread does everything: it creates the window, registers the application with
// CAppManager, runs Main (the game's main loop) and tears everything down when the loop ends. The
// application listens to its own window: WM_CLOSE becomes a close question and a stop.
#pragma once

#include <atomic>

#include "platform/types.h"
#include "runtime/app_interfaces.h"
#include "runtime/event.h"
#include "runtime/lock.h"
#include "runtime/main_window.h"
#include "runtime/thread.h"
#include "runtime/timer_thread.h"

class CAppBase : public IApp, public IMessageListener {
public:
    CAppBase();
    ~CAppBase() override;

    // IApp.
    void Main() override;
    bool Run() override;
    bool PostClose() override;
    bool ForceClose() override;
    bool Continue() override;
    void Stop() override;
    IWindow* GetWindow() override { return m_Window.load(); }
    HWND GetHWnd() override;
    CTimerThread* GetTimerThread() override { return &m_TimerThread; }

    virtual void SetQuitOnDestroy(bool quit) { m_QuitOnDestroy = quit; }
    virtual bool IsQuitOnDestroy() { return m_QuitOnDestroy; }
    virtual void OnPreCreateWindow() {}
    virtual void OnSetupWindow(CWindowParams&) {}
    virtual void OnPostCreateWindow() {}  // the system never calls it
    virtual void OnExit() {}
    virtual bool CanClose() { return true; }
    // Dispatches every message of the thread until none is left (WM_QUIT too: it ends nothing).
    virtual void PumpMessages();
    virtual void CreateWindowObject();
    virtual void DestroyWindowObject();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool SetFullScreen(int bitsPerPixel);
    bool IsDisplayModeSupported(int bitsPerPixel);
    bool IsFullScreen();
    int GetFullScreenBpp();

    // The application thread, as a thread (its registry entry, its id).
    CThread& GetThread() { return m_Thread; }

    static constexpr DWORD CreateWindowTimeout = 10000;

    CAppBase(const CAppBase&) = delete;
    CAppBase& operator=(const CAppBase&) = delete;

protected:
    // The application thread's body.
    virtual void ThreadProc();
    void SetWindowObject(IWindow* window) { m_Window = window; }
    // Stops the application thread and joins it once its body has ended.
    void _StopAndJoin();

private:
    // The thread part. It is a member rather than a base because the application's Run (start and
    // wait) and the thread's Run (the body) share a name; stopping it stops the application.
    class CAppThread : public CThread {
    public:
        explicit CAppThread(CAppBase* owner) : m_Owner(owner) {}
        void Run() override { m_Owner->ThreadProc(); }
        void Stop() override { m_Owner->Stop(); }
        void StopThread() { CThread::Stop(); }

    private:
        CAppBase* m_Owner;
    };

    static void _OnForcedClose(void* app);

    CAppThread m_Thread;  // first: destroyed last
    std::atomic<IWindow*> m_Window{nullptr};
    CTimerThread m_TimerThread;
    CEvent m_CreateWndEvent;
    std::atomic<bool> m_ForcedClose{false};
    bool m_QuitOnDestroy = true;
    CCriticalSection m_CloseLock;
    // Set when the body ends. A join waits for it first: the join forgets the thread's id, by
    // which the body's own StopAllAndWait at its end knows itself among the registered threads.
    CManualEvent m_ThreadEndedEvent;
    std::atomic<bool> m_ThreadStarted{false};

    static bool s_CloseQuery;  // a close question is open (guarded by the close locks)
};

class CApp;

// The window of a CApp: reports full-screen switches to the application.
class CAppWindow : public CMainWindow {
public:
    explicit CAppWindow(CApp* app) : m_App(app) {}
    void OnFullScreenChanged(int bitsPerPixel) override;

private:
    CApp* m_App;
};

class CApp : public CAppBase {
public:
    CApp() = default;
    ~CApp() override;
    void CreateWindowObject() override;
    // After each switch between window and full screen: the bits per pixel, 0 for the window.
    virtual void OnFullScreenChanged(int) {}
};
