// The base of the game's top-level screens: a scene whose owner is the game main object, through
// which it reaches the scene manager, the screen transition, the input, the stores and the system
// sounds.
#pragma once

#include "adv/scene.h"

class CGameMain;

class CGameScene : public CScene {
public:
    explicit CGameScene(CGameMain* owner = nullptr) : m_Owner(owner) { CScene::SetOwner(owner); }

    CGameMain* GetGameMain() const { return m_Owner; }
    void SetGameMain(CGameMain* owner)
    {
        m_Owner = owner;
        CScene::SetOwner(owner);
    }

protected:
    CGameMain* m_Owner;
};
