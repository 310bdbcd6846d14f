/*
 * Wraps a Win32 event and keeps a flag of the last Set or Reset beside it, since asking the handle
 * itself would consume an auto-reset signal.
 */
#include "runtime/event.h"

#include <vector>

#include "platform/kernel/event.h"
#include "platform/kernel/handle.h"

CEvent::CEvent() : CEvent(false) {}

CEvent::CEvent(bool manualReset) { _CreateHandle(manualReset); }

void CEvent::_CreateHandle(bool manualReset)
{
    // A repeated Create would otherwise leak the previous handle.
    Close();
    m_hEvent = CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr);
}

void CEvent::Create() { _CreateHandle(false); }

void CEvent::Close()
{
    if (m_hEvent) CloseHandle(m_hEvent);
    m_hEvent = nullptr;
}

void CEvent::Set()
{
    // The lock makes event and flag change as one step, so a competing Set and Reset cannot leave
    // them disagreeing. Wait stays outside it, or a waiting thread would block the Set it waits
    // for.
    CCriticalLock lock(&m_Lock);
    SetEvent(m_hEvent);
    m_Signalled = true;
}

void CEvent::Reset()
{
    CCriticalLock lock(&m_Lock);
    ResetEvent(m_hEvent);
    m_Signalled = false;
}

DWORD CEvent::Wait(DWORD milliseconds) { return WaitForSingleObject(m_hEvent, milliseconds); }

bool CEvent::IsSet()
{
    CCriticalLock lock(&m_Lock);
    return m_Signalled;
}

CEvent::~CEvent()
{
    if (m_hEvent) CloseHandle(m_hEvent);
}

HANDLE CEvent::GetHandle() { return m_hEvent; }

DWORD CEvent::WaitForEvents(DWORD count, CEvent* events, BOOL waitAll, DWORD milliseconds)
{
    std::vector<HANDLE> handles(count);
    for (DWORD i = 0; i < count; ++i) handles[i] = events[i].GetHandle();
    return WaitForMultipleObjects(count, handles.data(), waitAll, milliseconds);
}

CManualEvent::CManualEvent() : CEvent(true) {}

void CManualEvent::Create() { _CreateHandle(true); }
