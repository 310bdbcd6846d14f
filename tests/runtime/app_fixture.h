// Helpers for tests of the application, its window and its input: an application instance, a
// stand-in IApp registered for the test's thread with a real window made on that thread, and a
// message pump.
#pragma once

#include <gtest/gtest.h>

#include "platform/user/message.h"
#include "runtime/app_instance.h"
#include "runtime/app_manager.h"
#include "runtime/main_window.h"
#include "runtime/timer_thread.h"

namespace testing_support {

inline void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// An application that is only a window object on the calling thread.
class WindowOnlyApp : public IApp {
public:
    explicit WindowOnlyApp(IWindow* window) : m_Window(window) {}
    void Main() override {}
    bool Run() override { return true; }
    bool PostClose() override { return PostMessageA(GetHWnd(), WM_CLOSE, 0, 0) != FALSE; }
    bool ForceClose() override { return PostClose(); }
    bool Continue() override
    {
        PumpMessages();
        return !m_Stopped;
    }
    void Stop() override { m_Stopped = true; }
    IWindow* GetWindow() override { return m_Window; }
    HWND GetHWnd() override { return m_Window ? m_Window->GetHWnd() : nullptr; }
    CTimerThread* GetTimerThread() override { return nullptr; }

private:
    IWindow* m_Window;
    bool m_Stopped = false;
};

// An application instance, a main window (800x600 client, shown, active) and its registration.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWindowParams params;
        params.m_Style |= WS_MAXIMIZEBOX;
        ASSERT_TRUE(m_Window.Create(params));
        CAppManager::SetApp(&m_App);
        PumpMessages();
    }
    void TearDown() override
    {
        CAppManager::RemoveApp(&m_App);
        m_Window.Destroy();
    }
    HWND Window() { return m_Window.GetHWnd(); }

    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
    CMainWindow m_Window;
    WindowOnlyApp m_App{&m_Window};
};

}  // namespace testing_support
