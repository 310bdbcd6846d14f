/*
 * Switches one window between its normal frame and a borderless full screen, and steers the switch
 * from system commands. WndProc first serves the pop-up, then offers a message to _HandleMessage,
 * OnMessage and the listeners, where the first answer other than 0 ends the chain. SetFullScreen
 * does the switch both ways. The saved depth and its flag carry a minimised full screen over to
 * the next restore or maximise. The menu bar is one handle that moves between the window and the
 * pop-up.
 */
#include "runtime/main_window.h"

#include "platform/user/display.h"
#include "platform/user/message.h"

CMainWindow::~CMainWindow()
{
    // The pop-up and the full screen go with the window while this is still a main window.
    CMainWindow::Destroy();
}

bool CMainWindow::Create(CWindowParams& params)
{
    CCriticalLock lock(&WindowLock());
    // Armed before the window is created, since its first erase message may come at once.
    m_EraseOnce = true;
    return _Create(params);
}

void CMainWindow::_DestroyMenuPopup()
{
    if (m_hPopup != nullptr) {
        // The menu is detached first, because DestroyWindow also destroys a menu still attached,
        // and the main window needs this one again.
        SetMenu(m_hPopup, nullptr);
        DestroyWindow(m_hPopup);
    }
    m_hPopup = nullptr;
    m_PopupWidth = 0;
    m_PopupHeight = 0;
}

void CMainWindow::Destroy()
{
    CCriticalLock lock(&WindowLock());
    _DestroyMenuPopup();
    // Cleared before SetFullScreen(0), so that _HideMenuPopup finds nothing open and does not
    // activate a window about to be destroyed.
    m_PopupOpen = false;
    SetFullScreen(0);
    _Destroy();
    m_WasFullScreen = false;
    m_SavedBpp = 0;
}

bool CMainWindow::IsActive()
{
    const HWND active = GetActiveWindow();
    if (active == nullptr) return false;
    // In full screen the open pop-up may hold the activation instead of the main window, and that
    // still counts as active.
    if (IsFullScreen()) return active == m_hWnd || m_PopupOpen;
    return active == m_hWnd;
}

bool CMainWindow::SetFullScreen(int bitsPerPixel)
{
    if (m_ChangeDisplay == nullptr) return false;
    if (bitsPerPixel == 0) {
        m_FullScreenBpp = 0;
        if (!IsFullScreen()) return true;
        _HideMenuPopup();
        // The display mode is reset before the metrics are read, so that centring uses the
        // desktop's size and not the full-screen one.
        m_ChangeDisplay->Reset();
        RECT r;
        _OuterRect(r);
        if (m_hMenu != nullptr) SetMenu(m_hWnd, m_hMenu);
        int x = m_Params.m_X;
        int y = m_Params.m_Y;
        if (m_Params.m_Center) {
            // r.left - r.right is the negative outer width: on a 1920 wide screen, -8 to 808 gives
            // (1920 - 816) / 2 = 552.
            x = (GetSystemMetrics(SM_CXSCREEN) + r.left - r.right) / 2;
            y = (GetSystemMetrics(SM_CYSCREEN) + r.top - r.bottom) / 2;
        }
        SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(m_Params.m_Style)));
        SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(static_cast<LONG>(m_Params.m_ExStyle)));
        // SWP_FRAMECHANGED makes the new styles take effect; without it the old frame could stay.
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
        InvalidateRect(m_hWnd, nullptr, FALSE);
        OnFullScreenChanged(GetFullScreenBpp());
        return true;
    }
    m_FullScreenBpp = bitsPerPixel;
    if (m_hMenu != nullptr) SetMenu(m_hWnd, nullptr);
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(WS_POPUP | WS_VISIBLE)));
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_Params.m_Width, m_Params.m_Height, SWP_FRAMECHANGED);
    if (m_ChangeDisplay->ChangeDisplay(m_Params.m_Width, m_Params.m_Height, bitsPerPixel)) {
        InvalidateRect(m_hWnd, nullptr, FALSE);
        OnFullScreenChanged(GetFullScreenBpp());
        return true;
    }
    SetFullScreen(0);
    return false;
}

void CMainWindow::OnFullScreenChanged(int) {}

LRESULT CMainWindow::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pop-up shares the main window's class and object, so its messages are told apart by
    // handle. Closing it or choosing from its menus acts on the main window, and the answer 1
    // keeps the default procedure from closing the pop-up alone.
    if (m_hPopup != nullptr && window == m_hPopup) {
        switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_CLOSE:
        case WM_COMMAND:
        case WM_SYSCOMMAND: SendMessageA(m_hWnd, message, wParam, lParam); return 1;
        default: return DefWindowProcA(window, message, wParam, lParam);
        }
    }
    // Maximising is the switch to full screen: it never reaches the default procedure.
    const bool allowDefault = !(message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE);
    LRESULT result = _HandleMessage(window, message, wParam, lParam);
    if (result != 0) return result;
    result = OnMessage(window, message, wParam, lParam);
    if (result != 0) return result;
    return m_Listeners.Dispatch(window, message, wParam, lParam, m_SavedProc, allowDefault);
}

void CMainWindow::_RestoreFullScreen()
{
    // The flag is used up here, so a later maximise from the window takes the desktop's depth
    // again.
    m_WasFullScreen = false;
    ShowWindow(m_hWnd, SW_MAXIMIZE);
    SetFullScreen(m_SavedBpp);
}

