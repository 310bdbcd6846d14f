// The message scene driven frame by frame with the test's mouse and keyboard: lines advanced by a
// click, Space and the wheel, automatic mode and skipping, the backlog on the wheel, the hidden
// window, the waits, the end of the script and the right-click actions.
#include "game/mode/message_scene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "../game_test_support.h"
#include "../recording_app.h"
#include "adv/scene_manager.h"
#include "adv/script_tool_link.h"
#include "game/flow/adv_command_kind.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/interludes/choice_scene.h"
#include "mode_test_support.h"
#include "platform/kernel/system.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "runtime/app_instance.h"
#include "runtime/app_manager.h"
#include "runtime/main_window.h"
#include "tests/game/commands/command_fakes.h"

namespace {

using mode_test::Command;
namespace cells = story_cells;

Command Text(std::uint32_t id, std::uint32_t next, const std::string& line, const std::string& voice = "")
{
    return {.kind = ADV_CMD_TEXT, .id = id, .next = next, .strings = {"Aoi", line, voice}, .ints = {100, 0}};
}

// Lines with ids first, first + 1, ... each going on to the next, the last ending the script.
std::vector<Command> Lines(int count, std::uint32_t first = 2)
{
    std::vector<Command> lines;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t id = first + static_cast<std::uint32_t>(i);
        lines.push_back(Text(id, i + 1 < count ? id + 1 : 0, "line " + std::to_string(i + 1)));
    }
    return lines;
}

struct Input {
    bool left = false;
    bool right = false;
    bool space = false;
    bool ctrl = false;
    int wheel = 0;
};

class MessageSceneTest : public testing::Test {
protected:
    void Play(std::uint32_t first, const std::vector<Command>& commands)
    {
        Window()->Clear();
        Backlog()->Reset();
        mode_test::Fill(*m_Mode.GetScenarioRunner(), first, commands);
        m_Mode.ChangeSubScene(GAMEMODE_SUB_MESSAGE);
    }
    void Frame(const Input& input = {})
    {
        m_Mode.m_Mouse.Clear();
        m_Mode.m_Keyboard.Clear();
        m_Mode.m_Mouse.m_Left = input.left;
        m_Mode.m_Mouse.m_Right = input.right;
        m_Mode.m_Mouse.m_Wheel = input.wheel;
        if (input.space)
            m_Mode.m_Keyboard.m_Pressed.insert(VK_SPACE);
        if (input.ctrl)
            m_Mode.m_Keyboard.m_Held.insert(CMessageScene::ControlKey);
        m_Mode.Update();
    }
    void Frames(int count, const Input& input = {})
    {
        for (int i = 0; i < count; ++i)
            Frame(input);
    }
    // The line on screen; empty when none.
    std::string Line() { return Window()->IsActive() ? Window()->GetText() : std::string(); }
    // Frames until the printing line is whole (bounded).
    void UntilWhole()
    {
        for (int i = 0; i < 2000 && Window()->IsShowing(); ++i)
            Frame();
        ASSERT_FALSE(Window()->IsShowing());
    }
    CMessageScene* Scene() { return m_Mode.GetMessageScene(); }
    CMessageWindow* Window() { return m_Mode.GetMessageWindow(); }
    CBacklogWindow* Backlog() { return m_Mode.GetBacklog(); }
    CTextWindowPanel* Panel() { return m_Mode.GetTextWindowPanel(); }
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    CSaveStore& Settings() { return *m_Mode.GetSettingsStore(); }
    int Current() { return m_Mode.GetSubSceneManager()->GetCurrentType(); }

    game_test::GameFolders m_Folders;
    mode_test::CDrivenGameMode m_Mode;
    command_test::CFakeParts m_Parts{&m_Mode};
};

