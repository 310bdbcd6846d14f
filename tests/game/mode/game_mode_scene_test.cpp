// The game mode's start, resume and replay range, and the flow chart's jumps, calls, returns and
// end of the story.
#include "game/mode/game_mode_scene.h"

#include <gtest/gtest.h>

#include "../game_test_support.h"
#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/flow/adv_command_kind.h"
#include "game/game_main.h"
#include "game/game_scene_factory.h"
#include "game/game_scene_type.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/message_scene.h"
#include "mode_test_support.h"
#include "platform/user/window.h"

namespace {

using mode_test::Command;
using mode_test::CRecordingGameMode;
using mode_test::Script;
namespace cells = story_cells;

// The ints are target space, index, operation, source space and value: {1, 0, 1, 3, 1} adds 1 to
// VAR[0], and {1, 2, 0, 3, 7} sets VAR[2] to 7. A next of 0 ends the file there.
Command Variable(std::uint32_t id, std::uint32_t next, std::vector<int> ints)
{
    return {.kind = ADV_CMD_VARIABLE, .id = id, .next = next, .ints = std::move(ints)};
}

// ---- the whole game: the top-level scenes around the story ----

// The game's own factory, noting every scene it makes.
class CRecordingFactory : public CGameSceneFactory {
public:
    // The list is borrowed and has to outlive the factory. Here it is a member of the fixture,
    // which outlasts the CGameMain that a test body creates.
    CRecordingFactory(CGameMain* game, std::vector<int>* made) : CGameSceneFactory(game), m_Made(made) {}
    CScene* Create(int number) override
    {
        m_Made->push_back(number);
        return CGameSceneFactory::Create(number);
    }

private:
    std::vector<int>* m_Made;
};

class StoryGameTest : public game_test::GameFixture {
protected:
    void Start(CGameMain& game)
    {
        // The factory goes in before the request, or the creation of the game mode would not be
        // recorded. The live store is cleared so that the mode makes a fresh start and not a
        // resume. The scene change is left to the updates the test makes.
        game.GetSceneManager()->SetFactory(new CRecordingFactory(&game, &m_Made));
        game.GetLiveStore()->Clear();
        game.GetSceneManager()->RequestChange(GAMESCENE_GAME_MODE);
    }

