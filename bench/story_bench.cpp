// A frame of the story at 800x600 in 32 bits as the message scene draws it: the picture stage with
// a background and three characters 400 wide with soft alpha edges, the text-window panel with its
// frame and seven buttons, and the message window with a speaker's name and a line of three rows
// revealing character by character (a new line starts as soon as one is whole), all under the
// quake layer, composed through the dirty-rectangle path into the presenter's screen image and
// presented. The stage stands still once committed, as it does while the player reads. Once with
// only what changed drawn again and once with the whole screen drawn every frame.
// Counters: ms_per_frame and its parts update_ms, draw_ms and present_ms; lines, the lines
// revealed during the run; redrawn_kpix, the pixels a frame drew again.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_window.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "game/stage/adv_stage.h"
#include "graphics/compose/screen/presenter.h"
#include "platform/kernel/folders.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"
#include "ui/sprite.h"

namespace {

constexpr int kW = 800, kH = 600, kCharW = 400;

// A picture with an alpha plane: pixel colour and opacity by position.
void MakePicture(CSurface& s, int w, int h, const std::function<DWORD(int, int)>& colour,
                 const std::function<BYTE(int, int)>& alpha)
{
    s.SetAutoRestore(false);
    s.Create(w, h, 32, false);
    BYTE* bits = s.GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<DWORD*>(bits + static_cast<size_t>(y) * s.GetPitch())[x] = colour(x, y);
    if (!alpha)
        return;
    s.FillAlpha(255);
    s.SetAlphaEnabled(true);
    BYTE* a = s.GetAlphaBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[static_cast<size_t>(y) * s.GetAlphaPitch() + x] = alpha(x, y);
}

BYTE CharacterAlpha(int x, int)
{
    return static_cast<BYTE>(x < 40 ? x * 6 : x >= kCharW - 40 ? (kCharW - 1 - x) * 6 : 255);
}

// The panel's and the message window's pictures in the data folder: the frame, seven buttons of
// five state rows, six captions and the wait icon.
void PutWindowPictures(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/obj");
    CSurface frame;
    frame.Create(776, 160, 24, false);
    frame.FillAll(0x304050);
    frame.SaveBmp("obj\\h_000_000.bmp");
    for (int i = 0; i < 7; ++i) {
        CSurface button;
        button.Create(40, 150, 24, false);
        button.FillAll(0x00FF00);
        for (int state = 0; state < 5; ++state)
            button.Fill(static_cast<DWORD>(0x202020 * (state + 1) + i), 4, state * 30 + 4, 36, state * 30 + 26);
        button.SaveBmp(("obj\\h_001_00" + std::to_string(i) + ".bmp").c_str());
    }
    for (int i = 0; i < 6; ++i) {
        CSurface caption;
        caption.Create(60, 20, 24, false);
        caption.FillAll(static_cast<DWORD>(0x10E020 + i));
        caption.SaveBmp(("obj\\h_002_00" + std::to_string(i) + ".bmp").c_str());
    }
    CSurface icon;
    icon.Create(96, 16, 24, false);
    icon.FillAll(0x00FF00);
    for (int cell = 0; cell < 6; ++cell)
        icon.Fill(static_cast<DWORD>(0xF02000 + cell * 30), cell * 16 + 2, 2, cell * 16 + 14, 14);
    icon.SaveBmp("obj\\h_005_000.bmp");
}

// Three rows of the message text's 48 bytes.
const char* const kLine =
    "The rain had stopped by the time they reached the old station, and the "
    "platform lights came on one by one along the empty track towards the hills.";

using bench::CBenchApp;

void BM_StoryFrame(benchmark::State& state)
{
    const bool whole = state.range(0) != 0;
    platform::test::SetDesktopBpp(32);
    char pattern[] = "/tmp/zt-story-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
    platform::SetDataFolder(folder);
    platform::SetSaveFolder(folder + "/save");
    PutWindowPictures(folder);

    CSurface background, characters[3];
    CSprite backgroundSprite, characterSprites[3];
    MakePicture(background, kW, kH, [](int x, int y) { return static_cast<DWORD>(x << 8 ^ y); }, {});
    backgroundSprite.SetImage(&background);
    for (int c = 0; c < 3; ++c) {
        MakePicture(characters[c], kCharW, kH,
                    [c](int x, int y) { return static_cast<DWORD>(0x400000 * (c + 1) + x * 3 + y * 256); }, CharacterAlpha);
        characterSprites[c].SetImage(&characters[c]);
    }

    WNDCLASSEXA c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "StoryBench";
    RegisterClassExA(&c);
    CBenchApp app;
    app.m_Window = CreateWindowExA(0, "StoryBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr,
                                   nullptr, nullptr);
    CAppManager::SetApp(&app);
    {
        CImmediatePresenter presenter;
        CDirtySurface* screen = presenter.GetSurface();
        auto mode = std::make_unique<CGameModeScene>();
        mode->Reinit();
        mode->GetSettingsStore()->GetInt(SETTING_TEXT_SPEED) = 1;
        CMessageScene* scene = mode->GetMessageScene();
        scene->ApplyTextSpeed();
        CAdvScreen* adv = mode->GetStage()->GetScreen();
        adv->SetLayerDrawable(0, &backgroundSprite);
        adv->SetLayerDrawable(1, &characterSprites[0]);
        adv->SetLayerDrawable(2, &characterSprites[1]);
        adv->SetLayerDrawable(3, &characterSprites[2]);
        mode->GetStage()->Commit(0, 0);
        mode->GetTextWindowPanel()->Show();
        CMessageWindow* window = mode->GetMessageWindow();
        CQuakeLayer* quake = scene->GetQuakeLayer();
        long long lines = 0;
        auto newLine = [&] {
            window->Show("Aoi", kLine);
            window->StartShow();
            ++lines;
        };
        newLine();
        quake->Update();
        quake->DrawAll(screen);
        presenter.Present();

        using Clock = std::chrono::steady_clock;
        double updateSeconds = 0, drawSeconds = 0, presentSeconds = 0;
        auto since = [](Clock::time_point& t) {
            const auto now = Clock::now();
            const double s = std::chrono::duration<double>(now - t).count();
            t = now;
            return s;
        };
        int failures = 0;
        long long frames = 0, pixels = 0;
        lines = 0;
        const auto start = Clock::now();
        for (auto _ : state) {
            auto t = Clock::now();
            if (!window->IsShowing())
                newLine();
            quake->Update();
            if (whole)
                quake->InvalidateAll();
            updateSeconds += since(t);
            for (int i = 0; i < quake->GetDirtyRectCount(); ++i) {
                RECT r;
                quake->GetDirtyRect(&r, i);
                pixels += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
            }
            t = Clock::now();
            quake->DrawAll(screen);
            drawSeconds += since(t);
            failures += presenter.Present() != 1;
            presentSeconds += since(t);
            ++frames;
        }
        const double ms = std::chrono::duration<double>(Clock::now() - start).count() * 1e3 / static_cast<double>(frames);
        if (failures != 0)
            state.SkipWithError("Present failed");
        state.counters["ms_per_frame"] = ms;
        state.counters["update_ms"] = updateSeconds * 1e3 / static_cast<double>(frames);
        state.counters["draw_ms"] = drawSeconds * 1e3 / static_cast<double>(frames);
        state.counters["present_ms"] = presentSeconds * 1e3 / static_cast<double>(frames);
        state.counters["lines"] = static_cast<double>(lines);
        state.counters["redrawn_kpix"] = static_cast<double>(pixels) / static_cast<double>(frames) / 1000.0;
        mode.reset();
    }
    CAppManager::RemoveApp(&app);
    DestroyWindow(app.m_Window);
    platform::test::SetDesktopBpp(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// whole 0: the frames as they come, only what changed drawn again; 1: the whole screen every frame
// (after a screen over the story, a failed present or a quake).
BENCHMARK(BM_StoryFrame)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunPresentingBenchmarks(argc, argv); }
