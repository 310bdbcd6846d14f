/*
 * Runs a body on its own thread and keeps a process-wide list of the threads that are running.
 * Start creates the thread and waits for _Entry, which registers the object, signals that it has
 * started, runs the body, then marks it stopped and takes it off the list. Stopping is
 * cooperative: Stop clears a flag and sets an event, and the body must notice and return. The
 * registry uses the same Stop at shut-down and waits for the list to shrink.
 */
#include "runtime/thread.h"

#include <algorithm>
#include <new>

#include "platform/kernel/handle.h"
#include "platform/kernel/thread.h"

CThread::CThread() : m_Runnable(new (std::nothrow) CCallbackHolder) {}

CThread::~CThread()
{
    // A thread that stopped itself keeps its handle; closing it does not touch the thread.
    if (m_hThread) CloseHandle(m_hThread);
    if (m_Runnable) m_Runnable->Release();
}

void CThread::Run() {}

bool CThread::Start()
{
    CCriticalLock lock(&m_Lock);
    StopAndWait();
    // The events are reset only after the previous run was joined, because that run sets the stop
    // event as it ends. Left set, it would cut short the new thread's Sleep.
    m_StartedEvent.Reset();
    m_StopEvent.Reset();
    m_Running = true;
    unsigned id = 0;
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, &CThread::_Entry, this, 0, &id);
    if (handle == 0) {
        m_hThread = nullptr;
        m_ThreadId = 0;
        m_Running = false;  // nothing runs: do not report a running thread
        return false;
    }
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_ThreadId = id;
    m_StartedEvent.Wait(INFINITE);
    return true;
}

unsigned CThread::_Entry(void* argument)
{
    auto* self = static_cast<CThread*>(argument);
    // Also stored by Start; set here first so that the body's own Sleep recognises its thread at once.
    self->m_ThreadId = GetCurrentThreadId();
    CThreadRegistry::GetInstance()->Add(self);
    self->m_StartedEvent.Set();
    // Run is the fallback for when there is no holder or Invoke answers false.
    if (!self->m_Runnable || !self->m_Runnable->Invoke()) self->Run();
    self->Stop();
    CThreadRegistry::GetInstance()->Remove(self);  // the owner may destroy the object from here on
    _endthreadex(0);
}

void CThread::Stop()
{
    // The flag is cleared before the event is set, so a body woken from Sleep already finds
    // IsRunning false.
    m_Running = false;
    m_StopEvent.Set();
}

void CThread::StopAndWait()
{
    CCriticalLock lock(&m_Lock);
    Stop();
    if (!m_hThread) return;
    if (GetCurrentThreadId() == m_ThreadId) return;  // the thread itself only stops
    // The handle is moved to a local and the member cleared before the lock is left, so no other
    // caller can wait on it or close it a second time.
    HANDLE handle = m_hThread;
    m_hThread = nullptr;
    m_ThreadId = NoThreadId;
    lock.Leave();
    WaitForSingleObject(handle, INFINITE);
    lock.Enter();
    CloseHandle(handle);
}

void CThread::Sleep(DWORD milliseconds)
{
    if (milliseconds == 0 || GetCurrentThreadId() != m_ThreadId) return;
    m_StopEvent.Wait(milliseconds);
}

bool CThread::IsRunning() { return m_Running; }

DWORD CThread::GetThreadId() { return m_ThreadId; }

DWORD CThread::Suspend()
{
    CCriticalLock lock(&m_Lock);
    return m_hThread ? SuspendThread(m_hThread) : 0;
}

DWORD CThread::Resume()
{
    CCriticalLock lock(&m_Lock);
    return m_hThread ? ResumeThread(m_hThread) : 0;
}

int CThread::GetPriority()
{
    CCriticalLock lock(&m_Lock);
    return m_hThread ? GetThreadPriority(m_hThread) : 0;
}

bool CThread::SetPriority(int priority)
{
    CCriticalLock lock(&m_Lock);
    return m_hThread && SetThreadPriority(m_hThread, priority) != FALSE;
}

void CThread::SetRunnable(function_callback* callback)
{
    CCriticalLock lock(&m_Lock);
    // The callback is handed over by the caller: without a holder to take it, it is deleted here.
    if (m_Runnable)
        m_Runnable->Set(callback);
    else
        delete callback;
}

bool CThread::StartRunnable(function_callback* callback)
{
    CCriticalLock lock(&m_Lock);
    SetRunnable(callback);
    return Start();
}

CThreadRegistry::CThreadRegistry()
{
    m_ChangeEventA.Reset();
    m_ChangeEventB.Reset();
}

CThreadRegistry* CThreadRegistry::GetInstance() { return CLazySingleton<CThreadRegistry>::GetInstance(); }

void CThreadRegistry::Add(CThread* thread)
{
    CCriticalLock lock(&m_ListLock);
    m_Threads.push_back(thread);
    m_ChangeEventA.Set();
    m_ChangeEventB.Set();
}

void CThreadRegistry::Remove(CThread* thread)
{
    CCriticalLock lock(&m_ListLock);
    auto it = std::find(m_Threads.begin(), m_Threads.end(), thread);
    if (it != m_Threads.end()) m_Threads.erase(it);
    // Both events are set on every change, one for each kind of waiter, so one waiter's wake-up
    // does not depend on the other.
    m_ChangeEventA.Set();
    m_ChangeEventB.Set();
}

void CThreadRegistry::WaitAllEnded()
{
    CCriticalLock lock(&m_ListLock);
    while (!m_Threads.empty()) {
        // The list lock is left during the wait, otherwise no thread could remove itself.
        // Emptiness is tested again under the lock, since a wake-up may also come from a thread
        // being added.
        lock.Leave();
        m_ChangeEventB.Wait(INFINITE);
        lock.Enter();
    }
}

bool CThreadRegistry::SetStopping()
{
    CCriticalLock lock(&m_StoppingLock);
    // Reading and setting under one lock ensures that of several simultaneous callers only one
    // gets false and does the stopping.
    const bool previous = m_Stopping;
    m_Stopping = true;
    return previous;
}

bool CThreadRegistry::StopAllAndWait()
{
    if (SetStopping()) return false;
    CCriticalLock lock(&m_ListLock);
    for (;;) {
        if (m_Threads.empty()) break;
        // A registered thread that calls this cannot leave the list while it waits here, so being
        // the last one listed counts as done.
        if (m_Threads.size() == 1 && m_Threads.front()->GetThreadId() == GetCurrentThreadId()) break;
        // Each round asks the whole list again, which also reaches threads that registered since
        // the last round.
        for (CThread* thread : m_Threads) thread->Stop();
        lock.Leave();
        m_ChangeEventA.Wait(INFINITE);
        lock.Enter();
    }
    return true;
}