    std::vector<int> m_Made;
};

// In the first run VAR[0] becomes 1, the condition at 3 fails and command 4 calls sub.txt, which
// adds 10 to VAR[1] and ends. The caller starts over: VAR[0] becomes 2, the condition links to 5,
// VAR[2] becomes 7 and command 6 asks for a scenario. Without the condition, the restarted caller
// would make the same call again.
TEST_F(StoryGameTest, ACallRunsTheCalledFileThenTheCallerAgainFromItsStart)
{
    // VAR[0] counts the caller's runs; the second run passes the call by the condition.
    m_Folders.PutData("cfg\\flow\\0.txt",
                      Script(2, {Variable(2, 3, {1, 0, 1, 3, 1}),
                                 {.kind = ADV_CMD_CONDITION, .id = 3, .next = 4, .strings = {"VAR[0] >= 2"}, .link0 = 5},
                                 {.kind = ADV_CMD_FLOW_CALL, .id = 4, .next = 5, .strings = {"cfg\\flow\\sub.txt"}},
                                 Variable(5, 6, {1, 2, 0, 3, 7}),
                                 {.kind = ADV_CMD_SCRIPT_PLAY, .id = 6, .strings = {"scr\\none.txt"}}}));
    m_Folders.PutData("cfg\\flow\\sub.txt", Script(2, {Variable(2, 0, {1, 1, 1, 3, 10})}));
    CGameMain game;
    Start(game);
    CSaveStore* live = game.GetLiveStore();
    CSceneManager* top = game.GetSceneManager();
    top->Update();
    EXPECT_EQ(live->GetInt(cells::kCallDepth), 1);
    EXPECT_EQ(live->GetString(cells::kReturnFile), "cfg\\flow\\0.txt");
    EXPECT_EQ(live->GetString(cells::kFlowFile), "cfg\\flow\\sub.txt");
    EXPECT_EQ(live->GetInt(cells::kVariableBase + 0), 1);
    for (int frame = 0; frame < 20 && live->GetInt(cells::kVariableBase + 2) == 0; ++frame)
        top->Update();
    EXPECT_EQ(live->GetInt(cells::kVariableBase + 2), 7) << "the caller went on past the call";
    EXPECT_EQ(live->GetInt(cells::kVariableBase + 0), 2) << "the caller ran again from its start node";
    // 10 and not 20: the called file ran once although the caller ran twice.
    EXPECT_EQ(live->GetInt(cells::kVariableBase + 1), 10);
    EXPECT_EQ(live->GetInt(cells::kCallDepth), 0);
    EXPECT_EQ(live->GetString(cells::kFlowFile), "cfg\\flow\\0.txt");
    EXPECT_EQ(live->GetString(cells::kScenarioFile), "scr\\none.txt");
    EXPECT_EQ(top->GetCurrentType(), GAMESCENE_GAME_MODE);
}

TEST_F(StoryGameTest, TheEndOfTheFirstFlowChartClearsTheLiveStoreAndGoesBackToTheBootScene)
{
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {Variable(2, 0, {2, 7, 0, 3, 5})}));
    CGameMain game;
    Start(game);
    CSaveStore* live = game.GetLiveStore();
    // Set after Start, which clears the store. The flow does not touch these cells, so they show
    // that the wipe at the end reaches beyond what the story wrote.
    live->GetInt(99) = 3;
    live->GetString(40) = "a choice";
    CSceneManager* top = game.GetSceneManager();
    // The jump scene waits for the screen fade the end of the story started.
    for (int frame = 0; frame < 200 && m_Made.size() < 3; ++frame) {
        top->Update();
        game.GetScreenTransition()->Step();
        top->Draw();
        game.GetScreenTransition()->Draw();
        // The flow's own write has to be checked now, since the store is empty again by the time
        // the boot scene is made.
        if (frame == 0) {
            EXPECT_EQ(live->GetInt(7), 5) << "the flow ran";
        }
    }
    ASSERT_GE(m_Made.size(), 3u) << testing::PrintToString(m_Made);
    EXPECT_EQ(m_Made[0], GAMESCENE_GAME_MODE);
    EXPECT_EQ(m_Made[1], GAMESCENE_JUMP_BACK);
    EXPECT_EQ(m_Made[2], GAMESCENE_BOOT);
    EXPECT_EQ(live->GetInt(7), 0);
    EXPECT_EQ(live->GetInt(99), 0);
    EXPECT_EQ(live->GetString(40), "");
}

TEST_F(StoryGameTest, AMissingFirstFlowChartEndsTheStoryAtOnce)
{
    // No flow file is put in the scratch folder, so there is no command to run. The mode has to
    // treat this like a finished story and ask for the jump back instead of staying on an empty
    // flow.
    CGameMain game;
    Start(game);
    game.GetSceneManager()->Update();
    game.GetSceneManager()->Update();
    EXPECT_EQ(game.GetSceneManager()->GetCurrentType(), GAMESCENE_JUMP_BACK);
}

TEST_F(StoryGameTest, TheMainObjectIsTheStagesHost)
{
    CGameMain game;
    // The same object seen through the interface: the stores must be identical pointers. The size
    // is compared with the window's real client area, so the test holds for whatever size the
    // window has.
    IStageHost* host = &game;
    EXPECT_EQ(host->GetLiveStore(), game.GetLiveStore());
    EXPECT_EQ(host->GetSettingsStore(), game.GetSettingsStore());
    game.SetAnimeReplay(true);
    EXPECT_TRUE(host->IsAnimeReplay());
    RECT client{};
    ASSERT_TRUE(GetClientRect(Window(), &client));
    const SIZE size = host->GetClientSize();
    EXPECT_EQ(size.cx, client.right - client.left);
    EXPECT_EQ(size.cy, client.bottom - client.top);
}

