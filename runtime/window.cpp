/*
 * Creates a Win32 window, ties it to its object and carries its messages there. The class
 * procedure finds the object through the window's user data and calls its WndProc, which asks
 * OnMessage, then the listeners, then the control's saved procedure or the default one; the first
 * non-zero answer from the hook or a listener ends the search. Predefined controls are subclassed
 * after creation, while other classes are registered with the class procedure from the start.
 * m_Params describes the current window and is what the Apply methods and the return from full
 * screen work from.
 */
#include "runtime/window.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/user/message.h"
#include "runtime/change_display.h"

// The listener chain.

void CMessageListenerList::Add(IMessageListener* listener)
{
    CCriticalLock lock(&m_Lock);
    m_Listeners.push_back(listener);
}

void CMessageListenerList::Remove(IMessageListener* listener)
{
    CCriticalLock lock(&m_Lock);
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void CMessageListenerList::Clear()
{
    CCriticalLock lock(&m_Lock);
    m_Listeners.clear();
}

LRESULT CMessageListenerList::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC savedProcedure,
                                       bool allowDefault)
{
    {
        // Held while the listeners run, so a nested message on this thread re-enters it and
        // another thread's Add or Remove waits for the outermost dispatch.
        CCriticalLock lock(&m_Lock);
        // Index and size are read afresh on each turn, so a listener that adds another while
        // answering does not invalidate the loop, and the new one is asked in the same dispatch.
        for (size_t i = 0; i < m_Listeners.size(); ++i) {
            const LRESULT result = m_Listeners[i]->OnMessage(window, message, wParam, lParam);
            if (result != 0) return result;
        }
    }
    if (!allowDefault) return 0;
    // Default handling can run for long, as when the user drags the frame, so it must not hold up
    // other threads that change the list. A saved procedure exists only for subclassed controls.
    if (savedProcedure != nullptr) return CallWindowProcA(savedProcedure, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window object.

CWindow::CWindow()
{
    // A fresh record carries usable defaults such as 800 by 600; an object without a window keeps
    // an empty one, as after Destroy.
    m_Params.Reset();
    _CreateDisplayChanger(0);
}

CWindow::~CWindow()
{
    // The window's own Destroy: the object is no longer any derived class here.
    CWindow::Destroy();
    // Must follow Destroy, which needs the changer to leave full screen.
    _DestroyDisplayChanger();
}

// The match is exact and case-sensitive: "EDIT" answers true, "Edit" and null answer false.
bool CWindow::IsSystemClass(const char* className)
{
    static const char* const names[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR", "STATIC"};
    if (className == nullptr) return false;
    for (const char* name : names) {
        if (std::strcmp(className, name) == 0) return true;
    }
    return false;
}

bool CWindow::Create(CWindowParams& params)
{
    CCriticalLock lock(&m_Lock);
    return _Create(params);
}

// Replaces the window the object may already have. The caller's record is altered too: it receives
// the class procedure and, when centring is asked for, the computed position. A failure ends in
// Destroy, leaving the object empty.
bool CWindow::_Create(CWindowParams& params)
{
    Destroy();
    RECT outer{0, 0, params.m_Width, params.m_Height};
    if (params.m_ClientSize) {
        AdjustWindowRectEx(&outer, params.m_Style, params.m_WndClass.lpszMenuName != nullptr ? TRUE : FALSE, params.m_ExStyle);
    }
    // The adjusted rectangle grows to the left and above zero, so the size is a difference. If the
    // frame turns 800 by 600 into (-8, -31, 808, 608), the outer size is 816 by 639, and on a
    // screen 1920 wide the centred x is (1920 - 816) / 2 = 552.
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    if (params.m_Center) {
        params.m_X = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
        params.m_Y = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
    }
    params.m_WndClass.lpfnWndProc = &CWindow::_ClassWndProc;
    const char* className = params.m_WndClass.lpszClassName;
    const bool system = IsSystemClass(className);
    if (!system) {
        WNDCLASSEXA existing{};
        existing.cbSize = sizeof(existing);
        // A class already registered under this name is used as it is, so a second window of the
        // same class does not fail on registration.
        if (!GetClassInfoExA(params.m_WndClass.hInstance, className, &existing)) {
            // The class gets no default menu: the window attaches its own.
            WNDCLASSEXA record = params.m_WndClass;
            record.lpszMenuName = nullptr;
            if (RegisterClassExA(&record) == 0) {
                Destroy();
                return false;
            }
        }
    }
    // Created hidden, so that nothing shows before the menu and the object pointer are in place.
    // Messages sent during this call, WM_CREATE among them, do not reach the object, because the
    // user data is still null.
    m_hWnd = CreateWindowExA(params.m_ExStyle, className, params.m_Title.c_str(), params.m_Style & ~WS_VISIBLE, params.m_X,
                             params.m_Y, outerWidth, outerHeight, params.m_hParent, system ? params.m_hMenu : nullptr,
                             params.m_WndClass.hInstance, nullptr);
    if (m_hWnd == nullptr) {
        Destroy();
        return false;
    }
    // Has to come before HasMenu, which reads this copy.
    m_Params = params;
    if (!system && HasMenu()) {
        m_hMenu = LoadMenuA(params.m_WndClass.hInstance, params.m_WndClass.lpszMenuName);
        if (m_hMenu != nullptr) {
            SetMenu(m_hWnd, m_hMenu);
        } else {
            // The window goes on without a menu; clearing the name makes HasMenu say so.
            m_Params.m_WndClass.lpszMenuName = nullptr;
        }
    }
    // The cast to IWindow must match the type _ClassWndProc reads back, since a pointer to another
    // base could differ in address.
    SetWindowLongA(m_hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<IWindow*>(this)));
    if (params.m_Focus) SetFocus();
    if (system) {
        // The old procedure is saved before the new one is installed, so the first redirected
        // message can already be passed on to it.
        m_SavedProc = reinterpret_cast<WNDPROC>(GetWindowLongA(m_hWnd, GWL_WNDPROC));
        SetWindowLongA(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::_ClassWndProc));
    }
    if (params.m_Style & WS_VISIBLE) {
        ShowWindow(m_hWnd, SW_SHOW);
        UpdateWindow(m_hWnd);
        BringWindowToTop(m_hWnd);
    }
    return true;
}

void CWindow::Destroy()
{
    CCriticalLock lock(&m_Lock);
    _Destroy();
}

void CWindow::_Destroy()
{
    // Leaves full screen while the window handle is still valid.
    SetFullScreen(0);
    if (m_hWnd != nullptr) {
        SetMenu(m_hWnd, nullptr);  // the menu outlives the window
        DestroyWindow(m_hWnd);
    }
    if (m_hMenu != nullptr) DestroyMenu(m_hMenu);
    // The fields are cleared only now because DestroyWindow sends messages that still pass through
    // this object and may need m_SavedProc.
    m_hWnd = nullptr;
    m_hMenu = nullptr;
    m_SavedProc = nullptr;
    m_Params.Reset();
}

bool CWindow::Show() { return m_hWnd != nullptr && ShowWindow(m_hWnd, SW_SHOW) >= 0; }
bool CWindow::Hide() { return m_hWnd != nullptr && ShowWindow(m_hWnd, SW_HIDE) >= 0; }

bool CWindow::SetStyle(DWORD style)
{
    if (m_hWnd == nullptr) return false;
    if (SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(style))) == 0) return false;
    // Windows caches frame data; SWP_FRAMECHANGED makes it recalculate the frame for the new
    // style.
    return SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED) != FALSE;
}

