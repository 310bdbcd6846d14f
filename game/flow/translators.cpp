/*
 * Holds the common step that comes before a command's own work, and the commands that steer the
 * flow: branches, choices, variables, replay marks and changes of sub-scene. Execute runs the
 * common step and then _Run, whose result tells the runner how to go on. A branch moves the runner
 * itself and answers JUMPED; flow jumps and calls are left as a request on the flow chart.
 * Commands pass data to other scenes through cells of the live store, such as the choice texts and
 * the pending replay item.
 */
#include "game/flow/translators.h"

#include "adv/adv_command.h"
#include "adv/adv_command_control.h"
#include "adv/check_condition.h"
#include "adv/scene_manager.h"
#include "adv/script_tool_link.h"
#include "game/flow/adv_command_kind.h"
#include "game/game_main.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "game/stage/adv_stage.h"
#include "platform/kernel/log.h"

namespace {

void FadeScreen(CGameModeScene* owner, int frames)
{
    if (CGameMain* game = owner->GetGameMain())
        game->GetScreenTransition()->Start(1, frames);
}

void PauseMovie(CGameModeScene* owner)
{
    if (CAdvStage* stage = owner->GetStage())
        stage->GetMovieLayer()->Pause();
}

// The cell of a variable space: 0 the global store, 1 the script variables, 2 the flags; null for
// any other space.
int* VariableCell(CGameModeScene* owner, int space, int index)
{
    switch (space) {
    case 0: return &owner->GetGlobalStore()->GetInt(index);
    // Script variables and flags lie in the same store, the variables offset by the base. Flag
    // number base + 3 is therefore the same cell as variable 3.
    case 1: return &owner->GetLiveStore()->GetInt(story_cells::kVariableBase + index);
    case 2: return &owner->GetLiveStore()->GetInt(index);
    default: return nullptr;
    }
}

}  // namespace

bool IsSameMarkedCommand(const CAdvCommand& a, const CAdvCommand& b)
{
    if (a.m_Kind != b.m_Kind)
        return false;
    // The last string is left out of the loop, since it holds the comment and is compared below
    // for start and comment commands, where it tells one mark from another. Ids and integer
    // arguments are not compared.
    for (int i = 0; i < CAdvCommand::StringCount - 1; ++i) {
        if (a.m_Strings[i] != b.m_Strings[i])
            return false;
    }
    if (a.m_Kind == ADV_CMD_START || a.m_Kind == ADV_CMD_COMMENT)
        return a.m_Strings[CAdvCommand::StringCount - 1] == b.m_Strings[CAdvCommand::StringCount - 1];
    return true;
}

int CScenarioTranslator::Execute(CAdvCommand* command)
{
    RunCommonStep(m_Owner, command);
    return _Run(command);
}

void CScenarioTranslator::RunCommonStep(CGameModeScene* owner, CAdvCommand* command)
{
    if (owner == nullptr || command == nullptr)
        return;
    LogDiagnostic("CScenarioTranslator::RunCommonStep() command %u kind %d", command->m_Id, command->m_Kind);
    CScriptToolLink* tool = owner->GetToolLink();
    if (tool->IsAttached())
        tool->SetScenarioCommandId(static_cast<int>(command->m_Id));
    // The command is marked as read before its own work, so one that then finds nothing to do
    // counts as read too.
    owner->GetReadList()->Set(static_cast<int>(command->m_Id), true);
    if (owner->HasEndPoint() && IsSameMarkedCommand(*command, owner->GetEndPoint())) {
        if (CMessageScene* scene = owner->GetMessageScene())
            scene->SetEndOfReplay(true);
    }
}

int CFlowTranslator::Execute(CAdvCommand* command)
{
    // The flow step logs and reports to the tool, but touches neither the read list nor the end of
    // a replay.
    RunCommonStep(m_Owner, command);
    return _Run(command);
}

