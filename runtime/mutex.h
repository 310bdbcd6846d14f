// Named mutexes shared between processes, and the scoped form that creates or opens one and holds it.
#pragma once

#include "platform/kernel/handle.h"
#include "platform/types.h"

class CMutex {
public:
    CMutex() = default;
    // 0: no mutex could be had; 1: created and owned by the calling thread; 2: it existed already
    // and is not owned yet (Wait takes it).
    virtual int Create(const char* name);
    // The result of WaitForSingleObject; WAIT_FAILED when there is no mutex.
    virtual DWORD Wait(DWORD milliseconds);
    // Releases (when owned) and closes the mutex.
    virtual void Close();
    virtual ~CMutex();

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

private:
    HANDLE m_hMutex = nullptr;
};

class CMutexLock {
public:
    CMutexLock() = default;
    // Creates or opens the named mutex and takes it, waiting at most the time given when another
    // thread or process holds it (a holder that died counts as released). False when the mutex
    // cannot be had or the wait ran out; nothing is held then.
    virtual bool Lock(const char* name, DWORD milliseconds = INFINITE);
    // Releases and closes the mutex; the next Lock creates or opens it anew.
    virtual void Unlock();
    virtual ~CMutexLock() = default;

private:
    CMutex m_Mutex;
};
