// Windows and the message-listener chain: CWindow creates one window from a CWindowParams record,
// changes its style, position and size, switches it to and from full screen through its display
// changer, and routes every message through its own hook and then its listeners.
#pragma once

#include <vector>

#include "platform/types.h"
#include "runtime/app_interfaces.h"
#include "runtime/lock.h"

// Listeners in order of registration (not owned; one may be listed twice). The first non-zero
// answer wins.
class CMessageListenerList {
public:
    CMessageListenerList() = default;
    virtual void Add(IMessageListener* listener);
    virtual void Remove(IMessageListener* listener);  // every entry equal to it
    virtual void Clear();
    // Asks the listeners under the list's lock; when all answer 0 and default handling is allowed,
    // the saved procedure (or DefWindowProcA) answers, after the lock is released.
    virtual LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC savedProcedure,
                             bool allowDefault);
    virtual ~CMessageListenerList() = default;

    CMessageListenerList(const CMessageListenerList&) = delete;
    CMessageListenerList& operator=(const CMessageListenerList&) = delete;

private:
    std::vector<IMessageListener*> m_Listeners;
    CCriticalSection m_Lock;
};

class CWindow : public IWindow {
public:
    CWindow();
    ~CWindow() override;

    bool Create(CWindowParams& params) override;
    void Destroy() override;
    bool Show() override;
    bool Hide() override;
    bool SetStyle(DWORD style) override;
    bool SetExStyle(DWORD exStyle) override;
    bool SetPosition(int x, int y) override;
    bool SetClientSize(int width, int height) override;
    bool ApplyStyle() override;
    bool ApplyExStyle() override;
    bool ApplyPosition() override;
    bool ApplyClientSize() override;
    HWND GetHWnd() override { return m_hWnd; }
    bool GetClientSize(int& width, int& height) override;
    bool IsActive() override;
    bool IsIconic() override;
    bool HasMenu() override;
    bool SetFocus() override;
    void AddListener(IMessageListener* listener) override;
    void RemoveListener(IMessageListener* listener) override;
    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool SetFullScreen(int bitsPerPixel) override;
    bool IsDisplayModeSupported(int bitsPerPixel) override;
    void SelectDisplayChanger(int kind) override;
    bool IsFullScreen() override;
    int GetFullScreenBpp() override { return m_FullScreenBpp; }

    // The hook every message passes first; a non-zero answer is the procedure's result.
    virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Kind 1: the DirectDraw changer; any other: the Win32 API changer.
    virtual void _CreateDisplayChanger(int kind);
    virtual void _DestroyDisplayChanger();

    // The procedure of every class the system registers.
    static LRESULT _ClassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool IsSystemClass(const char* className);

    const CWindowParams& GetParams() const { return m_Params; }
    IChangeDisplay* GetDisplayChanger() { return m_ChangeDisplay; }

    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

protected:
    bool _Create(CWindowParams& params);
    void _Destroy();
    // The window's outer rectangle at its client size, with its style and menu.
    bool _OuterRect(RECT& rect);
    CCriticalSection& WindowLock() { return m_Lock; }

    HWND m_hWnd = nullptr;
    HMENU m_hMenu = nullptr;
    CWindowParams m_Params;
    CMessageListenerList m_Listeners;
    WNDPROC m_SavedProc = nullptr;
    IChangeDisplay* m_ChangeDisplay = nullptr;
    int m_FullScreenBpp = 0;
    CCriticalSection m_Lock;
};
