// The main object's settings: defaults, what a settings file may hold, ApplySettings, the unlock
// lists and their setters, the voice lookup.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game_test_support.h"

namespace {

using game_test::GameFixture;

class GameSettingsTest : public GameFixture {
protected:
    // The level a player reads back after being set to a level.
    static int Stored(int level) { return CFadeSound::AttenuationToVolumeLevel(CFadeSound::VolumeLevelToAttenuation(level)); }
    // Settings run from 0 to 100 and player levels from 0 to 1000, so 60 becomes 600. The trip
    // through the attenuation may round, which is why tests compare with the level read back and
    // not with 600 itself.
    static int Level(int settingsValue) { return Stored(settingsValue * 10); }
};

// Indexed by settings item. Item 0, the display mode, starts as 0 for the window, and item 6 is
// the one volume that starts at 80 instead of 100.
constexpr int kDefaults[16] = {0, 1, 1, 1, 1, 0, 80, 100, 100, 100, 100, 100, 100, 100, 0, 0};

TEST_F(GameSettingsTest, AFirstRunStartsOnTheDefaultsAndWritesNothingYet)
{
    {
        // The inner block ends the game before the last check, since it is the destructor that
        // writes the file.
        CGameMain game;
        for (int item = 0; item < 16; ++item)
            EXPECT_EQ(game.GetSetting(item), kDefaults[item]) << item;
        // The first item past the table; the items from here on have no default and start at 0.
        EXPECT_EQ(game.GetSetting(16), 0);
        EXPECT_FALSE(std::filesystem::exists(m_Folders.SaveHost("save\\cfg.sav")));
    }
    // The end of the game saves the stores.
    EXPECT_TRUE(std::filesystem::exists(m_Folders.SaveHost("save\\cfg.sav")));
}

TEST_F(GameSettingsTest, ADamagedSettingsFileGivesTheDefaultsAndStaysOnDisk)
{
    const std::string damaged = "not a settings file at all";
    m_Folders.PutSave("save\\cfg.sav", damaged);
    CGameMain game;
    for (int item = 0; item < 16; ++item)
        EXPECT_EQ(game.GetSetting(item), kDefaults[item]) << item;
    // Read while the game is still alive, because its end saves the stores. The damaged bytes must
    // be found twice, in the file itself and in a copy ending in .bad.
    EXPECT_EQ(game_test::GameFolders::Read(m_Folders.SaveHost("save\\cfg.sav")), damaged);
    EXPECT_EQ(game_test::GameFolders::Read(m_Folders.SaveHost("save\\cfg.sav.bad")), damaged);
}

TEST_F(GameSettingsTest, ASettingsFileIsTakenOverWithItsValuesBroughtIntoRange)
{
    // Has to be in place before the game is made, as the constructor reads it. Items 7 to 10 lie
    // outside 0 to 100 and come out as 0, 100, 100 and 0; the others are kept as they are.
    m_Folders.PutSettings({{0, 24}, {1, 0}, {2, 0}, {3, 2}, {6, 55}, {7, -40}, {8, 250}, {9, 150}, {10, -1},
                           {11, 70}, {14, 3}, {30, 1}, {600, 1}});
    CGameMain game;
    EXPECT_EQ(game.GetSetting(0), 24);
    EXPECT_EQ(game.GetSetting(1), 0);
    EXPECT_EQ(game.GetSetting(2), 0);
    EXPECT_EQ(game.GetSetting(3), 2);
    EXPECT_EQ(game.GetSetting(6), 55);
    EXPECT_EQ(game.GetSetting(7), 0) << "a negative volume would be heard at its absolute value";
    EXPECT_EQ(game.GetSetting(8), 100);
    EXPECT_EQ(game.GetSetting(9), 100);
    EXPECT_EQ(game.GetSetting(10), 0);
    EXPECT_EQ(game.GetSetting(11), 70);
    // Defaults are for a missing or damaged file and are not mixed into a good one: item 12 would
    // be 100 on a first run.
    EXPECT_EQ(game.GetSetting(12), 0) << "not in the file: the cleared value, no default";
    EXPECT_EQ(game.GetSetting(14), 3);
    // Items 30 and 600 are unlock marks, for music 0 and for CG 50 (550 + 50), and have to survive
    // loading unchanged.
    EXPECT_EQ(game.GetSetting(30), 1);
    EXPECT_EQ(game.GetSetting(600), 1);
}

TEST_F(GameSettingsTest, ADisplayModeOtherThanTheFourKnownOnesIsTheWindow)
{
    const struct {
        int stored;
        int used;
    } cases[] = {{0, 0}, {16, 16}, {24, 24}, {32, 32}, {15, 0}, {8, 0}, {-32, 0}, {64, 0}, {1, 0}};
    for (const auto& c : cases) {
        // Put anew for every game: the file is read when the game is made, and the game of the
        // round before has saved its own settings at its end. Unknown depths are not rounded to a
        // near one, so 15 gives 0 and not 16.
        m_Folders.PutSettings({{0, c.stored}});
        CGameMain game;
        EXPECT_EQ(game.GetSetting(0), c.used) << c.stored;
    }
}

TEST_F(GameSettingsTest, ApplySettingsSetsOnlyThePlayersWhoseValueChanged)
{
    m_Folders.PutData("t.wav", game_test::GameFolders::Wave());
    CGameMain game;
    CFadeSound* music = game.GetMusicPlayer(0);
    CFadeSound* effect = game.GetEffectPlayer(1);
    CFadeSound* voice = game.GetVoicePlayer(2);
    ASSERT_TRUE(music->Load("t.wav"));
    ASSERT_TRUE(effect->Load("t.wav"));
    ASSERT_TRUE(voice->Load("t.wav"));
    // -1 means that nothing has been applied yet. No setting from 0 to 100 equals it, so the first
    // ApplySettings sets every player, even for a volume of 0.
    for (int player = 0; player < CGameMain::SystemPlayerCount; ++player)
        EXPECT_EQ(game.GetAppliedVolume(player), -1);

    // GetSetting returns a reference, so these lines change the stored values only; the players
    // keep their levels until ApplySettings.
    game.GetSetting(SETTING_MUSIC_VOLUME) = 60;
    game.GetSetting(SETTING_SE_VOLUME) = 40;
    game.GetSetting(SETTING_VOICE_VOLUME) = 20;
    game.ApplySettings();
    EXPECT_EQ(music->GetVolumeLevel(), Level(60));
    EXPECT_EQ(effect->GetVolumeLevel(), Level(40));
    EXPECT_EQ(voice->GetVolumeLevel(), Level(20));
    // The system players share one numbering: 0 to 2 are music, 3 to 8 effects, and from 9 on
    // voices.
    for (int player = 0; player < CGameMain::SystemPlayerCount; ++player)
        EXPECT_EQ(game.GetAppliedVolume(player), player < 3 ? 60 : player < 9 ? 40 : 20) << player;

    // Levels changed behind the settings' back show which players a later call touches.
    music->SetVolumeLevel(123);
    // These calls bypass the remembered values, so ApplySettings still takes the effect player to
    // be at 40.
    effect->SetVolumeLevel(123);
    voice->SetVolumeLevel(123);
    game.GetSetting(SETTING_SE_VOLUME) = 90;
    game.ApplySettings();
    // Still 123: the music setting is 60 and 60 was applied last time, so the player is left
    // alone. Only the effects, going from 40 to 90, are set again.
    EXPECT_EQ(music->GetVolumeLevel(), Stored(123));
    EXPECT_EQ(effect->GetVolumeLevel(), Level(90));
    EXPECT_EQ(voice->GetVolumeLevel(), Stored(123));

    game.ApplySettings();
    EXPECT_EQ(effect->GetVolumeLevel(), Level(90));
}

TEST_F(GameSettingsTest, ApplySettingsGivesTheStoryChannelsTheirMasters)
{
    CGameMain game;
    CSoundChannelManager* channels = game.GetGameModeScene()->GetChannels();
    ASSERT_NE(channels, nullptr);
    // The story channels keep their own master volumes, likewise -1 until the first ApplySettings.
    EXPECT_EQ(channels->GetMasterVolume(0), -1);
    game.ApplySettings();
    // Masters hold the setting as it is, 80 and not 800; the factor of ten belongs to the system
    // players' levels.
    EXPECT_EQ(channels->GetMasterVolume(0), 80);
    EXPECT_EQ(channels->GetMasterVolume(1), 100);
    EXPECT_EQ(channels->GetMasterVolume(2), 100);
    game.GetSetting(SETTING_VOICE_VOLUME) = 30;
    game.ApplySettings();
    EXPECT_EQ(channels->GetMasterVolume(2), 30);
}

TEST_F(GameSettingsTest, TheWindowFollowsTheDisplayModeItCanShow)
{
    CGameMain game;
    game.GetSetting(SETTING_DISPLAY_MODE) = 0;
    game.ApplySettings();
    EXPECT_EQ(game.GetFullScreenBpp(), 0);
    for (int depth : {16, 24, 32}) {
        game.GetSetting(SETTING_DISPLAY_MODE) = depth;
        game.ApplySettings();
        // Which depths exist depends on the display of the machine running the test, so the
        // expected value is asked for: an unsupported depth must leave the window at 0.
        EXPECT_EQ(game.GetFullScreenBpp(), game.IsBppSupported(depth) ? depth : 0) << depth;
    }
    // Going back to 0 also checks the way out of a full screen mode, and leaves the desktop as it
    // was for the next test.
    game.GetSetting(SETTING_DISPLAY_MODE) = 0;
    game.ApplySettings();
    EXPECT_EQ(game.GetFullScreenBpp(), 0);
}

// ---- the unlock lists ----

class GalleryListTest : public GameSettingsTest {
protected:
    void SetUp() override
    {
        GameSettingsTest::SetUp();
        // Only lines between #p and ## count, and a file may have several such blocks. CG ids run
        // from 0 to 1449, because a CG is marked in item 550 + id and the settings store has 2000
        // items: 1449 lands on 1999, 1450 would fall outside.
        m_Folders.PutData("cfg\\cgview1.txt",
                          "outside 1\n"
                          "#p\n"
                          "3 ev_a\n"
                          "1449 ev_last\n"
                          "1450 ev_too_far\n"
                          "-1 ev_negative\n"
                          "x ev_no_number\n"
                          "##\n"
                          "5 outside_again\n"
                          "#p\n"
                          "7 ev_b\n"
                          "7 ev_b_again\n"
                          "##\n");
        // There is no cgview2.txt: the gap must not stop the reading, and ev_c from this file is
        // expected at the end of the list.
        m_Folders.PutData("cfg\\cgview3.txt", "#p\n0 ev_c\n##\n");
        // Music is marked in item 30 + id, with room for ids 0 to 19 before the replays start at
        // item 50. A line without a number is dropped as well.
        m_Folders.PutData("cfg\\soundview.txt", "0 bgm00\n19 bgm19\n20 bgm20\n-3 bgm_neg\nname_only\n2 bgm02\n");
        // Replays use item 50 + id up to id 499, just before the CGs at 550. The category comes
        // from the file's number less one, so playview1 gives 0 and playview2 gives 1.
        m_Folders.PutData("cfg\\playview1.txt", "0 scene 4\n499 scene 5\n500 scene 6\n-2 scene 7\n");
        m_Folders.PutData("cfg\\playview2.txt", "10 scene 4\n");
    }
};

TEST_F(GalleryListTest, ListsTakeTheirLinesAndSkipIdsThatWouldLandOnOtherItems)
{
    CGameMain game;
    std::vector<std::pair<int, std::string>> cg;
    for (const auto& e : game.GetCgList())
        cg.emplace_back(e.id, e.name);
    // The order is that of the files and lines, not of the ids, and id 7 stays in twice because
    // its two names are different entries.
    EXPECT_EQ(cg, (std::vector<std::pair<int, std::string>>{{3, "ev_a"}, {1449, "ev_last"}, {7, "ev_b"}, {7, "ev_b_again"}, {0, "ev_c"}}));
    std::vector<std::pair<int, std::string>> bgm;
    for (const auto& e : game.GetBgmList())
        bgm.emplace_back(e.id, e.name);
    EXPECT_EQ(bgm, (std::vector<std::pair<int, std::string>>{{0, "bgm00"}, {19, "bgm19"}, {2, "bgm02"}}));
    std::vector<std::tuple<int, int, int>> replay;
    for (const auto& e : game.GetReplayList())
        replay.emplace_back(e.id, e.category, e.item);
    EXPECT_EQ(replay, (std::vector<std::tuple<int, int, int>>{{0, 0, 4}, {499, 0, 5}, {10, 1, 4}}));
}

TEST_F(GalleryListTest, TheSettersMarkTheFirstMatchAndNothingElse)
{
    CGameMain game;
    const int before = game.GetSetting(SETTING_DISPLAY_MODE);
    game.SetCgSeen("ev_b");
    // ev_b has id 7, so its mark is item 557. ev_b_again shares that id and would set the same
    // item.
    EXPECT_EQ(game.GetSetting(550 + 7), 1);
    game.SetCgSeen("ev_last");
    EXPECT_EQ(game.GetSetting(550 + 1449), 1);
    game.SetCgSeen("EV_A");  // names compare exactly
    EXPECT_EQ(game.GetSetting(550 + 3), 0);
    // Both names stand in the file but were left out of the list, so nothing is found. Otherwise
    // the negative id would have marked item 549, which is a replay.
    game.SetCgSeen("ev_too_far");
    game.SetCgSeen("ev_negative");
    game.SetBgmHeard("bgm19");
    EXPECT_EQ(game.GetSetting(30 + 19), 1);
    game.SetBgmHeard("bgm20");
    EXPECT_EQ(game.GetSetting(50), 0) << "music id 20 would be replay 0";
    game.SetReplaySeen(0, 5);
    EXPECT_EQ(game.GetSetting(50 + 499), 1);
    game.SetReplaySeen(0, 6);
    EXPECT_EQ(game.GetSetting(550), 0) << "replay id 500 would be CG 0";
    // Item 4 exists in both categories. Category 1 leads to id 10 and item 60, while the entry of
    // category 0, at item 50, must stay unset.
    game.SetReplaySeen(1, 4);
    EXPECT_EQ(game.GetSetting(50 + 10), 1);
    game.SetReplaySeen(4, 4);  // no such entry
    int set = 0;
    for (int item = 16; item < CGameMain::SettingsIntCount; ++item)
        set += game.GetSetting(item);
    // The five marks are items 557, 1999, 49, 549 and 60. Any stray write from 16 up would raise
    // the sum.
    EXPECT_EQ(set, 5);
    // Checked apart, because the sum starts at 16 and would miss a write to item 0.
    EXPECT_EQ(game.GetSetting(SETTING_DISPLAY_MODE), before);
}

TEST_F(GalleryListTest, LoadingAgainStartsFromEmptyLists)
{
    CGameMain game;
    const size_t cg = game.GetCgList().size();
    // The constructor has already filled the lists, so a load that only appended would double the
    // count.
    game.LoadGalleryLists();
    EXPECT_EQ(game.GetCgList().size(), cg);
    std::filesystem::remove(m_Folders.DataHost("cfg\\soundview.txt"));
    // A list whose file has gone must come out empty and not keep its old entries, while the CG
    // list is read again as before.
    game.LoadGalleryLists();
    EXPECT_TRUE(game.GetBgmList().empty());
    EXPECT_EQ(game.GetCgList().size(), cg);
}

// The three-letter prefix decides, in either case of letters, and may stand at the start or right
// after the voice folder. Another folder is not skipped, so se\\aoi0001.ogg gives -1, as do names
// shorter than a prefix.
TEST(VoiceCharacter, PrefixesOfTheNameOrOfTheNameInTheVoiceFolder)
{
    const struct {
        const char* name;
        int character;
    } cases[] = {
        {"aoi0001.ogg", 0}, {"kei_12.ogg", 1}, {"mio", 2}, {"rin9", 3}, {"AOI0001.OGG", 0},
        {"voice\\rin0001.ogg", 3}, {"voice\\kei", 1}, {"VOICE\\mio1.ogg", 2},
        {"ao", -1}, {"", -1}, {"xyz0001.ogg", -1}, {"voice\\ri", -1}, {"voice\\", -1},
        {"voice\\xyz01.ogg", -1}, {"se\\aoi0001.ogg", -1},
    };
    // A free function that needs no main object, hence a plain TEST without the fixture and its
    // folders.
    for (const auto& c : cases)
        EXPECT_EQ(GetVoiceCharacter(c.name), c.character) << c.name;
}

}  // namespace
