// GDI's BitBlt between 800x600 DIB sections of every pair of depths (15, 16, 24, 32) on each path
// (0 the scalar reference, 1 SSE2, 2 AVX2 where the processor has it), beside pixman's SRC between
// the same formats, SDL_ConvertPixels and memcpy of the destination's bytes; and the present of the screen image to
// the window at every depth, windowed and in full screen (the 800x600 picture scaled to the
// desktop), through the immediate presenter as the game runs it: the whole image, and four small
// rectangles at its corners.
// Ours and the peers are timed alike (bench_compare.h). Counters: MPix/s and ms_per_frame (ours),
// ratio_vs_pixman, ratio_vs_sdl and ratio_vs_memcpy (ours / theirs of a rate: above 1 ours is faster).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_window.h"
#include "bench/bench_compare.h"
#include "graphics/compose/screen/presenter.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/cpu.h"
#include "platform/user/display.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"
#include "runtime/cpu_info.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr double kPixels = double(kW) * kH;

// Forces the path of a run: 0 the reference, 1 SSE2 (AVX2 held back), 2 whatever the processor has.
void ForcePath(int path)
{
    if (path == 0) platform::SetTestCpuFlags(0);
    if (path == 1) platform::SetTestCpuFlags(CPU_MMX | CPU_SSE | CPU_SSE2);
    if (path == 2) platform::ClearTestCpuFlags();
}

using bench::Rate;

void Measure(benchmark::State& state, const std::function<void()>& ours, std::initializer_list<bench::Peer> peers,
             double pixels = kPixels)
{
    bench::Report(state, pixels, ours, peers);
}

double MemcpyRate(int bytesPerPixel) { return bench::MemcpyRate(static_cast<size_t>(kW) * kH * bytesPerPixel, kPixels); }

int StoredBytes(int bpp) { return bpp == 15 ? 2 : bpp / 8; }
int Pitch(int bpp) { return (kW * StoredBytes(bpp) + 3) & ~3; }

// SDL's names of the same layouts (24-bit pictures keep blue first in memory).
Uint32 SdlFormat(int bpp)
{
    switch (bpp) {
    case 15: return SDL_PIXELFORMAT_RGB555;
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;
    default: return SDL_PIXELFORMAT_RGB888;
    }
}

pixman_format_code_t PixmanFormat(int bpp)
{
    switch (bpp) {
    case 15: return PIXMAN_x1r5g5b5;
    case 16: return PIXMAN_r5g6b5;
    case 24: return PIXMAN_r8g8b8;
    default: return PIXMAN_x8r8g8b8;
    }
}

// A top-down 800x600 DIB section of the depth, filled with random bytes, selected into a memory DC.
struct Picture {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int bpp;

    Picture(int depth, unsigned seed) : bpp(depth)
    {
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = kW;
        info.header.biHeight = -kH;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bpp == 15 ? 16 : bpp);
        info.header.biCompression = bpp == 16 ? BI_BITFIELDS : BI_RGB;
        info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        std::mt19937 rng(seed);
        for (size_t i = 0; i < static_cast<size_t>(Pitch(bpp)) * kH; ++i) bits[i] = static_cast<BYTE>(rng());
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Picture()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    pixman_image_t* Pixman() const
    {
        return pixman_image_create_bits(PixmanFormat(bpp), kW, kH, reinterpret_cast<uint32_t*>(bits), Pitch(bpp));
    }
};

void BM_BitBlt(benchmark::State& state)
{
    const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
    const int path = static_cast<int>(state.range(2));
    if (path == 2 && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    Picture source(from, 1), dest(to, 2);
    pixman_image_t *s = source.Pixman(), *d = dest.Pixman();
    const double pixman =
        Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    pixman_image_unref(s), pixman_image_unref(d);
    const double sdl = Rate(
        [&] {
            SDL_ConvertPixels(kW, kH, SdlFormat(from), source.bits, Pitch(from), SdlFormat(to), dest.bits, Pitch(to));
        },
        kPixels);
    ForcePath(path);
    int failures = 0;
    Measure(state, [&] { failures += !BitBlt(dest.dc, 0, 0, kW, kH, source.dc, 0, 0, SRCCOPY); },
            {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(StoredBytes(to))}});
    platform::ClearTestCpuFlags();
    if (failures != 0) state.SkipWithError("BitBlt failed");
}

