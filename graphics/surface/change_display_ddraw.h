// The display-mode changer through the window's DirectDraw device: exclusive full screen and the
// device's display modes; a window without a device goes through the embedded Win32 API changer.
#pragma once

#include "runtime/change_display.h"

class CDirectDraw;

class CChangeDisplayDDraw : public IChangeDisplay {
public:
    CChangeDisplayDDraw();
    ~CChangeDisplayDDraw() override;

    bool ChangeDisplay(int width, int height, int bitsPerPixel) override;
    bool Test(int width, int height, int bitsPerPixel) override;
    bool Reset() override;
    bool IsChanged() override;
    int GetKind() override { return 2; }

    // The pauses before and after a mode switch that let the display settle (100 and 200 ms);
    // tests shorten them.
    static void SetSettleTimes(DWORD before, DWORD after);

    CChangeDisplayDDraw(const CChangeDisplayDDraw&) = delete;
    CChangeDisplayDDraw& operator=(const CChangeDisplayDDraw&) = delete;

private:
    HWND m_Window;
    CDirectDraw* m_DirectDraw = nullptr;
    bool m_Changed = false;
    CChangeDisplayWin32API m_Fallback;
};

// Registers the changer with the runtime, so that windows asking for the DirectDraw changer get
// this one. The DirectDraw manager does it when it is first used; calling it earlier does no harm.
void InstallDirectDrawDisplayChanger();