LRESULT CMainWindow::_HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATEAPP:
        // IsActive counts an open pop-up as active, so moving the activation to it does not end
        // the full screen.
        if (!IsActive() && IsFullScreen() && m_ChangeDisplay != nullptr && m_ChangeDisplay->GetKind() == 1) SetFullScreen(0);
        return 0;
    case WM_ERASEBKGND:
        // The first erase after Create passes on down the chain and may paint the background.
        // Later ones answer 1, already erased, which avoids flicker under the drawn picture.
        if (m_EraseOnce) {
            m_EraseOnce = false;
            return 0;
        }
        return 1;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself: a double click on the caption sends
        // 0xF032, which must still match SC_MAXIMIZE, 0xF030.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            if (!IsFullScreen()) return 0;
            // Flag and depth are saved before SetFullScreen(0) resets the depth.
            m_WasFullScreen = true;
            m_SavedBpp = GetFullScreenBpp();
            ShowWindow(m_hWnd, SW_MINIMIZE);
            SetFullScreen(0);
            return 1;
        case SC_MAXIMIZE:
            // A window minimised out of full screen returns at its saved depth, even if the
            // desktop's differs.
            if (!IsFullScreen() && m_WasFullScreen && m_SavedBpp != 0) {
                _RestoreFullScreen();
                return 1;
            }
            if (IsFullScreen()) return 0;
            if (CWindow::IsIconic()) ShowWindow(m_hWnd, SW_MAXIMIZE);
            // The desktop's depth, as the screen's device context reports it.
            SetFullScreen(platform::GetDisplayBitsPerPixel());
            return 1;
        case SC_RESTORE:
            // Three cases: a visible full screen drops to the window, a window minimised out of
            // full screen goes back to it, and anything else answers 0 for the normal restore.
            if (!CWindow::IsIconic() && IsFullScreen()) {
                SetFullScreen(0);
                return 1;
            }
            if (IsFullScreen()) return 0;
            if (m_WasFullScreen && m_SavedBpp != 0) {
                _RestoreFullScreen();
                return 1;
            }
            return 0;
        default: return 0;
        }
    case WM_MOUSEMOVE:
        if (IsFullScreen()) {
            const unsigned y = HIWORD(static_cast<DWORD_PTR>(lParam));
            if (m_PopupOpen) {
                // Rows 0 and 1 open the pop-up, and the first row below it closes it: with a
                // height of 58, row 57 keeps it and row 58 closes it.
                if (y >= static_cast<unsigned>(m_PopupHeight)) _HideMenuPopup();
            } else if (y <= 1) {
                _ShowMenuPopup();
            }
        }
        return 0;
    default: return 0;
    }
}

void CMainWindow::_ShowMenuPopup()
{
    if (!m_PopupOpen) {
        _CreateMenuPopup();
        if (m_hPopup != nullptr) {
            ShowWindow(m_hPopup, SW_SHOW);
            BringWindowToTop(m_hPopup);
        }
    }
    // Set even if the creation failed. The height is then 0, so the next mouse move closes it
    // again and a later one at the top edge can retry.
    m_PopupOpen = true;
}

void CMainWindow::_CreateMenuPopup()
{
    _DestroyMenuPopup();
    // Created without WS_VISIBLE, so it appears only when _ShowMenuPopup shows it, with its menu
    // in place.
    const DWORD style = (m_Params.m_Style & ~WS_VISIBLE) | WS_MAXIMIZE;
    // A client area of height 0 leaves just the caption, borders and menu bar: a top of -50 and a
    // bottom of 8 give a height of 58.
    RECT r{0, 0, m_Params.m_Width, 0};
    AdjustWindowRectEx(&r, style, m_hMenu != nullptr ? TRUE : FALSE, WS_EX_TOPMOST);
    m_PopupWidth = m_Params.m_Width;
    m_PopupHeight = r.bottom - r.top;
    m_hPopup = CreateWindowExA(WS_EX_TOPMOST, m_Params.m_WndClass.lpszClassName, m_Params.m_Title.c_str(), style, 0, 0,
                               m_PopupWidth, m_PopupHeight, m_hWnd, nullptr, m_Params.m_WndClass.hInstance, nullptr);
    if (m_hPopup == nullptr) {
        m_PopupWidth = 0;
        m_PopupHeight = 0;
        return;
    }
    SetWindowPos(m_hPopup, nullptr, 0, 0, m_PopupWidth, m_PopupHeight, SWP_NOZORDER);
    // Without the Move command the pop-up cannot be dragged from the top edge.
    DeleteMenu(GetSystemMenu(m_hPopup, FALSE), static_cast<UINT>(SC_MOVE), MF_BYCOMMAND);
    if (m_hMenu != nullptr) SetMenu(m_hPopup, m_hMenu);
    // Stored as an IWindow pointer, so code reading it back must cast to that same type.
    SetWindowLongA(m_hPopup, GWL_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<IWindow*>(this)));
}

void CMainWindow::_HideMenuPopup()
{
    if (m_PopupOpen) {
        _DestroyMenuPopup();
        // Destroying the pop-up may leave another window active, so the main window takes the
        // activation back.
        SetActiveWindow(m_hWnd);
    }
    m_PopupOpen = false;
}