using bench::CBenchApp;

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The whole screen image presented (BM_Present), or four 96x96 rectangles at its corners
// (BM_PresentCorners: what a frame with a few small changes far apart presents), windowed (full 0)
// or in an 800x600 display mode whose picture is scaled to the desktop (full 1).
void Present(benchmark::State& state, bool corners)
{
    const int bpp = static_cast<int>(state.range(0));
    const bool full = state.range(1) != 0;
    platform::test::SetDesktopBpp(bpp);
    if (full) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmBitsPerPel = static_cast<DWORD>(bpp);
        mode.dmPelsWidth = kW;
        mode.dmPelsHeight = kH;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            state.SkipWithError("no display mode");
            return;
        }
    }
    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "GdiBench";
    RegisterClassExA(&c);
    CBenchApp app;
    app.m_Window = CreateWindowExA(0, "GdiBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
    CAppManager::SetApp(&app);
    Pump();
    if (full != platform::IsWindowFullScreen(app.m_Window)) state.SkipWithError("full screen not as asked");
    {
        CImmediatePresenter presenter;
        CDirtySurface* screen = presenter.GetSurface();
        std::mt19937 rng(9);
        BYTE* bits = screen->GetBits();
        for (size_t i = 0; i < static_cast<size_t>(screen->GetPitch()) * kH; ++i) bits[i] = static_cast<BYTE>(rng());
        // pixman: the screen image into a window-sized 32-bit buffer.
        std::vector<uint32_t> window(static_cast<size_t>(kW) * kH);
        pixman_image_t* src = pixman_image_create_bits(PixmanFormat(bpp), kW, kH,
                                                       reinterpret_cast<uint32_t*>(screen->GetBits()), screen->GetPitch());
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, window.data(), kW * 4);
        const double pixman =
            Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
        pixman_image_unref(src), pixman_image_unref(dst);
        int failures = 0;
        constexpr int kCorner = 96;
        Measure(
            state,
            [&] {
                if (corners) {
                    for (const POINT at : {POINT{0, 0}, POINT{kW - kCorner, 0}, POINT{0, kH - kCorner}, POINT{kW - kCorner, kH - kCorner}})
                        presenter.GetDirtyRectList()->AddRectSize(at.x, at.y, kCorner, kCorner);
                } else {
                    presenter.GetDirtyRectList()->AddRectSize(0, 0, kW, kH);
                }
                failures += presenter.Present() != 1;
            },
            // A picture scaled to the desktop is no 1:1 copy: pixman's and memcpy's rates compare with
            // the whole unscaled picture only.
            {{"pixman", corners || full ? 0 : pixman}, {"memcpy", corners || full ? 0 : MemcpyRate(4)}},
            corners ? 4.0 * kCorner * kCorner : kPixels);
        if (failures != 0) state.SkipWithError("Present failed");
    }
    CAppManager::RemoveApp(&app);
    DestroyWindow(app.m_Window);
    if (full) ChangeDisplaySettingsA(nullptr, 0);
    platform::test::SetDesktopBpp(0);
}

BENCHMARK(BM_BitBlt)->ArgNames({"from", "to", "path"})->ArgsProduct({{15, 16, 24, 32}, {15, 16, 24, 32}, {0, 1, 2}});
void BM_Present(benchmark::State& state) { Present(state, false); }
void BM_PresentCorners(benchmark::State& state) { Present(state, true); }

BENCHMARK(BM_Present)->ArgNames({"bpp", "full"})->ArgsProduct({{15, 16, 24, 32}, {0, 1}});
BENCHMARK(BM_PresentCorners)->ArgNames({"bpp", "full"})->ArgsProduct({{16, 32}, {0, 1}});

}  // namespace

int main(int argc, char** argv) { return bench::RunPresentingBenchmarks(argc, argv); }