bool CWindow::SetExStyle(DWORD exStyle)
{
    if (m_hWnd == nullptr) return false;
    if (SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(static_cast<LONG>(exStyle))) == 0) return false;
    return SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED) != FALSE;
}

bool CWindow::SetPosition(int x, int y)
{
    if (m_hWnd == nullptr) return false;
    return SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE) != FALSE;
}

bool CWindow::SetClientSize(int width, int height)
{
    if (m_hWnd == nullptr) return false;
    RECT r{0, 0, width, height};
    // The menu row counts only for a top-level window whose menu is attached at the moment.
    // GetMenu has no defined result for a child window, hence the parent test.
    const bool menu = m_Params.m_hParent == nullptr && HasMenu() && GetMenu(m_hWnd) != nullptr;
    // Reads the live styles, which SetStyle and SetExStyle can change without touching m_Params.
    const DWORD style = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
    if (!AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, exStyle)) return false;
    return SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE) != FALSE;
}

bool CWindow::ApplyStyle() { return SetStyle(m_Params.m_Style); }
bool CWindow::ApplyExStyle() { return SetExStyle(m_Params.m_ExStyle); }
bool CWindow::ApplyClientSize() { return SetClientSize(m_Params.m_Width, m_Params.m_Height); }

bool CWindow::ApplyPosition()
{
    if (m_hWnd == nullptr) return false;
    int x = m_Params.m_X;
    int y = m_Params.m_Y;
    if (m_Params.m_Center) {
        RECT r;
        if (!GetWindowRect(m_hWnd, &r)) return false;
        // Screen width minus window width, halved: 1920 + 100 - 916 = 1104 gives 552. The size is
        // the window's present one, not that in m_Params.
        x = (GetSystemMetrics(SM_CXSCREEN) + r.left - r.right) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) + r.top - r.bottom) / 2;
    }
    return SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE) != FALSE;
}

