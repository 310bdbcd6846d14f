// Keyboard input: once per frame (after the message pump) Update copies the application thread's
// key state into one of two buffers and compares it with the previous frame's: held, pressed in
// this frame, released in this frame, for every virtual key 0 to 255. A lock for milliseconds or
// frames makes every query answer false.
#pragma once

#include "platform/types.h"
#include "runtime/app_interfaces.h"
#include "runtime/stopwatch.h"

class IKeyboard {
public:
    virtual bool Update() = 0;
    virtual bool IsHeld(int virtualKey) = 0;
    virtual bool IsPressed(int virtualKey) = 0;
    virtual bool IsReleased(int virtualKey) = 0;
    virtual void LockMs(DWORD milliseconds) = 0;
    virtual void LockFrames(DWORD frames) = 0;
    virtual bool IsLocked() = 0;
    virtual bool IsValid() = 0;
    virtual ~IKeyboard() = default;
};

// Reads the key state of the calling thread: build it, update it and ask it on the application
// thread.
class CKeyboardWin32 : public IKeyboard {
public:
    CKeyboardWin32();

    bool Update() override;
    bool IsHeld(int virtualKey) override;
    bool IsPressed(int virtualKey) override;
    bool IsReleased(int virtualKey) override;
    void LockMs(DWORD milliseconds) override;
    void LockFrames(DWORD frames) override;
    bool IsLocked() override { return m_LockMode != 0; }
    bool IsValid() override { return true; }

    static constexpr int BufferSize = 260;

private:
    static int _Swap(int virtualKey);
    void _Clear();

    IWindow* m_Window = nullptr;
    int m_Index = 0;
    BYTE m_Buffers[2][BufferSize] = {};
    int m_LockMode = 0;  // 0 none, 1 milliseconds, 2 frames
    DWORD m_LockAmount = 0;
    CStopwatch m_LockStopwatch;
};

// The facade the game holds; without an implementation every query answers false.
class CKeyboard : public IKeyboard {
public:
    CKeyboard();
    ~CKeyboard() override;

    bool Update() override { return IsValid() && m_Impl->Update(); }
    bool IsHeld(int virtualKey) override { return IsValid() && m_Impl->IsHeld(virtualKey); }
    bool IsPressed(int virtualKey) override { return IsValid() && m_Impl->IsPressed(virtualKey); }
    bool IsReleased(int virtualKey) override { return IsValid() && m_Impl->IsReleased(virtualKey); }
    void LockMs(DWORD milliseconds) override;
    void LockFrames(DWORD frames) override;
    bool IsLocked() override { return IsValid() && m_Impl->IsLocked(); }
    bool IsValid() override { return m_Impl != nullptr && m_Impl->IsValid(); }

    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

protected:
    CKeyboardWin32* m_Impl = nullptr;
};