void CFlowTranslator::RunCommonStep(CGameModeScene* owner, CAdvCommand* command)
{
    if (owner == nullptr || command == nullptr)
        return;
    LogDiagnostic("CFlowTranslator::RunCommonStep() command %u kind %d", command->m_Id, command->m_Kind);
    CScriptToolLink* tool = owner->GetToolLink();
    if (tool->IsAttached())
        tool->SetFlowCommandId(static_cast<int>(command->m_Id));
}

int CScenarioIsReplayTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr || !m_Owner->IsReplayMode())
        return ADVRESULT_NEXT;
    // The runner is moved to the target of link 0 before the answer; JUMPED reports that the
    // position is already set.
    CAdvCommandControl* runner = m_Owner->GetScenarioRunner();
    runner->SetCurrent(runner->GetLinkId(0, command->m_Id));
    return ADVRESULT_JUMPED;
}

int CFlowIsReplayTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr || !m_Owner->IsReplayMode())
        return ADVRESULT_NEXT;
    CAdvCommandControl* runner = m_Owner->GetFlowRunner();
    runner->SetCurrent(runner->GetLinkId(0, command->m_Id));
    return ADVRESULT_JUMPED;
}

int CScriptPlayTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_WAIT;
    // What the player changed so far survives a crash in the scenario.
    m_Owner->GetSettingsStore()->Save();
    m_Owner->GetGlobalStore()->Save();
    // The scenario is loaded before the switch, so the message sub-scene is entered after the load
    // has been asked for.
    m_Owner->LoadScenario(command->GetString(0), true);
    m_Owner->ChangeSubScene(GAMEMODE_SUB_MESSAGE);
    return ADVRESULT_WAIT;
}

int CFlowRequestTranslator::_Run(CAdvCommand* command)
{
    // The file is not loaded here. The flow chart is given the request, and STAY is answered
    // whether or not there is a chart.
    if (m_Owner != nullptr && m_Owner->GetFlowChart() != nullptr)
        m_Owner->GetFlowChart()->SetRequest(m_Request, command->GetString(0));
    return ADVRESULT_STAY;
}

int CSelectTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_NEXT;
    CSaveStore* live = m_Owner->GetLiveStore();
    int count = 0;
    // The first empty text ends the list, so "A", "", "C" gives one choice. Texts left in later
    // cells by a longer list are not cleared; the count tells how many are valid.
    while (count < MaxChoices && !command->GetString(count).empty()) {
        live->GetString(story_cells::kChoiceText + count) = command->GetString(count);
        ++count;
    }
    live->GetInt(story_cells::kChoiceCount) = count;
    live->GetInt(story_cells::kChoiceCommand) = static_cast<int>(command->m_Id);
    // A replay repeats the choice when the history leaves no doubt. If just the third text was
    // chosen before, chosen is 1 and index 2 is stored; with none chosen, or no history, index 0
    // is taken. With two or more the player is asked as in normal play.
    if (m_Owner->IsReplayMode()) {
        CGameMain* game = m_Owner->GetGameMain();
        CChoiceHistory* history = game != nullptr ? game->GetChoiceHistory() : nullptr;
        int chosen = 0;
        int index = 0;
        for (int i = 0; i < count && history != nullptr; ++i) {
            if (history->Contains(static_cast<int>(command->m_Id), command->GetString(i))) {
                ++chosen;
                index = i;
            }
        }
        if (chosen <= 1) {
            live->GetInt(story_cells::kChosenIndex) = chosen == 1 ? index : 0;
            return ADVRESULT_NEXT;
        }
    }
    m_Owner->ChangeSubScene(GAMEMODE_SUB_CHOICE);
    FadeScreen(m_Owner, 20);
    PauseMovie(m_Owner);
    return ADVRESULT_WAIT;
}

int CConditionTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_NEXT;
    CCheckCondition condition;
    // The bases must match those in VariableCell, so that a condition reads the cells the variable
    // command wrote.
    condition.SetVariableStore(m_Owner->GetLiveStore(), story_cells::kVariableBase);
    condition.SetFlagStore(m_Owner->GetLiveStore(), 0);
    if (!condition.IsCondition(command->GetString(0)))
        return ADVRESULT_NEXT;
    CAdvCommandControl* runner = m_Owner->GetFlowRunner();
    runner->SetCurrent(runner->GetLinkId(0, command->m_Id));
    return ADVRESULT_JUMPED;
}

int CVariableTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_NEXT;
    int* target = VariableCell(m_Owner, command->GetInt(0), command->GetInt(1));
    if (target == nullptr)
        return ADVRESULT_NEXT;
    // Source space 3 makes int4 the value itself; in spaces 0 to 2 it is an index. Any other space
    // leaves the value 0. The value is copied before the target changes, so a cell may be added to
    // itself: 4 becomes 8.
    const int sourceSpace = command->GetInt(3);
    int value = 0;
    if (sourceSpace == 3) {
        value = command->GetInt(4);
    } else if (const int* source = VariableCell(m_Owner, sourceSpace, command->GetInt(4))) {
        value = *source;
    }
    // Unsigned arithmetic: a sum past the int range wraps instead of being undefined.
    switch (command->GetInt(2)) {
    // With 5 in the target and a value of 8, operation 0 stores 8, 1 stores 13 and 2 stores -3.
    // Other operations leave the target as it is.
    case 0: *target = value; break;
    case 1: *target = static_cast<int>(static_cast<unsigned>(*target) + static_cast<unsigned>(value)); break;
    case 2: *target = static_cast<int>(static_cast<unsigned>(*target) - static_cast<unsigned>(value)); break;
    default: break;
    }
    return ADVRESULT_NEXT;
}

int CReplayPointTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_NEXT;
    CSaveStore* live = m_Owner->GetLiveStore();
    // The item is noted as pending and becomes seen when the replay end is reached. A second point
    // before that end replaces the first.
    live->GetInt(story_cells::kReplayPending) = 1;
    live->GetInt(story_cells::kReplayCategory) = command->GetInt(0);
    live->GetInt(story_cells::kReplayItem) = command->GetInt(1);
    return ADVRESULT_NEXT;
}

int CReplayEndTranslator::_Run(CAdvCommand*)
{
    if (m_Owner == nullptr)
        return ADVRESULT_NEXT;
    CSaveStore* live = m_Owner->GetLiveStore();
    CGameMain* game = m_Owner->GetGameMain();
    // Leaving the replay is extra work for replay mode; the marking below runs in normal play too.
    // The pop is a request, and this method carries on after it.
    if (m_Owner->IsReplayMode()) {
        live->GetInt(story_cells::kReplayMode) = 0;
        if (game != nullptr && game->GetSceneManager() != nullptr)
            game->GetSceneManager()->RequestPop();
        FadeScreen(m_Owner, 20);
        m_Owner->ResetLayers();
    }
    // The category and item must be read before they are cleared. An end with no point before it
    // finds 0 in the pending cell and marks nothing.
    if (live->GetInt(story_cells::kReplayPending) != 0 && game != nullptr)
        game->SetReplaySeen(live->GetInt(story_cells::kReplayCategory), live->GetInt(story_cells::kReplayItem));
    live->GetInt(story_cells::kReplayPending) = 0;
    live->GetInt(story_cells::kReplayCategory) = 0;
    live->GetInt(story_cells::kReplayItem) = 0;
    return ADVRESULT_NEXT;
}

int CSubSceneTranslator::_Run(CAdvCommand*)
{
    // The fixed result is answered even without a game mode, so the runner proceeds the same way
    // in both cases.
    if (m_Owner == nullptr)
        return m_Result;
    m_Owner->ChangeSubScene(m_SubScene);
    FadeScreen(m_Owner, 30);
    return m_Result;
}
