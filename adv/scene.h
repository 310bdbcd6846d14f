// Scenes and the factory that makes them. Every screen of the game is a CScene made by number; the
// scene manager (scene_manager.h) decides when scenes are made, entered, suspended and released.
#pragma once

#include "runtime/callback_target.h"

class CScene : public CCallbackTarget {
public:
    CScene() = default;

    // Called once after the factory made the scene, and again after a re-creation on pop.
    virtual void Enter() = 0;
    // Once a frame while the scene is current; the manager hands the result up.
    virtual int Update() = 0;
    virtual void Draw() = 0;
    // Mark the scene's layers for redrawing (when current, and when resumed from the stack).
    virtual void Invalidate() = 0;
    // Mark everything dirty after a full-redraw request.
    virtual void InvalidateAll() = 0;
    // After a pop, with the number of the scene that ended.
    virtual void OnReturn(int number) { (void)number; }
    ~CScene() override = default;

    // The object that owns the scene's world (the game main object or the game mode); set by the
    // factory after Create.
    void SetOwner(void* owner) { m_Owner = owner; }
    void* GetOwner() const { return m_Owner; }

    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

private:
    void* m_Owner = nullptr;
};

class ISceneFactory {
public:
    // A new scene for the number, not yet entered; null for an unknown number.
    virtual CScene* Create(int number) = 0;
    // Takes a scene back; the factory decides whether it is deleted (persistent scenes are not).
    virtual void Release(CScene* scene) = 0;
    virtual ~ISceneFactory() = default;
};
