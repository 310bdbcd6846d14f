// zt-stage: the story's picture stage composed headless from the game's pictures, frame by frame
// as the game's loop draws it (the update, then the dirty rectangles), with frames written as BMP
// files:
//
//   zt-stage --data DIR --out FOLDER
//
//   start.bmp                  a background and two characters
//   rule_NN.bmp                a commit through the rule image "rule\rule_002.bmp" (30 frames)
//   fade_NN.bmp                a commit through a cross-fade to the CG picture (30 frames)
//   movie.bmp                  the movie layer showing its still (stills preferred)
//   final.bmp, restored.bmp    the last picture (a room, two characters, the noise), and the
//                              same after its live store was saved, loaded and restored into a
//                              fresh stage
//
// Exit code 0 when every picture loaded, each transition's middle frame differs from both its
// ends, and the restored frame equals the last one pixel for pixel.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "game/stage/adv_stage.h"
#include "graphics/surface/tables/blend_tables.h"
#include "graphics/transition/rule/rule_image.h"
#include "platform/kernel/folders.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr DWORD kNoiseSeed = 20261227;  // every jump of the noise lands at the same place

struct CStores {
    CSaveStore live, settings;
    CStageHost host{&live, &settings, SIZE{kWidth, kHeight}};
    CStores()
    {
        live.SetIntCount(1000);
        live.SetStringCount(100);
        settings.SetIntCount(2000);
        settings.SetStringCount(100);
        settings.GetInt(stage_cells::kStillsForMovies) = 1;  // movies stand still: frames repeat
    }
};

// A stage in a scene's render list, drawn into a screen image.
class CStageScreen {
public:
    explicit CStageScreen(IStageHost* host) : m_Stage(host)
    {
        m_Stage.GetNoiseLayer()->SetSeedSource([] { return kNoiseSeed; });
        m_Image.Create(kWidth, kHeight, 0, false);
        m_Image.FillAll(0);
        m_Scene.Add(&m_Stage, 0);
    }
    CAdvStage& Stage() { return m_Stage; }
    CSurface& Image() { return m_Image; }
    // A frame of the game's loop: the update, then the drawing of what is dirty. A commit happens
    // in the update, so the frame of a commit is its drawing alone.
    void Frame()
    {
        m_Scene.Update();
        Draw();
    }
    void Draw() { m_Scene.DrawAll(&m_Image); }
    // A copy of the screen image.
    std::unique_ptr<CSurface> Snapshot()
    {
        auto copy = std::make_unique<CSurface>();
        copy->Create(kWidth, kHeight, 0, false);
        copy->Blt(&m_Image, 0, 0, 256);
        return copy;
    }

private:
    CAdvStage m_Stage;
    CDirtySurface m_Image;
    CRenderList m_Scene;
};

std::string g_Out;
int g_Failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "zt-stage: %s\n", what.c_str());
        ++g_Failures;
    }
}

void Save(CSurface& image, const std::string& name)
{
    std::string internal;
    const bool ok = platform::FromHostPath(g_Out + "/" + name, internal) && image.SaveBmp(internal.c_str());
    Check(ok, "cannot write " + name);
}

int Differences(CSurface& a, CSurface& b)
{
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) count += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF);
    return count;
}

// Runs a commit of frames frames, writes some of them, and checks that its middle frame lies
// between its ends.
void RunTransition(CStageScreen& screen, int mode, const char* prefix)
{
    constexpr int kFrames = 30;
    auto before = screen.Snapshot();
    screen.Stage().Commit(mode, kFrames);
    std::unique_ptr<CSurface> middle;
    for (int frame = 1; frame <= kFrames; ++frame) {
        if (frame == 1) {
            screen.Draw();
        } else {
            screen.Frame();
        }
        if (frame == 1 || frame == 10 || frame == 15 || frame == 20 || frame == kFrames) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%02d.bmp", prefix, frame);
            Save(screen.Image(), name);
        }
        if (frame == kFrames / 2) middle = screen.Snapshot();
    }
    Check(!screen.Stage().IsInTransition(), std::string(prefix) + ": the transition did not end");
    auto after = screen.Snapshot();
    Check(Differences(*before, *after) > 0, std::string(prefix) + ": the picture did not change");
    Check(Differences(*middle, *before) > 0 && Differences(*middle, *after) > 0,
          std::string(prefix) + ": the middle frame is one of the ends");
}

