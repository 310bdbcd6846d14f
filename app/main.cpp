// The game's entry point. The platform layer takes its own options off the command line, sets up the
// folders and calls WinMain as the system expects it.
#include "platform/kernel/entry.h"
#include "platform/kernel/log.h"
#include "runtime/app_instance.h"
#include "runtime/single_instance.h"
#include "runtime/thread.h"

#ifndef ZT_DEFAULT_DATA_DIR
#define ZT_DEFAULT_DATA_DIR ""
#endif

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR cmdLine, int cmdShow)
{
    CAppInstance instance(hInstance, hPrevInstance, cmdLine, cmdShow);
    {
        CSingleInstance guard;
        if (guard.IsFirst()) {
            // The application object is built and run here once the window exists.
        } else {
            LogDiagnostic("WinMain() 既に起動しています");
            CThreadRegistry::GetInstance()->StopAllAndWait();
        }
    }
    return 0;
}

int main(int argc, char** argv) { return platform::RunWinMain(argc, argv, &WinMain, ZT_DEFAULT_DATA_DIR); }