TEST_F(MessageSceneTest, AClickSpaceOrAWheelStepDownCompletesAPrintingLineAndThenPassesIt)
{
    const struct {
        const char* name;
        Input input;
    } cases[] = {{"click", {.left = true}}, {"Space", {.space = true}}, {"wheel down", {.wheel = 1}}};
    for (const auto& c : cases) {
        Backlog()->Reset();
        Play(2, Lines(3));
        Frame();
        EXPECT_EQ(Line(), "line 1") << c.name;
        EXPECT_TRUE(Window()->IsShowing()) << c.name;
        Frame(c.input);
        EXPECT_EQ(Line(), "line 1") << c.name << ": completed, not passed";
        EXPECT_FALSE(Window()->IsShowing()) << c.name;
        Frames(30);
        EXPECT_EQ(Line(), "line 1") << c.name << ": a whole line waits for the player";
        EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 2);
        Frame(c.input);
        EXPECT_EQ(Line(), "line 2") << c.name << ": passed, and the script ran on in the same frame";
        EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 3);
        m_Mode.m_SubScenes.clear();
    }
}

TEST_F(MessageSceneTest, AutomaticModePassesAWholeLineAfterItsWaitUnlessTheVoicePlays)
{
    Settings().GetInt(SETTING_AUTO_WAIT) = 1;  // length + 60 frames
    Play(2, {Text(2, 3, "abcd"), Text(3, 0, "next")});
    Frame();
    UntilWhole();
    Scene()->SetAuto(true);
    EXPECT_EQ(Scene()->GetAutoCounter(), 64);
    m_Parts.channels->m_Playing.insert(CMessageScene::VoiceChannel);
    Frames(100);
    EXPECT_EQ(Line(), "abcd") << "the voice is heard out";
    EXPECT_EQ(Scene()->GetAutoCounter(), 0);
    m_Parts.channels->m_Playing.clear();
    Frame();
    EXPECT_EQ(Line(), "next");

    // The wait counts from the line's own length, in frames after it is whole.
    UntilWhole();
    int frames = 0;
    while (Line() == "next" && frames < 200) {
        Frame();
        ++frames;
    }
    // 60 + 4 frames counted once the line is whole, the first of them in the frame it became whole.
    EXPECT_EQ(frames, 63);
}

TEST_F(MessageSceneTest, StartAutoWaitFollowsTheSettingAndTheLine)
{
    const struct {
        int speed;
        bool line;
        int frames;
    } cases[] = {{0, true, 2 * 6 + 240}, {1, true, 6 + 60}, {2, true, 0}, {0, false, 120}, {1, false, 60}, {2, false, 0}};
    for (const auto& c : cases) {
        Settings().GetInt(SETTING_AUTO_WAIT) = c.speed;
        Window()->Clear();
        if (c.line) {
            Window()->Show("", "sixsix");
            Window()->StartShow();
        }
        Scene()->StartAutoWait();
        EXPECT_EQ(Scene()->GetAutoCounter(), c.frames) << c.speed << " " << c.line;
    }
}

TEST_F(MessageSceneTest, SkipModeShowsEachLineAndPassesItInTheNextFrameAndAClickEndsIt)
{
    Play(2, Lines(6));
    Scene()->SetSkip(true);
    Frame();
    EXPECT_EQ(Line(), "line 1");
    Frame();
    EXPECT_FALSE(Window()->IsShowing()) << "completed at once";
    Frame();
    EXPECT_EQ(Line(), "line 2");
    Frames(2);
    EXPECT_EQ(Line(), "line 3");
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonSkip), 2);
    Frame({.left = true});
    EXPECT_EQ(Live().GetInt(CMessageScene::SkipModeCell), 0) << "a click ends skip mode";
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonSkip), 0);
    const std::string stopped = Line();
    Frames(10);
    EXPECT_EQ(Line(), stopped);
}

TEST_F(MessageSceneTest, CtrlSkipsReadLinesOnlyWhenTheSettingAsksAndAnyLineOtherwise)
{
    // Ids 2 and 3 read before, 4 and 5 not: what is skipped is decided on the command the script
    // stands at.
    for (const int readOnly : {1, 0}) {
        Settings().GetInt(SETTING_SKIP_MODE) = readOnly;
        m_Mode.GetReadList()->Clear();
        m_Mode.GetReadList()->Set(3, true);
        m_Mode.GetReadList()->Set(4, true);
        Play(2, Lines(4));
        Frame();
        EXPECT_EQ(Line(), "line 1");
        Frames(4, {.ctrl = true});
        EXPECT_EQ(Line(), "line 3") << "read lines pass while Ctrl is held, item 5 = " << readOnly;
        Frames(20, {.ctrl = true});
        if (readOnly == 1)
            EXPECT_EQ(Line(), "line 3") << "Ctrl does not skip a line whose next command is unread";
        else
            EXPECT_NE(Line(), "line 3") << "without the setting Ctrl skips everything";
        m_Mode.m_SubScenes.clear();
    }
}

