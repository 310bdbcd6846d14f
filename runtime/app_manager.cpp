/*
 * Keeps a table of per-thread entries with one slot per service, and answers lookups by calling
 * thread or by window handle. The public one-liners pick a slot with a pointer to member and pass
 * it to _Get, _Set or _RemoveLocked, which take m_Lock before they search. Setting adds an entry
 * when the search finds none; removing drops an entry once its last slot is null. The table holds
 * plain pointers and deletes none of the objects, so an owner must take its object out before
 * destroying it.
 */
#include "runtime/app_manager.h"

#include "platform/kernel/thread.h"

CAppManager* CAppManager::GetInstance() { return CLazySingleton<CAppManager>::GetInstance(); }

// A window handle selects the first entry whose application has that window; 0 the first entry
// of the calling thread.
CAppManager::Entry* CAppManager::_Find(HWND window)
{
    // An unknown handle ends in null and does not fall back to the calling thread. The handle is
    // asked from the application at each search, so a window created after SetApp is found too.
    if (window != nullptr) {
        for (Entry& e : m_Entries) {
            if (e.app != nullptr && e.app->GetHWnd() == window) return &e;
        }
        return nullptr;
    }
    const DWORD thread = GetCurrentThreadId();
    for (Entry& e : m_Entries) {
        if (e.threadId == thread) return &e;
    }
    return nullptr;
}

// A window that selects nothing makes an extra entry for the calling thread.
CAppManager::Entry& CAppManager::_FindOrAdd(HWND window)
{
    if (Entry* e = _Find(window)) return *e;
    Entry fresh;
    fresh.threadId = GetCurrentThreadId();
    // push_back may move the entries, so pointers and references from earlier searches end here.
    // The result may be used only while the lock is held.
    m_Entries.push_back(fresh);
    return m_Entries.back();
}

// The object itself is the key, so one thread can remove what another registered. Only the first
// entry naming it is cleared.
template <class T>
void CAppManager::_Remove(T Entry::*slot, T object)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if ((*it).*slot != object) continue;
        (*it).*slot = nullptr;
        // erase invalidates the iterator, so the loop must end right after it. An entry that still
        // has, say, only a userValue stays.
        if (it->IsEmpty()) m_Entries.erase(it);
        return;
    }
}

template <class T>
T CAppManager::_Get(T Entry::*slot, HWND window)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    const Entry* e = m->_Find(window);
    // The lock covers the search, not the use of the result: the owner must keep the object alive
    // while callers work with it.
    return e ? e->*slot : nullptr;
}

template <class T>
void CAppManager::_Set(T Entry::*slot, T object, HWND window)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    // A pointer already in the slot is overwritten, not deleted. Setting null empties the slot but
    // leaves the entry in the table; only _Remove erases entries.
    m->_FindOrAdd(window).*slot = object;
}

template <class T>
void CAppManager::_RemoveLocked(T Entry::*slot, T object)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    m->_Remove(slot, object);
}

IApp* CAppManager::GetApp(HWND window) { return _Get(&Entry::app, window); }
IMainLoop* CAppManager::GetMainLoop(HWND window) { return _Get(&Entry::mainLoop, window); }
CBackBuffer* CAppManager::GetBackBuffer(HWND window) { return _Get(&Entry::backBuffer, window); }
CDirectSoundHolder* CAppManager::GetSoundDevice(HWND window) { return _Get(&Entry::soundDevice, window); }
CDirect3D8* CAppManager::GetDirect3D(HWND window) { return _Get(&Entry::direct3D, window); }
void* CAppManager::GetUserValue(HWND window) { return _Get(&Entry::userValue, window); }

void CAppManager::SetApp(IApp* app, HWND window) { _Set(&Entry::app, app, window); }
void CAppManager::SetMainLoop(IMainLoop* mainLoop, HWND window) { _Set(&Entry::mainLoop, mainLoop, window); }
void CAppManager::SetBackBuffer(CBackBuffer* backBuffer, HWND window) { _Set(&Entry::backBuffer, backBuffer, window); }
void CAppManager::SetSoundDevice(CDirectSoundHolder* soundDevice, HWND window) { _Set(&Entry::soundDevice, soundDevice, window); }
void CAppManager::SetDirect3D(CDirect3D8* direct3D, HWND window) { _Set(&Entry::direct3D, direct3D, window); }
void CAppManager::SetUserValue(void* value, HWND window) { _Set(&Entry::userValue, value, window); }

void CAppManager::RemoveApp(IApp* app) { _RemoveLocked(&Entry::app, app); }
void CAppManager::RemoveMainLoop(IMainLoop* mainLoop) { _RemoveLocked(&Entry::mainLoop, mainLoop); }
void CAppManager::RemoveBackBuffer(CBackBuffer* backBuffer) { _RemoveLocked(&Entry::backBuffer, backBuffer); }
void CAppManager::RemoveSoundDevice(CDirectSoundHolder* soundDevice) { _RemoveLocked(&Entry::soundDevice, soundDevice); }
void CAppManager::RemoveDirect3D(CDirect3D8* direct3D) { _RemoveLocked(&Entry::direct3D, direct3D); }
void CAppManager::RemoveUserValue(void* value) { _RemoveLocked(&Entry::userValue, value); }

// The calling thread's first entry only, also when it has no application.
HWND CAppManager::GetHWnd()
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    const Entry* e = m->_Find(nullptr);
    return (e != nullptr && e->app != nullptr) ? e->app->GetHWnd() : nullptr;
}

IDirect3DDevice8* CAppManager::GetDirect3DDevice(HWND window)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    const Entry* e = m->_Find(window);
    if (e == nullptr || e->direct3D == nullptr || m->m_Direct3DDeviceGetter == nullptr) return nullptr;
    // The getter runs with the lock held, so it must not wait for another thread that needs this
    // table.
    return m->m_Direct3DDeviceGetter(e->direct3D);
}

void CAppManager::SetDirect3DDeviceGetter(Direct3DDeviceGetter getter)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    m->m_Direct3DDeviceGetter = getter;
}

void CAppManager::AddMessageListener(IMessageListener* listener, HWND window)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    // GetApp enters m_Lock a second time on this thread, so the lock must stay one that its owner
    // can re-enter. The outer lock keeps the table unchanged until the listener is added.
    IApp* app = GetApp(window);
    if (app == nullptr) return;
    if (IWindow* w = app->GetWindow()) w->AddListener(listener);
}

void CAppManager::RemoveMessageListener(IMessageListener* listener, HWND window)
{
    CAppManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    IApp* app = GetApp(window);
    if (app == nullptr) return;
    if (IWindow* w = app->GetWindow()) w->RemoveListener(listener);
}

HWND CAppManager::GetHWndOfThread(DWORD threadId)
{
    CAppManager* m = GetInstance();
    for (const Entry& e : m->m_Entries) {
        if (e.threadId == threadId) return e.app ? e.app->GetHWnd() : nullptr;
    }
    return nullptr;
}
