// The picture, screen-update and quake commands on a stage that notes its calls, and the seen-CG
// marks of the picture commands in a whole game.
#include <gtest/gtest.h>

#include <climits>

#include "command_fakes.h"
#include "game/flow/adv_command_kind.h"
#include "game/flow/picture_kinds.h"
#include "game/mode/message_scene.h"
#include "graphics/transition/rule/rule_image.h"
#include "tests/adv/adv_screen_support.h"
#include "tests/game/game_test_support.h"

namespace {

// The initializer registers the environment before main starts, early enough for its set-up to run
// ahead of the tests. GoogleTest owns the object; the pointer exists only to give the call a
// place.
[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

using command_test::Calls;
using mode_test::Command;
namespace cells = story_cells;

class PictureCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Effects are on by default here, since without them a screen update commits at once and a
        // quake does nothing.
        m_Mode.GetSettingsStore()->GetInt(SETTING_EFFECTS) = 1;
        // The rule image is a global object. It is released before and after each test, so a null
        // GetBits tells about this test alone.
        TransitionRuleImage.Release();
    }
    void TearDown() override { TransitionRuleImage.Release(); }

    // Builds the command, keeps it in the fixture and returns what its translator answers.
    int Run(const Command& c)
    {
        m_Command = mode_test::MakeCommand(c);
        return command_test::RunScenarioCommand(&m_Mode, m_Command);
    }
    bool WasRead(std::uint32_t id) { return m_Mode.GetReadList()->Contains(static_cast<int>(id)); }
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    CQuakeLayer* Quake() { return m_Mode.GetMessageScene()->GetQuakeLayer(); }

    // The folders are declared first, so they exist before the mode is built and go after it is
    // destroyed. m_Parts needs a finished mode and therefore follows it.
    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
    command_test::CFakeParts m_Parts{&m_Mode};
    CAdvCommand m_Command;
};

TEST_F(PictureCommandTest, PictureKindsQueueTheirChangeOnTheStageAndGoOn)
{
    // The numbers of a character load are its position and the change flag. Position 3 and
    // negative ones have no slot: nothing reaches the stage, but the script goes on and the
    // command counts as read. Backgrounds and CGs share layer 0. A movie command names the still
    // first and the movie second, while SetMovieLayer takes them the other way round.
    const struct {
        Command command;
        Calls calls;
    } cases[] = {
        {{.kind = ADV_CMD_BG_LOAD, .strings = {"bg\\room.bmp"}}, {"SetLayer(0,bg\\room.bmp)"}},
        {{.kind = ADV_CMD_CG_LOAD, .strings = {"ev\\cg01.bmp"}}, {"SetLayer(0,ev\\cg01.bmp)"}},
        {{.kind = ADV_CMD_BG_DELETE}, {"RemoveLayer(0)"}},
        {{.kind = ADV_CMD_KIND51}, {"RemoveLayer(0)"}},
        // Positions 0, 1, 2 are slots 1, 2, 3; the change flag asks for a change of the picture.
        {{.kind = ADV_CMD_CHARA_LOAD, .strings = {"chara\\a.bmp"}, .ints = {0, 0}}, {"SetLayer(1,chara\\a.bmp)"}},
        {{.kind = ADV_CMD_CHARA_LOAD, .strings = {"chara\\b.bmp"}, .ints = {1, 0}}, {"SetLayer(2,chara\\b.bmp)"}},
        {{.kind = ADV_CMD_CHARA_LOAD, .strings = {"chara\\c.bmp"}, .ints = {2, 1}}, {"ChangeLayer(3,chara\\c.bmp)"}},
        {{.kind = ADV_CMD_CHARA_LOAD, .strings = {"chara\\d.bmp"}, .ints = {3, 0}}, {}},
        {{.kind = ADV_CMD_CHARA_LOAD, .strings = {"chara\\d.bmp"}, .ints = {-1, 1}}, {}},
        {{.kind = ADV_CMD_CHARA_DELETE, .ints = {1}}, {"RemoveLayer(2)"}},
        {{.kind = ADV_CMD_CHARA_DELETE, .ints = {3}}, {}},
        {{.kind = ADV_CMD_CHARA_DELETE, .ints = {INT_MIN}}, {}},
        {{.kind = ADV_CMD_CHARA_DELETE_ALL}, {"RemoveCharacters()"}},
        {{.kind = ADV_CMD_IMAGE_DELETE_ALL}, {"RemoveAll()"}},
        {{.kind = ADV_CMD_MOVIE_LOAD, .strings = {"ev\\still.bmp", "mov\\op.avi"}, .ints = {1}},
         {"SetMovieLayer(0,mov\\op.avi,ev\\still.bmp,1)"}},
        {{.kind = ADV_CMD_MOVIE_LOAD, .strings = {"high\\ev\\s.bmp", "high\\mov\\mov1.avi"}, .ints = {0}},
         {"SetMovieLayer(0,high\\mov\\mov1.avi,high\\ev\\s.bmp,0)"}},
        {{.kind = ADV_CMD_KIND52, .strings = {"ev\\still2.bmp"}}, {"SetMovieStill(0,ev\\still2.bmp)"}},
    };
    std::uint32_t id = 10;
    for (const auto& c : cases) {
        Command command = c.command;
        // Each case gets an id of its own, from 11 up, so a read mark left by an earlier case
        // cannot satisfy the check.
        command.id = ++id;
        m_Parts.stage.clear();
        EXPECT_EQ(Run(command), ADVRESULT_NEXT) << "kind " << command.kind;
        EXPECT_EQ(m_Parts.stage, c.calls) << "kind " << command.kind << " case " << id;
        EXPECT_TRUE(WasRead(id)) << "the common step ran for kind " << command.kind;
    }
    EXPECT_TRUE(m_Parts.sound.empty());
}