TEST_F(MessageSceneTest, TheRightButtonHeldSkipsWithItemFourteenAtOne)
{
    Settings().GetInt(SETTING_RIGHT_CLICK) = 1;
    Play(2, Lines(5));
    Frame();
    m_Mode.m_Mouse.m_RightHeld = true;
    EXPECT_TRUE(Scene()->IsSkipping());
    Settings().GetInt(SETTING_RIGHT_CLICK) = 0;
    EXPECT_FALSE(Scene()->IsSkipping());
    m_Mode.m_Mouse.Clear();
}

TEST_F(MessageSceneTest, AWheelStepUpOpensTheBacklogAtTheLineBeforeTheOneShownAndAStepDownClosesIt)
{
    Play(2, Lines(3));
    Frame();
    Frames(4, {.left = true});
    ASSERT_EQ(Line(), "line 3");
    ASSERT_EQ(Backlog()->GetCount(), 3);
    Frame({.wheel = -1});
    EXPECT_TRUE(Backlog()->IsShown());
    EXPECT_EQ(Backlog()->GetCurrent(), 1) << "entry 0 is the line on screen";
    EXPECT_TRUE(Scene()->GetLayerList()->IsHidden(Window()));
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonNewer), 0);
    Frames(5, {.left = false});
    EXPECT_TRUE(Backlog()->IsShown()) << "the open backlog holds the story";
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 4);
    Frame({.wheel = 1});
    EXPECT_FALSE(Backlog()->IsShown());
    EXPECT_FALSE(Scene()->GetLayerList()->IsHidden(Window()));
    EXPECT_EQ(Line(), "line 3");
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonNewer), 4);
}

TEST_F(MessageSceneTest, WithoutALineOnScreenTheBacklogOpensAtEntryZero)
{
    Play(2, {Text(2, 3, "only"), {.kind = ADV_CMD_ALL_CLEAR, .id = 3, .next = 4}, {.kind = ADV_CMD_WAIT, .id = 4, .ints = {100000}}});
    Frame();
    Frame({.left = true});
    Frame({.left = true});
    ASSERT_EQ(Line(), "");
    ASSERT_EQ(Backlog()->GetCount(), 1);
    Frame({.wheel = -1});
    EXPECT_TRUE(Backlog()->IsShown());
    EXPECT_EQ(Backlog()->GetCurrent(), 0);
    Frame({.wheel = 1});
    EXPECT_FALSE(Backlog()->IsShown());
}

TEST_F(MessageSceneTest, FiveOrMoreWheelStepsScrollAtMostFiveEntries)
{
    Play(2, Lines(9));
    Frame();
    for (int i = 0; i < 8; ++i)
        Frames(2, {.left = true});
    ASSERT_EQ(Line(), "line 9");
    Frame({.wheel = -7});
    EXPECT_EQ(Backlog()->GetCurrent(), 5) << "opened at 1, then four more";
    Frame({.wheel = -100});
    EXPECT_EQ(Backlog()->GetCurrent(), 8) << "never past the oldest entry";
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonOlder), 4);
    Frame({.wheel = 9});
    EXPECT_EQ(Backlog()->GetCurrent(), 3);
    Frame({.wheel = 5});
    EXPECT_FALSE(Backlog()->IsShown()) << "back at entry 1 the next step closes it";
}

