// Test helper: stands for the script tool that starts the game in tool mode. It creates the shared
// block, names the scenario given as argument 1 with start mode 0 (play that scenario alone), prints
// "ready", then watches the block until the game has attached and gone again (or the time-out of
// argument 2, in seconds, default 90, passes). It prints what it saw:
//   attached 0|1
//   ended 0|1 0|1            the two "game ended" flags
//   ids ID ID ...            the scenario command ids, each time the value changed
//   last ID                  the id in the block at the end
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adv/script_tool_interface.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/time.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tool_peer SCENARIO [SECONDS]\n");
        return 2;
    }
    const DWORD limit = (argc == 3 ? static_cast<DWORD>(std::atoi(argv[2])) : 90u) * 1000u;
    CScriptToolHostInterface block;
    if (!block.Lock()) {
        std::fprintf(stderr, "tool_peer: the block cannot be locked\n");
        return 1;
    }
    block.SetScenarioPath(argv[1]);
    block.SetFlowPath("");
    block.SetStartMode(0);
    block.SetScenarioCommandId(0);
    block.SetAttached(0);
    block.SetEnded(0);
    block.SetEnded2(0);
    block.Unlock();
    std::puts("ready");
    std::fflush(stdout);

    std::vector<int> ids;
    int attached = 0, ended = 0, ended2 = 0, last = 0;
    bool seenGame = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limit) {
        bool present = false;
        if (block.Lock()) {
            attached |= block.GetAttached();
            ended = block.GetEnded();
            ended2 = block.GetEnded2();
            last = block.GetScenarioCommandId();
            present = block.IsPresent(1);
            block.Unlock();
        }
        if (last != 0 && (ids.empty() || ids.back() != last)) ids.push_back(last);
        seenGame |= present;
        if (seenGame && !present) break;
        Sleep(1);
    }
    std::printf("attached %d\nended %d %d\nids", attached, ended, ended2);
    for (int id : ids) std::printf(" %d", id);
    std::printf("\nlast %d\n", last);
    return seenGame ? 0 : 1;
}