TEST_F(PictureCommandTest, ScreenUpdateCommitsWithTheScriptsModeOverItsTimeInFrames)
{
    // Frames are milliseconds * 60 / 1000, rounded down: 500 gives 30, and 17 gives 1.02 and so 1.
    // For INT_MAX the product does not fit in 32 bits; worked out in a wider type it gives
    // 128849018.
    const struct {
        int mode, milliseconds;
        const char* commit;
    } cases[] = {
        {1, 1000, "Commit(1,60)"},
        {22, 500, "Commit(22,30)"},
        {1, 17, "Commit(1,1)"},
        {1, 0, "Commit(1,0)"},
        // A negative time would be a wait of millions of frames: none.
        {1, -1000, "Commit(1,0)"},
        {0, INT_MIN, "Commit(0,0)"},
        // The longest time does not wrap into a short transition.
        {1, INT_MAX, "Commit(1,128849018)"},
    };
    for (const auto& c : cases) {
        m_Parts.stage.clear();
        // The third number is the softness of a rule image, which these modes do not use. The
        // command answers WAIT even when the transition has no frames.
        EXPECT_EQ(Run({.kind = ADV_CMD_SCREEN_UPDATE, .id = 5, .ints = {c.mode, c.milliseconds, 256}}), ADVRESULT_WAIT);
        EXPECT_EQ(m_Parts.stage, Calls{c.commit}) << c.mode << " over " << c.milliseconds;
    }
    EXPECT_TRUE(WasRead(5));
    EXPECT_EQ(TransitionRuleImage.GetBits(), nullptr) << "only mode 2 loads the rule image";
}

TEST_F(PictureCommandTest, ARuleTransitionLoadsItsRuleImageAndAMissingOneStillChangesThePictures)
{
    // Eight by four pixels, a size that the checks below can tell from any screen size.
    picture_test::ScratchData::PictureAt(m_Folders.Root() + "/data", "rule\\wipe.bmp", 8, 4,
                                         [](int x, int) { return picture_test::Rgb(x * 30, x * 30, x * 30); });
    EXPECT_EQ(Run({.kind = ADV_CMD_SCREEN_UPDATE, .strings = {"rule\\wipe.bmp"}, .ints = {2, 500, 256}}), ADVRESULT_WAIT);
    EXPECT_EQ(m_Parts.stage, Calls{"Commit(2,30)"});
    ASSERT_NE(TransitionRuleImage.GetBits(), nullptr);
    EXPECT_EQ(TransitionRuleImage.GetSize().cx, 8) << "the image's own size";
    EXPECT_EQ(TransitionRuleImage.GetSize().cy, 4);
    // The script's 256 is one more than a byte can hold, so it is limited to 255.
    EXPECT_EQ(TransitionRuleImage.GetSoftness(), 255) << "softness 256 is the softest there is";

    m_Parts.stage.clear();
    EXPECT_EQ(Run({.kind = ADV_CMD_SCREEN_UPDATE, .strings = {"rule\\none.bmp"}, .ints = {2, 1000, 64}}), ADVRESULT_WAIT);
    EXPECT_EQ(m_Parts.stage, Calls{"Commit(2,60)"});
    // The image of the first update is gone as well: a failed load does not leave the old rule in
    // use. The commit keeps mode 2 and its 60 frames all the same.
    EXPECT_EQ(TransitionRuleImage.GetBits(), nullptr);
}

