// The story mode, top-level scene 20. The game main object makes it once and it lives as long as the
// game: the factory hands out the same object every time and never deletes it, so the story's state
// survives every change away from it and back. It owns the story's sound channels.
//
// Until the story's own screens exist it shows black and goes straight back to the boot
// dispatcher (through scene 21) whenever it becomes current.
#pragma once

#include <memory>

#include "adv/scene.h"

class CGameMain;
class CSoundChannelManager;

class CGameModeScene : public CScene {
public:
    CGameModeScene();
    ~CGameModeScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int number) override;
    // Binds the parts to this scene, then Init.
    virtual void Reinit();

    // (Re)builds the parts.
    void Init();

    CGameMain* GetGameMain() const { return m_Owner; }
    void SetGameMain(CGameMain* owner)
    {
        m_Owner = owner;
        CScene::SetOwner(owner);
    }
    CSoundChannelManager* GetChannels() { return m_Channels.get(); }

    CGameModeScene(const CGameModeScene&) = delete;
    CGameModeScene& operator=(const CGameModeScene&) = delete;

private:
    CGameMain* m_Owner = nullptr;
    std::unique_ptr<CSoundChannelManager> m_Channels;
    bool m_Requested = false;
};
