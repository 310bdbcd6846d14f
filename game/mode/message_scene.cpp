#include "game/mode/message_scene.h"

#include "adv/adv_command_control.h"
#include "adv/script_tool_link.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/stage/adv_stage.h"
#include "platform/kernel/log.h"

CMessageScene::~CMessageScene()
{
    m_Quake.SetChild(nullptr);
    m_Layers.RemoveAll();
}

void CMessageScene::SetupLayers()
{
    m_Layers.RemoveAll();
    if (CAdvStage* stage = m_Owner->GetStage())
        m_Layers.AddOnTop(stage);
    m_Layers.AddOnTop(m_Owner->GetTextWindowPanel());
    m_Layers.AddOnTop(m_Owner->GetMessageWindow());
    m_Layers.AddOnTop(m_Owner->GetBacklog());
    m_Quake.SetChild(&m_Layers);
    SIZE size{800, 600};
    if (CGameMain* game = m_Owner->GetGameMain())
        size = game->GetClientSize();
    m_Quake.SetSize(size.cx, size.cy);
    m_EndOfReplay = false;
}

void CMessageScene::CloseBacklog() { m_Owner->GetBacklog()->Close(); }

void CMessageScene::Enter()
{
    Invalidate();
    CloseBacklog();
    if (m_Owner->GetLiveStore()->GetInt(159) != 0)
        m_Owner->GetTextWindowPanel()->Show();
    m_EndOfReplay = false;
}

int CMessageScene::Update()
{
    m_Quake.Update();
    if (m_EndOfReplay && m_Owner->IsReplayMode()) {
        m_Owner->ChangeSubScene(GAMEMODE_SUB_FLOW);
        return 0;
    }
    CAdvCommandControl* runner = m_Owner->GetScenarioRunner();
    int lastId = 0;
    if (runner != nullptr && runner->Execute(&lastId)) {
        m_Owner->GetLiveStore()->GetInt(story_cells::kScenarioPosition) = lastId;
        return 0;
    }
    LogDiagnostic("CMessageScene::Update() scenario %s has ended",
                  runner != nullptr ? runner->GetFileName().c_str() : "");
    CScriptToolLink* tool = GetScriptToolLink();
    if (tool->IsAttached() && tool->GetStartMode() == 0) {
        if (CGameMain* game = m_Owner->GetGameMain())
            game->ForceClose();
        return 0;
    }
    m_Owner->ChangeSubScene(GAMEMODE_SUB_FLOW);
    return 0;
}

void CMessageScene::Draw()
{
    CGameMain* game = m_Owner->GetGameMain();
    CSurface* target = game != nullptr ? game->GetScreenTransition()->GetDrawTarget() : nullptr;
    if (target != nullptr)
        m_Quake.DrawAll(target);
}

void CMessageScene::Invalidate() { m_Quake.Invalidate(); }

void CMessageScene::InvalidateAll() { m_Quake.InvalidateAll(); }

void CMessageScene::OnReturn(int number) { (void)number; }
