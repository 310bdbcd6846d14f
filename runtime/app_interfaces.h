// The interfaces through which the application, its window, the window's display-mode changer and
// the receivers of window messages meet, and the window-creation record.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/user/window.h"

class CTimerThread;
class IWindow;
class CWindowParams;

// A receiver of window messages. A non-zero answer means handled: later listeners are not asked
// and the answer becomes the window procedure's result.
class IMessageListener {
public:
    virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual ~IMessageListener() = default;
};

// The display-mode changer of a window.
class IChangeDisplay {
public:
    virtual bool ChangeDisplay(int width, int height, int bitsPerPixel) = 0;
    virtual bool Test(int width, int height, int bitsPerPixel) = 0;
    virtual bool Reset() = 0;
    virtual bool IsChanged() = 0;
    // 1 the Win32 API changer, 2 the DirectDraw changer.
    virtual int GetKind() = 0;
    virtual ~IChangeDisplay() = default;
};

// The window object of an application.
class IWindow {
public:
    virtual bool Create(CWindowParams& params) = 0;
    virtual void Destroy() = 0;
    virtual bool Show() = 0;
    virtual bool Hide() = 0;
    virtual bool SetStyle(DWORD style) = 0;
    virtual bool SetExStyle(DWORD exStyle) = 0;
    virtual bool SetPosition(int x, int y) = 0;
    virtual bool SetClientSize(int width, int height) = 0;
    virtual bool ApplyStyle() = 0;
    virtual bool ApplyExStyle() = 0;
    virtual bool ApplyPosition() = 0;
    virtual bool ApplyClientSize() = 0;
    virtual HWND GetHWnd() = 0;
    // 0 and 0 (and false) without a window.
    virtual bool GetClientSize(int& width, int& height) = 0;
    virtual bool IsActive() = 0;
    virtual bool IsIconic() = 0;
    virtual bool HasMenu() = 0;
    virtual bool SetFocus() = 0;
    virtual void AddListener(IMessageListener* listener) = 0;
    virtual void RemoveListener(IMessageListener* listener) = 0;
    virtual LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // 0 bits per pixel: back to the window.
    virtual bool SetFullScreen(int bitsPerPixel) = 0;
    virtual bool IsDisplayModeSupported(int bitsPerPixel) = 0;
    virtual void SelectDisplayChanger(int kind) = 0;
    virtual bool IsFullScreen() = 0;
    virtual int GetFullScreenBpp() = 0;
    virtual ~IWindow() = default;
};

// The application.
class IApp {
public:
    virtual void Main() = 0;
    virtual bool Run() = 0;
    virtual bool PostClose() = 0;
    virtual bool ForceClose() = 0;
    virtual bool Continue() = 0;
    virtual void Stop() = 0;
    virtual IWindow* GetWindow() = 0;
    virtual HWND GetHWnd() = 0;
    virtual CTimerThread* GetTimerThread() = 0;
    virtual ~IApp() = default;
};

// The window-creation record. The class record's name pointers are kept as given (string
// constants in practice); a copy shares them.
class CWindowParams {
public:
    CWindowParams();
    CWindowParams(const CWindowParams& other) = default;
    CWindowParams& operator=(const CWindowParams& other) = default;
    virtual ~CWindowParams() = default;

    // Every field, the class record and the title included, becomes zero or empty.
    void Reset();

    WNDCLASSEXA m_WndClass;
    std::string m_Title;
    DWORD m_Style;
    DWORD m_ExStyle;
    int m_X;
    int m_Y;
    int m_Width;   // of the client area when m_ClientSize is set, else of the window
    int m_Height;
    HWND m_hParent;
    bool m_Center;
    bool m_ClientSize;
    bool m_Focus;
    HMENU m_hMenu;  // the child id or menu of a window of a system class
};

// The default style of the application's window: a pop-up with caption, system menu and minimise box.
inline constexpr DWORD kDefaultWindowStyle = 0x90CA0000;
