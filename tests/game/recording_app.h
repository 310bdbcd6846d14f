// The application the game's screen tests run under on their own thread: only a window whose
// messages each pass pumps, and a record of the forced close the game asks for.
#pragma once

#include "platform/user/message.h"
#include "runtime/app_interfaces.h"

namespace game_test {

inline void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class RecordingApp : public IApp {
public:
    explicit RecordingApp(IWindow* window) : m_Window(window) {}
    void Main() override {}
    bool Run() override { return true; }
    bool PostClose() override { return true; }
    bool ForceClose() override
    {
        ++m_ForcedCloses;
        return true;
    }
    bool Continue() override
    {
        PumpMessages();
        return !m_Stopped;
    }
    void Stop() override { m_Stopped = true; }
    IWindow* GetWindow() override { return m_Window; }
    HWND GetHWnd() override { return m_Window ? m_Window->GetHWnd() : nullptr; }
    CTimerThread* GetTimerThread() override { return nullptr; }

    int m_ForcedCloses = 0;

private:
    IWindow* m_Window;
    bool m_Stopped = false;
};

}  // namespace game_test