TEST_F(PictureCommandTest, WithoutEffectsOrWhileSkippingThePicturesChangeAtOnce)
{
    // One cause at a time: first effects off without skipping, then skipping with effects on.
    for (const bool skipping : {false, true}) {
        m_Mode.GetSettingsStore()->GetInt(SETTING_EFFECTS) = skipping ? 1 : 0;
        m_Mode.GetMessageScene()->SetSkip(skipping);
        m_Parts.stage.clear();
        // The rule image does exist, so a null GetBits means that it was not asked for, not that
        // loading failed.
        picture_test::ScratchData::PictureAt(m_Folders.Root() + "/data", "rule\\wipe.bmp", 4, 4,
                                             [](int, int) { return 0u; });
        EXPECT_EQ(Run({.kind = ADV_CMD_SCREEN_UPDATE, .id = 7, .strings = {"rule\\wipe.bmp"}, .ints = {2, 800, 256}}),
                  ADVRESULT_WAIT);
        // Both the mode and the time are replaced: 800 ms would otherwise have been 48 frames of
        // mode 2.
        EXPECT_EQ(m_Parts.stage, Calls{"Commit(0,0)"}) << "skipping " << skipping;
        EXPECT_EQ(TransitionRuleImage.GetBits(), nullptr) << "no rule image is loaded";
        EXPECT_TRUE(WasRead(7));
    }
}

TEST_F(PictureCommandTest, TheQuakeStartsAndStopsAtTheEndOfItsCycleAndIsRecordedForSaves)
{
    Live().GetInt(cells::kQuake) = 0;
    EXPECT_EQ(Run({.kind = ADV_CMD_QUAKE, .id = 3, .ints = {2}}), ADVRESULT_WAIT);
    // The cell holds 0x10000 together with the command's number, here 2.
    EXPECT_EQ(Live().GetInt(cells::kQuake), 0x10002);
    EXPECT_TRUE(Quake()->IsActive());
    EXPECT_TRUE(WasRead(3));

    EXPECT_EQ(Run({.kind = ADV_CMD_QUAKE_STOP, .id = 4}), ADVRESULT_WAIT);
    // The saved state is cleared at once, although the layer itself is still moving. A save made
    // in between holds no quake.
    EXPECT_EQ(Live().GetInt(cells::kQuake), 0);
    EXPECT_TRUE(WasRead(4));
    EXPECT_TRUE(Quake()->IsActive()) << "it runs on to the end of its cycle";
    // The limit of 200 keeps a quake that does not end from hanging the test; the check after the
    // loop then fails.
    for (int frame = 0; frame < 200 && Quake()->IsActive(); ++frame)
        Quake()->Update();
    EXPECT_FALSE(Quake()->IsActive());
    // The picture must come to rest in its place and not stay shifted.
    EXPECT_EQ(Quake()->GetOffset().x, 0);
}

