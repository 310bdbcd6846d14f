// A frame of the story's picture stage at 800x600 in 32 bits: a background, three characters 400
// wide with soft alpha edges and a translucent window-sized picture, changed through requests and
// a commit at once, composed through the dirty-rectangle path into the presenter's screen image
// and presented. Once with everything changed, once with one character changed (the pictures are
// the caller's, loaded once), and once with one character changed by file name (its load
// included). Beside it pixman draws the same picture: the background copied and each picture
// composited OVER, for the whole screen and for the changed area alone.
// Counters: ms_per_frame (ours) and its parts commit_ms, draw_ms and present_ms; ratio_vs_pixman and
// ratio_vs_pixman_area (their time / ours); redrawn_kpix, the pixels the frame drew again.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "game/stage/adv_stage.h"
#include "graphics/compose/screen/presenter.h"
#include "graphics/surface/tables/blend_tables.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/folders.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {

constexpr int kW = 800, kH = 600, kCharW = 400;
constexpr int kCharX[3] = {200, 0, 400};  // slots 1, 2, 3

// Milliseconds a call of fn takes, the best of several batches of about 20 ms.
double BestMs(const std::function<void()>& fn)
{
    using Clock = std::chrono::steady_clock;
    fn();
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        int n = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        do {
            fn();
            ++n;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.02);
        best = std::min(best, elapsed * 1e3 / n);
    }
    return best;
}

// A picture with an alpha plane: pixel colour and opacity by position.
void MakePicture(CSurface& s, int w, int h, const std::function<DWORD(int, int)>& colour, const std::function<BYTE(int, int)>& alpha)
{
    s.SetAutoRestore(false);
    s.Create(w, h, 32, false);
    BYTE* bits = s.GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<DWORD*>(bits + static_cast<size_t>(y) * s.GetPitch())[x] = colour(x, y);
    if (!alpha) return;
    s.FillAlpha(255);
    s.SetAlphaEnabled(true);
    BYTE* a = s.GetAlphaBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * s.GetAlphaPitch() + x] = alpha(x, y);
}

BYTE CharacterAlpha(int x, int) { return static_cast<BYTE>(x < 40 ? x * 6 : x >= kCharW - 40 ? (kCharW - 1 - x) * 6 : 255); }

// The same picture as premultiplied a8r8g8b8 for pixman.
std::vector<uint32_t> Premultiplied(CSurface& s)
{
    int w = 0, h = 0;
    s.GetDimensions(&w, &h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DWORD c = reinterpret_cast<const DWORD*>(s.GetBits() + static_cast<size_t>(y) * s.GetPitch())[x];
            const uint32_t a = s.GetAlphaBits() != nullptr ? s.GetAlphaBits()[static_cast<size_t>(y) * s.GetAlphaPitch() + x] : 255;
            const uint32_t r = (c >> 16 & 255) * a / 255, g = (c >> 8 & 255) * a / 255, b = (c & 255) * a / 255;
            out[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return out;
}

using bench::CBenchApp;

// The pictures: two sets of everything, so that each frame can change what it shows.
struct Pictures {
    CSurface background[2], characters[2][3], window;
    CSprite backgroundSprite[2], characterSprite[2][3], windowSprite;
    Pictures()
    {
        for (int set = 0; set < 2; ++set) {
            MakePicture(background[set], kW, kH, [set](int x, int y) { return static_cast<DWORD>((x + set * 50) << 8 ^ y); }, {});
            backgroundSprite[set].SetImage(&background[set]);
            for (int c = 0; c < 3; ++c) {
                MakePicture(characters[set][c], kCharW, kH,
                            [set, c](int x, int y) { return static_cast<DWORD>(0x400000 * (c + 1) + x * 3 + y * 256 + set * 9); },
                            CharacterAlpha);
                characterSprite[set][c].SetImage(&characters[set][c]);
            }
        }
        MakePicture(window, kW, kH, [](int x, int y) { return static_cast<DWORD>(0x203040 + (x >> 3) + (y >> 3 << 8)); },
                    [](int, int y) { return static_cast<BYTE>(y < 420 ? 0 : 160); });
        windowSprite.SetImage(&window);
    }
};

// pixman's frame over the area: the background copied, the three characters and the window OVER.
double PixmanMs(Pictures& p, const RECT& area)
{
    std::vector<uint32_t> dest(static_cast<size_t>(kW) * kH);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dest.data(), kW * 4);
    pixman_image_t* bg = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(p.background[0].GetBits()),
                                                  p.background[0].GetPitch());
    std::vector<uint32_t> chars[3];
    pixman_image_t* ch[3];
    for (int c = 0; c < 3; ++c) {
        chars[c] = Premultiplied(p.characters[0][c]);
        ch[c] = pixman_image_create_bits(PIXMAN_a8r8g8b8, kCharW, kH, chars[c].data(), kCharW * 4);
    }
    std::vector<uint32_t> win = Premultiplied(p.window);
    pixman_image_t* w = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, win.data(), kW * 4);
    const int x0 = area.left, y0 = area.top, aw = area.right - area.left, ah = area.bottom - area.top;
    const double ms = BestMs([&] {
        pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, d, x0, y0, 0, 0, x0, y0, aw, ah);
        for (int c : {1, 2, 0}) {  // left, right, then the centre one over them
            const int left = std::max<int>(x0, kCharX[c]), right = std::min<int>(x0 + aw, kCharX[c] + kCharW);
            if (right > left) pixman_image_composite32(PIXMAN_OP_OVER, ch[c], nullptr, d, left - kCharX[c], y0, 0, 0, left, y0, right - left, ah);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, w, nullptr, d, x0, y0, 0, 0, x0, y0, aw, ah);
        benchmark::ClobberMemory();
    });
    for (pixman_image_t* i : {d, bg, ch[0], ch[1], ch[2], w}) pixman_image_unref(i);
    return ms;
}

