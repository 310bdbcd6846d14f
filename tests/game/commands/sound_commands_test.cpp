// The music and effect commands on a channel manager that notes its calls, the music-heard mark
// in a whole game, and a run of sound commands over the real channels with missing files.
#include <gtest/gtest.h>

#include <climits>

#include "adv/adv_command_control.h"
#include "command_fakes.h"
#include "game/flow/adv_command_kind.h"
#include "tests/game/game_test_support.h"

namespace {

using command_test::Calls;
using mode_test::Command;

// "Stop(n)", "Close(n)" for every channel, or "FadeOut(n,ms)".
Calls StopRange(int first, int last, int milliseconds)
{
    // The calls come out in ascending channel order, and the tests compare the whole list, so a
    // manager that stops channels in another order fails. StopRange(0, 9, 300) gives ten entries,
    // while StopRange(10, 19, 0) gives twenty, since an immediate stop is two calls a channel.
    Calls calls;
    for (int n = first; n <= last; ++n) {
        // A time of 0 or less means stopping at once. A fade has no Close beside it in the
        // expected calls, because the channel must go on sounding until the fade is done.
        if (milliseconds > 0) {
            calls.push_back("FadeOut(" + std::to_string(n) + "," + std::to_string(milliseconds) + ")");
        } else {
            calls.push_back("Stop(" + std::to_string(n) + ")");
            calls.push_back("Close(" + std::to_string(n) + ")");
        }
    }
    return calls;
}

// Runs one command at a time against a mode whose channel and stage calls are noted in m_Parts. A
// test reads m_Parts.sound afterwards, and clears it first when it wants the calls of a single
// command.
class SoundCommandTest : public testing::Test {
protected:
    // Builds the command in m_Command and returns the result code of its run, which tells whether
    // the script goes straight on or stops for the frame.
    int Run(const Command& c)
    {
        m_Command = mode_test::MakeCommand(c);
        return command_test::RunScenarioCommand(&m_Mode, m_Command);
    }