bool CWindow::GetClientSize(int& width, int& height)
{
    width = 0;
    height = 0;
    RECT r;
    if (m_hWnd == nullptr || !GetClientRect(m_hWnd, &r)) return false;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}

bool CWindow::IsActive()
{
    // GetActiveWindow looks at the calling thread's windows only, so a call from another thread
    // does not find this one. The null test keeps an object without a window from matching.
    const HWND active = GetActiveWindow();
    return active != nullptr && active == m_hWnd;
}

bool CWindow::IsIconic() { return m_hWnd != nullptr && ::IsIconic(m_hWnd) != FALSE; }
bool CWindow::HasMenu() { return m_Params.m_WndClass.lpszMenuName != nullptr; }
bool CWindow::SetFocus() { return m_hWnd != nullptr && ::SetFocus(m_hWnd) != nullptr; }
void CWindow::AddListener(IMessageListener* listener) { m_Listeners.Add(listener); }
void CWindow::RemoveListener(IMessageListener* listener) { m_Listeners.Remove(listener); }

LRESULT CWindow::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT CWindow::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = OnMessage(window, message, wParam, lParam);
    if (result != 0) return result;
    return m_Listeners.Dispatch(window, message, wParam, lParam, m_SavedProc, true);
}

LRESULT CWindow::_ClassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    IWindow* object = reinterpret_cast<IWindow*>(GetWindowLongA(window, GWL_USERDATA));
    if (object != nullptr) return object->WndProc(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

bool CWindow::_OuterRect(RECT& rect)
{
    rect = RECT{0, 0, m_Params.m_Width, m_Params.m_Height};
    return AdjustWindowRectEx(&rect, m_Params.m_Style, m_hMenu != nullptr ? TRUE : FALSE, m_Params.m_ExStyle) != FALSE;
}

bool CWindow::SetFullScreen(int bitsPerPixel)
{
    if (m_ChangeDisplay == nullptr) return false;
    m_FullScreenBpp = bitsPerPixel;
    if (bitsPerPixel == 0) {
        if (IsFullScreen()) {
            // Comes first, so that the screen metrics used for centring below are read after the
            // mode is reset.
            m_ChangeDisplay->Reset();
            if (m_hMenu != nullptr) SetMenu(m_hWnd, m_hMenu);
            RECT r;
            _OuterRect(r);
            int x = m_Params.m_X;
            int y = m_Params.m_Y;
            if (m_Params.m_Center) {
                x = (GetSystemMetrics(SM_CXSCREEN) + r.left - r.right) / 2;
                y = (GetSystemMetrics(SM_CYSCREEN) + r.top - r.bottom) / 2;
            }
            SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(m_Params.m_Style)));
            SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(static_cast<LONG>(m_Params.m_ExStyle)));
            SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
        }
        return true;
    }
    // Only detached: m_hMenu keeps the handle for the way back.
    if (m_hMenu != nullptr) SetMenu(m_hWnd, nullptr);
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(WS_POPUP | WS_VISIBLE)));
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
    // A popup without a frame has a client area equal to its outer size, so it fills a mode of
    // exactly these dimensions.
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_Params.m_Width, m_Params.m_Height, SWP_FRAMECHANGED);
    if (m_ChangeDisplay->ChangeDisplay(m_Params.m_Width, m_Params.m_Height, bitsPerPixel)) return true;
    SetFullScreen(0);
    return false;
}

bool CWindow::IsDisplayModeSupported(int bitsPerPixel)
{
    if (m_ChangeDisplay == nullptr) return false;
    return m_ChangeDisplay->Test(m_Params.m_Width, m_Params.m_Height, bitsPerPixel);
}

void CWindow::SelectDisplayChanger(int kind) { _CreateDisplayChanger(kind); }

bool CWindow::IsFullScreen() { return m_ChangeDisplay != nullptr && m_ChangeDisplay->IsChanged(); }

void CWindow::_CreateDisplayChanger(int kind)
{
    _DestroyDisplayChanger();
    if (kind == 1) {
        m_ChangeDisplay = CreateDirectDrawDisplayChanger();
    } else {
        // A failed allocation leaves null, and the full-screen methods then answer false.
        m_ChangeDisplay = new (std::nothrow) CChangeDisplayWin32API;
    }
}

void CWindow::_DestroyDisplayChanger()
{
    delete m_ChangeDisplay;
    m_ChangeDisplay = nullptr;
}