TEST_F(StoryGameTest, TheLeaveReplayRequestPopsTheGameModeAtItsNextUpdate)
{
    // The scenario command keeps the game mode current through the first update, so the pop that
    // follows is due to the request and not to the end of the story.
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}}));
    CGameMain game;
    Start(game);
    CSceneManager* top = game.GetSceneManager();
    top->Update();
    ASSERT_EQ(top->GetCurrentType(), GAMESCENE_GAME_MODE);
    game.GetGameModeScene()->RequestLeaveReplay();
    top->Update();  // the game mode asks for the pop
    top->Update();  // a pop with nothing under it ends the stack
    EXPECT_FALSE(top->HasScene());
    EXPECT_EQ(game.GetGameModeScene()->GetOwner(), &game) << "the game mode outlives it";
}

// ---- the game mode on stores of its own ----

class GameModeTest : public testing::Test {
protected:
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    // The sub-scene in force, as against m_Mode.m_SubScenes, which records what was asked for. The
    // two can differ for a frame, because a request made during an update takes effect in a later
    // one.
    int CurrentSubScene() { return m_Mode.GetSubSceneManager()->GetCurrentType(); }
    void Frame() { m_Mode.Update(); }

    game_test::GameFolders m_Folders;
    CRecordingGameMode m_Mode;
};

TEST_F(GameModeTest, AFreshStartPlaysTheFirstFlowChartOrTheSecondRoute)
{
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}}));
    m_Folders.PutData("cfg\\flow\\1_1.txt", Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\b.txt"}}}));
    for (const char* scenario : {"scr\\a.txt", "scr\\b.txt"})
        m_Folders.PutData(scenario, Script(2, {{.kind = ADV_CMD_TEXT, .id = 2, .next = 3}, {.kind = ADV_CMD_TEXT, .id = 3}}));
    struct Case {
        int secondRoute;
        const char* flow;
        const char* scenario;
    };
    for (const Case& c : {Case{0, "cfg\\flow\\0.txt", "scr\\a.txt"}, Case{1, "cfg\\flow\\1_1.txt", "scr\\b.txt"}}) {
        // One mode serves both cases, so the cells and the reset count of the first have to go.
        // The cleared store also makes Enter a fresh start, as kLoadedFromSave is 0.
        Live().Clear();
        Live().GetInt(cells::kSecondRoute) = c.secondRoute;
        m_Mode.m_Resets = 0;
        m_Mode.Enter();
        EXPECT_EQ(m_Mode.m_Resets, 1);
        EXPECT_EQ(Live().GetString(cells::kFlowFile), c.flow);
        // The flow runs in this frame and already names the scenario, but the flow chart is still
        // the current sub-scene; the message scene takes over in the next.
        Frame();
        EXPECT_EQ(CurrentSubScene(), GAMEMODE_SUB_FLOW);
        EXPECT_EQ(Live().GetString(cells::kScenarioFile), c.scenario);
        Frame();
        EXPECT_EQ(CurrentSubScene(), GAMEMODE_SUB_MESSAGE);
        EXPECT_EQ(Live().GetInt(cells::kSubScene), GAMEMODE_SUB_MESSAGE);
    }
}

