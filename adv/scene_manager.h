// The scene stack: the current scene, suspended scenes (newest first) and one pending request. A
// request only records what to do; the next Update carries it out before any scene updates, so
// scenes never switch in the middle of a frame, and the last request made before it wins.
#pragma once

#include <list>

#include "adv/scene.h"

enum SceneRequest {
    SCENEREQ_NONE = 0,
    SCENEREQ_CHANGE = 1,
    SCENEREQ_PUSH = 2,      // the current scene is released; only its number is kept
    SCENEREQ_PUSHKEEP = 3,  // the current scene stays alive on the stack
    SCENEREQ_POP = 4,
    SCENEREQ_END = 5,
};

class CSceneManager {
public:
    CSceneManager() = default;
    // Owns the factory.
    explicit CSceneManager(ISceneFactory* factory) : m_Factory(factory) {}

    // Deletes the old factory and owns the new one.
    virtual void SetFactory(ISceneFactory* factory);
    virtual ISceneFactory* GetFactory();
    virtual void RequestChange(int number);
    virtual void RequestPush(int number);
    virtual void RequestPushKeep(int number);
    virtual void RequestPop();
    virtual void RequestEnd();
    // Releases every live stacked scene through the factory and empties the stack.
    virtual void ReleaseAll();
    // Carries out pending requests, then updates the current scene (0 when there is none).
    virtual int Update();
    // Both skip while a request is pending, so a scene that asked for its replacement is not drawn.
    virtual void Draw();
    virtual void InvalidateCurrent();
    // Every live stacked scene, newest first, then the current one unless a request is pending.
    virtual void InvalidateAll();
    virtual bool IsIdle();
    virtual bool HasScene();
    virtual int GetCurrentType();
    virtual CScene* GetCurrentScene();
    virtual ~CSceneManager();

    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

private:
    struct StackEntry {
        CScene* scene;  // null when only the number was kept
        int number;
    };

    void _ProcessRequests();
    void _ReleaseCurrent();
    void _CreateScene(int number);

    ISceneFactory* m_Factory = nullptr;
    CScene* m_Current = nullptr;
    int m_CurrentNumber = -1;
    std::list<StackEntry> m_Stack;
    int m_RequestCode = SCENEREQ_NONE;
    int m_RequestNumber = -1;
};
