// The flow and variable commands and the translator tables, run on a game mode that records what
// they ask of it, over stores of its own.
#include <gtest/gtest.h>

#include "../game_test_support.h"
#include "game/game_main.h"
#include "adv/scene_manager.h"
#include "game/flow/adv_command_kind.h"
#include "game/flow/translator_tables.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/message_scene.h"
#include "mode_test_support.h"

namespace {

using mode_test::Command;
using mode_test::CRecordingGameMode;
namespace cells = story_cells;

// Runs single commands through their translators. The translator objects are shared between
// factories and carry an owner, so a test takes one from m_Factory just before executing it, which
// binds it to m_Mode; a pointer kept from earlier may be bound to another mode.
class FlowKindTest : public testing::Test {
protected:
    // The command (with a start node before it) as the flow runner's script, run by its translator.
    int Run(const Command& c, std::vector<Command> more = {})
    {
        // The command goes in front and its id is what the start node leads to. The extra commands
        // serve as link targets, since a jump to an id that no command has leaves the runner on 0.
        more.insert(more.begin(), c);
        mode_test::Fill(*m_Mode.GetFlowRunner(), c.id, more);
        return RunLoaded(c.id);
    }
    int RunLoaded(std::uint32_t id)
    {
        CAdvCommandControl* runner = m_Mode.GetFlowRunner();
        CAdvCommand* command = runner->SetCurrent(id);
        IAdvTranslator* translator = m_Factory.Create(command->m_Kind);
        EXPECT_NE(translator, nullptr) << "kind " << command->m_Kind;
        return translator != nullptr ? translator->Execute(command) : -1;
    }
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }

    game_test::GameFolders m_Folders;
    CRecordingGameMode m_Mode;
    CFlowTranslatorFactory m_Factory;

    void SetUp() override { m_Factory.SetOwner(&m_Mode); }
};

TEST_F(FlowKindTest, TheTablesServeTheirKindsAndPassOrStopTheRest)
{
    CScenarioTranslatorFactory scenario;
    scenario.SetOwner(&m_Mode);
    // A kind beyond the scenario table is the start node's translator: a stop for the frame.
    EXPECT_EQ(scenario.Create(120), scenario.Create(ADV_CMD_START));
    EXPECT_EQ(scenario.Create(-5), scenario.Create(ADV_CMD_START));
    EXPECT_EQ(scenario.Create(ADV_CMD_SCRIPT_PLAY), nullptr) << "a flow kind is passed in a scenario";
    // 60 is within the table but has no translator. Null lets the runner pass the command, unlike
    // 120, which gets a stop.
    EXPECT_EQ(scenario.Create(60), nullptr);
    EXPECT_NE(scenario.Create(ADV_CMD_IS_REPLAY), nullptr);
    for (int kind : {2, 12, 25, 29, 50, 51, 52})
        EXPECT_NE(scenario.Create(kind), nullptr) << kind;
    // The flow table has nothing for the scenario kinds and for kinds past it.
    EXPECT_EQ(m_Factory.Create(120), nullptr);
    EXPECT_EQ(m_Factory.Create(ADV_CMD_TEXT), nullptr);
    EXPECT_EQ(m_Factory.Create(45), nullptr);
    for (int kind = ADV_CMD_SCRIPT_PLAY; kind <= ADV_CMD_ENDING; ++kind)
        EXPECT_NE(m_Factory.Create(kind), nullptr) << kind;
    // One object per kind, rebound to the game mode of each factory.
    CRecordingGameMode other;
    CFlowTranslatorFactory second;
    second.SetOwner(&other);
    // Create rebinds the shared object, so its owner is whichever factory asked last: other after
    // this line, m_Mode once the comparison below has called m_Factory.Create, and other again
    // after the bare second.Create, which is there for that effect.
    auto* translator = static_cast<CGameTranslator*>(second.Create(ADV_CMD_VARIABLE));
    EXPECT_EQ(translator, m_Factory.Create(ADV_CMD_VARIABLE));
    EXPECT_EQ(translator->GetOwner(), &m_Mode);
    second.Create(ADV_CMD_VARIABLE);
    EXPECT_EQ(translator->GetOwner(), &other);
}