TEST_F(GameModeTest, AScenarioPlaysThroughTheMessageSceneAndHandsBackToTheFlowChart)
{
    m_Folders.PutData("cfg\\flow\\0.txt",
                      Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .next = 3, .strings = {"scr\\a.txt"}},
                                 Variable(3, 4, {1, 0, 0, 3, 42}),
                                 {.kind = ADV_CMD_SCRIPT_PLAY, .id = 4, .strings = {"scr\\a.txt"}}}));
    m_Folders.PutData("scr\\a.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2, .next = 3, .strings = {"", "one"}},
                                              {.kind = ADV_CMD_TEXT, .id = 3, .strings = {"", "two"}}}));
    mode_test::CDrivenGameMode mode;
    CSaveStore& live = *mode.GetLiveStore();
    mode.Enter();
    std::vector<int> positions;
    // A click every frame: the first completes a printing line, the next passes it.
    mode.m_Mouse.m_Left = true;
    for (int frame = 0; frame < 20 && live.GetInt(cells::kVariableBase) == 0; ++frame) {
        mode.Update();
        if (mode.GetSubSceneManager()->GetCurrentType() == GAMEMODE_SUB_MESSAGE)
            positions.push_back(live.GetInt(cells::kScenarioPosition));
    }
    EXPECT_EQ(live.GetInt(cells::kVariableBase), 42) << "the flow went on after the scenario";
    // Command 2 takes two frames, shown and then completed by a click. The third frame passes it
    // and shows 3, the fourth completes 3, and the fifth passes it while the position stays, as no
    // command follows.
    EXPECT_EQ(positions, (std::vector<int>{2, 2, 3, 3, 3})) << "each line shown, completed, passed; then the end";
    EXPECT_TRUE(mode.GetReadList()->Contains(2));
    EXPECT_TRUE(mode.GetReadList()->Contains(3));
    EXPECT_TRUE(mode.GetReadList()->Contains(0)) << "the end of the script is marked read";
}

TEST_F(GameModeTest, AResumeRestoresTheSavedSubSceneOrFallsBackToTheFlowChart)
{
    m_Folders.PutData("cfg\\flow\\0.txt",
                      Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .next = 3, .strings = {"scr\\a.txt"}},
                                 {.kind = ADV_CMD_SCRIPT_PLAY, .id = 3, .strings = {"scr\\a.txt"}}}));
    m_Folders.PutData("scr\\a.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2, .next = 3},
                                              {.kind = ADV_CMD_TEXT, .id = 3, .next = 4},
                                              {.kind = ADV_CMD_TEXT, .id = 4}}));
    struct Case {
        int saved;
        int expected;
    };
    // 1 to 5 are restored as saved; the other values become 3, the flow chart. 0x10001 has 1 in
    // its low 16 bits, so it would come back as 1 if the saved value were cut to that width.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 3}, {6, 3}, {-1, 3}, {0x10001, 3}};
    for (const Case& c : cases) {
        Live().Clear();
        // This cell sends Enter down the resume path. Both saved positions are 3, neither the
        // start node 1 nor the first command 2, so a script begun anew cannot pass for a restored
        // one.
        Live().GetInt(cells::kLoadedFromSave) = 1;
        Live().GetString(cells::kFlowFile) = "cfg\\flow\\0.txt";
        Live().GetInt(cells::kFlowPosition) = 3;
        Live().GetString(cells::kScenarioFile) = "scr\\a.txt";
        Live().GetInt(cells::kScenarioPosition) = 3;
        Live().GetInt(cells::kSubScene) = c.saved;
        // A saved choice screen with a choice to offer (one without any goes on at once).
        Live().GetInt(cells::kChoiceCount) = 1;
        m_Mode.m_SubScenes.clear();
        m_Mode.Enter();
        EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{c.expected}) << c.saved;
        EXPECT_EQ(Live().GetInt(cells::kSubScene), c.expected) << c.saved;
        EXPECT_EQ(m_Mode.GetScenarioRunner()->GetCurrentId(), 3u) << "the saved scenario command";
        EXPECT_EQ(m_Mode.GetFlowRunner()->GetCurrentId(), 3u) << "the saved flow command";
        EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 3) << "a resume does not record the start";
        Frame();
        EXPECT_EQ(CurrentSubScene(), c.expected) << c.saved;
    }
}

