// Game-mode sub-scene 1, in which a scenario script runs.
//
// For now a minimal one: it runs the scenario one Execute a frame, without waiting for the player,
// and hands back to the flow chart when the script has ended, so that a flow chart plays through
// its scenarios. Its layers (the stage, the text-window panel, the message window and the backlog
// under the quake layer) are drawn, and it keeps the end-of-replay flag and the quake the game mode
// and the translators use. The player's input (lines, backlog, skipping, automatic mode, the
// right-click action) and the panel's listener come with the scene's full form.
#pragma once

#include "adv/scene.h"
#include "game/stage/quake_layer.h"
#include "graphics/compose/render_list.h"

class CGameModeScene;

class CMessageScene : public CScene {
public:
    explicit CMessageScene(CGameModeScene* owner) : m_Owner(owner) {}
    ~CMessageScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int number) override;

    // The layer list, bottom to top: stage, text-window panel, message window, backlog; the quake
    // layer over it at the window's size.
    void SetupLayers();
    void CloseBacklog();

    CQuakeLayer* GetQuakeLayer() { return &m_Quake; }
    CRenderList* GetLayerList() { return &m_Layers; }
    void SetEndOfReplay(bool on) { m_EndOfReplay = on; }
    bool IsEndOfReplay() const { return m_EndOfReplay; }
    // Skipping shows the pictures without their transitions.
    bool IsSkipping() const { return m_Skipping; }
    void SetSkipping(bool on) { m_Skipping = on; }

private:
    CGameModeScene* m_Owner;
    CRenderList m_Layers;
    CQuakeLayer m_Quake;
    bool m_EndOfReplay = false;
    bool m_Skipping = false;
};