TEST_F(PictureCommandTest, AQuakeWithEffectsOffDoesNothingAtAllNotEvenTheCommonStep)
{
    m_Mode.GetSettingsStore()->GetInt(SETTING_EFFECTS) = 0;
    Live().GetInt(cells::kQuake) = 0;
    // The answer is still WAIT, as it is for a quake that runs.
    EXPECT_EQ(Run({.kind = ADV_CMD_QUAKE, .id = 3, .ints = {1}}), ADVRESULT_WAIT);
    EXPECT_EQ(Live().GetInt(cells::kQuake), 0) << "a save made now does not quake on load";
    EXPECT_FALSE(Quake()->IsActive());
    // The command returns before the step that marks it read, unlike the stop below.
    EXPECT_FALSE(WasRead(3));
    // Its stop still runs.
    Live().GetInt(cells::kQuake) = 0x10001;
    EXPECT_EQ(Run({.kind = ADV_CMD_QUAKE_STOP, .id = 4}), ADVRESULT_WAIT);
    EXPECT_EQ(Live().GetInt(cells::kQuake), 0);
    EXPECT_TRUE(WasRead(4));
}

TEST_F(PictureCommandTest, ARuleImageOutsideTheGameFolderIsNotRead)
{
    // The picture lies in the root, one level above the data folder, so the relative name does
    // lead to a real file. A null image therefore means that the path was refused.
    picture_test::ScratchData::PictureAt(m_Folders.Root(), "outside.bmp", 4, 4, [](int, int) { return 0x808080u; });
    EXPECT_EQ(Run({.kind = ADV_CMD_SCREEN_UPDATE, .strings = {"..\\outside.bmp"}, .ints = {2, 100, 256}}), ADVRESULT_WAIT);
    EXPECT_EQ(TransitionRuleImage.GetBits(), nullptr);
    // The transition still runs, for 100 * 60 / 1000 = 6 frames.
    EXPECT_EQ(m_Parts.stage, Calls{"Commit(2,6)"});
}

