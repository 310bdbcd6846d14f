// Display-mode changers: the Win32 API changer every window starts with, and the hook through which
// the surface layer supplies the DirectDraw changer.
#pragma once

#include "runtime/app_interfaces.h"

// Changes the mode with ChangeDisplaySettingsA. The changed flag is set before each attempt and
// stays set when it fails, so that the window's recovery resets the mode.
class CChangeDisplayWin32API : public IChangeDisplay {
public:
    CChangeDisplayWin32API() = default;
    ~CChangeDisplayWin32API() override;  // restores the desktop's mode when it was changed

    bool ChangeDisplay(int width, int height, int bitsPerPixel) override;  // 0 bits per pixel: Reset
    bool Test(int width, int height, int bitsPerPixel) override;           // 15 is tested as 16
    bool Reset() override;
    bool IsChanged() override { return m_Changed; }
    int GetKind() override { return 1; }

    CChangeDisplayWin32API(const CChangeDisplayWin32API&) = delete;
    CChangeDisplayWin32API& operator=(const CChangeDisplayWin32API&) = delete;

private:
    void _Finalize();

    bool m_Changed = false;
};

// The changer through the window's DirectDraw device (the window's kind 1) needs that device, which
// the surface layer owns; the runtime sits below it. So the surface layer registers how the changer
// is made, and CWindow makes kind 1 through this factory. Without a factory, kind 1 is what the
// DirectDraw changer is for a window without a device: a Win32 API changer that reports kind 2.
using DisplayChangerFactory = IChangeDisplay* (*)();
void SetDirectDrawDisplayChangerFactory(DisplayChangerFactory factory);
IChangeDisplay* CreateDirectDrawDisplayChanger();

// The Win32 API changer under the DirectDraw changer's kind, for windows without a device.
class CChangeDisplayDDrawFallback : public CChangeDisplayWin32API {
public:
    int GetKind() override { return 2; }
};
