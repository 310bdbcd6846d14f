/*
 * Gathers button and wheel messages between frames and turns them into the state the queries read.
 * OnMessage writes only the raw side: down flags, press latches and the wheel sum. Update first
 * ages the lock, then either clears everything for an inactive window or moves the raw side into
 * the wheel count and the newer slot of a two-slot history. Pressed and released compare those two
 * slots, so a second Update in one frame would erase the edge. CMouse forwards to the listener
 * object it owns.
 */
#include "runtime/mouse.h"

#include <new>

#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

CMouseWin32::CMouseWin32()
{
    m_hWnd = CAppManager::GetHWnd();
    if (IApp* app = CAppManager::GetApp()) m_Window = app->GetWindow();
    _ClearAll();
    CAppManager::AddMessageListener(this);
}

CMouseWin32::~CMouseWin32() { CAppManager::RemoveMessageListener(this); }

void CMouseWin32::_ClearAll()
{
    for (int b = 0; b < ButtonCount; ++b) {
        m_HeldHistory[b][0] = m_HeldHistory[b][1] = false;
        m_Down[b] = false;
        m_PressedLatch[b] = false;
    }
    m_Wheel = 0;
    m_WheelAccumulator = 0;
    m_Index = 0;
}

void CMouseWin32::_ButtonDown(Button b)
{
    // Only a change from up to down latches, so a repeated down message counts as no new press.
    if (!m_Down[b]) m_PressedLatch[b] = true;
    m_Down[b] = true;
}

LRESULT CMouseWin32::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // A release outside the window may send no up message; the flags in the next move then
        // correct the stuck button.
        m_Down[Left] = (wParam & MK_LBUTTON) != 0;
        m_Down[Right] = (wParam & MK_RBUTTON) != 0;
        m_Down[Middle] = (wParam & MK_MBUTTON) != 0;
        break;
    case WM_LBUTTONDOWN: _ButtonDown(Left); break;
    case WM_LBUTTONUP: m_Down[Left] = false; break;
    case WM_RBUTTONDOWN: _ButtonDown(Right); break;
    case WM_RBUTTONUP: m_Down[Right] = false; break;
    case WM_MBUTTONDOWN: _ButtonDown(Middle); break;
    case WM_MBUTTONUP: m_Down[Middle] = false; break;
    // One notch away from the user is +120 and gives 120 / -120 = -1; a move of -240 gives +2.
    case WM_MOUSEWHEEL: m_WheelAccumulator += static_cast<SHORT>(HIWORD(wParam)) / -WHEEL_DELTA; break;
    default: break;
    }
    return 0;  // the other listeners see the message too
}

bool CMouseWin32::Update()
{
    if (m_LockMode == 1) {
        if (m_LockStopwatch.GetTime() >= m_LockAmount) m_LockMode = 0;
    } else if (m_LockMode == 2) {
        // LockFrames(2) stays locked through two updates (2 to 1, 1 to 0) and ends at the start of
        // the third.
        if (m_LockAmount == 0) {
            m_LockMode = 0;
        } else {
            --m_LockAmount;
        }
    }
    // _ClearAll leaves the lock alone and empties both history slots, so losing focus reports no
    // release.
    if (m_Window != nullptr && !m_Window->IsActive()) {
        _ClearAll();
        return true;
    }
    m_Wheel = m_WheelAccumulator;
    m_WheelAccumulator = 0;
    // The slot written last time becomes the previous frame; the other is overwritten below.
    m_Index = 1 - m_Index;
    for (int b = 0; b < ButtonCount; ++b) {
        // A click whose down and up both came since the last update still holds for this frame.
        m_HeldHistory[b][m_Index] = m_Down[b] || m_PressedLatch[b];
        m_PressedLatch[b] = false;
    }
    if (m_hWnd != nullptr) {
        RECT client{0, 0, 0, 0};
        GetClientRect(m_hWnd, &client);
        POINT p{0, 0};
        GetCursorPos(&p);
        // p is in client coordinates: for a width of 800, x from 0 to 799 is inside.
        if (p.x < 0 || p.x >= client.right - client.left || p.y < 0 || p.y >= client.bottom - client.top) _ClearAll();
    }
    return true;
}

bool CMouseWin32::_ConvertsToClient() { return m_hWnd != nullptr && (m_Window == nullptr || !m_Window->IsFullScreen()); }

POINT* CMouseWin32::GetCursorPos(POINT* point)
{
    if (point == nullptr) return nullptr;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // In full screen the screen's coordinates are the client's.
    if (_ConvertsToClient()) ScreenToClient(m_hWnd, &p);
    *point = p;
    return point;
}

void CMouseWin32::GetCursorPos(int& x, int& y)
{
    POINT p{0, 0};
    GetCursorPos(&p);
    x = p.x;
    y = p.y;
}

bool CMouseWin32::SetCursorPos(const POINT& point)
{
    POINT p = point;
    if (_ConvertsToClient()) ClientToScreen(m_hWnd, &p);
    return ::SetCursorPos(p.x, p.y) != FALSE;
}

bool CMouseWin32::SetCursorPos(int x, int y) { return SetCursorPos(POINT{x, y}); }

void CMouseWin32::LockMs(DWORD milliseconds)
{
    // Zero ends a lock of either kind; another value replaces the running one, since both kinds
    // share m_LockAmount.
    if (milliseconds == 0) {
        m_LockMode = 0;
        return;
    }
    m_LockMode = 1;
    m_LockAmount = milliseconds;
    m_LockStopwatch.Restart();
}

void CMouseWin32::LockFrames(DWORD frames)
{
    if (frames == 0) {
        m_LockMode = 0;
        return;
    }
    m_LockMode = 2;
    m_LockAmount = frames;
}

CMouse::CMouse()
{
    delete m_Impl;
    m_Impl = new (std::nothrow) CMouseWin32;
}

CMouse::~CMouse() { delete m_Impl; }

bool CMouse::Update() { return IsValid() && m_Impl->Update(); }
bool CMouse::SetCursorPos(const POINT& point) { return IsValid() && m_Impl->SetCursorPos(point); }
bool CMouse::SetCursorPos(int x, int y) { return IsValid() && m_Impl->SetCursorPos(x, y); }

POINT* CMouse::GetCursorPos(POINT* point)
{
    if (IsValid()) return m_Impl->GetCursorPos(point);
    if (point != nullptr) *point = POINT{0, 0};
    return point;
}

void CMouse::GetCursorPos(int& x, int& y)
{
    x = 0;
    y = 0;
    if (IsValid()) m_Impl->GetCursorPos(x, y);
}

void CMouse::LockMs(DWORD milliseconds)
{
    if (IsValid()) m_Impl->LockMs(milliseconds);
}

void CMouse::LockFrames(DWORD frames)
{
    if (IsValid()) m_Impl->LockFrames(frames);
}
