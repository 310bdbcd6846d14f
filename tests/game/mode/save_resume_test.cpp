// A story saved through the save screen and loaded back into a game started afresh: it resumes at
// the saved command with the same stage picture, the same music and the same quake, however the
// story went on after the save.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "adv/adv_command_control.h"
#include "game/flow/adv_command_kind.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "game/saveload/save_load_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "mode_test_support.h"
#include "platform/user/input.h"
#include "tests/game/extras/music_room_fixture.h"

namespace {

using mode_test::Command;
using mode_test::Script;
using music_test::Rgb;
namespace cells = story_cells;

constexpr int kMusicChannel = 1;  // the script's music channel 1
constexpr int kQuakeKind = 4;     // a kind that holds the picture still, so the screens compare
constexpr std::uint32_t kSavedLine = 9;
constexpr int kSlot = 2;  // "save03.sav", the third row of the first page

// What the story shows and plays at one moment.
struct Moment {
    unsigned current = 0;
    int position = 0;
    int subScene = 0;
    std::array<std::string, 4> names;
    std::array<int, 4> shown{};
    std::vector<DWORD> stage;  // the stage's composed picture, sampled
    std::string music;
    int volume = 0;
    bool playing = false;
    bool quaking = false;
    int quake = 0;
};

class SaveResumeTest : public music_test::MusicRoomTest {
protected:
    void SetUp() override
    {
        music_test::MusicRoomTest::SetUp();
        Picture("bg\\room.bmp", 800, {Rgb(40, 90, 160), Rgb(160, 90, 40)}, 300);
        Picture("chara\\a.bmp", 200, {Rgb(220, 200, 30)}, 500);
        Picture("chara\\b.bmp", 160, {Rgb(30, 200, 120), Rgb(200, 30, 120)}, 200);
        Put("bgm\\m.wav", Wave(4000));
        // The flow chart plays the scenario, counts it played (VAR[0] = 42), then a second one.
        Put("cfg\\flow\\0.txt",
            Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .next = 3, .strings = {"scr\\a.txt"}},
                       {.kind = ADV_CMD_VARIABLE, .id = 3, .next = 4, .ints = {1, 0, 0, 3, 42}},
                       {.kind = ADV_CMD_SCRIPT_PLAY, .id = 4, .strings = {"scr\\b.txt"}}}));
        Put("scr\\b.txt", Script(2, {{.kind = ADV_CMD_COMMENT, .id = 2, .next = 3, .strings = {"", "b one"}},
                                     {.kind = ADV_CMD_COMMENT, .id = 3, .strings = {"", "b two"}}}));
        // The stage and the music are set up, two lines, then the story changes everything.
        Put("scr\\a.txt",
            Script(2, {{.kind = ADV_CMD_BG_LOAD, .id = 2, .next = 3, .strings = {"bg\\room.bmp"}},
                       {.kind = ADV_CMD_CHARA_LOAD, .id = 3, .next = 4, .strings = {"chara\\a.bmp"}, .ints = {0, 0}},
                       {.kind = ADV_CMD_CHARA_LOAD, .id = 4, .next = 5, .strings = {"chara\\b.bmp"}, .ints = {1, 0}},
                       {.kind = ADV_CMD_SCREEN_UPDATE, .id = 5, .next = 6, .ints = {0, 0, 256}},
                       {.kind = ADV_CMD_BGM_PLAY, .id = 6, .next = 7, .strings = {"bgm\\m.wav"}, .ints = {kMusicChannel, 70, 0, 0}},
                       {.kind = ADV_CMD_QUAKE, .id = 7, .next = 8, .ints = {kQuakeKind}},
                       {.kind = ADV_CMD_COMMENT, .id = 8, .next = kSavedLine, .strings = {"", "one"}},
                       {.kind = ADV_CMD_COMMENT, .id = kSavedLine, .next = 10, .strings = {"", "two"}},
                       {.kind = ADV_CMD_CHARA_DELETE, .id = 10, .next = 11, .ints = {0}},
                       {.kind = ADV_CMD_BG_LOAD, .id = 11, .next = 12, .strings = {"chara\\b.bmp"}},
                       {.kind = ADV_CMD_BGM_STOP, .id = 12, .next = 13, .ints = {kMusicChannel, 0}},
                       {.kind = ADV_CMD_QUAKE_STOP, .id = 13, .next = 14},
                       {.kind = ADV_CMD_SCREEN_UPDATE, .id = 14, .next = 15, .ints = {0, 0, 256}},
                       {.kind = ADV_CMD_COMMENT, .id = 15, .strings = {"", "three"}}}));
        // The save screen's page and digits, as the game has them.
        Picture("obj\\d_006_000.bmp", 700, {Rgb(60, 60, 70)}, 520);
        for (int i = 0; i < 15; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "obj\\d_002_%03d.bmp", i);
            Picture(name, 10, {Rgb(30 + 10 * i, 200, 50)}, 14);
        }
    }

    CGameModeScene* Mode() { return Game().GetGameModeScene(); }
    CSaveLoadScene* SaveScreen() { return dynamic_cast<CSaveLoadScene*>(Manager()->GetCurrentScene()); }

    Moment Take()
    {
        Moment m;
        CGameModeScene* mode = Mode();
        CSaveStore* live = Game().GetLiveStore();
        m.current = mode->GetScenarioRunner()->GetCurrentId();
        m.position = live->GetInt(cells::kScenarioPosition);
        m.subScene = mode->GetSubSceneManager()->GetCurrentType();
        for (int slot = 0; slot < 4; ++slot) {
            m.names[static_cast<size_t>(slot)] = live->GetString(CSaveLoadScene::kLayerNameString + slot);
            m.shown[static_cast<size_t>(slot)] = live->GetInt(CSaveLoadScene::kLayerShownInt + slot);
        }
        if (ISurface* picture = mode->GetStage()->GetScreen()->GetComposite()->GetImage()) {
            for (int y = 5; y < 600; y += 40)
                for (int x = 5; x < 800; x += 40) m.stage.push_back(picture->GetPixel(x, y));
        }
        CSoundChannelManager* channels = mode->GetChannels();
        m.music = live->GetString(CSoundChannelManager::FileStringBase + kMusicChannel);
        m.volume = channels->GetStoredVolume(kMusicChannel);
        m.playing = channels->IsPlaying(kMusicChannel);
        m.quaking = mode->GetMessageScene()->GetQuakeLayer()->IsActive();
        m.quake = live->GetInt(cells::kQuake);
        return m;
    }

    // Frames until the story has run its saved line.
    void PlayToSavedLine()
    {
        Manager()->RequestChange(GAMESCENE_GAME_MODE);
        for (int i = 0; i < 60 && !AtSavedLine(); ++i) Frame();
        ASSERT_TRUE(AtSavedLine());
    }
    bool AtSavedLine()
    {
        return Current() == GAMESCENE_GAME_MODE && Mode()->GetSubSceneManager()->GetCurrentType() == GAMEMODE_SUB_MESSAGE &&
               Game().GetLiveStore()->GetInt(cells::kScenarioPosition) == static_cast<int>(kSavedLine);
    }
    // The save screen over the story, as its settings page opens it; an empty slot, no comment;
    // then back to the story.
    void SaveIntoSlot()
    {
        Manager()->RequestPushKeep(GAMESCENE_SAVE_IN_GAME);
        Frames(25);
        ASSERT_NE(SaveScreen(), nullptr);
        ClickRow(kSlot);
        WaitForState(CSaveLoadScene::STATE_COMMENTING);
        KeyFrame(VK_ESCAPE);
        Frame();
        WaitForState(CSaveLoadScene::STATE_CHOOSING);
        KeyFrame(VK_ESCAPE);
        for (int i = 0; i < 60 && Current() != GAMESCENE_GAME_MODE; ++i) Frame();
        ASSERT_EQ(Current(), GAMESCENE_GAME_MODE);
    }
    // A game started afresh, its load screen over the title, the slot picked.
    void LoadFromTitle()
    {
        m_Game.reset();
        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frame();
        Manager()->RequestPush(GAMESCENE_LOAD_FROM_TITLE);
        Frames(25);
        ASSERT_NE(SaveScreen(), nullptr);
        ASSERT_EQ(SaveScreen()->GetSlot(kSlot)->GetInt(cells::kScenarioPosition), static_cast<int>(kSavedLine));
        ClickRow(kSlot);
    }
    void ClickRow(int row)
    {
        const POINT at = CSaveLoadScene::RowPosition(row);
        ClickAt(at.x + 150, at.y + 30);
    }
    void WaitForState(int state)
    {
        for (int i = 0; i < 120 && SaveScreen() != nullptr && SaveScreen()->GetState() != state; ++i) Frame();
        ASSERT_NE(SaveScreen(), nullptr);
        ASSERT_EQ(SaveScreen()->GetState(), state);
    }
};