TEST_F(FlowKindTest, ScenarioRunsStopEachFrameAndMarkWhatWasRead)
{
    CAdvCommandControl* runner = m_Mode.GetScenarioRunner();
    // Four commands chained from 2 to 5. The comment, kind 120 and the text stop the frame, while
    // kind 60 is stepped over within a call, so three calls of Execute cover the four commands and
    // report ids 2, 3 and 5.
    mode_test::Fill(*runner, 2, {{.kind = ADV_CMD_COMMENT, .id = 2, .next = 3, .strings = {}},
                                 {.kind = 120, .id = 3, .next = 4},
                                 {.kind = 60, .id = 4, .next = 5},
                                 {.kind = ADV_CMD_TEXT, .id = 5}});
    m_Mode.GetReadList()->Switch("scr\\kinds.txt");
    int lastId = 0;
    ASSERT_TRUE(runner->Execute(&lastId));
    EXPECT_EQ(lastId, 2) << "the comment stops the frame";
    ASSERT_TRUE(runner->Execute(&lastId));
    EXPECT_EQ(lastId, 3) << "kind 120 is a stop too";
    ASSERT_TRUE(runner->Execute(&lastId));
    EXPECT_EQ(lastId, 5) << "kind 60 has no translator and is passed";
    // Command 5 has no next, so the runner is left on id 0; the fourth call finds nothing to run
    // there and returns false.
    EXPECT_EQ(runner->GetCurrentId(), 0u);
    EXPECT_FALSE(runner->Execute(&lastId));
    EXPECT_TRUE(m_Mode.GetReadList()->Contains(2));
    EXPECT_TRUE(m_Mode.GetReadList()->Contains(3));
    EXPECT_FALSE(m_Mode.GetReadList()->Contains(4)) << "a passed command is not run";
    EXPECT_TRUE(m_Mode.GetReadList()->Contains(5));
}

TEST_F(FlowKindTest, StartNodeAndCommentPassInAFlow)
{
    EXPECT_EQ(Run({.kind = ADV_CMD_COMMENT, .id = 2, .strings = {"note"}}), ADVRESULT_NEXT);
    EXPECT_EQ(Run({.kind = ADV_CMD_START, .id = 3}), ADVRESULT_NEXT);
}

TEST_F(FlowKindTest, ScriptPlayLoadsTheScenarioAndOpensTheMessageScene)
{
    m_Folders.PutData("scr\\a.txt", mode_test::Script(2, {{.kind = ADV_CMD_TEXT, .id = 2}}));
    EXPECT_EQ(Run({.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}), ADVRESULT_WAIT);
    ASSERT_EQ(m_Mode.m_Loads.size(), 1u);
    EXPECT_EQ(m_Mode.m_Loads[0], std::make_pair(std::string("scr\\a.txt"), true));
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_MESSAGE});
    EXPECT_EQ(Live().GetString(cells::kScenarioFile), "scr\\a.txt");
    // Position 1 is the start node, which is also why the count below is 2 for a script of one
    // command.
    EXPECT_EQ(Live().GetInt(cells::kScenarioPosition), 1);
    EXPECT_EQ(Live().GetInt(cells::kSubScene), GAMEMODE_SUB_MESSAGE);
    EXPECT_EQ(m_Mode.GetScenarioRunner()->GetCount(), 2);
    EXPECT_EQ(m_Mode.GetReadList()->GetPath(), "save\\read\\scr\\a.txt");
}

