/*
 * Holds the parts of a running story and connects them. Init builds the two command runners, the
 * stage, the sound channels, the message scene, the flow chart and the sub-scene manager; Enter
 * then picks a starting point, and Update and Draw pass to the current sub-scene. LoadScenario
 * fills the scenario runner, while the flow functions at the end pass to the flow chart. Progress
 * is written to the live store as it happens, and Resume rebuilds the screen and both runners from
 * it. Without an owner the scene works on stores of its own.
 */
#include "game/mode/game_mode_scene.h"

#include "adv/adv_command_control.h"
#include "adv/scene_manager.h"
#include "adv/script_tool_link.h"
#include "files/file.h"
#include "game/content_tests.h"
#include "game/flow/adv_command_kind.h"
#include "game/flow/translators.h"
#include "game/game_main.h"
#include "game/interludes/choice_scene.h"
#include "game/interludes/counter_scene.h"
#include "game/interludes/ending_scene.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/message_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "platform/kernel/log.h"

namespace {

// The kind, ints and strings of a command: what a replay marker is compared by.
void CopyMarker(const CAdvCommand& from, CAdvCommand& to)
{
    // Starting from a fresh command leaves m_Id and m_NextId at their defaults instead of keeping
    // those of an earlier marker.
    to = CAdvCommand();
    to.m_Kind = from.m_Kind;
    for (int i = 0; i < CAdvCommand::IntCount; ++i)
        to.m_Ints[i] = from.m_Ints[i];
    for (int i = 0; i < CAdvCommand::StringCount; ++i)
        to.m_Strings[i] = from.m_Strings[i];
}

std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The message scene and the flow chart are lent out and stay the game mode's property, while the
// other three are created for each visit and deleted by Release. An unknown number gives null.
CScene* CGameModeSceneFactory::Create(int number)
{
    CScene* scene = nullptr;
    switch (number) {
    case GAMEMODE_SUB_MESSAGE: scene = m_Owner->GetMessageScene(); break;
    case GAMEMODE_SUB_FLOW: scene = m_Owner->GetFlowChart(); break;
    case GAMEMODE_SUB_CHOICE: scene = new CChoiceScene(m_Owner); break;
    case GAMEMODE_SUB_COUNTER: scene = new CCounterScene(m_Owner); break;
    case GAMEMODE_SUB_ENDING: scene = new CEndingScene(m_Owner); break;
    default: return nullptr;
    }
    if (scene != nullptr)
        scene->SetOwner(m_Owner);
    return scene;
}

void CGameModeSceneFactory::Release(CScene* scene)
{
    // Another persistent sub-scene would have to be added to this test, or it would be deleted
    // here and again by its owner.
    if (scene == nullptr || scene == m_Owner->GetMessageScene() || scene == m_Owner->GetFlowChart())
        return;
    delete scene;
}

CGameModeScene::CGameModeScene()
{
    // The scene's own stores get the same sizes as the game's, so the same cell numbers are valid
    // with or without an owner.
    m_OwnLive.SetIntCount(CGameMain::LiveIntCount);
    m_OwnLive.SetStringCount(CGameMain::LiveStringCount);
    m_OwnGlobal.SetIntCount(CGameMain::GlobalIntCount);
    m_OwnGlobal.SetStringCount(CGameMain::GlobalStringCount);
    m_OwnSettings.SetIntCount(CGameMain::SettingsIntCount);
    m_OwnSettings.SetStringCount(CGameMain::SettingsStringCount);
}

CGameModeScene::~CGameModeScene()
{
    _ReleaseParts();
    m_ReadList.Save();
}

CScriptToolLink* CGameModeScene::GetToolLink() { return m_ToolLink != nullptr ? m_ToolLink : GetScriptToolLink(); }

CSaveStore* CGameModeScene::GetLiveStore() { return m_Owner != nullptr ? m_Owner->GetLiveStore() : &m_OwnLive; }
CSaveStore* CGameModeScene::GetGlobalStore() { return m_Owner != nullptr ? m_Owner->GetGlobalStore() : &m_OwnGlobal; }
CSaveStore* CGameModeScene::GetSettingsStore()
{
    return m_Owner != nullptr ? m_Owner->GetSettingsStore() : &m_OwnSettings;
}

void CGameModeScene::_ReleaseParts()
{
    // The sub-scene manager first: its factory still tells the persistent sub-scenes apart.
    m_SubScenes.reset();
    m_ScenarioRunner.reset();
    m_FlowRunner.reset();
    m_MessageScene.reset();
    m_FlowChart.reset();
    m_Stage.reset();
    m_Channels.reset();
}

void CGameModeScene::Reinit()
{
    m_ScenarioFactory.SetOwner(this);
    m_Panel.SetOwner(this);
    Init();
}

void CGameModeScene::Init()
{
    // Releasing first lets Init run again on a used scene. It also means that no old stage is left
    // using m_OwnHost when that is replaced below.
    _ReleaseParts();
    m_ScenarioFactory.SetOwner(this);
    m_FlowFactory.SetOwner(this);
    m_ScenarioRunner = std::make_unique<CAdvCommandControl>(&m_ScenarioFactory);
    m_FlowRunner = std::make_unique<CAdvCommandControl>(&m_FlowFactory);
    IStageHost* host = m_Owner;
    if (host == nullptr) {
        m_OwnHost = std::make_unique<CStageHost>(&m_OwnLive, &m_OwnSettings);
        host = m_OwnHost.get();
    }
    m_Stage = std::make_unique<CAdvStage>(host);
    m_Channels = std::make_unique<CSoundChannelManager>(m_Owner);
    m_MessageScene = std::make_unique<CMessageScene>(this);
    m_FlowChart = std::make_unique<CFlowChartScene>(this);
    m_MessageScene->SetOwner(this);
    m_FlowChart->SetOwner(this);
    m_Backlog.SetOwner(this);
    m_Panel.SetOwner(this);
    m_Panel.SetPauseMovieHook([this] {
        // The hook looks m_Stage up on each call, so it follows ReplaceStage and does nothing
        // while there is no stage.
        if (m_Stage != nullptr && !m_Stage->GetMovieLayer()->IsPaused())
            m_Stage->GetMovieLayer()->Pause();
    });
    m_SubScenes = std::make_unique<CSceneManager>(new CGameModeSceneFactory(this));
    m_MessageScene->SetupLayers();
    m_FlowChart->Reinit();
}

void CGameModeScene::ReplaceStage(std::unique_ptr<CAdvStage> stage)
{
    // The old stage leaves the layer list before it goes.
    std::unique_ptr<CAdvStage> old = std::move(m_Stage);
    m_Stage = std::move(stage);
    if (m_MessageScene != nullptr)
        m_MessageScene->SetupLayers();
}

void CGameModeScene::ReplaceChannels(std::unique_ptr<CSoundChannelManager> channels)
{
    m_Channels = std::move(channels);
}

void CGameModeScene::Enter()
{
    m_SubScenes->ReleaseAll();
    CScriptToolLink* tool = GetToolLink();
    // An attached tool takes precedence over replay and loaded saves. It starts straight in a
    // scenario for mode 0, otherwise in a flow file.
    if (tool->IsAttached()) {
        if (tool->GetStartMode() == 0) {
            LoadScenario(tool->GetScenarioPath(), true);
            ChangeSubScene(GAMEMODE_SUB_MESSAGE);
        } else {
            m_FlowChart->Jump(true, tool->GetFlowPath());
            ChangeSubScene(GAMEMODE_SUB_FLOW);
        }
        return;
    }
    m_Backlog.Reset();
    CSaveStore* live = GetLiveStore();
    // Replay is tested before a loaded save, so it wins when both cells are set. The point to
    // replay comes from the settings store, not the live one.
    if (live->GetInt(story_cells::kReplayMode) != 0) {
        ResetLayers();
        ChangeSubScene(GAMEMODE_SUB_FLOW);
        CSaveStore* settings = GetSettingsStore();
        m_FlowChart->FindReplayPoint(settings->GetInt(story_cells::kReplayTargetCategory),
                                     settings->GetInt(story_cells::kReplayTargetItem));
    } else if (live->GetInt(story_cells::kLoadedFromSave) != 0) {
        Resume();
    } else {
        ResetLayers();
        m_FlowChart->Jump(true, live->GetInt(story_cells::kSecondRoute) != 0 ? SecondRouteFlowFile : FirstFlowFile);
        ChangeSubScene(GAMEMODE_SUB_FLOW);
    }
}

bool CGameModeScene::_LeaveReplayIfAsked()
{
    if (!m_LeaveReplay)
        return false;
    // Both Update and Draw ask, so the flag is cleared by whichever comes first and the pop is
    // requested once.
    m_LeaveReplay = false;
    if (m_Owner != nullptr && m_Owner->GetSceneManager() != nullptr)
        m_Owner->GetSceneManager()->RequestPop();
    return true;
}

int CGameModeScene::Update()
{
    if (_LeaveReplayIfAsked())
        return 0;
    return m_SubScenes->Update();
}

void CGameModeScene::Draw()
{
    if (_LeaveReplayIfAsked())
        return;
    m_SubScenes->Draw();
}

void CGameModeScene::Invalidate() { m_SubScenes->InvalidateCurrent(); }

void CGameModeScene::InvalidateAll()
{
    if (m_Stage != nullptr)
        m_Stage->InvalidateAll();
    m_Panel.InvalidateAll();
    m_MessageWindow.InvalidateAll();
    m_SubScenes->InvalidateAll();
}

void CGameModeScene::OnReturn(int number)
{
    if (m_MessageScene != nullptr)
        m_MessageScene->OnReturn(number);
}

void CGameModeScene::ChangeSubScene(int number)
{
    // Recorded at the time of the request, so that a save made afterwards lets Resume return to
    // this sub-scene.
    GetLiveStore()->GetInt(story_cells::kSubScene) = number;
    m_SubScenes->RequestChange(number);
}

void CGameModeScene::PushSubScene(int number)
{
    GetLiveStore()->GetInt(story_cells::kSubScene) = number;
    m_SubScenes->RequestPush(number);
}

void CGameModeScene::PushKeepSubScene(int number)
{
    GetLiveStore()->GetInt(story_cells::kSubScene) = number;
    m_SubScenes->RequestPushKeep(number);
}

void CGameModeScene::PopSubScene() { m_SubScenes->RequestPop(); }

// Loads a script and puts the runner at its start node, or at the begin point in a replay. With
// the anime pack, "scr\a.txt" is exchanged for "scr_anm\a.txt" if that file loads. The resulting
// path also goes to the read list, the tool and the live store; when Resume passes it in again it
// no longer starts with "scr\" and is left as it is.
void CGameModeScene::LoadScenario(const std::string& requested, bool record)
{
    std::string path = requested;
    if (path.size() >= 4 && path.compare(0, 4, "scr\\") == 0 && HasAnimePack()) {
        const std::string animated = "scr_anm\\" + path.substr(4);
        // An optional file: a missing one must not send the file layer scanning the drives.
        const bool fallback = g_CdRomFallback.exchange(false);
        CFile probe;
        if (probe.Load(animated))
            path = animated;
        // The previous value is put back rather than true, so a fallback that was already off
        // stays off.
        g_CdRomFallback = fallback;
    }
    if (m_ScenarioRunner->Load(path))
        LogDiagnostic("CGameModeScene::LoadScenario() scenario %s", path.c_str());
    else
        LogDiagnostic("CGameModeScene::LoadScenario() scenario %s could not be read", path.c_str());
    m_ReadList.Switch(path);
    m_ScenarioRunner->SetCurrent(CAdvCommand::StartId);
    ReadReplayRange(path);
    CScriptToolLink* tool = GetToolLink();
    if (tool->IsAttached()) {
        tool->SetScenarioPath(path);
        tool->SetScenarioCommandId(static_cast<int>(CAdvCommand::StartId));
    }
    if (record) {
        GetLiveStore()->GetString(story_cells::kScenarioFile) = path;
        GetLiveStore()->GetInt(story_cells::kScenarioPosition) = static_cast<int>(CAdvCommand::StartId);
    }
    if (!IsReplayMode() || !m_BeginFound)
        return;
    // The replay starts at the begin point. The walk along the next ids is bounded by the size of
    // the script, so that ids that lead round in a cycle end it instead of holding the game.
    CAdvCommandControl walk;
    // The script is loaded a second time for the search, so the scenario runner stays at the start
    // node if the begin point is not met.
    if (!walk.Load(path))
        return;
    CAdvCommand* command = walk.FindCommand(CAdvCommand::StartId);
    for (int steps = 0; command != nullptr && steps < walk.GetCount(); ++steps) {
        // Commands are compared by content, because the marker was copied from the range file and
        // carries no id.
        if (IsSameMarkedCommand(*command, m_BeginPoint)) {
            m_ScenarioRunner->SetCurrent(command->m_Id);
            return;
        }
        command = walk.FindCommand(command->m_NextId);
    }
}

void CGameModeScene::ReadReplayRange(const std::string& path)
{
    // Cleared before the load, so a scenario without a range file does not inherit the markers of
    // the one before.
    m_BeginFound = false;
    m_EndFound = false;
    CAdvCommandControl range;
    if (!range.Load(ReplayRangeFolder + FileNamePart(path)))
        return;
    for (int i = 0; i < range.GetCount(); ++i) {
        const CAdvCommand* command = range.GetCommandAt(i);
        if (command->m_Kind != ADV_CMD_COMMENT)
            continue;
        // A marker is a comment command with its label in string 31, and the command that follows
        // it by id is the one marked. If a label occurs more than once, the last one with a
        // following command counts.
        const std::string& text = command->GetString(31);
        if (text != "BeginPoint" && text != "EndPoint")
            continue;
        const CAdvCommand* marked = range.FindCommand(command->m_NextId);
        if (marked == nullptr)
            continue;
        if (text == "BeginPoint") {
            CopyMarker(*marked, m_BeginPoint);
            m_BeginFound = true;
        } else {
            CopyMarker(*marked, m_EndPoint);
            m_EndFound = true;
        }
    }
}

void CGameModeScene::ResetLayers()
{
    if (m_Stage != nullptr)
        m_Stage->ClearAll();
    if (m_Channels != nullptr)
        m_Channels->FadeOutAll(500);
    m_Panel.Hide();
    m_MessageWindow.Clear();
    m_Backlog.Reset();
    if (m_MessageScene != nullptr) {
        m_MessageScene->CloseBacklog();
        m_MessageScene->GetQuakeLayer()->Stop();
    }
}

void CGameModeScene::Resume()
{
    CSaveStore* live = GetLiveStore();
    m_MessageWindow.Clear();
    if (m_Stage != nullptr)
        m_Stage->Restore();
    if (m_Channels != nullptr)
        m_Channels->Restore();
    const int quake = live->GetInt(story_cells::kQuake);
    // The cell packs a running flag in bit 16 with the start value in the low 16 bits: 0x10005
    // starts the quake with 5, while 0x00005 starts nothing.
    if ((quake & 0x10000) != 0 && m_MessageScene != nullptr)
        m_MessageScene->GetQuakeLayer()->Start(quake & 0xFFFF);
    m_FlowChart->Resume();
    LoadScenario(live->GetString(story_cells::kScenarioFile), false);
    // This has to follow LoadScenario, which has just put the runner at the start node or the
    // replay's begin point.
    m_ScenarioRunner->SetCurrent(static_cast<unsigned>(live->GetInt(story_cells::kScenarioPosition)));
    int subScene = live->GetInt(story_cells::kSubScene);
    // The test relies on the sub-scene numbers running without a gap from message to ending; a
    // number outside would make the factory return null.
    if (subScene < GAMEMODE_SUB_MESSAGE || subScene > GAMEMODE_SUB_ENDING) {
        LogDiagnostic("CGameModeScene::Resume() saved sub-scene %d is none, back to the flow chart", subScene);
        subScene = GAMEMODE_SUB_FLOW;
    }
    ChangeSubScene(subScene);
}

bool CGameModeScene::FlowJump(const std::string& path)
{
    // False means either that Init has not built the flow chart yet or that the file could not be
    // read.
    return m_FlowChart != nullptr && m_FlowChart->Jump(true, path);
}

bool CGameModeScene::FlowCall(const std::string& path)
{
    // A call at full depth can still return true, since it is carried out as a jump.
    return m_FlowChart != nullptr && m_FlowChart->Call(path);
}

void CGameModeScene::FlowReturn()
{
    if (m_FlowChart != nullptr)
        m_FlowChart->Return();
}