void ExpectSame(const Moment& a, const Moment& b)
{
    EXPECT_EQ(a.current, b.current) << "the scenario runner's command";
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.subScene, b.subScene);
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_EQ(a.stage, b.stage) << "the stage's picture";
    EXPECT_EQ(a.music, b.music);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.playing, b.playing);
    EXPECT_EQ(a.quaking, b.quaking);
    EXPECT_EQ(a.quake, b.quake);
}

TEST_F(SaveResumeTest, ASavedSlotResumesAtTheSameCommandWithTheSamePictureAndSounds)
{
    Game().GetSetting(SETTING_EFFECTS) = 1;
    PlayToSavedLine();
    const Moment saved = Take();
    // The moment is what the script set up: a background and two characters, music, a quake.
    ASSERT_EQ(saved.names[0], "bg\\room.bmp");
    ASSERT_EQ(saved.names[1], "chara\\a.bmp");
    ASSERT_EQ(saved.names[2], "chara\\b.bmp");
    ASSERT_EQ((saved.shown), (std::array<int, 4>{1, 1, 1, 0}));
    ASSERT_EQ(saved.music, "bgm\\m.wav");
    ASSERT_EQ(saved.volume, 70);
    ASSERT_TRUE(saved.playing);
    ASSERT_TRUE(saved.quaking);
    ASSERT_FALSE(saved.stage.empty());

    SaveIntoSlot();
    if (HasFatalFailure()) return;

    // The story goes on and changes the stage, stops the music and the quake.
    for (int i = 0; i < 60 && Game().GetLiveStore()->GetInt(cells::kScenarioPosition) != 15; ++i) Frame();
    ASSERT_EQ(Game().GetLiveStore()->GetInt(cells::kScenarioPosition), 15);
    const Moment later = Take();
    ASSERT_NE(later.stage, saved.stage);
    ASSERT_FALSE(later.playing);

    // A game started afresh loads the slot from the title.
    LoadFromTitle();
    if (HasFatalFailure()) return;
    // The story's first frame after the load runs the saved line again, as the first run did.
    for (int i = 0; i < 120 && !AtSavedLine(); ++i) Frame();
    ASSERT_TRUE(AtSavedLine());
    ExpectSame(saved, Take());
}