TEST_F(FlowKindTest, AScenarioThatCannotBeReadLeavesAnEmptyRunner)
{
    m_Folders.PutData("scr\\bad.txt", "TAVOSDK_ADVSCRIPT2 but nothing after");
    // Neither failure shows in the result, which is wait as for a good file. It shows in the
    // runner, which is left without commands and whose Step returns false.
    for (const char* path : {"scr\\missing.txt", "scr\\bad.txt"}) {
        EXPECT_EQ(Run({.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {path}}), ADVRESULT_WAIT) << path;
        EXPECT_EQ(m_Mode.GetScenarioRunner()->GetCount(), 0) << path;
        EXPECT_FALSE(m_Mode.GetScenarioRunner()->Step()) << path;
    }
}

TEST_F(FlowKindTest, JumpAndCallAskTheFlowChartAndStay)
{
    struct Case {
        int kind;
        int request;
    };
    for (const Case& c : {Case{ADV_CMD_FLOW_JUMP, FLOWREQ_JUMP}, Case{ADV_CMD_FLOW_CALL, FLOWREQ_CALL}}) {
        // Clears what the previous kind asked for. The path is the same in both cases, so one left
        // over from the jump could pass for the call's.
        m_Mode.GetFlowChart()->SetRequest(FLOWREQ_NONE, "");
        EXPECT_EQ(Run({.kind = c.kind, .id = 4, .strings = {"cfg\\flow\\x.txt"}}), ADVRESULT_STAY);
        EXPECT_EQ(m_Mode.GetFlowChart()->GetRequest(), c.request);
        EXPECT_EQ(m_Mode.GetFlowChart()->GetRequestPath(), "cfg\\flow\\x.txt");
    }
}

TEST_F(FlowKindTest, SelectOffersAtMostFourChoicesUpToTheFirstEmptyText)
{
    struct Case {
        std::vector<std::string> texts;
        int count;
    };
    // Two limits apply, whichever is met first. In the second row the empty fourth text ends the
    // list, so the count is 3 and "e" is not offered although a place is free.
    const Case cases[] = {
        {{"a", "b", "c", "d", "e"}, 4},  // the choice screen has places for four
        {{"a", "b", "c", "", "e"}, 3},
        {{"a"}, 1},
    };
    for (const Case& c : cases) {
        // Marks five cells, one more than the screen has places, so that a fifth text stored past
        // the limit would show as a change from "old".
        for (int i = 0; i < 5; ++i)
            Live().GetString(cells::kChoiceText + i) = "old";
        m_Mode.m_SubScenes.clear();
        EXPECT_EQ(Run({.kind = ADV_CMD_SELECT, .id = 7, .strings = c.texts}), ADVRESULT_WAIT);
        EXPECT_EQ(Live().GetInt(cells::kChoiceCount), c.count);
        EXPECT_EQ(Live().GetInt(cells::kChoiceCommand), 7);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(Live().GetString(cells::kChoiceText + i), c.texts[static_cast<size_t>(i)]);
        EXPECT_EQ(Live().GetString(cells::kChoiceText + 4), "old") << "a fifth text is never stored";
        EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_CHOICE});
    }
}

TEST_F(FlowKindTest, ConditionJumpsToItsLinkWhenItHolds)
{
    // VAR[n] lives n cells past kVariableBase and FLG[n] in int cell n itself, so these lines set
    // VAR[2] to 3 and FLG[1] to 1, while FLG[0] stays 0.
    Live().GetInt(cells::kVariableBase + 2) = 3;
    Live().GetInt(1) = 1;
    struct Case {
        const char* condition;
        std::uint32_t link;
        int result;
        std::uint32_t current;
    };
    // The last column is where the runner must stand afterwards. A condition that fails leaves it
    // on 2, and following next is not the translator's work. One that holds moves it to the link;
    // 44, which no command has, ends on 0 just as a link of 0 does.
    const Case cases[] = {
        {"VAR[2] >= 3 && FLG[1]", 9, ADVRESULT_JUMPED, 9},
        {"VAR[2] > 3", 9, ADVRESULT_NEXT, 2},
        {"FLG[0]", 9, ADVRESULT_NEXT, 2},
        {"", 9, ADVRESULT_JUMPED, 9},             // an empty condition holds
        {"VAR[2] == 3", 0, ADVRESULT_JUMPED, 0},  // a link to nowhere ends the flow
        {"VAR[2] == 3", 44, ADVRESULT_JUMPED, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({.kind = ADV_CMD_CONDITION, .id = 2, .next = 9, .strings = {c.condition}, .link0 = c.link},
                      {{.kind = ADV_CMD_COMMENT, .id = 9}}),
                  c.result)
            << c.condition;
        EXPECT_EQ(m_Mode.GetFlowRunner()->GetCurrentId(), c.current) << c.condition;
    }
}