TEST_F(GameModeTest, AResumeStartsTheSavedQuakeAndAFreshStartStopsIt)
{
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}}));
    CQuakeLayer* quake = m_Mode.GetMessageScene()->GetQuakeLayer();
    Live().GetInt(cells::kLoadedFromSave) = 1;
    Live().GetInt(cells::kQuake) = 2;  // a kind, but not quaking
    m_Mode.Enter();
    EXPECT_FALSE(quake->IsActive());
    // 0x10002 is kind 2 together with bit 16, which marks the quake as running. The 2 used before
    // is the kind alone and starts nothing.
    Live().GetInt(cells::kQuake) = 0x10002;
    m_Mode.Enter();
    EXPECT_TRUE(quake->IsActive());
    Live().Clear();
    m_Mode.Enter();
    EXPECT_FALSE(quake->IsActive()) << "the layers are reset";
}

TEST_F(GameModeTest, ACallPastTheFullDepthIsAPlainJump)
{
    m_Folders.PutData("cfg\\flow\\deep.txt",
                      Script(2, {{.kind = ADV_CMD_FLOW_CALL, .id = 2, .strings = {"cfg\\flow\\sub.txt"}}}));
    m_Folders.PutData("cfg\\flow\\sub.txt", Script(2, {Variable(2, 0, {1, 0, 1, 3, 1})}));
    m_Folders.PutData("cfg\\flow\\back.txt", Script(2, {Variable(2, 0, {1, 1, 1, 3, 1})}));
    // Fills the return paths up to the last level, 0 to 19, with distinct texts, so that a shift
    // or an overwrite would show. The deepest is then replaced by a real file for the return
    // further down.
    for (int d = 0; d < CFlowChartScene::MaxCallDepth; ++d)
        Live().GetString(cells::kReturnFile + d) = "level " + std::to_string(d);
    Live().GetString(cells::kReturnFile + 19) = "cfg\\flow\\back.txt";
    Live().GetInt(cells::kCallDepth) = CFlowChartScene::MaxCallDepth;
    CFlowChartScene* flow = m_Mode.GetFlowChart();
    ASSERT_TRUE(flow->Jump(true, "cfg\\flow\\deep.txt"));
    m_Mode.ChangeSubScene(GAMEMODE_SUB_FLOW);
    // At depth 20 there is no level left to store deep.txt in, so the call just changes the file.
    // The depth stays 20, the return paths are untouched, and deep.txt will not be returned to.
    Frame();
    CAdvCommandControl* runner = m_Mode.GetFlowRunner();
    EXPECT_EQ(runner->GetFileName(), "cfg\\flow\\sub.txt");
    EXPECT_EQ(runner->GetCurrentId(), 1u) << "the call command is not left current";
    EXPECT_EQ(Live().GetInt(cells::kCallDepth), 20);
    for (int d = 0; d < 19; ++d)
        EXPECT_EQ(Live().GetString(cells::kReturnFile + d), "level " + std::to_string(d));
    EXPECT_EQ(Live().GetString(cells::kReturnFile + 19), "cfg\\flow\\back.txt");
    Frame();  // the called file runs
    EXPECT_EQ(Live().GetInt(cells::kVariableBase), 1);
    // A return at depth d takes the path at level d - 1 and lowers the depth: from 20 it reads
    // level 19, which names back.txt, and leaves 19.
    Frame();  // and ends: back to the file of the deepest level
    EXPECT_EQ(runner->GetFileName(), "cfg\\flow\\back.txt");
    EXPECT_EQ(Live().GetInt(cells::kCallDepth), 19);
    // Below the full depth a call is a call.
    Live().GetInt(cells::kCallDepth) = 19;
    ASSERT_TRUE(flow->Jump(true, "cfg\\flow\\deep.txt"));
    Frame();
    EXPECT_EQ(Live().GetInt(cells::kCallDepth), 20);
    EXPECT_EQ(Live().GetString(cells::kReturnFile + 19), "cfg\\flow\\deep.txt");
}

