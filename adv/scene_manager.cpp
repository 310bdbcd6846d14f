/*
 * Runs one current scene at a time and switches between scenes through a single request slot and a
 * stack. The request methods only fill the slot; Update empties it, making, entering, suspending
 * or releasing scenes through the factory, and then updates whichever scene is current. Drawing
 * and invalidating the current scene wait while the slot is filled. Scenes go back to the factory
 * rather than being deleted here, so the factory has to outlast them.
 */
#include "adv/scene_manager.h"

void CSceneManager::SetFactory(ISceneFactory* factory)
{
    // Setting the same factory again must not delete the one being kept.
    if (factory == m_Factory) return;
    delete m_Factory;
    m_Factory = factory;
}

ISceneFactory* CSceneManager::GetFactory() { return m_Factory; }

void CSceneManager::RequestChange(int number)
{
    m_RequestCode = SCENEREQ_CHANGE;
    m_RequestNumber = number;
}

void CSceneManager::RequestPush(int number)
{
    m_RequestCode = SCENEREQ_PUSH;
    m_RequestNumber = number;
}

void CSceneManager::RequestPushKeep(int number)
{
    m_RequestCode = SCENEREQ_PUSHKEEP;
    m_RequestNumber = number;
}

void CSceneManager::RequestPop()
{
    m_RequestCode = SCENEREQ_POP;
    m_RequestNumber = -1;
}

void CSceneManager::RequestEnd()
{
    m_RequestCode = SCENEREQ_END;
    m_RequestNumber = -1;
}

void CSceneManager::ReleaseAll()
{
    // Taken off the stack before release, so a factory that looks at the manager sees it consistent.
    std::list<StackEntry> stack;
    stack.swap(m_Stack);
    for (const StackEntry& entry : stack) {
        if (entry.scene && m_Factory) m_Factory->Release(entry.scene);
    }
}

void CSceneManager::_ReleaseCurrent()
{
    // The members are cleared before Release, so a factory that looks at the manager finds no
    // current scene. The number is lost here, so callers that need it must copy it first.
    CScene* scene = m_Current;
    m_Current = nullptr;
    m_CurrentNumber = -1;
    if (m_Factory && scene) m_Factory->Release(scene);
}

void CSceneManager::_CreateScene(int number)
{
    _ReleaseCurrent();
    if (!m_Factory) return;
    m_Current = m_Factory->Create(number);
    m_CurrentNumber = number;  // kept even when the number is unknown
}

void CSceneManager::_ProcessRequests()
{
    // A request made inside Enter or OnReturn is carried out in this same call, before any scene
    // updates; a chain of such requests has to end for the loop to finish.
    while (m_RequestCode != SCENEREQ_NONE) {
        // Cleared before acting, so that a request made while acting is seen by the next round.
        const int code = m_RequestCode;
        const int number = m_RequestNumber;
        m_RequestCode = SCENEREQ_NONE;
        m_RequestNumber = -1;

        switch (code) {
        case SCENEREQ_CHANGE:
            _CreateScene(number);
            if (m_Current) m_Current->Enter();
            break;
        case SCENEREQ_PUSH:
            // Stacked before _CreateScene, which resets the number to -1.
            m_Stack.push_front({nullptr, m_CurrentNumber});
            _CreateScene(number);
            if (m_Current) m_Current->Enter();
            break;
        case SCENEREQ_PUSHKEEP:
            m_Stack.push_front({m_Current, m_CurrentNumber});
            // _CreateScene is not used here, since it would release the scene just put on the
            // stack.
            m_Current = nullptr;
            m_CurrentNumber = -1;
            if (m_Factory) {
                m_Current = m_Factory->Create(number);
                m_CurrentNumber = number;
            }
            if (m_Current) m_Current->Enter();
            break;
        case SCENEREQ_POP: {
            if (m_Stack.empty()) {
                _ReleaseCurrent();
                break;
            }
            const int ended = m_CurrentNumber;
            _ReleaseCurrent();
            const StackEntry entry = m_Stack.front();
            m_Stack.pop_front();
            // A kept scene resumes as it was and is only redrawn; one stored by number is made
            // anew and entered. If 5 pushed 8, the pop ends with OnReturn(8) on scene 5 either
            // way.
            if (entry.scene) {
                m_Current = entry.scene;
                m_CurrentNumber = entry.number;
                m_Current->Invalidate();
            } else {
                _CreateScene(entry.number);
                if (m_Current) m_Current->Enter();
            }
            if (m_Current) m_Current->OnReturn(ended);
            break;
        }
        case SCENEREQ_END:
            ReleaseAll();
            _ReleaseCurrent();
            break;
        default:
            return;
        }
    }
}

int CSceneManager::Update()
{
    _ProcessRequests();
    // A request the scene makes in its own Update waits for the next call.
    return m_Current ? m_Current->Update() : 0;
}

void CSceneManager::Draw()
{
    if (m_Current && m_RequestCode == SCENEREQ_NONE) m_Current->Draw();
}

void CSceneManager::InvalidateCurrent()
{
    if (m_Current && m_RequestCode == SCENEREQ_NONE) m_Current->Invalidate();
}

void CSceneManager::InvalidateAll()
{
    // Suspended scenes are marked even while a request is pending, because a pop may bring them
    // back.
    for (const StackEntry& entry : m_Stack) {
        if (entry.scene) entry.scene->InvalidateAll();
    }
    if (m_Current && m_RequestCode == SCENEREQ_NONE) m_Current->InvalidateAll();
}

bool CSceneManager::IsIdle() { return !m_Current && m_RequestCode == SCENEREQ_NONE && m_Stack.empty(); }

bool CSceneManager::HasScene() { return m_Current != nullptr; }

int CSceneManager::GetCurrentType() { return m_CurrentNumber; }

CScene* CSceneManager::GetCurrentScene() { return m_Current; }

CSceneManager::~CSceneManager()
{
    // Both releases go through m_Factory, so it is deleted last.
    ReleaseAll();
    _ReleaseCurrent();
    delete m_Factory;
}