TEST_F(FlowKindTest, VariableOperationsOnTheirSpaces)
{
    CSaveStore& global = *m_Mode.GetGlobalStore();
    struct Case {
        const char* what;
        std::vector<int> ints;  // target space, index, operation, source space, value or index
        int before;
        int after;
        int (*cell)(CSaveStore& live, CSaveStore& global);
    };
    // Spaces in these rows: 0 is the global store, 1 the variables from int cell 50, 2 the flags
    // from int cell 0, and 3, as a source, the number itself. Operation 0 sets, 1 adds, 2
    // subtracts. So {1, 1, 1, 0, 6} adds global cell 6, holding 11, to VAR[1], holding 1, and
    // leaves 12 in cell 51.
    const Case cases[] = {
        {"VAR[3] += 2", {1, 3, 1, 3, 2}, 5, 7, [](CSaveStore& l, CSaveStore&) { return l.GetInt(53); }},
        {"VAR[3] -= 2", {1, 3, 2, 3, 2}, 5, 3, [](CSaveStore& l, CSaveStore&) { return l.GetInt(53); }},
        {"FLG[4] := 1", {2, 4, 0, 3, 1}, 0, 1, [](CSaveStore& l, CSaveStore&) { return l.GetInt(4); }},
        {"global 6 := VAR[0]", {0, 6, 0, 1, 0}, 0, 11, [](CSaveStore&, CSaveStore& g) { return g.GetInt(6); }},
        {"VAR[1] += global 6", {1, 1, 1, 0, 6}, 1, 12, [](CSaveStore& l, CSaveStore&) { return l.GetInt(51); }},
        {"VAR[1] := FLG[9]", {1, 1, 0, 2, 9}, 1, 8, [](CSaveStore& l, CSaveStore&) { return l.GetInt(51); }},
        {"source space 7 is 0", {1, 1, 0, 7, 9}, 1, 0, [](CSaveStore& l, CSaveStore&) { return l.GetInt(51); }},
        {"operation 3 changes nothing", {1, 1, 3, 3, 9}, 1, 1, [](CSaveStore& l, CSaveStore&) { return l.GetInt(51); }},
    };
    for (const Case& c : cases) {
        Live().Clear();
        global.Clear();
        Live().GetInt(50) = 11;
        Live().GetInt(9) = 8;
        global.GetInt(6) = 11;
        // The target's value before.
        switch (c.ints[0]) {
        // Written after the source values, so the target wins where both name one cell. In the row
        // that sets global 6 from VAR[0], the 11 placed above is first replaced by 0, and the 11
        // expected afterwards must have come from VAR[0].
        case 0: global.GetInt(c.ints[1]) = c.before; break;
        case 1: Live().GetInt(50 + c.ints[1]) = c.before; break;
        case 2: Live().GetInt(c.ints[1]) = c.before; break;
        }
        EXPECT_EQ(Run({.kind = ADV_CMD_VARIABLE, .id = 2, .ints = c.ints}), ADVRESULT_NEXT) << c.what;
        EXPECT_EQ(c.cell(Live(), global), c.after) << c.what;
    }
    // Target space 5: nothing anywhere.
    Live().Clear();
    global.Clear();
    // Both stores are zeroed beforehand, so a 77 written to an int cell of either would be met by
    // the loops below, which cover the full counts.
    EXPECT_EQ(Run({.kind = ADV_CMD_VARIABLE, .id = 2, .ints = {5, 3, 0, 3, 77}}), ADVRESULT_NEXT);
    for (int i = 0; i < Live().GetIntCount(); ++i)
        ASSERT_EQ(Live().GetInt(i), 0) << i;
    for (int i = 0; i < global.GetIntCount(); ++i)
        ASSERT_EQ(global.GetInt(i), 0) << i;
}

