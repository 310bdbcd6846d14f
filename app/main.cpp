// The game's entry point. The platform layer takes its own options off the command line, sets up the
// folders and calls WinMain as the system expects it.
#include "adv/script_tool_link.h"
#include "game/game_app.h"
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
    GetScriptToolLink()->Attach();  // tool mode when argument 1 is "SCRIPT_TOOL_EXECUTE"
    {
        CSingleInstance guard;
        if (guard.IsFirst()) {
            CGameApp app;
            app.Run();  // its answer changes nothing: the wait below covers every outcome
            CThreadRegistry::GetInstance()->WaitAllEnded();
        } else {
            LogDiagnostic("WinMain() 既に起動しています");
            CThreadRegistry::GetInstance()->StopAllAndWait();
        }
    }
    return 0;
}

int main(int argc, char** argv) { return platform::RunWinMain(argc, argv, &WinMain, ZT_DEFAULT_DATA_DIR); }
