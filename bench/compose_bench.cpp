// The transition frames at 800x600 in 15, 16, 24 and 32 bits and the full-screen present, each beside
// pixman's equivalent (SRC of the old picture, then OVER of the new one through a solid mask for
// the cross-fade and an a8 mask for the rule transition; SRC of the screen image into a window-
// sized 32-bit buffer for the present) and memcpy of the same bytes, in the same program and run.
// Ours and pixman are timed alike (bench_compare.h). Counters: MPix/s and ms_per_frame (ours),
// ratio_vs_pixman and ratio_vs_memcpy (ours / theirs of a rate: above 1 ours is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_window.h"
#include "bench/bench_compare.h"
#include "graphics/blit/cpu_path.h"
#include "graphics/compose/screen/presenter.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/tables/blend_tables.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/transition.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/cpu.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr double kPixels = double(kW) * kH;

using bench::Rate;

void Measure(benchmark::State& state, const std::function<void()>& ours, double pixman, double memcpyRate)
{
    bench::Report(state, kPixels, ours, {{"pixman", pixman}, {"memcpy", memcpyRate}});
}

double MemcpyRate(int bytesPerPixel) { return bench::MemcpyRate(static_cast<size_t>(kW) * kH * bytesPerPixel, kPixels); }

void Randomize(CSurface& s, std::mt19937& rng)
{
    BYTE* bits = s.GetBits();
    const size_t bytes = static_cast<size_t>(s.GetPitch()) * kH;
    for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<BYTE>(rng());
}

pixman_image_t* PixmanOf(CSurface& s)
{
    const int bpp = s.GetBpp();
    const pixman_format_code_t format = bpp == 15   ? PIXMAN_x1r5g5b5
                                        : bpp == 16 ? PIXMAN_r5g6b5
                                        : bpp == 24 ? PIXMAN_r8g8b8
                                                    : PIXMAN_x8r8g8b8;
    return pixman_image_create_bits(format, kW, kH, reinterpret_cast<uint32_t*>(s.GetBits()), s.GetPitch());
}

struct Pictures {
    CSurface dest, old, neu;
    explicit Pictures(int bpp)
    {
        std::mt19937 rng(static_cast<unsigned>(bpp));
        for (CSurface* s : {&dest, &old, &neu}) {
            s->SetAutoRestore(false);
            s->Create(kW, kH, bpp, false);
            Randomize(*s, rng);
        }
    }
};

// The old picture copied, then the new one over it through the mask: what a two-picture frame costs
// in pixman.
double PixmanTwoPictures(Pictures& p, pixman_image_t* mask)
{
    pixman_image_t *d = PixmanOf(p.dest), *o = PixmanOf(p.old), *n = PixmanOf(p.neu);
    const double rate = Rate(
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, o, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
            pixman_image_composite32(PIXMAN_OP_OVER, n, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
        },
        kPixels);
    pixman_image_unref(d), pixman_image_unref(o), pixman_image_unref(n);
    return rate;
}

// Path 0: the lane formula (the path of every x86-64 processor); 1: the table path (flags 0).
void BM_CrossFade(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    const bool table = state.range(1) != 0;
    Pictures p(bpp);
    const pixman_color_t half{0, 0, 0, 128 * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    const double pixman = PixmanTwoPictures(p, mask);
    pixman_image_unref(mask);
    const double memcpyRate = MemcpyRate((bpp + 7) / 8);
    if (table) platform::SetTestCpuFlags(0);
    Measure(state, [&] { p.dest.TransitionBlt(1, &p.old, &p.neu, 512); }, pixman, memcpyRate);
    platform::ClearTestCpuFlags();
}

void BM_Rule(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    Pictures p(bpp);
    // A diagonal rule with softness 64, at half-way.
    CSurface rule;
    rule.SetAutoRestore(false);
    rule.Create(kW, kH, 24, false);
    std::vector<BYTE> a8(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int v = (x + y) * 255 / (kW + kH);
            rule.SetPixel(x, y, static_cast<DWORD>(v));
            a8[static_cast<size_t>(y) * kW + x] = static_cast<BYTE>(255 - v);
        }
    }
    TransitionRuleImage._CreateFromSurface(&rule, kW, kH);
    TransitionRuleImage.SetSoftness(64);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(a8.data()), kW);
    const double pixman = PixmanTwoPictures(p, mask);
    pixman_image_unref(mask);
    Measure(state, [&] { p.dest.TransitionBlt(2, &p.old, &p.neu, 512); }, pixman, MemcpyRate((bpp + 7) / 8));
    TransitionRuleImage.Release();
}

using bench::CBenchApp;

void BM_Present(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    platform::test::SetDesktopBpp(bpp);
    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "ComposeBench";
    RegisterClassExA(&c);
    CBenchApp app;
    app.m_Window = CreateWindowExA(0, "ComposeBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
    CAppManager::SetApp(&app);
    {
        CImmediatePresenter presenter;
        CDirtySurface* screen = presenter.GetSurface();
        std::mt19937 rng(9);
        Randomize(*screen, rng);
        // pixman: the screen image into a window-sized 32-bit buffer.
        std::vector<uint32_t> window(static_cast<size_t>(kW) * kH);
        pixman_image_t* src = pixman_image_create_bits(bpp == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, kW, kH,
                                                       reinterpret_cast<uint32_t*>(screen->GetBits()), screen->GetPitch());
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, window.data(), kW * 4);
        const double pixman =
            Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
        pixman_image_unref(src), pixman_image_unref(dst);
        int failures = 0;
        Measure(
            state,
            [&] {
                presenter.GetDirtyRectList()->AddRectSize(0, 0, kW, kH);
                failures += presenter.Present() != 1;
            },
            pixman, MemcpyRate(4));
        if (failures != 0) state.SkipWithError("Present failed");
    }
    CAppManager::RemoveApp(&app);
    DestroyWindow(app.m_Window);
    platform::test::SetDesktopBpp(0);
}

BENCHMARK(BM_CrossFade)->ArgNames({"bpp", "table"})->ArgsProduct({{15, 16, 24, 32}, {0, 1}});
BENCHMARK(BM_Rule)->ArgName("bpp")->Arg(15)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_Present)->ArgName("bpp")->Arg(16)->Arg(32);

}  // namespace

int main(int argc, char** argv) { return bench::RunPresentingBenchmarks(argc, argv); }
