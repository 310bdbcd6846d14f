// Mouse input: the window's mouse messages latched as they arrive, turned into a per-frame state by
// Update (once per frame, right after the message pump): held, pressed and released for the left,
// right and middle buttons, wheel steps and the cursor. A lock for milliseconds or frames makes the
// button and wheel queries answer nothing, so that a click that ended one screen does not act on
// the next.
#pragma once

#include "platform/types.h"
#include "runtime/app_interfaces.h"
#include "runtime/stopwatch.h"

class IMouse {
public:
    virtual bool Update() = 0;
    virtual bool SetCursorPos(const POINT& point) = 0;
    virtual bool SetCursorPos(int x, int y) = 0;
    virtual POINT* GetCursorPos(POINT* point) = 0;
    virtual void GetCursorPos(int& x, int& y) = 0;
    virtual bool IsLeftHeld() = 0;
    virtual bool IsRightHeld() = 0;
    virtual bool IsMiddleHeld() = 0;
    virtual bool IsLeftPressed() = 0;
    virtual bool IsRightPressed() = 0;
    virtual bool IsMiddlePressed() = 0;
    virtual bool IsLeftReleased() = 0;
    virtual bool IsRightReleased() = 0;
    virtual bool IsMiddleReleased() = 0;
    // Steps this frame: -1 a step away from the user, +1 towards.
    virtual int GetWheel() = 0;
    virtual void LockMs(DWORD milliseconds) = 0;
    virtual void LockFrames(DWORD frames) = 0;
    virtual bool IsLocked() = 0;
    virtual bool IsValid() = 0;
    virtual ~IMouse() = default;
};

// Built and destroyed on the application thread while the application is registered: it listens
// to the application's window.
class CMouseWin32 : public IMouse, public IMessageListener {
public:
    CMouseWin32();
    ~CMouseWin32() override;

    bool Update() override;
    bool SetCursorPos(const POINT& point) override;
    bool SetCursorPos(int x, int y) override;
    POINT* GetCursorPos(POINT* point) override;
    void GetCursorPos(int& x, int& y) override;
    bool IsLeftHeld() override { return _Held(Left); }
    bool IsRightHeld() override { return _Held(Right); }
    bool IsMiddleHeld() override { return _Held(Middle); }
    bool IsLeftPressed() override { return _Pressed(Left); }
    bool IsRightPressed() override { return _Pressed(Right); }
    bool IsMiddlePressed() override { return _Pressed(Middle); }
    bool IsLeftReleased() override { return _Released(Left); }
    bool IsRightReleased() override { return _Released(Right); }
    bool IsMiddleReleased() override { return _Released(Middle); }
    int GetWheel() override { return IsLocked() ? 0 : m_Wheel; }
    void LockMs(DWORD milliseconds) override;
    void LockFrames(DWORD frames) override;
    bool IsLocked() override { return m_LockMode != 0; }
    bool IsValid() override { return true; }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    CMouseWin32(const CMouseWin32&) = delete;
    CMouseWin32& operator=(const CMouseWin32&) = delete;

private:
    enum Button { Left, Right, Middle, ButtonCount };

    bool _Held(Button b) { return !IsLocked() && m_HeldHistory[b][m_Index]; }
    bool _Pressed(Button b) { return !IsLocked() && m_HeldHistory[b][m_Index] && !m_HeldHistory[b][1 - m_Index]; }
    bool _Released(Button b) { return !IsLocked() && m_HeldHistory[b][1 - m_Index] && !m_HeldHistory[b][m_Index]; }
    void _ButtonDown(Button b);
    void _ClearAll();
    bool _ConvertsToClient();

    HWND m_hWnd = nullptr;
    IWindow* m_Window = nullptr;
    int m_Index = 0;
    bool m_HeldHistory[ButtonCount][2] = {};
    int m_Wheel = 0;
    int m_LockMode = 0;  // 0 none, 1 milliseconds, 2 frames
    DWORD m_LockAmount = 0;
    CStopwatch m_LockStopwatch;
    bool m_Down[ButtonCount] = {};
    bool m_PressedLatch[ButtonCount] = {};
    int m_WheelAccumulator = 0;
};

// The facade the game holds; without an implementation it answers false, 0 and (0, 0).
class CMouse : public IMouse {
public:
    CMouse();
    ~CMouse() override;

    bool Update() override;
    bool SetCursorPos(const POINT& point) override;
    bool SetCursorPos(int x, int y) override;
    POINT* GetCursorPos(POINT* point) override;
    void GetCursorPos(int& x, int& y) override;
    bool IsLeftHeld() override { return IsValid() && m_Impl->IsLeftHeld(); }
    bool IsRightHeld() override { return IsValid() && m_Impl->IsRightHeld(); }
    bool IsMiddleHeld() override { return IsValid() && m_Impl->IsMiddleHeld(); }
    bool IsLeftPressed() override { return IsValid() && m_Impl->IsLeftPressed(); }
    bool IsRightPressed() override { return IsValid() && m_Impl->IsRightPressed(); }
    bool IsMiddlePressed() override { return IsValid() && m_Impl->IsMiddlePressed(); }
    bool IsLeftReleased() override { return IsValid() && m_Impl->IsLeftReleased(); }
    bool IsRightReleased() override { return IsValid() && m_Impl->IsRightReleased(); }
    bool IsMiddleReleased() override { return IsValid() && m_Impl->IsMiddleReleased(); }
    int GetWheel() override { return IsValid() ? m_Impl->GetWheel() : 0; }
    void LockMs(DWORD milliseconds) override;
    void LockFrames(DWORD frames) override;
    bool IsLocked() override { return IsValid() && m_Impl->IsLocked(); }
    bool IsValid() override { return m_Impl != nullptr && m_Impl->IsValid(); }

    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

protected:
    CMouseWin32* m_Impl = nullptr;
};