TEST_F(MessageSceneTest, AClickOrARightClickClosesTheOpenBacklogAndDoesNothingElse)
{
    for (const Input close : {Input{.left = true}, Input{.right = true}}) {
        Backlog()->Reset();
        Play(2, Lines(3));
        Frame();
        Frames(2, {.left = true});
        ASSERT_EQ(Line(), "line 2");
        Frame({.wheel = -1});
        ASSERT_TRUE(Backlog()->IsShown());
        Frame(close);
        EXPECT_FALSE(Backlog()->IsShown());
        EXPECT_FALSE(Scene()->IsWindowHidden()) << "a right click closes the backlog instead of hiding";
        EXPECT_EQ(Line(), "line 2");
        m_Mode.m_SubScenes.clear();
    }
}

TEST_F(MessageSceneTest, ARightClickHidesPanelAndWindowAndTheNextClickOnlyShowsThem)
{
    Play(2, Lines(2));
    Frame();
    UntilWhole();
    Frame({.right = true});
    EXPECT_TRUE(Scene()->IsWindowHidden());
    EXPECT_TRUE(Scene()->GetLayerList()->IsHidden(Panel()));
    EXPECT_TRUE(Scene()->GetLayerList()->IsHidden(Window()));
    Frames(5);
    EXPECT_TRUE(Scene()->IsWindowHidden());
    Frame({.left = true});
    EXPECT_FALSE(Scene()->IsWindowHidden());
    EXPECT_FALSE(Scene()->GetLayerList()->IsHidden(Panel()));
    EXPECT_FALSE(Scene()->GetLayerList()->IsHidden(Window()));
    EXPECT_EQ(Line(), "line 1") << "the click only showed the window";
    Frame({.left = true});
    EXPECT_EQ(Line(), "line 2");

    // The panel's hide button does the same, and a right click brings the window back.
    Scene()->GetPanelListener()->OnHideWindow();
    EXPECT_TRUE(Scene()->IsWindowHidden());
    Frame({.right = true});
    EXPECT_FALSE(Scene()->IsWindowHidden());
}

TEST_F(MessageSceneTest, AWaitHoldsSixtyFramesAClickCutsItShortAndAutomaticModeDoesNot)
{
    const std::vector<Command> script = {{.kind = ADV_CMD_WAIT, .id = 2, .next = 3, .ints = {1000}}, Text(3, 0, "after")};
    for (const bool automatic : {false, true}) {
        Scene()->SetAuto(automatic);
        Play(2, script);
        Frame();
        int frames = 0;
        while (Line().empty() && frames < 200) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, 61) << "60 frames held, automatic mode " << automatic;
        m_Mode.m_SubScenes.clear();
    }
    Scene()->SetAuto(false);
    Play(2, script);
    Frames(11);
    EXPECT_EQ(Line(), "");
    Frame({.left = true});
    EXPECT_EQ(Line(), "after") << "a click ends the wait";
}

TEST_F(MessageSceneTest, AFlashHoldsTheScriptSevenFrames)
{
    Play(2, {{.kind = ADV_CMD_FLASH, .id = 2, .next = 3}, Text(3, 0, "after")});
    Frame();
    int frames = 0;
    while (Line().empty() && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

TEST_F(MessageSceneTest, TheEndOfTheScriptMarksItReadAndHandsBackToTheFlowChart)
{
    Play(2, Lines(1));
    Frame();
    Live().GetInt(cells::kScenarioPosition) = 2;
    Frames(2, {.left = true});
    EXPECT_EQ(m_Mode.m_SubScenes.back(), GAMEMODE_SUB_FLOW);
    EXPECT_TRUE(m_Mode.GetReadList()->Contains(2));
    EXPECT_TRUE(m_Mode.GetReadList()->Contains(0)) << "the end of the script";
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 2) << "left as it was";
    m_Mode.Update();
    EXPECT_EQ(Current(), GAMEMODE_SUB_FLOW);
}

TEST_F(MessageSceneTest, AScriptOfItsStartNodeOnlyStoresTheStartAsItsPositionAndThenEnds)
{
    Play(0, {});
    Live().GetInt(cells::kScenarioPosition) = 77;
    Frame();
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 1) << "where the runner stood, not an id never given";
    EXPECT_EQ(Current(), GAMEMODE_SUB_MESSAGE);
    Frame();
    EXPECT_EQ(m_Mode.m_SubScenes.back(), GAMEMODE_SUB_FLOW);
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 1);
}

