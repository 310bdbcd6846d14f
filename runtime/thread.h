// Threads of the system's own and the process-wide registry of those that run.
#pragma once

#include <atomic>
#include <vector>

#include "platform/types.h"
#include "runtime/callback.h"
#include "runtime/event.h"
#include "runtime/lock.h"

class IThread {
public:
    virtual void Run() = 0;
    virtual bool Start() = 0;
    virtual void StopAndWait() = 0;
    virtual void Stop() = 0;
    virtual DWORD Suspend() = 0;
    virtual DWORD Resume() = 0;
    virtual bool IsRunning() = 0;
    virtual int GetPriority() = 0;
    virtual bool SetPriority(int priority) = 0;
    virtual DWORD GetThreadId() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
    virtual ~IThread() = default;
};

// A thread that runs its overridable body (Run) or a bound callback, announces that it has started,
// can be asked to stop, sleeps interruptibly and is joined by its owner. While it runs it is listed in
// the CThreadRegistry. The owner stops and joins it (StopAndWait) before destroying it.
class CThread : public IThread {
public:
    CThread();
    void Run() override;
    // Joins a previous run, then starts the thread and waits until it has registered itself.
    bool Start() override;
    // Stops, then (unless called on the thread itself) waits for the thread to end and closes it.
    void StopAndWait() override;
    // Clears the running flag and wakes the thread's sleep; does not wait.
    void Stop() override;
    // No thread is ever really suspended on this platform (see SuspendThread): these answer the
    // previous suspend count, 0 without a thread.
    DWORD Suspend() override;
    DWORD Resume() override;
    bool IsRunning() override;
    int GetPriority() override;
    bool SetPriority(int priority) override;
    DWORD GetThreadId() override;
    // On the thread itself, waits up to ms on the stop event; elsewhere, or for 0 ms, returns at once.
    void Sleep(DWORD milliseconds) override;
    ~CThread() override;
    virtual bool StartRunnable(function_callback* callback);
    virtual void SetRunnable(function_callback* callback);

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    static constexpr DWORD NoThreadId = 0xFFFFFFFF;

private:
    static unsigned _Entry(void* argument);

    HANDLE m_hThread = nullptr;
    std::atomic<DWORD> m_ThreadId{NoThreadId};
    std::atomic<bool> m_Running{false};  // read by the body while another thread stops it
    CEvent m_StartedEvent;
    CManualEvent m_StopEvent;
    CCallbackHolder* m_Runnable;
    CCriticalSection m_Lock;
};

// Every running CThread, in order of registration. Lets the main thread wait until all have ended and
// the application thread stop all others at shut-down.
class CThreadRegistry {
public:
    CThreadRegistry();
    // Asks every listed thread to stop, again after each change, until none is left but the caller.
    // Only the first call of the process does so; later calls answer false at once.
    virtual bool StopAllAndWait();
    // Waits until no thread is listed.
    virtual void WaitAllEnded();
    virtual void Add(CThread* thread);
    virtual void Remove(CThread* thread);
    virtual ~CThreadRegistry() = default;

    // Sets the stopping flag and answers its previous value.
    bool SetStopping();

    static CThreadRegistry* GetInstance();

    CThreadRegistry(const CThreadRegistry&) = delete;
    CThreadRegistry& operator=(const CThreadRegistry&) = delete;

private:
    std::vector<CThread*> m_Threads;
    CEvent m_ChangeEventA;  // wakes StopAllAndWait
    CEvent m_ChangeEventB;  // wakes WaitAllEnded
    CCriticalSection m_ListLock;
    bool m_Stopping = false;
    CCriticalSection m_StoppingLock;
};
