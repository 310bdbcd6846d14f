/*
 * Drives the game mode's flow runner and moves it between flow files. Update steps the runner; a
 * jump or call asked for through SetRequest is carried out after the step, and a finished file
 * leads to Return, to closing the game under the tool, or to _EndStory. Jump, Call, Return and
 * FindReplayPoint all go through JumpTo, which loads the file and sets the command. File,
 * position, call depth and return paths are kept in the live store, from which Resume rebuilds the
 * runner.
 */
#include "game/mode/flow_chart_scene.h"

#include <algorithm>

#include "adv/adv_command_control.h"
#include "adv/scene_manager.h"
#include "adv/script_tool_link.h"
#include "game/flow/adv_command_kind.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/mode/game_mode_scene.h"
#include "platform/kernel/log.h"

const char* const CFlowChartScene::ReplayFiles[ReplayFileCount] = {
    "cfg\\flow\\0.txt",   "cfg\\flow\\1_1.txt", "cfg\\flow\\2_1.txt", "cfg\\flow\\2_2.txt",
    "cfg\\flow\\2_3.txt", "cfg\\flow\\2_4.txt", "cfg\\flow\\2_5.txt",
};

int CFlowChartScene::GetDepth()
{
    return std::clamp(m_Owner->GetLiveStore()->GetInt(story_cells::kCallDepth), 0, MaxCallDepth);
}

bool CFlowChartScene::JumpTo(unsigned id, const std::string& path, bool record)
{
    CSaveStore* live = m_Owner->GetLiveStore();
    // Recorded before the load, so the live store names the new file and command even when the
    // file cannot be read.
    if (record) {
        live->GetString(story_cells::kFlowFile) = path;
        live->GetInt(story_cells::kFlowPosition) = static_cast<int>(id);
    }
    CAdvCommandControl* runner = m_Owner->GetFlowRunner();
    if (runner == nullptr || !runner->Load(path)) {
        LogDiagnostic("CFlowChartScene::JumpTo() flow file %s could not be read", path.c_str());
        return false;
    }
    runner->SetCurrent(id);
    LogDiagnostic("CFlowChartScene::JumpTo() flow file %s at command %u, call depth %d", path.c_str(), id, GetDepth());
    CScriptToolLink* tool = m_Owner->GetToolLink();
    if (tool->IsAttached()) {
        tool->SetFlowPath(path);
        tool->SetFlowCommandId(static_cast<int>(id));
    }
    if (record) {
        live->GetString(story_cells::kFlowFile) = path;
        live->GetInt(story_cells::kFlowPosition) = static_cast<int>(id);
    }
    return true;
}

bool CFlowChartScene::Jump(bool record, const std::string& path) { return JumpTo(CAdvCommand::StartId, path, record); }

bool CFlowChartScene::Call(const std::string& path)
{
    CSaveStore* live = m_Owner->GetLiveStore();
    const int depth = GetDepth();
    if (depth >= MaxCallDepth) {
        // No string is left for the return path: the called file takes the caller's place.
        LogDiagnostic("CFlowChartScene::Call() call depth %d reached, %s is jumped to instead", depth, path.c_str());
        // Nothing is stored for this call, so a Return from the called file reads level 19 and
        // goes back to the file that made the twentieth call.
        live->GetInt(story_cells::kCallDepth) = depth;
        return Jump(true, path);
    }
    CAdvCommandControl* runner = m_Owner->GetFlowRunner();
    // At depth 2 the path goes into string kReturnFile + 2 and the depth becomes 3; Return then
    // reads index 3 - 1. Only the file name is kept, not the command.
    live->GetString(story_cells::kReturnFile + depth) = runner != nullptr ? runner->GetFileName() : std::string();
    live->GetInt(story_cells::kCallDepth) = depth + 1;
    return Jump(true, path);
}