TEST_F(MessageSceneTest, AScriptThatDidNotLoadHandsBackAtOnce)
{
    m_Mode.GetScenarioRunner()->Reset();
    Live().GetInt(cells::kScenarioPosition) = 5;
    m_Mode.ChangeSubScene(GAMEMODE_SUB_MESSAGE);
    Frame();
    EXPECT_EQ(m_Mode.m_SubScenes.back(), GAMEMODE_SUB_FLOW);
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 5);
}

TEST_F(MessageSceneTest, TheEndOfAReplayRangeRecordsThePendingSceneOrLeavesTheReplay)
{
    // In the story: the pending replay scene is recorded and the script runs on.
    Play(2, Lines(3));
    Frame();
    Scene()->SetEndOfReplay(true);
    Live().GetInt(cells::kReplayPending) = 1;
    Live().GetInt(cells::kReplayCategory) = 2;
    Live().GetInt(cells::kReplayItem) = 5;
    Frames(2, {.left = true});
    EXPECT_EQ(Line(), "line 2");
    EXPECT_EQ(Live().GetInt(cells::kReplayPending), 0);
    EXPECT_EQ(Live().GetInt(cells::kReplayCategory), 0);
    EXPECT_EQ(Live().GetInt(cells::kReplayItem), 0);
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_MESSAGE});

    // In a replay: back to the flow chart instead of running on.
    Live().GetInt(cells::kReplayMode) = 1;
    Frames(2, {.left = true});
    EXPECT_EQ(m_Mode.m_SubScenes.back(), GAMEMODE_SUB_FLOW);
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 3) << "the script did not run on";
    EXPECT_EQ(Line(), "");
}

TEST_F(MessageSceneTest, ThePanelsButtonsFollowTheBacklogTheVoiceAndTheModes)
{
    Play(2, {Text(2, 3, "voiced", "voice\\aoi_1.ogg"), Text(3, 0, "plain")});
    Frame();
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonReplayVoice), 0);
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonOlder), 4) << "only the line on screen";
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonNewer), 4);
    Frames(2, {.left = true});
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonReplayVoice), 4);
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonOlder), 0);

    CMessagePanelListener* buttons = Scene()->GetPanelListener();
    buttons->OnAutoMode(true);
    buttons->OnSkipMode(true);
    EXPECT_EQ(Live().GetInt(CMessageScene::AutoModeCell), 1);
    EXPECT_EQ(Live().GetInt(CMessageScene::SkipModeCell), 1);
    Scene()->RefreshPanelButtons();
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonAuto), 2);
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonSkip), 2);
    buttons->OnAutoMode(false);
    buttons->OnSkipMode(false);

    // Older opens the backlog at the voiced line, whose voice replays on channel 20.
    buttons->OnBacklogOlder();
    EXPECT_EQ(Backlog()->GetCurrent(), 1);
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonReplayVoice), 0);
    m_Parts.sound.clear();
    buttons->OnReplayVoice();
    EXPECT_EQ(m_Parts.sound, (command_test::Calls{"SetVoiceMasterVolume(0)", "Load(20,voice\\aoi_1.ogg)",
                                                  "SetPan(20,0)", "SetVolume(20,100)", "Play(20,1)"}));
    m_Parts.sound.clear();
    buttons->OnBacklogNewer();
    EXPECT_FALSE(Backlog()->IsShown());
    EXPECT_EQ(m_Parts.sound, (command_test::Calls{"Stop(20)", "Close(20)", "Stop(20)", "Close(20)"}))
        << "the voice stops";
    m_Parts.sound.clear();
    buttons->OnConfig();
    EXPECT_EQ(m_Parts.sound, (command_test::Calls{"Stop(20)", "Close(20)"}));
}

TEST_F(MessageSceneTest, TheTextSpeedSettingGivesTheWindowItsTimings)
{
    const struct {
        int speed;
        int wait;
        int appear;
    } cases[] = {{0, 3, 12}, {1, 0, 5}, {2, -1, 0}, {7, -1, 0}};
    for (const auto& c : cases) {
        Settings().GetInt(SETTING_TEXT_SPEED) = c.speed;
        Scene()->ApplyTextSpeed();
        EXPECT_EQ(Window()->GetCharWait(), c.wait) << c.speed;
        EXPECT_EQ(Window()->GetAppearSpeed(), c.appear) << c.speed;
    }
}