TEST_F(FlowKindTest, ReplayPointAndReplayEndOutsideAReplay)
{
    EXPECT_EQ(Run({.kind = ADV_CMD_REPLAY_POINT, .id = 2, .ints = {3, 14}}), ADVRESULT_NEXT);
    EXPECT_EQ(Live().GetInt(cells::kReplayPending), 1);
    EXPECT_EQ(Live().GetInt(cells::kReplayCategory), 3);
    EXPECT_EQ(Live().GetInt(cells::kReplayItem), 14);
    EXPECT_EQ(Run({.kind = ADV_CMD_REPLAY_END, .id = 2}), ADVRESULT_NEXT);
    EXPECT_EQ(Live().GetInt(cells::kReplayPending), 0);
    EXPECT_EQ(Live().GetInt(cells::kReplayCategory), 0);
    EXPECT_EQ(Live().GetInt(cells::kReplayItem), 0);
    EXPECT_EQ(m_Mode.m_Resets, 0) << "only a replay is left";
    // The same command now runs in replay mode, where it also switches the mode off and causes a
    // reset. m_Resets counts over the whole test, hence 0 before and 1 after.
    Live().GetInt(cells::kReplayMode) = 1;
    EXPECT_EQ(Run({.kind = ADV_CMD_REPLAY_END, .id = 2}), ADVRESULT_NEXT);
    EXPECT_EQ(Live().GetInt(cells::kReplayMode), 0);
    EXPECT_EQ(m_Mode.m_Resets, 1);
}

TEST_F(FlowKindTest, IsReplayGoesToItsLinkOnlyInAReplay)
{
    const std::vector<Command> target = {{.kind = ADV_CMD_COMMENT, .id = 8}};
    EXPECT_EQ(Run({.kind = ADV_CMD_IS_REPLAY, .id = 2, .next = 3, .link0 = 8}, target), ADVRESULT_NEXT);
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetCurrentId(), 2u);
    Live().GetInt(cells::kReplayMode) = 1;
    EXPECT_EQ(Run({.kind = ADV_CMD_IS_REPLAY, .id = 2, .next = 3, .link0 = 8}, target), ADVRESULT_JUMPED);
    EXPECT_EQ(m_Mode.GetFlowRunner()->GetCurrentId(), 8u);

    // The same kind in a scenario moves the scenario runner.
    CAdvCommandControl* scenario = m_Mode.GetScenarioRunner();
    // The replay check does not stop the frame, so one call of Execute takes the jump and goes on
    // to run text 8, the id it reports.
    mode_test::Fill(*scenario, 2, {{.kind = ADV_CMD_IS_REPLAY, .id = 2, .next = 3, .link0 = 8},
                                   {.kind = ADV_CMD_TEXT, .id = 3},
                                   {.kind = ADV_CMD_TEXT, .id = 8}});
    int lastId = 0;
    ASSERT_TRUE(scenario->Execute(&lastId));
    EXPECT_EQ(lastId, 8);
    Live().GetInt(cells::kReplayMode) = 0;
    scenario->SetCurrent(2);
    ASSERT_TRUE(scenario->Execute(&lastId));
    EXPECT_EQ(lastId, 3);
}