// On the real stage: the picture commands only record their requests, and one screen update
// carries them all out behind one transition.
TEST(PictureCommandsOnTheStage, RequestsGatherUntilOneScreenUpdateShowsThem)
{
    // Declared before the mode, so the folders are still there when the mode is destroyed.
    game_test::GameFolders folders;
    const std::string data = folders.Root() + "/data";
    // The backgrounds have two different plain colours and the character a third, so a single
    // pixel tells which picture is showing.
    picture_test::ScratchData::PictureAt(data, "bg\\a.bmp", 800, 600, [](int, int) { return 0x204060u; });
    picture_test::ScratchData::PictureAt(data, "bg\\b.bmp", 800, 600, [](int, int) { return 0x604020u; });
    picture_test::ScratchData::PictureAt(data, "chara\\c.bmp", 200, 600, [](int, int) { return 0xC02020u; });
    mode_test::CRecordingGameMode mode;
    mode.GetSettingsStore()->GetInt(SETTING_EFFECTS) = 1;
    CSaveStore* live = mode.GetLiveStore();
    CAdvStage* stage = mode.GetStage();
    // Later requests replace earlier ones for the same layer. The missing background is followed
    // by a good one, and the character at position 0 is loaded and deleted again. What remains is
    // "bg\b.bmp" on layer 0 and the character of position 2 on layer 3.
    const Command script[] = {
        {.kind = ADV_CMD_BG_LOAD, .id = 2, .strings = {"bg\\a.bmp"}},
        {.kind = ADV_CMD_BG_LOAD, .id = 3, .strings = {"bg\\b.bmp"}},
        {.kind = ADV_CMD_CHARA_LOAD, .id = 4, .strings = {"chara\\c.bmp"}, .ints = {2, 0}},
        {.kind = ADV_CMD_BG_LOAD, .id = 5, .strings = {"bg\\missing.bmp"}},
        {.kind = ADV_CMD_CHARA_LOAD, .id = 6, .strings = {"chara\\c.bmp"}, .ints = {0, 0}},
        {.kind = ADV_CMD_CHARA_DELETE, .id = 7, .ints = {0}},
        {.kind = ADV_CMD_BG_LOAD, .id = 8, .strings = {"bg\\b.bmp"}},
    };
    for (const Command& c : script) {
        CAdvCommand command = mode_test::MakeCommand(c);
        EXPECT_EQ(command_test::RunScenarioCommand(&mode, command), ADVRESULT_NEXT);
        EXPECT_FALSE(stage->IsInTransition()) << "nothing shows before the screen update";
    }
    // The store already holds the requests, before anything is shown. The cells are indexed by
    // layer, so + 1 is the deleted character and + 3 the one that stays.
    EXPECT_EQ(live->GetString(stage_cells::kLayerName), "bg\\b.bmp");
    EXPECT_EQ(live->GetInt(stage_cells::kLayerShown + 1), 0);
    EXPECT_EQ(live->GetInt(stage_cells::kLayerShown + 3), 1);
    EXPECT_EQ(live->GetString(stage_cells::kLayerName + 3), "chara\\c.bmp");
    CAdvCommand update = mode_test::MakeCommand({.kind = ADV_CMD_SCREEN_UPDATE, .id = 9, .ints = {1, 500, 256}});
    EXPECT_EQ(command_test::RunScenarioCommand(&mode, update), ADVRESULT_WAIT);
    EXPECT_TRUE(stage->IsInTransition());
    picture_test::CComposedScreen screen(stage);
    int frames = 0;
    for (; frames < 100 && stage->IsInTransition(); ++frames)
        screen.Frame();
    // 500 * 60 / 1000 is 30; the margin of 2 leaves open on which frame exactly the transition
    // starts and ends.
    EXPECT_NEAR(frames, 30, 2) << "one transition of 500 ms at 60 frames a second";
    // One more frame after the transition, so that the pixels are those of the finished screen.
    screen.Frame();
    // This corner is clear of the character and shows the background.
    EXPECT_TRUE(picture_test::Near(screen.Pixel(10, 10), 0x604020u));
    EXPECT_TRUE(picture_test::Near(screen.Pixel(600, 300), 0xC02020u)) << "the character right of centre";

    // A rule image that is missing and modes no table names still end, and the pictures change.
    const struct {
        // The backgrounds alternate, starting with the one that is not on screen now. Each update
        // therefore has to change the pixel to pass.
        int mode;
        const char* background;
        DWORD pixel;
    } updates[] = {{2, "bg\\a.bmp", 0x204060u}, {99, "bg\\b.bmp", 0x604020u}, {-7, "bg\\a.bmp", 0x204060u}};
    // Starts above the ids used so far.
    std::uint32_t id = 20;
    for (const auto& u : updates) {
        CAdvCommand load = mode_test::MakeCommand({.kind = ADV_CMD_BG_LOAD, .id = ++id, .strings = {u.background}});
        command_test::RunScenarioCommand(&mode, load);
        CAdvCommand commit = mode_test::MakeCommand({.kind = ADV_CMD_SCREEN_UPDATE, .id = ++id, .strings = {"rule\\none.bmp"}, .ints = {u.mode, 100, 256}});
        EXPECT_EQ(command_test::RunScenarioCommand(&mode, commit), ADVRESULT_WAIT);
        // The count starts again for each mode. With 100 ms a transition takes 6 frames, and 8 is
        // the most allowed; a mode that changes at once passes too.
        for (frames = 0; frames < 100 && stage->IsInTransition(); ++frames)
            screen.Frame();
        EXPECT_LE(frames, 8) << "mode " << u.mode;
        screen.Frame();
        EXPECT_TRUE(picture_test::Near(screen.Pixel(10, 10), u.pixel)) << "mode " << u.mode;
    }
}

TEST(ScreenUpdateFrames, FramesFollowTheRate)
{
    // The second argument is the frame rate: one second at 30 frames is 30.
    EXPECT_EQ(CScreenUpdateTranslator::TransitionFrames(1000, 30), 30);
    // 999 * 60 / 1000 is 59.94.
    EXPECT_EQ(CScreenUpdateTranslator::TransitionFrames(999, 60), 59) << "whole frames, rounded down";
    EXPECT_EQ(CScreenUpdateTranslator::TransitionFrames(-1, 60), 0);
    // The true result is about 9.2e15, far beyond an int, so it is held at INT_MAX and does not
    // wrap.
    EXPECT_EQ(CScreenUpdateTranslator::TransitionFrames(INT_MAX, UINT_MAX), INT_MAX);
}

// ---- the seen-CG marks, in a whole game with its CG list ----