// ---- the choice over the story: the panel and the wheel act through the message scene ----

// A choice whose wheel and clicks come from the test.
class CWheelChoice : public CChoiceScene {
public:
    using CChoiceScene::CChoiceScene;
    int m_Wheel = 0;
    bool m_Cancel = false;

protected:
    bool _IsDecidePressed() override { return false; }
    bool _IsCancelPressed() override { return m_Cancel; }
    POINT _GetPointer() override { return POINT{-1, -1}; }
    int _GetWheel() override { return m_Wheel; }
};

class ChoiceOverStoryTest : public MessageSceneTest {
protected:
    // Two lines, the voiced one older; the plain one on screen; then a choice of two.
    void SetUp() override
    {
        Play(2, {Text(2, 3, "voiced", "voice\\aoi_1.ogg"), Text(3, 0, "plain")});
        Frame();
        Frames(2, {.left = true});
        ASSERT_EQ(Line(), "plain");
        Live().GetString(cells::kChoiceText) = "obj\\c_a.bmp";
        Live().GetString(cells::kChoiceText + 1) = "obj\\c_b.bmp";
        Live().GetInt(cells::kChoiceCount) = 2;
        m_Choice = std::make_unique<CWheelChoice>(&m_Mode);
        m_Choice->Enter();
        m_Parts.sound.clear();
    }
    void TearDown() override { m_Choice.reset(); }

    std::unique_ptr<CWheelChoice> m_Choice;
};

TEST_F(ChoiceOverStoryTest, ThePanelsButtonsReachTheBacklogTheVoiceAndTheModes)
{
    EXPECT_EQ(Panel()->GetButtonState(CMessageScene::ButtonOlder), 0) << "the choice refreshed the buttons";
    Panel()->_OnRelease(CTextWindowPanel::BUTTON_BACKLOG_OLDER);
    EXPECT_TRUE(Backlog()->IsShown());
    EXPECT_EQ(Backlog()->GetCurrent(), 1) << "the line on screen is entry 0";
    m_Parts.sound.clear();
    Panel()->_OnRelease(CTextWindowPanel::BUTTON_REPLAY_VOICE);
    EXPECT_EQ(m_Parts.sound, (command_test::Calls{"SetVoiceMasterVolume(0)", "Load(20,voice\\aoi_1.ogg)",
                                                  "SetPan(20,0)", "SetVolume(20,100)", "Play(20,1)"}));
    m_Parts.sound.clear();
    Panel()->_OnRelease(CTextWindowPanel::BUTTON_BACKLOG_NEWER);
    EXPECT_FALSE(Backlog()->IsShown());
    m_Parts.sound.clear();
    Panel()->_OnRelease(CTextWindowPanel::BUTTON_CONFIG);
    EXPECT_EQ(m_Parts.sound, (command_test::Calls{"Stop(20)", "Close(20)"}));
    Panel()->_OnPress(CTextWindowPanel::BUTTON_AUTO);
    Panel()->_OnPress(CTextWindowPanel::BUTTON_SKIP);
    EXPECT_EQ(Live().GetInt(CMessageScene::AutoModeCell), 1);
    EXPECT_EQ(Live().GetInt(CMessageScene::SkipModeCell), 1);
}

TEST_F(ChoiceOverStoryTest, TheWheelOpensAndClosesTheBacklogThroughTheMessageScene)
{
    m_Choice->m_Wheel = -1;
    m_Choice->Update();
    EXPECT_TRUE(Backlog()->IsShown());
    EXPECT_EQ(Backlog()->GetCurrent(), 1);
    EXPECT_TRUE(Scene()->GetLayerList()->IsHidden(Window())) << "the message scene's own opening";
    m_Choice->m_Wheel = 7;
    m_Choice->Update();
    EXPECT_FALSE(Backlog()->IsShown()) << "a step down from entry 1 closes it";
}