TEST_F(GameModeTest, ASavedCallDepthIsBroughtIntoRange)
{
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {Variable(2, 0, {1, 0, 1, 3, 1})}));
    struct Case {
        int saved;
        int kept;
    };
    // Depths outside 0 to 20 go to the nearer end: 57 becomes 20 and -3 becomes 0. Those within
    // the range are kept.
    for (const Case& c : {Case{57, 20}, Case{-3, 0}, Case{20, 20}, Case{5, 5}, Case{0, 0}}) {
        Live().GetString(cells::kFlowFile) = "cfg\\flow\\0.txt";
        Live().GetInt(cells::kFlowPosition) = 1;
        Live().GetInt(cells::kCallDepth) = c.saved;
        m_Mode.GetFlowChart()->Resume();
        EXPECT_EQ(Live().GetInt(cells::kCallDepth), c.kept) << c.saved;
    }
    // A negative depth never reads a string before the return paths.
    Live().GetInt(cells::kCallDepth) = -3;
    // The cell was set after Resume, so Return has to make its own check. Level d - 1 for -3 would
    // be the string four places before the return paths; instead the depth becomes 0 and the
    // loaded file stays.
    m_Mode.GetFlowChart()->Return();
    EXPECT_EQ(Live().GetInt(cells::kCallDepth), 0);
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetFileName(), "cfg\\flow\\0.txt") << "nothing to return to";
}

TEST_F(GameModeTest, AReplayStartsAtTheBeginPointAndACycleOfIdsEndsTheSearch)
{
    const Command marked = {.kind = ADV_CMD_TEXT, .id = 3, .strings = {"Aoi", "there it is"}};
    {
        // The marker's text is str31.
        CAdvCommandControl range;
        mode_test::Fill(range, 2, {{.kind = ADV_CMD_COMMENT, .id = 2, .next = 3}, marked,
                                   {.kind = ADV_CMD_COMMENT, .id = 4, .next = 5},
                                   {.kind = ADV_CMD_TEXT, .id = 5, .strings = {"Kei", "the end"}}});
        // The two comments carry the markers, and the command that follows a marker is the point
        // itself: 3 begins the range and 5 ends it.
        range.FindCommand(2)->SetString(31, "BeginPoint");
        range.FindCommand(4)->SetString(31, "EndPoint");
        m_Folders.PutData("cfg\\playview\\chain.txt", range.SaveToMemory());
        m_Folders.PutData("cfg\\playview\\cycle.txt", range.SaveToMemory());
    }
    // The begin point has id 3 in the range file, but its strings stand under id 7 here, so it is
    // found by its texts and not by its id. Command 2 shares the first string and must not match.
    m_Folders.PutData("scr\\chain.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2, .next = 7, .strings = {"Aoi", "before"}},
                                                  {.kind = ADV_CMD_TEXT, .id = 7, .next = 9, .strings = {"Aoi", "there it is"}},
                                                  {.kind = ADV_CMD_TEXT, .id = 9, .strings = {"Kei", "the end"}}}));
    // The ids lead round in a cycle and never meet the begin point.
    m_Folders.PutData("scr\\cycle.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2, .next = 3, .strings = {"", "a"}},
                                                  {.kind = ADV_CMD_TEXT, .id = 3, .next = 2, .strings = {"", "b"}}}));
    Live().GetInt(cells::kReplayMode) = 1;
    m_Mode.LoadScenario("scr\\chain.txt", true);
    EXPECT_TRUE(m_Mode.HasBeginPoint());
    EXPECT_TRUE(m_Mode.HasEndPoint());
    EXPECT_EQ(m_Mode.GetEndPoint().GetString(1), "the end");
    EXPECT_EQ(m_Mode.GetScenarioRunner()->GetCurrentId(), 7u);
    // 2 leads to 3 and 3 back to 2, so following next has no natural end. The search has to stop
    // by itself and leave the runner on the start node.
    m_Mode.LoadScenario("scr\\cycle.txt", true);
    EXPECT_TRUE(m_Mode.HasBeginPoint());
    EXPECT_EQ(m_Mode.GetScenarioRunner()->GetCurrentId(), 1u) << "no match: the start node";
    // Outside a replay the range is read but the scenario starts at its start node.
    Live().GetInt(cells::kReplayMode) = 0;
    m_Mode.LoadScenario("scr\\chain.txt", true);
    EXPECT_EQ(m_Mode.GetScenarioRunner()->GetCurrentId(), 1u);
    // Without a range file neither point is found.
    m_Mode.LoadScenario("scr\\a.txt", true);
    // Also shows that the points found for chain.txt do not linger once a scenario without a range
    // is loaded.
    EXPECT_FALSE(m_Mode.HasBeginPoint());
    EXPECT_FALSE(m_Mode.HasEndPoint());
}

