// The application that stands in for the game until the game shell exists: it opens the main
// window and runs the frame loop (pump the messages, update the keyboard and the mouse, pace at 60
// frames a second) with nothing drawn yet, until the window closes.
#pragma once

#include "runtime/app_base.h"
#include "runtime/main_loop.h"

class CStandInMainLoop : public CMainLoop {
public:
    void Loop() override;
};

class CStandInApp : public CApp {
public:
    void Main() override;
    void OnSetupWindow(CWindowParams& params) override;
};