TEST_F(ChoiceOverStoryTest, TheSaveAndLoadActionsStopTheVoiceOutsideAReplay)
{
    for (const bool replay : {false, true}) {
        Settings().GetInt(SETTING_RIGHT_CLICK) = 4;
        Live().GetInt(cells::kReplayMode) = replay ? 1 : 0;
        m_Parts.sound.clear();
        m_Choice->m_Cancel = true;
        m_Choice->Update();
        m_Choice->m_Cancel = false;
        EXPECT_EQ(m_Parts.sound.empty(), replay) << testing::PrintToString(m_Parts.sound);
    }
}

// ---- in a whole game: the screens the right click opens, the flash and the tool mode ----

class CStubScene : public CScene {
public:
    void Enter() override {}
    int Update() override { return 0; }
    void Draw() override {}
    void Invalidate() override {}
    void InvalidateAll() override {}
};

// Notes the top-level scenes asked for and makes stand-ins for them.
class CNotingFactory : public ISceneFactory {
public:
    explicit CNotingFactory(std::vector<int>* made) : m_Made(made) {}
    CScene* Create(int number) override
    {
        m_Made->push_back(number);
        return new CStubScene;
    }
    void Release(CScene* scene) override { delete scene; }

private:
    std::vector<int>* m_Made;
};

class MessageSceneGameTest : public game_test::GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        m_Game = std::make_unique<CGameMain>();
        m_Game->GetSceneManager()->SetFactory(new CNotingFactory(&m_Made));
        m_Mode = m_Game->GetGameModeScene();
        m_Parts = std::make_unique<command_test::CFakeParts>(m_Mode);
        m_Mode->GetMessageScene()->SetInput(&m_Mouse, &m_Keyboard);
    }
    void TearDown() override
    {
        m_Game.reset();
        GameFixture::TearDown();
    }
    void Play(const std::vector<Command>& commands)
    {
        mode_test::Fill(*m_Mode->GetScenarioRunner(), 2, commands);
        m_Mode->ChangeSubScene(GAMEMODE_SUB_MESSAGE);
        m_Mode->Update();
    }
    void RightClick()
    {
        m_Mouse.m_Right = true;
        m_Mode->Update();
        m_Mouse.Clear();
        m_Game->GetSceneManager()->Update();
    }

    std::unique_ptr<CGameMain> m_Game;
    CGameModeScene* m_Mode = nullptr;
    std::unique_ptr<command_test::CFakeParts> m_Parts;
    mode_test::CFakeMouse m_Mouse;
    mode_test::CFakeKeyboard m_Keyboard;
    std::vector<int> m_Made;
};

TEST_F(MessageSceneGameTest, TheRightClickActionOpensItsScreenAndInReplayModeOnlyTheSettings)
{
    const struct {
        int action;
        bool replay;
        std::vector<int> made;
    } cases[] = {
        {2, false, {9}}, {3, false, {16}}, {4, false, {10}}, {5, false, {9}}, {1, false, {}}, {0, false, {}},
        {2, true, {}},   {3, true, {16}},  {4, true, {}},    {5, true, {}},
    };
    for (const auto& c : cases) {
        m_Game->GetSetting(SETTING_RIGHT_CLICK) = c.action;
        m_Game->GetLiveStore()->GetInt(cells::kReplayMode) = c.replay ? 1 : 0;
        m_Game->GetScreenTransition()->End();
        Play(Lines(2));
        m_Made.clear();
        RightClick();
        EXPECT_EQ(m_Made, c.made) << "item 14 = " << c.action << ", replay " << c.replay;
        EXPECT_EQ(m_Game->GetScreenTransition()->IsActive(), !c.made.empty()) << c.action << " fades";
        while (!m_Made.empty() && m_Game->GetSceneManager()->HasScene()) {
            m_Game->GetSceneManager()->RequestPop();
            m_Game->GetSceneManager()->Update();
            m_Made.pop_back();
        }
        m_Mode->GetMessageScene()->ShowWindow();
    }
}

