// Events that also remember whether they were last set or reset.
#pragma once

#include "platform/types.h"
#include "runtime/lock.h"

class IEvent {
public:
    virtual void Set() = 0;
    virtual void Reset() = 0;
    virtual DWORD Wait(DWORD milliseconds) = 0;
    virtual bool IsSet() = 0;
    virtual ~IEvent() = default;
    virtual HANDLE GetHandle() = 0;
};

// An auto-reset, unnamed event. The flag records the last Set or Reset; waits do not change it.
class CEvent : public IEvent {
public:
    CEvent();
    void Set() override;
    void Reset() override;
    // The result of WaitForSingleObject: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    DWORD Wait(DWORD milliseconds) override;
    bool IsSet() override;
    ~CEvent() override;
    HANDLE GetHandle() override;
    virtual void Create();
    virtual void Close();

    // Waits on a contiguous array of count events, as WaitForMultipleObjects does on their handles.
    static DWORD WaitForEvents(DWORD count, CEvent* events, BOOL waitAll, DWORD milliseconds);

    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

protected:
    explicit CEvent(bool manualReset);
    void _CreateHandle(bool manualReset);

private:
    HANDLE m_hEvent = nullptr;
    bool m_Signalled = false;
    CCriticalSection m_Lock;
};

// The variant whose event stays signalled until Reset.
class CManualEvent : public CEvent {
public:
    CManualEvent();
    void Create() override;
};
