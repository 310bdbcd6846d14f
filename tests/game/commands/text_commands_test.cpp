// The text, window, wait, flash and all-clear commands on a game mode whose stage and channels note
// their calls.
#include <gtest/gtest.h>

#include <climits>

#include "command_fakes.h"
#include "game/flow/adv_command_kind.h"
#include "game/flow/text_kinds.h"
#include "game/mode/message_scene.h"
#include "tests/game/game_test_support.h"

namespace {

using command_test::Calls;
using mode_test::Command;
namespace cells = story_cells;

// Runs single commands and then looks at what they left behind: the noted sound and stage calls,
// the window, the backlog, the read list and the two stores. The last command stays in m_Command,
// so a test can see what a run changed in the command itself.
class TextCommandTest : public testing::Test {
protected:
    int Run(const Command& c)
    {
        // Kept in the member and not in a local, because RunAgain has to meet the same object,
        // with any string the first run emptied.
        m_Command = mode_test::MakeCommand(c);
        return command_test::RunScenarioCommand(&m_Mode, m_Command);
    }
    // Runs the command kept from the last Run again, as a jump back to it does.
    int RunAgain() { return command_test::RunScenarioCommand(&m_Mode, m_Command); }
    // Command ids are unsigned while the read list takes an int, hence the cast.
    bool WasRead(std::uint32_t id) { return m_Mode.GetReadList()->Contains(static_cast<int>(id)); }
    // Hands out the store by reference and GetInt gives a cell that can be assigned, so tests both
    // set and check values through it.
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    CSaveStore& Settings() { return *m_Mode.GetSettingsStore(); }
    CMessageWindow* Window() { return m_Mode.GetMessageWindow(); }
    CBacklogWindow* Backlog() { return m_Mode.GetBacklog(); }

    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
    // Declared after m_Mode, whose address it takes.
    command_test::CFakeParts m_Parts{&m_Mode};
    CAdvCommand m_Command;
};

// Follows a voiced line through all it touches. The voice master is the general voice volume
// scaled by the speaker's own: 80 * 50 / 100 = 40. The script's volume 60 and pan -30 go to the
// channel separately.
TEST_F(TextCommandTest, ALineShowsWithItsVoiceOnChannelTwentyUnderTheSpeakersMasterAndGoesIntoTheBacklog)
{
    Settings().GetInt(SETTING_VOICE_VOLUME) = 80;
    Settings().GetInt(SETTING_CHARACTER_VOICE + 1) = 50;  // kei
    // Hidden beforehand, so that finding it shown later proves the command did it.
    m_Mode.GetTextWindowPanel()->Hide();
    // ADVRESULT_WAIT stops the script for the frame, unlike the sound commands' ADVRESULT_NEXT.
    EXPECT_EQ(Run({.kind = ADV_CMD_TEXT, .id = 5, .strings = {"Kei", "Good morning.", "voice\\kei_0001.ogg"}, .ints = {60, -30}}),
              ADVRESULT_WAIT);
    // The master is set before the load and the start, so the voice begins at the speaker's level.
    EXPECT_EQ(m_Parts.sound, (Calls{"SetVoiceMasterVolume(40)", "Load(20,voice\\kei_0001.ogg)", "SetVolume(20,60)",
                                    "SetPan(20,-30)", "Play(20,1)"}));
    EXPECT_TRUE(m_Mode.GetTextWindowPanel()->IsShown());
    EXPECT_EQ(Live().GetInt(CMessageScene::WindowShownCell), 1);
    EXPECT_EQ(Window()->GetText(), "Good morning.");
    EXPECT_TRUE(Window()->IsShowing()) << "the line prints character by character";
    EXPECT_EQ(Window()->GetNameSprite()->GetAlpha(), 256);
    // Has to hold before the entry is dereferenced, so it is an ASSERT.
    ASSERT_EQ(Backlog()->GetCount(), 1);
    const CBacklogWindow::Entry* entry = Backlog()->GetEntry(0);
    EXPECT_EQ(entry->name, "Kei");
    EXPECT_EQ(entry->text, "Good morning.");
    EXPECT_EQ(entry->voice, "voice\\kei_0001.ogg");
    // The entry keeps the script's 60, not a value scaled by the master of 40.
    EXPECT_EQ(entry->volume, 60);
    EXPECT_EQ(entry->pan, -30);
    EXPECT_TRUE(WasRead(5));
    EXPECT_EQ(m_Mode.GetTextWindowPanel()->GetButtonState(CMessageScene::ButtonReplayVoice), 0)
        << "the panel's buttons are refreshed: the voice can be replayed";
}

// The speaker is found from the start of the file name, with or without a folder in front. A name
// that fits none of the four speakers gets the general voice volume unscaled, so zzz_1.ogg stays
// at 80.
TEST_F(TextCommandTest, TheVoiceMasterFollowsTheSpeakerOfTheFile)
{
    Settings().GetInt(SETTING_VOICE_VOLUME) = 80;
    // Gives the four speakers 50, 40, 30 and 20, so each has a master of its own: 80 * 40 / 100 =
    // 32 for kei, then 24 for mio and 16 for rin. A mix-up of two speakers would show.
    for (int k = 0; k < 4; ++k)
        Settings().GetInt(SETTING_CHARACTER_VOICE + k) = 50 - 10 * k;
    const struct {
        const char* voice;
        const char* master;
    } cases[] = {
        {"voice\\aoi_1.ogg", "SetVoiceMasterVolume(40)"}, {"kei_1.ogg", "SetVoiceMasterVolume(32)"},
        {"voice\\mio_1.ogg", "SetVoiceMasterVolume(24)"}, {"rin_1.ogg", "SetVoiceMasterVolume(16)"},
        {"voice\\zzz_1.ogg", "SetVoiceMasterVolume(80)"},
    };
    for (const auto& c : cases) {
        // The check below reads the front of the list, which must be this run's first call.
        m_Parts.sound.clear();
        Run({.kind = ADV_CMD_TEXT, .strings = {"", "x", c.voice}, .ints = {100, 0}});
        // Calling front() on an empty vector is undefined, so the test stops here instead.
        ASSERT_FALSE(m_Parts.sound.empty());
        EXPECT_EQ(m_Parts.sound.front(), c.master) << c.voice;
    }
}

// A failed load clears the voice string of the command itself, which is why the second run sees a
// line without voice. The text and the backlog entry do not depend on the voice.
TEST_F(TextCommandTest, AMissingVoicePlaysNothingIsDroppedFromTheCommandAndIsNotTriedAgain)
{
    // Makes the noting channel manager fail the load of this name.
    m_Parts.channels->m_Missing.insert("voice\\kei_9999.ogg");
    EXPECT_EQ(Run({.kind = ADV_CMD_TEXT, .id = 4, .strings = {"Kei", "Silent.", "voice\\kei_9999.ogg"}, .ints = {70, 0}}),
              ADVRESULT_WAIT);
    // Two calls, the voice master and the failed load; the volume, pan and start that would follow
    // are left out.
    EXPECT_EQ(m_Parts.sound.size(), 2u) << testing::PrintToString(m_Parts.sound);
    EXPECT_EQ(m_Parts.sound.back(), "Load(20,voice\\kei_9999.ogg)");
    EXPECT_EQ(m_Command.GetString(2), "") << "emptied in place";
    EXPECT_EQ(Window()->GetText(), "Silent.") << "the line still shows";
    EXPECT_EQ(Backlog()->GetEntry(0)->voice, "");
    // State 4, against 0 for a line with a voice: there is nothing to replay.
    EXPECT_EQ(m_Mode.GetTextWindowPanel()->GetButtonState(CMessageScene::ButtonReplayVoice), 4);

    m_Parts.sound.clear();
    EXPECT_EQ(RunAgain(), ADVRESULT_WAIT);
    EXPECT_EQ(m_Parts.sound, Calls{}) << "the same command again does not try the voice";
    // Showing the line again adds a second entry, even though it is the same command.
    EXPECT_EQ(Backlog()->GetCount(), 2);
}

TEST_F(TextCommandTest, ALineWithoutVoiceLeavesTheChannelsAloneAndScriptLevelsAreClamped)
{
    // There is no third string at all, and the levels of 50 are given without a voice to use them.
    Run({.kind = ADV_CMD_TEXT, .strings = {"", "Plain."}, .ints = {50, 50}});
    EXPECT_EQ(m_Parts.sound, Calls{});
    EXPECT_EQ(Backlog()->GetEntry(0)->voice, "");

    Run({.kind = ADV_CMD_TEXT, .strings = {"", "Loud.", "kei_1.ogg"}, .ints = {250, -400}});
    // Index 2 comes after the voice master and the load.
    EXPECT_EQ(m_Parts.sound[2], "SetVolume(20,100)");
    EXPECT_EQ(m_Parts.sound[3], "SetPan(20,-100)");
    // Entry 0 is the newest line: it now has the levels of "Loud.", limited from 250 and -400
    // before they are stored.
    EXPECT_EQ(Backlog()->GetEntry(0)->volume, 100);
    EXPECT_EQ(Backlog()->GetEntry(0)->pan, -100);
}

// The panel and its cell in the live store have to change together, so both are checked after each
// command.
TEST_F(TextCommandTest, TheWindowKindsShowAndHideThePanelAndGoOn)
{
    m_Mode.GetTextWindowPanel()->Hide();
    // The window commands go on within the frame, where a text line stops it.
    EXPECT_EQ(Run({.kind = ADV_CMD_SHOW_WINDOW, .id = 3}), ADVRESULT_NEXT);
    EXPECT_TRUE(m_Mode.GetTextWindowPanel()->IsShown());
    EXPECT_EQ(Live().GetInt(CMessageScene::WindowShownCell), 1);
    EXPECT_TRUE(WasRead(3));
    EXPECT_EQ(Run({.kind = ADV_CMD_HIDE_WINDOW, .id = 4}), ADVRESULT_NEXT);
    EXPECT_FALSE(m_Mode.GetTextWindowPanel()->IsShown());
    EXPECT_EQ(Live().GetInt(CMessageScene::WindowShownCell), 0);
    EXPECT_TRUE(WasRead(4));
}

// Frames are the milliseconds times 60 over 1000, rounded down: 500 gives 30 and 10 gives 0.6, so
// 0. For INT_MAX the product is far beyond 32 bits, yet the result must be the exact 128849018. A
// wait of no frames still returns ADVRESULT_WAIT.
TEST_F(TextCommandTest, AWaitHoldsTheScriptForItsFramesAtSixtyASecondAndANegativeTimeForNone)
{
    const struct {
        int ms;
        int frames;
    } cases[] = {{1000, 60}, {500, 30}, {10, 0}, {0, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 128849018}};
    for (const auto& c : cases) {
        // A value no row expects, so a 0 afterwards must have been written by the command.
        m_Mode.GetWaitCounter() = 99;
        EXPECT_EQ(Run({.kind = ADV_CMD_WAIT, .id = 6, .ints = {c.ms}}), ADVRESULT_WAIT);
        EXPECT_EQ(m_Mode.GetWaitCounter(), c.frames) << c.ms << " ms";
    }
    EXPECT_TRUE(WasRead(6));
    // The second argument is the frame rate: one second at 30 a second is 30 frames.
    EXPECT_EQ(CWaitTranslator::WaitFrames(1000, 30), 30);
}

TEST_F(TextCommandTest, AFlashWaitsSevenFrames)
{
    EXPECT_EQ(Run({.kind = ADV_CMD_FLASH, .id = 8}), ADVRESULT_WAIT);
    EXPECT_EQ(m_Mode.GetWaitCounter(), 7);
    EXPECT_TRUE(WasRead(8));
}

// The quake is split in two: its cell in the live store goes to 0 at once, while the layer on the
// screen stays active. Clearing both would cut the movement short.
TEST_F(TextCommandTest, AllClearEmptiesTheLineTheStageAndEveryChannelButLeavesTheQuakeToEnd)
{
    // Puts a line in the window first, so the empty text below is the command's doing.
    Run({.kind = ADV_CMD_TEXT, .strings = {"", "Before."}});
    m_Mode.GetMessageScene()->GetQuakeLayer()->Start(1);
    Live().GetInt(cells::kQuake) = 0x10001;
    m_Parts.sound.clear();
    EXPECT_EQ(Run({.kind = ADV_CMD_ALL_CLEAR, .id = 9}), ADVRESULT_WAIT);
    EXPECT_EQ(Live().GetInt(cells::kQuake), 0) << "a save made now restores no quake";
    EXPECT_TRUE(m_Mode.GetMessageScene()->GetQuakeLayer()->IsActive());
    EXPECT_EQ(Window()->GetText(), "");
    EXPECT_FALSE(Window()->IsActive());
    EXPECT_EQ(m_Parts.stage, Calls{"RemoveAll()"});
    Calls fades;
    for (int channel = 0; channel < 30; ++channel)
        fades.push_back("FadeOut(" + std::to_string(channel) + ",300)");
    // Music, effects and voices alike fade over 300 ms, in ascending channel order.
    EXPECT_EQ(m_Parts.sound, fades);
    EXPECT_TRUE(WasRead(9));
}

// The plain number 120 stands beside the named kinds and must behave as they do: mark the command
// read, wait, and touch nothing else.
TEST_F(TextCommandTest, StartCommentAndKindThirteenOnlyRunTheCommonStepAndStopForTheFrame)
{
    for (const int kind : {int{ADV_CMD_START}, int{ADV_CMD_COMMENT}, int{ADV_CMD_KIND13}, 120}) {
        // Derives an id from the kind, so each read check looks for its own command; 120 gives 20
        // + 20 = 40.
        const auto id = static_cast<std::uint32_t>(20 + (kind % 100));
        EXPECT_EQ(Run({.kind = kind, .id = id, .strings = {"x"}}), ADVRESULT_WAIT) << kind;
        EXPECT_TRUE(WasRead(id)) << kind;
    }
    // The lists are not cleared in the loop, so these checks speak for the four kinds together.
    EXPECT_EQ(m_Parts.stage, Calls{});
    EXPECT_EQ(m_Parts.sound, Calls{});
    EXPECT_EQ(Window()->GetText(), "");
}

}  // namespace
