/*
 * Creates, waits for and closes a named kernel mutex. Lock calls Wait only when the mutex existed
 * already, so both routes to true end with the calling thread as owner, and that same thread must
 * unlock.
 */
#include "runtime/mutex.h"

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/mutex.h"

int CMutex::Create(const char* name)
{
    Close();
    m_hMutex = CreateMutexA(nullptr, TRUE, name);
    if (!m_hMutex) return 0;
    // For an existing name CreateMutexA still returns a handle but ignores the request for
    // ownership; only the last error tells.
    return GetLastError() == ERROR_ALREADY_EXISTS ? 2 : 1;
}

DWORD CMutex::Wait(DWORD milliseconds)
{
    if (!m_hMutex) return WAIT_FAILED;  // there is nothing to own: never report it as taken
    return WaitForSingleObject(m_hMutex, milliseconds);
}

void CMutex::Close()
{
    if (!m_hMutex) return;
    ReleaseMutex(m_hMutex);  // fails harmlessly when not owned
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
}

CMutex::~CMutex() { CMutex::Close(); }

bool CMutexLock::Lock(const char* name, DWORD milliseconds)
{
    switch (m_Mutex.Create(name)) {
    case 1:
        return true;
    case 2: {
        const DWORD result = m_Mutex.Wait(milliseconds);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) return true;
        m_Mutex.Close();
        return false;
    }
    default:
        return false;
    }
}

void CMutexLock::Unlock() { m_Mutex.Close(); }
