// The one-frame screens that lead into and out of the game mode (scenes 17, 18, 19 and 21). Each
// waits for a running screen fade, then starts a 30-frame cross-fade and makes its one request;
// those that pushed the game mode pop themselves when it returns, so the screen under them comes
// back.
#pragma once

#include "game/game_scene.h"

class CJumpScene : public CGameScene {
public:
    enum Kind {
        KIND_CHANGE,     // 17: change to the game mode
        KIND_PUSH,       // 18: push the game mode
        KIND_PUSH_KEEP,  // 19: push-keep the game mode
        KIND_BACK,       // 21: change to the boot dispatcher
    };

    CJumpScene(CGameMain* owner, Kind kind) : CGameScene(owner), m_Kind(kind) {}

    void Enter() override;
    int Update() override;
    void Draw() override {}
    void Invalidate() override {}
    void InvalidateAll() override {}
    void OnReturn(int number) override;

    Kind GetKind() const { return m_Kind; }
    bool HasRequested() const { return m_Requested; }

    static constexpr int FadeFrames = 30;

private:
    Kind m_Kind;
    bool m_Requested = false;
};
