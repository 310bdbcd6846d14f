// Kernel handles and waits.
//
// Every kernel object behind a HANDLE (events, threads, mutexes, file mappings, child processes, and
// the file kinds of other files of this folder) derives from platform::KernelObject and is entered in
// one process-wide handle table. A HANDLE is a pointer-sized value that names a table entry, never the
// object's address, so a closed or made-up handle is refused instead of being dereferenced. Several
// handles may name one object (a named mutex opened twice); the object lives while a handle or an
// operation in progress still holds it.
//
// Waits: objects that can be waited on derive from platform::WaitableObject. All waiting state is
// guarded by one lock (platform::WaitLock()); a waiter sleeps on a condition variable of its own and
// is woken by NotifyWaiters() whenever one of its objects changes. Only objects held by another
// process (named mutexes) are polled, with a short sleep.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/types.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
inline constexpr DWORD STILL_ACTIVE = 259;

// Closes one handle of any kernel object; FALSE with ERROR_INVALID_HANDLE for an unknown handle.
BOOL CloseHandle(HANDLE handle);

// Waits until the object is signalled (and takes it, for auto-reset events and mutexes), or the
// time-out in milliseconds runs out (INFINITE: never). WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED
// with ERROR_INVALID_HANDLE when the handle names no waitable object.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Wait-any answers WAIT_OBJECT_0 + the lowest index that could be taken; wait-all takes all objects at
// once or none. WAIT_FAILED for a count of 0 or above MAXIMUM_WAIT_OBJECTS, a null array, a bad handle,
// or (wait-all) one object named twice.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

namespace platform {

// Base of every object behind a HANDLE.
class KernelObject {
public:
    KernelObject() = default;
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    // Called, outside the handle table's lock, each time a handle naming this object is closed;
    // lastHandle tells that no handle names it any more. Objects with a name or an outside resource
    // count their own opens and give those up here; the object itself may still be held for a moment
    // by a wait in progress.
    virtual void OnHandleClosed(bool lastHandle);

private:
    friend struct HandleTableAccess;
    int m_HandleCount = 0;  // guarded by the handle table's lock
};

// Enters the object in the handle table and answers its new handle (null only when out of memory).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object a handle names, or null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// The one lock guarding the state of every waitable object and every waiter.
std::mutex& WaitLock();

// What one attempt to take a waitable object found.
enum class AcquireResult {
    Acquired,  // taken for the moment; CommitAcquire or CancelAcquire follows
    Busy,      // held by another process: the waiter polls
};

struct Waiter;

// An object that WaitForSingleObject and WaitForMultipleObjects accept. Every hook runs with
// WaitLock() held. A wait takes an object in three steps so that wait-all can take several at once:
// IsReady (in-process state only), PrepareAcquire (the part held across processes, which can be
// undone), then CommitAcquire for all or CancelAcquire for those already prepared.
class WaitableObject : public KernelObject {
public:
    ~WaitableObject() override;

    virtual bool IsReady(DWORD threadId) const = 0;
    virtual AcquireResult PrepareAcquire(DWORD threadId);
    virtual void CancelAcquire();
    virtual void CommitAcquire(DWORD threadId);

    // Wakes every thread waiting on this object so that it looks again. WaitLock() must be held.
    void NotifyWaiters();

private:
    friend struct WaitAccess;
    std::vector<Waiter*> m_Waiters;  // guarded by WaitLock()
};

}  // namespace platform