TEST_F(FlowKindTest, CounterWaitsAndEndingGoesOn)
{
    EXPECT_EQ(Run({.kind = ADV_CMD_COUNTER, .id = 2}), ADVRESULT_WAIT);
    EXPECT_EQ(Run({.kind = ADV_CMD_ENDING, .id = 2}), ADVRESULT_NEXT);
    // Both commands ask for a sub-scene, though one waits and the other goes on. The record keeps
    // the requests in order, while kSubScene holds just the latest.
    EXPECT_EQ(m_Mode.m_SubScenes, (std::vector<int>{GAMEMODE_SUB_COUNTER, GAMEMODE_SUB_ENDING}));
    EXPECT_EQ(Live().GetInt(cells::kSubScene), GAMEMODE_SUB_ENDING);
}

}  // namespace

namespace {

// Uses a whole CGameMain instead of the recording mode, because the choice history that the cases
// fill is reached through the game.
class ReplayChoiceTest : public game_test::GameFixture {};

TEST_F(ReplayChoiceTest, InAReplayTheChoiceHistoryDecidesWhenItHoldsOneOfTheTexts)
{
    CGameMain game;
    CGameModeScene* mode = game.GetGameModeScene();
    CSaveStore* live = game.GetLiveStore();
    CFlowTranslatorFactory factory;
    factory.SetOwner(mode);
    struct Case {
        std::vector<std::string> chosen;  // what the history holds for the choice point
        int result;
        int index;
        bool screen;
    };
    // A single recorded text that is among the choices is taken without a screen: "go right" gives
    // index 1. With nothing recorded, or an unknown text, the first choice is taken. Two matching
    // texts leave the decision open, so the screen appears; the index in that row is not compared.
    const Case cases[] = {
        {{"go right"}, ADVRESULT_NEXT, 1, false},
        {{}, ADVRESULT_NEXT, 0, false},
        {{"another text"}, ADVRESULT_NEXT, 0, false},
        {{"go left", "stay"}, ADVRESULT_WAIT, 0, true},
    };
    std::uint32_t id = 10;  // a choice point of its own for each case
    for (const Case& c : cases) {
        // Raised before use, so the cases run on ids 11 to 14. The history lives as long as the
        // game, and a shared id would carry one case's texts into the next.
        ++id;
        for (const std::string& text : c.chosen)
            game.GetChoiceHistory()->Add(static_cast<int>(id), text);
        // If the history ignored the choice point, this entry would be a second match beside "go
        // right" in the first case and would bring up the screen.
        game.GetChoiceHistory()->Add(static_cast<int>(id) + 100, "go left");  // another choice point
        live->Clear();
        live->GetInt(cells::kReplayMode) = 1;
        // 9 is no valid choice here, so finding 0 afterwards proves that the translator wrote the
        // index and did not just leave a cleared cell.
        live->GetInt(cells::kChosenIndex) = 9;
        mode_test::Fill(*mode->GetFlowRunner(), id,
                        {{.kind = ADV_CMD_SELECT, .id = id, .strings = {"go left", "go right", "stay"}}});
        CAdvCommand* command = mode->GetFlowRunner()->SetCurrent(id);
        EXPECT_EQ(factory.Create(ADV_CMD_SELECT)->Execute(command), c.result) << testing::PrintToString(c.chosen);
        EXPECT_EQ(live->GetInt(cells::kChoiceCount), 3);
        if (!c.screen) {
            EXPECT_EQ(live->GetInt(cells::kChosenIndex), c.index) << testing::PrintToString(c.chosen);
            EXPECT_NE(live->GetInt(cells::kSubScene), GAMEMODE_SUB_CHOICE);
        } else {
            EXPECT_EQ(live->GetInt(cells::kSubScene), GAMEMODE_SUB_CHOICE);
        }
    }
}

}  // namespace
