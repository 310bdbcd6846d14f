/*
 * Finds key edges by comparing two snapshots of the key state. Update flips between the buffers,
 * and the queries read the current one, the previous one or both. The facade passes each call to
 * its implementation and answers false when it has none. A second Update within a frame would
 * overwrite the older snapshot and lose that frame's edges.
 */
#include "runtime/keyboard.h"

#include <cstring>
#include <new>

#include "platform/user/input.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

CKeyboardWin32::CKeyboardWin32()
{
    if (IApp* app = CAppManager::GetApp()) m_Window = app->GetWindow();
}

void CKeyboardWin32::_Clear()
{
    m_Index = 0;
    std::memset(m_Buffers, 0, sizeof(m_Buffers));
}

bool CKeyboardWin32::Update()
{
    // The lock is counted before the activity test, so it also runs out while the window is
    // inactive.
    if (m_LockMode == 1) {
        if (m_LockStopwatch.GetTime() >= m_LockAmount) m_LockMode = 0;
    } else if (m_LockMode == 2) {
        if (m_LockAmount == 0) {
            m_LockMode = 0;
        } else {
            --m_LockAmount;
        }
    }
    if (m_Window != nullptr && !m_Window->IsActive()) {
        // While inactive nothing is held: a key still down on return gives a pressed edge.
        _Clear();
        return true;
    }
    // Flipped before reading, so that the last frame's state survives in the other buffer.
    m_Index = 1 - m_Index;
    if (GetKeyboardState(m_Buffers[m_Index])) return true;
    // Both buffers are emptied, so a failed read gives no false release edge.
    _Clear();
    return false;
}

int CKeyboardWin32::_Swap(int virtualKey)
{
    if ((virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON) && GetSystemMetrics(SM_SWAPBUTTON) != 0) {
        return virtualKey == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    }
    return virtualKey;
}

bool CKeyboardWin32::IsHeld(int virtualKey)
{
    if (IsLocked()) return false;
    const int vk = _Swap(virtualKey);
    return (m_Buffers[m_Index][vk] & 0x80) != 0;
}

bool CKeyboardWin32::IsPressed(int virtualKey)
{
    // Update goes on reading during a lock, so a key held until the lock ends gives no pressed
    // edge then.
    if (IsLocked()) return false;
    const int vk = _Swap(virtualKey);
    // Bit 0x80 means down: 0x00 before and 0x81 now is a press, 0x81 in both is only held.
    return (m_Buffers[m_Index][vk] & 0x80) != 0 && (m_Buffers[1 - m_Index][vk] & 0x80) == 0;
}

bool CKeyboardWin32::IsReleased(int virtualKey)
{
    if (IsLocked()) return false;
    const int vk = _Swap(virtualKey);
    return (m_Buffers[1 - m_Index][vk] & 0x80) != 0 && (m_Buffers[m_Index][vk] & 0x80) == 0;
}

void CKeyboardWin32::LockMs(DWORD milliseconds)
{
    if (milliseconds == 0) {
        m_LockMode = 0;
        return;
    }
    m_LockMode = 1;
    m_LockAmount = milliseconds;
    m_LockStopwatch.Restart();
}

void CKeyboardWin32::LockFrames(DWORD frames)
{
    if (frames == 0) {
        m_LockMode = 0;
        return;
    }
    m_LockMode = 2;
    m_LockAmount = frames;
}

CKeyboard::CKeyboard()
{
    delete m_Impl;
    m_Impl = new (std::nothrow) CKeyboardWin32;
}

CKeyboard::~CKeyboard() { delete m_Impl; }

void CKeyboard::LockMs(DWORD milliseconds)
{
    if (IsValid()) m_Impl->LockMs(milliseconds);
}

void CKeyboard::LockFrames(DWORD frames)
{
    if (IsValid()) m_Impl->LockFrames(frames);
}
