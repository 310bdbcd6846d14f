// The factory of the game's top-level scenes: the scene manager of the game main object asks it for
// a new scene by number (game_scene_type.h) and hands finished scenes back. Number 20, the game
// mode, is the one scene that lives as long as the game: the factory hands out the main object's
// own game-mode scene and never deletes it.
#pragma once

#include "adv/scene.h"
#include "runtime/callback_target.h"

class CGameMain;

class CGameSceneFactory : public ISceneFactory, public CCallbackTarget {
public:
    explicit CGameSceneFactory(CGameMain* owner) : m_Owner(owner) {}
    ~CGameSceneFactory() override = default;

    // A new scene of the number with its owner set, not yet entered; the game-mode scene for 20;
    // null for a number without a screen.
    CScene* Create(int number) override;
    // Deletes the scene unless it is null or the game-mode scene.
    void Release(CScene* scene) override;

    CGameMain* GetOwner() const { return m_Owner; }

    CGameSceneFactory(const CGameSceneFactory&) = delete;
    CGameSceneFactory& operator=(const CGameSceneFactory&) = delete;

private:
    CGameMain* m_Owner;
};
