// What the benchmarks that present to a window share: the application the presenter finds (one
// window, no thread of its own) and a main that runs headless and presents only, without the test
// hook's copy of what is shown.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/user/framebuffer.h"
#include "runtime/app_interfaces.h"

namespace bench {

class CBenchApp : public IApp {
public:
    void Main() override {}
    bool Run() override { return true; }
    bool PostClose() override { return true; }
    bool ForceClose() override { return true; }
    bool Continue() override { return true; }
    void Stop() override {}
    IWindow* GetWindow() override { return nullptr; }
    HWND GetHWnd() override { return m_Window; }
    CTimerThread* GetTimerThread() override { return nullptr; }
    HWND m_Window = nullptr;
};

inline int RunPresentingBenchmarks(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform::test::SetShownPixelsKept(false);
    BuildBlendTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
