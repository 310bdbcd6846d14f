#include "game/mode/game_mode_scene.h"

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/sound_channel_manager.h"
#include "graphics/compose/surface_facade.h"

CGameModeScene::CGameModeScene() = default;

CGameModeScene::~CGameModeScene() = default;

void CGameModeScene::Reinit() { Init(); }

void CGameModeScene::Init()
{
    m_Channels.reset();
    m_Channels = std::make_unique<CSoundChannelManager>(m_Owner);
}

void CGameModeScene::Enter()
{
    m_Requested = false;
    if (m_Owner == nullptr)
        return;
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget())
        target->FillAll(0);
}

int CGameModeScene::Update()
{
    // No story to play yet: back to the boot dispatcher.
    if (!m_Requested && m_Owner != nullptr && m_Owner->GetSceneManager() != nullptr) {
        m_Owner->GetSceneManager()->RequestChange(GAMESCENE_JUMP_BACK);
        m_Requested = true;
    }
    return 0;
}

void CGameModeScene::Draw() {}

void CGameModeScene::Invalidate() {}

void CGameModeScene::InvalidateAll() {}

void CGameModeScene::OnReturn(int number) { (void)number; }
