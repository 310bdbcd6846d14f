#include "app/stand_in_app.h"

#include "runtime/app_instance.h"
#include "runtime/frame_rate.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"

void CStandInMainLoop::Loop()
{
    CKeyboard keyboard;
    CMouse mouse;
    CFrameRate frameRate(60);
    IApp* app = GetApp();
    while (Continue()) {
        keyboard.Update();
        mouse.Update();
        IWindow* window = app ? app->GetWindow() : nullptr;
        if (window != nullptr && window->IsActive()) {
            frameRate.Start();
            // The scenes are updated here once they exist.
            frameRate.Measure();
            if (!frameRate.IsSkip()) {
                // And drawn and presented here.
            }
        }
        frameRate.Wait();
    }
}

void CStandInApp::Main()
{
    CStandInMainLoop loop;
    loop.Run();
}

void CStandInApp::OnSetupWindow(CWindowParams& params)
{
    params.m_Title = "Zantorie！";
    // Maximising is the switch to full screen.
    params.m_Style |= WS_MAXIMIZEBOX;
    params.m_WndClass.hIcon = LoadIconA(CAppInstance::GetHInstance(), "ID_ICON");
    params.m_WndClass.hIconSm = params.m_WndClass.hIcon;
}
