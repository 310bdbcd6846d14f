// The application's main window: maximise goes to full screen at the desktop's depth, restore and
// minimise come back, a deactivated full screen drops back to the window with the Win32 API
// changer, and in full screen the top edge shows a pop-up with the caption and the menu bar.
#pragma once

#include "runtime/window.h"

class CMainWindow : public CWindow {
public:
    CMainWindow() = default;
    ~CMainWindow() override;

    bool Create(CWindowParams& params) override;
    void Destroy() override;
    bool IsActive() override;
    bool SetFullScreen(int bitsPerPixel) override;
    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Every switch, with the bits per pixel (0: back to the window).
    virtual void OnFullScreenChanged(int bitsPerPixel);

    HWND GetMenuPopup() const { return m_hPopup; }
    bool IsMenuPopupOpen() const { return m_PopupOpen; }

protected:
    LRESULT _HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void _ShowMenuPopup();
    void _CreateMenuPopup();
    void _HideMenuPopup();
    void _DestroyMenuPopup();
    void _RestoreFullScreen();

    bool m_WasFullScreen = false;
    int m_SavedBpp = 0;
    bool m_PopupOpen = false;
    bool m_EraseOnce = false;
    HWND m_hPopup = nullptr;
    int m_PopupWidth = 0;
    int m_PopupHeight = 0;
};