TEST_F(GameModeTest, AReplayEntersTheFlowAtTheReplayPointTheGalleryAsksFor)
{
    // The point asked for is category 2, item 5. Both 2_3.txt and 2_5.txt hold it, and the first
    // of them is taken, so a file's name does not have to match the point. Within 2_3.txt, command
    // 2 differs, and the search goes on to command 6.
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {{.kind = ADV_CMD_REPLAY_POINT, .id = 2, .ints = {1, 1}}}));
    m_Folders.PutData("cfg\\flow\\2_3.txt", Script(2, {{.kind = ADV_CMD_REPLAY_POINT, .id = 2, .next = 6, .ints = {1, 2}},
                                                      {.kind = ADV_CMD_REPLAY_POINT, .id = 6, .ints = {2, 5}}}));
    m_Folders.PutData("cfg\\flow\\2_5.txt", Script(2, {{.kind = ADV_CMD_REPLAY_POINT, .id = 2, .ints = {2, 5}}}));
    Live().GetInt(cells::kReplayMode) = 1;
    m_Mode.GetSettingsStore()->GetInt(cells::kReplayTargetCategory) = 2;
    m_Mode.GetSettingsStore()->GetInt(cells::kReplayTargetItem) = 5;
    m_Mode.Enter();
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetFileName(), "cfg\\flow\\2_3.txt");
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetCurrentId(), 6u);
    EXPECT_EQ(Live().GetInt(cells::kFlowPosition), 6);
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
    // No file holds the point: the flow stays where it was.
    m_Mode.GetSettingsStore()->GetInt(cells::kReplayTargetItem) = 77;
    // None of the three files has item 77 in it, so this second Enter must leave the runner's file
    // and command as the first one set them.
    m_Mode.Enter();
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetFileName(), "cfg\\flow\\2_3.txt");
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetCurrentId(), 6u);
}

}  // namespace

namespace {

TEST_F(GameModeTest, WithAnAnimationPackAScenarioIsTakenFromItsAnimatedFolderWhenThereIsOne)
{
    m_Folders.PutData("pt\\anm_part", "pack");
    // The pack's presence is asked once a run: forget what earlier tests of the run found.
    ResetContentTests();
    // a.txt exists in both folders and b.txt in the plain one alone. The first is taken from
    // scr_anm, and that path, not the one asked for, goes into the live store; the second is
    // loaded from the path as given.
    m_Folders.PutData("scr_anm\\a.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2}}));
    m_Folders.PutData("scr\\a.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2}}));
    m_Folders.PutData("scr\\b.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2}}));
    m_Mode.LoadScenario("scr\\a.txt", true);
    EXPECT_EQ(m_Mode.GetScenarioRunner()->GetFileName(), "scr_anm\\a.txt");
    EXPECT_EQ(Live().GetString(cells::kScenarioFile), "scr_anm\\a.txt");
    m_Mode.LoadScenario("scr\\b.txt", true);
    EXPECT_EQ(m_Mode.GetScenarioRunner()->GetFileName(), "scr\\b.txt") << "no animated one";
}

}  // namespace