void CFlowChartScene::Return()
{
    CSaveStore* live = m_Owner->GetLiveStore();
    const int depth = GetDepth();
    live->GetInt(story_cells::kCallDepth) = depth;
    if (depth <= 0)
        return;
    const std::string path = live->GetString(story_cells::kReturnFile + depth - 1);
    live->GetInt(story_cells::kCallDepth) = depth - 1;
    Jump(true, path);
}

void CFlowChartScene::FindReplayPoint(int category, int item)
{
    for (const char* file : ReplayFiles) {
        // A separate runner does the searching, so the flow runner keeps its file and position
        // unless a match is found.
        CAdvCommandControl scan;
        if (!scan.Load(file))
            continue;
        for (int i = 0; i < scan.GetCount(); ++i) {
            const CAdvCommand* command = scan.GetCommandAt(i);
            if (command->m_Kind == ADV_CMD_REPLAY_POINT && command->GetInt(0) == category && command->GetInt(1) == item) {
                JumpTo(command->m_Id, file, true);
                return;
            }
        }
    }
    LogDiagnostic("CFlowChartScene::FindReplayPoint() no replay point %d/%d", category, item);
}

void CFlowChartScene::Resume()
{
    CSaveStore* live = m_Owner->GetLiveStore();
    live->GetInt(story_cells::kCallDepth) = GetDepth();
    const std::string path = live->GetString(story_cells::kFlowFile);
    const unsigned id = static_cast<unsigned>(live->GetInt(story_cells::kFlowPosition));
    CAdvCommandControl* runner = m_Owner->GetFlowRunner();
    if (runner == nullptr)
        return;
    if (runner->Load(path)) {
        runner->SetCurrent(CAdvCommand::StartId);
        CScriptToolLink* tool = m_Owner->GetToolLink();
        if (tool->IsAttached()) {
            tool->SetFlowPath(path);
            tool->SetFlowCommandId(static_cast<int>(CAdvCommand::StartId));
        }
    }
    // The saved command is set last, because the load branch above puts the runner at the start
    // node.
    runner->SetCurrent(id);
}

int CFlowChartScene::Update()
{
    CAdvCommandControl* runner = m_Owner->GetFlowRunner();
    if (runner == nullptr)
        return 0;
    if (runner->Step()) {
        // The request is copied and cleared before it is carried out, so that it runs once; the
        // path needs a copy because clearing empties the member.
        const int request = m_Request;
        const std::string path = m_RequestPath;
        m_Request = FLOWREQ_NONE;
        m_RequestPath.clear();
        if (request == FLOWREQ_JUMP)
            Jump(true, path);
        else if (request == FLOWREQ_CALL)
            Call(path);
    } else if (GetDepth() > 0) {
        Return();
    } else if (m_Owner->GetToolLink()->IsAttached()) {
        if (CGameMain* game = m_Owner->GetGameMain())
            game->ForceClose();
    } else {
        _EndStory();
    }
    // Written after each step, jump or return, so that a save finds the command the runner now
    // stands on.
    m_Owner->GetLiveStore()->GetInt(story_cells::kFlowPosition) = static_cast<int>(runner->GetCurrentId());
    return 0;
}

void CFlowChartScene::_EndStory()
{
    LogDiagnostic("CFlowChartScene::Update() the story has ended");
    m_Owner->ResetLayers();
    m_Owner->GetLiveStore()->Clear();
    // The sub-scene factory does not delete the flow chart, which belongs to the game mode, so
    // this object outlives the release of its own sub-scene.
    if (CSceneManager* subScenes = m_Owner->GetSubSceneManager())
        subScenes->ReleaseAll();
    CGameMain* game = m_Owner->GetGameMain();
    if (game == nullptr)
        return;
    if (CSceneManager* top = game->GetSceneManager()) {
        top->ReleaseAll();
        top->RequestChange(GAMESCENE_JUMP_BACK);
    }
    game->GetScreenTransition()->Start(1, 30);
}