class PictureSeenTest : public game_test::GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The number at the start of each entry is the id that Seen asks for. The list is written
        // before the game is built, so it is there whenever the game reads it.
        m_Folders.PutData("cfg\\cgview1.txt",
                          "#p\n"
                          "1 ev\\cg01.bmp\n"
                          "2 ev\\still.bmp\n"
                          "3 mov\\op.avi\n"
                          "4 bg\\high\\x.bmp\n"
                          "5 ev\\still2.bmp\n"
                          "6 gh\\x.bmp\n"
                          "##\n");
        m_Game = std::make_unique<CGameMain>();
        m_Mode = m_Game->GetGameModeScene();
        // The fakes take the place of the stage and the channels, so the listed pictures and
        // movies need not exist as files.
        m_Parts = std::make_unique<command_test::CFakeParts>(m_Mode);
    }
    void TearDown() override
    {
        // The game goes first: its mode owns the fakes, and they point into the lists of m_Parts.
        // The base class finishes last, undoing SetUp in reverse.
        m_Game.reset();
        m_Parts.reset();
        GameFixture::TearDown();
    }
    void Run(const Command& c)
    {
        CAdvCommand command = mode_test::MakeCommand(c);
        command_test::RunScenarioCommand(m_Mode, command);
    }
    // Seen marks are settings, one cell per id counted from SETTING_CG_SEEN. They belong to the
    // game, not to a single save.
    bool Seen(int id) { return m_Game->GetSetting(SETTING_CG_SEEN + id) != 0; }

    std::unique_ptr<CGameMain> m_Game;
    // Borrowed from m_Game and no longer valid once the game is reset.
    CGameModeScene* m_Mode = nullptr;
    std::unique_ptr<command_test::CFakeParts> m_Parts;
};

TEST_F(PictureSeenTest, PictureAndMovieCommandsMarkTheirPicturesSeen)
{
    // Stops the test here, as Run would hand a null mode on to the factory.
    ASSERT_NE(m_Mode, nullptr);
    Run({.kind = ADV_CMD_CG_LOAD, .id = 2, .strings = {"ev\\cg01.bmp"}});
    EXPECT_TRUE(Seen(1));
    // The movie's still and the movie itself, without the folder of the larger pictures.
    Run({.kind = ADV_CMD_MOVIE_LOAD, .id = 3, .strings = {"high\\ev\\still.bmp", "high\\mov\\op.avi"}, .ints = {1}});
    // One command marks two entries: "high\ev\still.bmp" counts as "ev\still.bmp", entry 2, and
    // the movie as "mov\op.avi", entry 3.
    EXPECT_TRUE(Seen(2));
    EXPECT_TRUE(Seen(3));
    Run({.kind = ADV_CMD_KIND52, .id = 4, .strings = {"high\\ev\\still2.bmp"}});
    EXPECT_TRUE(Seen(5));
    // The stage still gets the names with "high\" in front; the folder is dropped only for the
    // seen mark.
    EXPECT_EQ(m_Parts->stage, (Calls{"SetLayer(0,ev\\cg01.bmp)", "SetMovieLayer(0,high\\mov\\op.avi,high\\ev\\still.bmp,1)",
                                     "SetMovieStill(0,high\\ev\\still2.bmp)"}));
}

TEST_F(PictureSeenTest, OnlyALeadingHighFolderIsDroppedFromTheSeenName)
{
    // "high\" inside a name is part of it: the name is marked whole.
    Run({.kind = ADV_CMD_KIND52, .id = 2, .strings = {"bg\\high\\x.bmp"}});
    EXPECT_TRUE(Seen(4));
    // Entry 6 catches a cut in the wrong place: taking the five characters of "high\" off the
    // front of "bg\high\x.bmp" would leave "gh\x.bmp".
    EXPECT_FALSE(Seen(6));
    // The same name now comes as a movie's still, which takes the path through the other command.
    // The movie is not in the list and marks nothing.
    Run({.kind = ADV_CMD_MOVIE_LOAD, .id = 3, .strings = {"bg\\high\\x.bmp", "mov\\none.avi"}, .ints = {0}});
    EXPECT_FALSE(Seen(6));
    // The entries that neither command named must stay unseen.
    for (int id = 1; id <= 3; ++id)
        EXPECT_FALSE(Seen(id)) << id;
}

}  // namespace