TEST_F(SaveResumeTest, ASlotNamingMissingFilesResumesAsFarAsItCan)
{
    PlayToSavedLine();
    SaveIntoSlot();
    if (HasFatalFailure()) return;
    // The saved scenario, the background and the music are gone by the time the slot is loaded.
    for (const char* gone : {"scr\\a.txt", "bg\\room.bmp", "bgm\\m.wav"}) Remove(gone);
    LoadFromTitle();
    if (HasFatalFailure()) return;
    CSaveStore* live = Game().GetLiveStore();
    for (int i = 0; i < 200 && live->GetString(cells::kScenarioFile) != "scr\\b.txt"; ++i) Frame();
    ASSERT_EQ(Current(), GAMESCENE_GAME_MODE);
    EXPECT_EQ(live->GetString(cells::kScenarioFile), "scr\\b.txt") << "the flow chart went on from its saved command";
    EXPECT_EQ(live->GetInt(cells::kVariableBase), 42);
    // The characters that are still there are shown; the background that is not is left out.
    EXPECT_EQ(live->GetString(CSaveLoadScene::kLayerNameString + 1), "chara\\a.bmp");
    ISurface* stage = Mode()->GetStage()->GetScreen()->GetComposite()->GetImage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetPixel(400, 10), Rgb(220, 200, 30));
    EXPECT_FALSE(Mode()->GetChannels()->IsPlaying(kMusicChannel));
}

}  // namespace