TEST_F(MessageSceneGameTest, AFlashFillsTheScreenWhiteOverThreeFrames)
{
    Play({{.kind = ADV_CMD_FLASH, .id = 2}});
    EXPECT_TRUE(m_Game->GetScreenTransition()->IsActive());
    EXPECT_EQ(m_Mode->GetWaitCounter(), 7);
    CScreenTransition* transition = m_Game->GetScreenTransition();
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(transition->IsActive()) << frame;
        transition->Step();
        transition->Draw();
    }
    EXPECT_FALSE(transition->IsActive()) << "the fill takes three frames";
}

TEST_F(MessageSceneGameTest, WhileAScreenTransitionRunsNothingSkips)
{
    m_Game->GetLiveStore()->GetInt(CMessageScene::SkipModeCell) = 1;
    Play(Lines(2));
    EXPECT_TRUE(m_Mode->GetMessageScene()->IsSkipping());
    m_Game->GetScreenTransition()->Start(1, 20);
    ASSERT_TRUE(m_Game->GetScreenTransition()->IsActive());
    EXPECT_FALSE(m_Mode->GetMessageScene()->IsSkipping());
    m_Keyboard.m_Held.insert(CMessageScene::ControlKey);
    EXPECT_FALSE(m_Mode->GetMessageScene()->IsSkipping());
}

// ---- tool mode: the script tool names one scenario; the game plays it and closes at its end ----

// The command line the script tool starts the game with, set before the application instance.
struct ToolCommandLine {
    ToolCommandLine() { platform::SetCommandLine("zantorie SCRIPT_TOOL_EXECUTE"); }
    ~ToolCommandLine() { platform::SetCommandLine(""); }
};

class ToolModeTest : public testing::Test {
protected:
    void SetUp() override
    {
        CWindowParams params;
        ASSERT_TRUE(m_Window.Create(params));
        CAppManager::SetApp(&m_App);
        game_test::PumpMessages();
    }
    void TearDown() override
    {
        CAppManager::RemoveApp(&m_App);
        m_Window.Destroy();
    }

    game_test::GameFolders m_Folders;
    ToolCommandLine m_CommandLine;
    CAppInstance m_Instance{nullptr, nullptr, nullptr, 1};
    CMainWindow m_Window;
    game_test::RecordingApp m_App{&m_Window};
};

TEST_F(ToolModeTest, TheScenarioTheToolNamesPlaysAndItsEndClosesTheGame)
{
    m_Folders.PutData("scr\\tool.txt", mode_test::Script(2, {Text(2, 0, "tool line")}));
    // The tool's side and the game's side of a block of the test's own.
    const std::string name = "zt-tool-message-" + std::to_string(getpid());
    CScriptToolHostInterface host(name.c_str());
    ASSERT_TRUE(host.Lock());
    host.SetStartMode(0);
    host.SetScenarioPath("scr\\tool.txt");
    host.Unlock();
    CScriptToolLink link(name.c_str());
    link.Attach();
    ASSERT_TRUE(link.IsAttached());
    {
        CGameMain game;
        CGameModeScene* mode = game.GetGameModeScene();
        mode->SetToolLink(&link);
        mode_test::CFakeMouse mouse;
        mode_test::CFakeKeyboard keyboard;
        mode->GetMessageScene()->SetInput(&mouse, &keyboard);
        mode->Enter();
        mode->Update();
        EXPECT_EQ(mode->GetMessageWindow()->GetText(), "tool line");
        ASSERT_TRUE(host.Lock());
        EXPECT_EQ(host.GetScenarioCommandId(), 2) << "the game reports the command it runs";
        host.Unlock();
        EXPECT_EQ(m_App.m_ForcedCloses, 0);
        mouse.m_Left = true;
        for (int frame = 0; frame < 5 && m_App.m_ForcedCloses == 0; ++frame)
            mode->Update();
        EXPECT_EQ(m_App.m_ForcedCloses, 1) << "the end of the scenario closes the game";
        EXPECT_NE(mode->GetSubSceneManager()->GetCurrentType(), GAMEMODE_SUB_FLOW);
        mode->SetToolLink(nullptr);
    }
}

}  // namespace