enum Change { Everything = 0, OneCharacter = 1, OneCharacterByName = 2 };

void BM_StageFrame(benchmark::State& state)
{
    const auto change = static_cast<Change>(state.range(0));
    platform::test::SetDesktopBpp(32);
    char pattern[] = "/tmp/zt-stage-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
    platform::SetDataFolder(folder);
    Pictures p;
    // The by-name pictures: the left character of each set as a file with its ".alp".
    for (int set = 0; set < 2; ++set) {
        const std::string name = "left" + std::to_string(set);
        p.characters[set][1].SaveBmp((name + ".bmp").c_str());
        std::ofstream alp(folder + "/" + name + ".alp", std::ios::binary);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kCharW; ++x) alp.put(static_cast<char>(CharacterAlpha(x, y)));
    }

    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "StageBench";
    RegisterClassExA(&c);
    CBenchApp app;
    app.m_Window = CreateWindowExA(0, "StageBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
    CAppManager::SetApp(&app);
    {
        CImmediatePresenter presenter;
        CDirtySurface* screen = presenter.GetSurface();
        CSaveStore live, settings;
        live.SetIntCount(1000);
        live.SetStringCount(100);
        CStageHost host(&live, &settings, SIZE{kW, kH});
        CAdvStage stage(&host);
        CAdvScreen* adv = stage.GetScreen();
        CRenderList scene;
        scene.Add(&stage, 0);
        auto show = [&](int set) {
            adv->SetLayerDrawable(0, &p.backgroundSprite[set]);
            for (int s = 0; s < 3; ++s) adv->SetLayerDrawable(s + 1, &p.characterSprite[set][s]);
            adv->SetPictureDrawable(0, &p.windowSprite, 0, 0);
        };
        // The three parts of a frame, timed apart: the commit (requests carried out, background and
        // characters composed), the drawing of the dirty rectangles and the present.
        using Clock = std::chrono::steady_clock;
        double commitSeconds = 0, drawSeconds = 0, presentSeconds = 0;
        auto since = [](Clock::time_point& t) {
            const auto now = Clock::now();
            const double s = std::chrono::duration<double>(now - t).count();
            t = now;
            return s;
        };
        auto frame = [&] {
            auto t = Clock::now();
            scene.Update();
            scene.DrawAll(screen);
            drawSeconds += since(t);
            const int result = presenter.Present();
            presentSeconds += since(t);
            return result;
        };
        show(0);
        if (change == OneCharacterByName) stage.SetLayer(2, "left0.bmp");
        stage.Commit(0, 0);
        frame();

        int set = 0, failures = 0;
        long long pixels = 0, frames = 0;
        commitSeconds = drawSeconds = presentSeconds = 0;
        const auto start = Clock::now();
        for (auto _ : state) {
            set ^= 1;
            auto t = Clock::now();
            if (change == Everything) {
                show(set);
            } else if (change == OneCharacter) {
                adv->SetLayerDrawable(2, &p.characterSprite[set][1]);
            } else {
                stage.SetLayer(2, "left" + std::to_string(set) + ".bmp");
            }
            stage.Commit(0, 0);
            commitSeconds += since(t);
            for (int i = 0; i < stage.GetDirtyRectCount(); ++i) {
                RECT r;
                stage.GetDirtyRect(&r, i);
                pixels += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
            }
            failures += frame() != 1;
            ++frames;
        }
        const double ms = std::chrono::duration<double>(Clock::now() - start).count() * 1e3 / static_cast<double>(frames);
        if (failures != 0) state.SkipWithError("Present failed");
        const double pixmanWhole = PixmanMs(p, RECT{0, 0, kW, kH});
        const double pixmanArea = change == Everything ? pixmanWhole : PixmanMs(p, RECT{0, 0, kCharW, kH});
        state.counters["ms_per_frame"] = ms;
        state.counters["pixman_ms"] = pixmanWhole;
        state.counters["ratio_vs_pixman"] = pixmanWhole / ms;
        state.counters["pixman_area_ms"] = pixmanArea;
        state.counters["ratio_vs_pixman_area"] = pixmanArea / ms;
        state.counters["commit_ms"] = commitSeconds * 1e3 / static_cast<double>(frames);
        state.counters["draw_ms"] = drawSeconds * 1e3 / static_cast<double>(frames);
        state.counters["present_ms"] = presentSeconds * 1e3 / static_cast<double>(frames);
        state.counters["redrawn_kpix"] = static_cast<double>(pixels) / static_cast<double>(frames) / 1000.0;
        scene.RemoveAll();
    }
    CAppManager::RemoveApp(&app);
    DestroyWindow(app.m_Window);
    platform::test::SetDesktopBpp(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_StageFrame)->ArgName("change")->Arg(Everything)->Arg(OneCharacter)->Arg(OneCharacterByName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunPresentingBenchmarks(argc, argv); }
