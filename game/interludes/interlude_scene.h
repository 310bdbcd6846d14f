// The common ground of the story's interludes (the choice, the counter and the ending): game-mode
// sub-scenes made anew each time, which read the player's decide and cancel input and the pointer
// through the game main object and draw into the screen transition's target. Each reaches these
// through a virtual of its own, so that a screen can be driven frame by frame without a window.
#pragma once

#include "adv/scene.h"
#include "platform/types.h"

class CGameMain;
class CGameModeScene;
class CSurface;

class CInterludeScene : public CScene {
public:
    explicit CInterludeScene(CGameModeScene* owner) : m_GameMode(owner) {}

    CGameModeScene* GetGameMode() const { return m_GameMode; }

protected:
    CGameMain* _Game() const;
    virtual bool _IsDecidePressed();
    virtual bool _IsCancelPressed();
    virtual POINT _GetPointer();
    virtual int _GetWheel();
    // The story's skipping (Ctrl, the skip mode): false without a message scene.
    virtual bool _IsSkipping();
    // Null without a screen.
    virtual CSurface* _GetDrawTarget();
    virtual bool _IsTransitionActive();
    virtual void _StartTransition(int mode, int frames);
    virtual void _Present();

    CGameModeScene* m_GameMode;
};