    // Members are built in the order they are declared and destroyed in reverse, so the folders
    // exist before the mode and outlast it.
    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
    // Takes the address of m_Mode, so it has to stay declared after it.
    command_test::CFakeParts m_Parts{&m_Mode};
    CAdvCommand m_Command;
};

// The first number is the channel within the command's group: music uses it as it stands and
// effects add 10, so effect 3 drives channel 13. Volumes are limited to 0..100 and pans to
// -100..100, as 250 becoming 100 and -300 becoming -100 show. A time above 0 turns a plain call
// into its fading form, and a negative one counts as 0.
TEST_F(SoundCommandTest, EachKindDrivesItsChannelsAndTakesNoFrame)
{
    // The calls are compared in order: a sound is loaded, then gets its volume and pan, and starts
    // last, so that it is not heard at old levels. The last number of an effect is its play count,
    // passed on to Play, with 0 for a loop. The stop-all rows ignore their first number: 7 still
    // stops channels 0 to 9.
    const struct {
        const char* what;
        Command command;
        Calls calls;
    } cases[] = {
        {"music", {.kind = ADV_CMD_BGM_PLAY, .strings = {"bgm\\a.ogg"}, .ints = {1, 80, -20, 0}},
         {"Load(1,bgm\\a.ogg)", "SetVolume(1,80)", "SetPan(1,-20)", "Play(1,0)"}},
        {"music faded in", {.kind = ADV_CMD_BGM_PLAY, .strings = {"bgm\\a.ogg"}, .ints = {0, 100, 0, 2500, 3}},
         {"Load(0,bgm\\a.ogg)", "SetVolume(0,100)", "SetPan(0,0)", "FadeIn(0,0,2500)"}},
        {"music out of range", {.kind = ADV_CMD_BGM_PLAY, .strings = {"bgm\\a.ogg"}, .ints = {9, 250, -300, -40}},
         {"Load(9,bgm\\a.ogg)", "SetVolume(9,100)", "SetPan(9,-100)", "Play(9,0)"}},
        {"music volume below 0", {.kind = ADV_CMD_BGM_PLAY, .strings = {"bgm\\a.ogg"}, .ints = {2, -5, 101, 10}},
         {"Load(2,bgm\\a.ogg)", "SetVolume(2,0)", "SetPan(2,100)", "FadeIn(2,0,10)"}},
        {"music stop", {.kind = ADV_CMD_BGM_STOP, .ints = {1, 0}}, {"Stop(1)", "Close(1)"}},
        {"music stop faded", {.kind = ADV_CMD_BGM_STOP, .ints = {1, 1500}}, {"FadeOut(1,1500)"}},
        {"music stop negative", {.kind = ADV_CMD_BGM_STOP, .ints = {1, -1500}}, {"Stop(1)", "Close(1)"}},
        {"all music", {.kind = ADV_CMD_BGM_STOP_ALL, .ints = {7, 300}}, StopRange(0, 9, 300)},
        {"all music at once", {.kind = ADV_CMD_BGM_STOP_ALL, .ints = {0, 0}}, StopRange(0, 9, 0)},
        {"music volume", {.kind = ADV_CMD_BGM_VOLUME, .ints = {2, 50, 0}}, {"SetVolume(2,50)"}},
        {"music volume glide", {.kind = ADV_CMD_BGM_VOLUME, .ints = {2, 150, 1000}}, {"FadeVolume(2,100,1000)"}},
        {"music volume negative time", {.kind = ADV_CMD_BGM_VOLUME, .ints = {2, 30, INT_MIN}}, {"SetVolume(2,30)"}},
        {"music pan", {.kind = ADV_CMD_BGM_PAN, .ints = {1, -50, 0}}, {"SetPan(1,-50)"}},
        {"music pan glide", {.kind = ADV_CMD_BGM_PAN, .ints = {1, 120, 300}}, {"FadePan(1,100,300)"}},
        {"effect once", {.kind = ADV_CMD_SE_PLAY, .strings = {"se\\door.wav"}, .ints = {3, 70, 10, 0, 1}},
         {"Load(13,se\\door.wav)", "SetVolume(13,70)", "SetPan(13,10)", "Play(13,1)"}},
        {"effect looping, faded in", {.kind = ADV_CMD_SE_PLAY, .strings = {"se\\rain.wav"}, .ints = {0, 40, 0, 200, 0}},
         {"Load(10,se\\rain.wav)", "SetVolume(10,40)", "SetPan(10,0)", "FadeIn(10,0,200)"}},
        {"effect three times", {.kind = ADV_CMD_SE_PLAY, .strings = {"se\\knock.wav"}, .ints = {5, 100, -100, -1, 3}},
         {"Load(15,se\\knock.wav)", "SetVolume(15,100)", "SetPan(15,-100)", "Play(15,3)"}},
        {"effect stop", {.kind = ADV_CMD_SE_STOP, .ints = {2, 0}}, {"Stop(12)", "Close(12)"}},
        {"effect stop faded", {.kind = ADV_CMD_SE_STOP, .ints = {2, 400}}, {"FadeOut(12,400)"}},
        {"all effects", {.kind = ADV_CMD_SE_STOP_ALL, .ints = {0, 0}}, StopRange(10, 19, 0)},
        {"effect volume", {.kind = ADV_CMD_SE_VOLUME, .ints = {0, 40, 0}}, {"SetVolume(10,40)"}},
        {"effect volume glide", {.kind = ADV_CMD_SE_VOLUME, .ints = {4, -10, 250}}, {"FadeVolume(14,0,250)"}},
        {"effect pan", {.kind = ADV_CMD_SE_PAN, .ints = {5, -130, 0}}, {"SetPan(15,-100)"}},
        {"effect pan glide", {.kind = ADV_CMD_SE_PAN, .ints = {5, 30, 100}}, {"FadePan(15,30,100)"}},
        // Every sound, the voices 20-29 too.
        {"all sounds", {.kind = ADV_CMD_SOUND_STOP_ALL, .ints = {0, 500}}, StopRange(0, 29, 500)},
        {"all sounds at once", {.kind = ADV_CMD_SOUND_STOP_ALL, .ints = {0, -1}}, StopRange(0, 29, 0)},
    };
    // Raised before use, so the rows get 101, 102 and so on. With a fresh id for each row, an
    // entry in the read list can't be left over from an earlier one.
    std::uint32_t id = 100;
    for (const auto& c : cases) {
        // The table is const, so the id goes into a copy.
        Command command = c.command;
        command.id = ++id;
        // Without this the calls of the earlier rows would still be in the list and the comparison
        // would fail from the second row on.
        m_Parts.sound.clear();
        // ADVRESULT_NEXT lets the script run its next command within the same frame.
        EXPECT_EQ(Run(command), ADVRESULT_NEXT) << c.what;
        EXPECT_EQ(m_Parts.sound, c.calls) << c.what;
        // The read mark belongs to the step that commands of different kinds share, so it is
        // checked beside each kind's own work.
        EXPECT_TRUE(m_Mode.GetReadList()->Contains(static_cast<int>(id))) << c.what;
    }
    // The stage list is not cleared in the loop, so this one check covers every row.
    EXPECT_TRUE(m_Parts.stage.empty());
}

// The limit follows from the thirty channels, 0 to 29: an effect number may run from 0 to 19,
// because 10 + 20 = 30 is already past the end, and a music number from 0 to 29. INT_MAX and
// INT_MIN stand for the extremes; 10 + INT_MAX does not even fit an int, so the number can't
// simply be added first and checked after.
TEST_F(SoundCommandTest, AChannelNumberOutsideItsGroupsReachIsRefused)
{
    // A negative effect channel would land on a music channel (10 - 3 = 7), a negative music
    // channel before the first; numbers past the last channel reach nothing.
    const Command cases[] = {
        {.kind = ADV_CMD_SE_PLAY, .strings = {"se\\a.wav"}, .ints = {-3, 50, 0, 0, 1}},
        {.kind = ADV_CMD_SE_PLAY, .strings = {"se\\a.wav"}, .ints = {20, 50, 0, 0, 1}},
        {.kind = ADV_CMD_SE_PLAY, .strings = {"se\\a.wav"}, .ints = {INT_MAX, 50, 0, 0, 1}},
        {.kind = ADV_CMD_SE_STOP, .ints = {-1, 0}},
        {.kind = ADV_CMD_SE_VOLUME, .ints = {-10, 50, 0}},
        {.kind = ADV_CMD_SE_PAN, .ints = {INT_MIN, 50, 100}},
        {.kind = ADV_CMD_BGM_PLAY, .strings = {"bgm\\a.ogg"}, .ints = {-1, 50, 0, 0}},
        {.kind = ADV_CMD_BGM_PLAY, .strings = {"bgm\\a.ogg"}, .ints = {INT_MIN, 50, 0, 0}},
        {.kind = ADV_CMD_BGM_STOP, .ints = {-2, 100}},
        {.kind = ADV_CMD_BGM_VOLUME, .ints = {30, 50, 0}},
        {.kind = ADV_CMD_BGM_PAN, .ints = {-1, 50, 0}},
    };
    // Starts apart from the ids of the other test and is raised for each row, so the read check
    // below speaks for that row alone.
    std::uint32_t id = 200;
    for (const Command& c : cases) {
        Command command = c;
        command.id = ++id;
        // A refused number does not hold up the script: the result is the same as for a command
        // that did its work.
        EXPECT_EQ(Run(command), ADVRESULT_NEXT) << "kind " << c.kind << " channel " << c.ints[0];
        EXPECT_TRUE(m_Mode.GetReadList()->Contains(static_cast<int>(id))) << "the common step still runs";
    }
    // Nothing clears the list between the rows, so a single call from any of them would show here.
    EXPECT_EQ(m_Parts.sound, Calls{});
    // Within reach, a music command may address any of the thirty channels, as the scripts may.
    Run({.kind = ADV_CMD_BGM_VOLUME, .id = 300, .ints = {29, 50, 0}});
    // The highest effect number: 10 + 19 = 29, the same channel the music command before it
    // reached directly.
    Run({.kind = ADV_CMD_SE_VOLUME, .id = 301, .ints = {19, 50, 0}});
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(m_Parts.sound, (Calls{"SetVolume(29,50)", "SetVolume(29,50)"}));
}

// ---- the music-heard mark, in a whole game with its music list ----

class SoundHeardTest : public game_test::GameFixture {};

// Plays one listed music file and one listed effect file through the same mode, then reads the
// heard marks from the settings. The effect's file is in the list on purpose, as number 5: if
// effects were marked too, its cell would show it.
TEST_F(SoundHeardTest, MusicIsMarkedHeardAndEffectsAreNot)
{
    // Written before the game is built, so the list is there whenever the game reads it. The
    // numbers have gaps, which tells a mark made by number from one made by line position.
    m_Folders.PutData("cfg\\soundview.txt", "0 bgm\\b00.ogg\n4 bgm\\b04.ogg\n5 se\\door.wav\n");
    CGameMain game;
    CGameModeScene* mode = game.GetGameModeScene();
    // An ASSERT ends the test here, before the null pointer would be used below.
    ASSERT_NE(mode, nullptr);
    command_test::CFakeParts parts(mode);
    CAdvCommand music = mode_test::MakeCommand({.kind = ADV_CMD_BGM_PLAY, .id = 2, .strings = {"bgm\\b04.ogg"}, .ints = {0, 100, 0, 0}});
    CAdvCommand effect = mode_test::MakeCommand({.kind = ADV_CMD_SE_PLAY, .id = 3, .strings = {"se\\door.wav"}, .ints = {0, 100, 0, 0, 1}});
    command_test::RunScenarioCommand(mode, music);
    command_test::RunScenarioCommand(mode, effect);
    // The cell is the base plus the number in the list: b04.ogg stands on the second line but has
    // number 4, so it is cell 4 and not cell 1.
    EXPECT_EQ(game.GetSetting(SETTING_BGM_HEARD + 4), 1);
    // A listed piece that was not played keeps its 0.
    EXPECT_EQ(game.GetSetting(SETTING_BGM_HEARD + 0), 0);
    EXPECT_EQ(game.GetSetting(SETTING_BGM_HEARD + 5), 0);
}

// ---- the real channels ----

TEST_F(SoundHeardTest, MissingSoundsAreSilentAndTheScriptGoesOn)
{
    // The one sound that exists; the two files called missing are deliberately not written, so
    // their loads fail in the real channels.
    m_Folders.PutData("se\\tick.wav", game_test::GameFolders::Wave(44100));
    CGameMain game;
    CGameModeScene* mode = game.GetGameModeScene();
    ASSERT_NE(mode, nullptr);
    CSoundChannelManager* channels = mode->GetChannels();
    CAdvCommandControl* runner = mode->GetScenarioRunner();
    // The sound commands take no frame: the whole run ends at the screen update.
    mode_test::Fill(*runner, 2,
                    {{.kind = ADV_CMD_BGM_PLAY, .id = 2, .next = 3, .strings = {"bgm\\missing.ogg"}, .ints = {0, 80, 0, 500}},
                     {.kind = ADV_CMD_SE_PLAY, .id = 3, .next = 4, .strings = {"se\\missing.wav"}, .ints = {1, 80, 0, 0, 0}},
                     {.kind = ADV_CMD_SE_PLAY, .id = 4, .next = 5, .strings = {"se\\tick.wav"}, .ints = {2, 60, 0, 0, 0}},
                     {.kind = ADV_CMD_SE_PLAY, .id = 5, .next = 6, .strings = {"se\\tick.wav"}, .ints = {-4, 60, 0, 0, 0}},
                     {.kind = ADV_CMD_SCREEN_UPDATE, .id = 6, .next = 7, .ints = {0, 0}},
                     {.kind = ADV_CMD_SE_STOP, .id = 7, .ints = {2, 0}}});
    // Runs ids 2 to 6 in one call. The stop, id 7, waits for the second Execute, which leaves room
    // to look at the channels while the tick is still looping.
    runner->Execute(nullptr);
    EXPECT_FALSE(channels->IsPlaying(0)) << "missing music is silent";
    // Effect 1 is channel 11, whose file is missing.
    EXPECT_FALSE(channels->IsPlaying(11));
    // Effect 2 is channel 12, the one with a real file.
    EXPECT_TRUE(channels->IsActive(12));
    // Effect -4 would have been 10 - 4 = 6, a music channel.
    EXPECT_FALSE(channels->IsActive(6)) << "the refused channel number played nothing";
    CSaveStore* live = game.GetLiveStore();
    // The live store keeps one file name for each channel, at the base plus the channel number. A
    // failed load does not keep the name out.
    EXPECT_EQ(live->GetString(CSoundChannelManager::FileStringBase + 0), "bgm\\missing.ogg") << "recorded all the same";
    EXPECT_EQ(live->GetString(CSoundChannelManager::FileStringBase + 12), "se\\tick.wav");
    // A refused command leaves no record either, so the cell of channel 6 is still empty.
    EXPECT_EQ(live->GetString(CSoundChannelManager::FileStringBase + 6), "");
    // The second word holds the loop bits of the effects, with bit n for effect n: effects 1 and 2
    // give 0b010 + 0b100 = 0b110. Effect 1 is recorded as looping although its file is missing.
    EXPECT_EQ(live->GetInt(CSoundChannelManager::LoopBitsBase + 1) & 0b110, 0b110) << "endless effects recorded";
    // Goes on after the screen update with the stop of effect 2, which has no fade time and so
    // takes effect at once.
    runner->Execute(nullptr);
    EXPECT_FALSE(channels->IsActive(12));
    // The mask looks at bit 2 alone, since the stop was for effect 2; bit 1 belongs to a channel
    // that was not stopped.
    EXPECT_EQ(live->GetInt(CSoundChannelManager::LoopBitsBase + 1) & 0b100, 0);
}

}  // namespace
