/*
 * Blackens the draw target on entry, waits until no transition is active, then starts its own and
 * asks the scene manager for the one change or push its kind stands for.
 */
#include "game/jump_scene.h"

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "graphics/compose/surface_facade.h"

void CJumpScene::Enter()
{
    // The fade that led here ends on black.
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget())
        target->FillAll(0);
}

int CJumpScene::Update()
{
    CScreenTransition* transition = m_Owner->GetScreenTransition();
    if (m_Requested || transition->IsActive())
        return 0;
    transition->Start(1, FadeFrames);
    CSceneManager* manager = m_Owner->GetSceneManager();
    switch (m_Kind) {
    case KIND_CHANGE:
        manager->RequestChange(GAMESCENE_GAME_MODE);
        break;
    case KIND_PUSH:
        manager->RequestPush(GAMESCENE_GAME_MODE);
        break;
    case KIND_PUSH_KEEP:
        manager->RequestPushKeep(GAMESCENE_GAME_MODE);
        break;
    case KIND_BACK:
        manager->RequestChange(GAMESCENE_BOOT);
        break;
    }
    // Without this flag the request would be made again as soon as the new transition ended, if
    // this scene were still being updated.
    m_Requested = true;
    return 0;
}

void CJumpScene::OnReturn(int number)
{
    (void)number;
    if (m_Kind == KIND_PUSH || m_Kind == KIND_PUSH_KEEP)
        m_Owner->GetSceneManager()->RequestPop();
}
