/*
 * Implements events as one flag per object, reached through handles and guarded by the shared wait
 * lock. IsReady and CommitAcquire take no lock themselves, so their caller must hold it across
 * both; Set takes it itself and must not be called with it held.
 */
#include "platform/kernel/event.h"

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"

namespace {

class EventObject final : public platform::WaitableObject {
public:
    EventObject(bool manualReset, bool signalled) : m_ManualReset(manualReset), m_Signalled(signalled) {}

    bool IsReady(DWORD) const override { return m_Signalled; }
    void CommitAcquire(DWORD) override
    {
        // Taking an auto-reset event uses up its signal, while a manual-reset event stays
        // signalled until ResetEvent.
        if (!m_ManualReset) m_Signalled = false;
    }

    void Set(bool signalled)
    {
        std::lock_guard<std::mutex> lock(platform::WaitLock());
        m_Signalled = signalled;
        // Waiters are notified after the flag has changed and under the same lock. Clearing the
        // flag can end no wait, so it notifies no one.
        if (signalled) NotifyWaiters();
    }

private:
    const bool m_ManualReset;
    bool m_Signalled;  // guarded by WaitLock()
};

BOOL SetState(HANDLE handle, bool signalled)
{
    auto event = platform::LookupHandleAs<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Set(signalled);
    return TRUE;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return platform::InsertHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) { return SetState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetState(event, false); }
