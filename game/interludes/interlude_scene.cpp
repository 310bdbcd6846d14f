/*
 * Gives the interludes their input, draw target and screen transition by looking up the game main
 * object through the game mode on each call. Without a game main the queries answer neutrally
 * (false, zero or null) and the actions do nothing, so callers need no check of their own except
 * for a null draw target.
 */
#include "game/interludes/interlude_scene.h"

#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"

CGameMain* CInterludeScene::_Game() const { return m_GameMode != nullptr ? m_GameMode->GetGameMain() : nullptr; }

bool CInterludeScene::_IsDecidePressed()
{
    CGameMain* game = _Game();
    return game != nullptr && game->IsDecidePressed();
}

bool CInterludeScene::_IsCancelPressed()
{
    CGameMain* game = _Game();
    return game != nullptr && game->IsCancelPressed();
}

POINT CInterludeScene::_GetPointer()
{
    // Set beforehand, so that without a game the pointer lies outside the screen.
    POINT point{-1, -1};
    if (CGameMain* game = _Game())
        game->GetMouse()->GetCursorPos(&point);
    return point;
}

int CInterludeScene::_GetWheel()
{
    CGameMain* game = _Game();
    return game != nullptr ? game->GetMouse()->GetWheel() : 0;
}

bool CInterludeScene::_IsSkipping()
{
    // Asked of the game mode directly, so this works without a game main.
    CMessageScene* scene = m_GameMode != nullptr ? m_GameMode->GetMessageScene() : nullptr;
    return scene != nullptr && scene->IsSkipping();
}

CSurface* CInterludeScene::_GetDrawTarget()
{
    CGameMain* game = _Game();
    return game != nullptr ? game->GetScreenTransition()->GetDrawTarget() : nullptr;
}

bool CInterludeScene::_IsTransitionActive()
{
    CGameMain* game = _Game();
    return game != nullptr && game->GetScreenTransition()->IsActive();
}

void CInterludeScene::_StartTransition(int mode, int frames)
{
    if (CGameMain* game = _Game())
        game->GetScreenTransition()->Start(mode, frames);
}

void CInterludeScene::_Present()
{
    if (CGameMain* game = _Game())
        game->Present();
}
