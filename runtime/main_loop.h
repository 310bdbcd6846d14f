// The base of the game's main object: built on the application thread inside the application's
// Main, it registers itself as the thread's main loop, binds to the thread's application and window,
// and gives one place for the loop control and the full-screen control.
#pragma once

#include "platform/types.h"
#include "runtime/app_interfaces.h"

class IMainLoop {
public:
    virtual void Loop() = 0;
    virtual void Run() = 0;
    virtual bool PostClose() = 0;
    virtual bool ForceClose() = 0;
    virtual bool Continue() = 0;
    virtual void Stop() = 0;
    virtual IApp* GetApp() = 0;
    virtual HWND GetHWnd() = 0;
    virtual bool SetFullScreen(int bitsPerPixel) = 0;
    virtual bool IsBppSupported(int bitsPerPixel) = 0;
    virtual bool IsFullScreen() = 0;
    virtual int GetFullScreenBpp() = 0;
    virtual ~IMainLoop() = default;
};

class CMainLoop : public IMainLoop {
public:
    CMainLoop();
    ~CMainLoop() override;

    // While Continue answers true, a plain 20 ms sleep; the game replaces it with its frame loop.
    void Loop() override;
    // Reads the application and window again, then Loop.
    void Run() override;
    bool PostClose() override;
    bool ForceClose() override;
    bool Continue() override;  // false without an application
    void Stop() override;
    IApp* GetApp() override { return m_App; }
    HWND GetHWnd() override { return m_hWnd; }
    bool SetFullScreen(int bitsPerPixel) override;
    // 0: always; 16, 24, 32: as tested at construction; anything else (15 too): no.
    bool IsBppSupported(int bitsPerPixel) override;
    bool IsFullScreen() override;
    int GetFullScreenBpp() override;

    CMainLoop(const CMainLoop&) = delete;
    CMainLoop& operator=(const CMainLoop&) = delete;

private:
    IWindow* _GetWindow();

    IApp* m_App = nullptr;
    HWND m_hWnd = nullptr;
    bool m_Supports16 = false;
    bool m_Supports24 = false;
    bool m_Supports32 = false;
};