bool Loads(const char* name)
{
    CSurface surface;
    const bool ok = surface.Load(name, 0, false);
    Check(ok, std::string("cannot load ") + name);
    return ok;
}

}  // namespace

constexpr const char* kUsage =
    "usage: zt-stage --data DIR --out FOLDER\n"
    "  composes the story stage from the pictures of the data folder DIR and writes BMP frames of a\n"
    "  rule transition, a cross-fade, the movie still, and a frame before and after a save and restore\n"
    "  of the live store into FOLDER; ends with 1 when a frame is not as it should be\n";

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string data;
    bool wrong = argc % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--data") == 0) data = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) g_Out = argv[i + 1];
        else wrong = true;
    }
    if (wrong || data.empty() || g_Out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    g_Out = std::filesystem::absolute(g_Out).string();
    std::filesystem::create_directories(g_Out);
    platform::SetDataFolder(data);
    platform::SetSaveFolder(g_Out + "/save");
    BuildBlendTables();
    for (const char* name : {"bg\\bg_001.bmp", "bg\\bg_002.bmp", "bg\\bg_004.bmp", "chara\\aoi_01.bmp", "chara\\aoi_02.bmp",
                             "chara\\kei_01.bmp", "chara\\kei_02.bmp", "chara\\mio_01.bmp", "chara\\mio_02.bmp", "ev\\ev_001.bmp",
                             "ev\\mov_001.bmp", "obj\\noise2.bmp", "rule\\rule_002.bmp"})
        Loads(name);

    CStores stores;
    CStageScreen screen(&stores.host);
    CAdvStage& stage = screen.Stage();
    stage.SetLayer(0, "bg\\bg_001.bmp");
    stage.SetLayer(2, "chara\\aoi_01.bmp");
    stage.SetLayer(3, "chara\\kei_01.bmp");
    stage.Commit(0, 0);
    screen.Draw();
    Save(screen.Image(), "start.bmp");

    // Dusk, a third character, and a change of expression, behind the rule image.
    Check(TransitionRuleImage.Load("rule\\rule_002.bmp", 0, 0), "cannot load the rule image");
    TransitionRuleImage.SetSoftness(64);
    stage.SetLayer(0, "bg\\bg_002.bmp");
    stage.SetLayer(1, "chara\\mio_01.bmp");
    stage.SetLayer(2, "chara\\aoi_02.bmp");
    RunTransition(screen, 2, "rule");

    // The CG alone, cross-faded.
    stage.SetLayer(0, "ev\\ev_001.bmp");
    stage.RemoveCharacters();
    RunTransition(screen, 1, "fade");

    // The movie layer: its still stands for it while stills are preferred.
    stage.SetMovieLayer(0, "mov\\mov_001.avi", "ev\\mov_001.bmp", true);
    stage.Commit(0, 0);
    screen.Draw();
    Save(screen.Image(), "movie.bmp");
    Check(stage.GetMovieLayer()->IsValid(), "the movie did not open");

    // The last picture: a room, two characters and the noise over them.
    stage.SetLayer(0, "bg\\bg_004.bmp");
    stage.SetLayer(1, "chara\\kei_02.bmp");
    stage.SetLayer(3, "chara\\mio_02.bmp");
    stage.ShowNoise();
    stage.Commit(1, 10);
    for (int i = 0; i < 12; ++i) screen.Frame();
    Save(screen.Image(), "final.bmp");

    stores.live.SetFileName("save\\stage.sav");
    Check(stores.live.Save(), "cannot save the live store");

    // A fresh stage, as after starting the game again: the save is loaded and the stage restored.
    CStores fresh;
    CStageScreen restored(&fresh.host);
    fresh.live.SetFileName("save\\stage.sav");
    Check(fresh.live.Load(), "cannot load the live store");
    restored.Stage().Restore();
    for (int i = 0; i < 12; ++i) restored.Frame();
    Save(restored.Image(), "restored.bmp");
    const int differences = Differences(screen.Image(), restored.Image());
    Check(differences == 0, "the restored frame differs in " + std::to_string(differences) + " pixels");

    std::printf("zt-stage: %s (frames in %s)\n", g_Failures == 0 ? "ok" : "FAILED", g_Out.c_str());
    return g_Failures == 0 ? 0 : 1;
}
