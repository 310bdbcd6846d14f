/*
 * Keeps the process-wide table that maps handle values to shared objects, and runs single and
 * multiple waits through one common loop. A wait turns its handles into shared pointers first and
 * only then takes WaitLock(). The loop tries to take the objects; on failure it lists its waiter
 * with them and sleeps until NotifyWaiters(), the deadline or a short poll makes it try again.
 * Code that makes an object ready must therefore call NotifyWaiters() under WaitLock(), or a
 * thread in an endless wait may sleep on.
 */
#include "platform/kernel/handle.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <unordered_map>

#include "platform/kernel/error.h"
#include "platform/kernel/thread.h"

namespace platform {

// Lives on the stack of one Wait call. A wake-up carries no result, it only makes the loop look
// again, so spurious wake-ups do no harm.
struct Waiter {
    std::condition_variable wake;
};

struct HandleTableAccess {
    static int& Count(KernelObject& object) { return object.m_HandleCount; }
};

struct WaitAccess {
    static std::vector<Waiter*>& Waiters(WaitableObject& object) { return object.m_Waiters; }
};

namespace {

// Handle values are never reused within a run, so a stale handle cannot name a newer object.
class HandleTable {
public:
    HANDLE Insert(std::shared_ptr<KernelObject> object)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const std::uintptr_t value = m_Next;
        // Values run 0x1000, 0x1004, 0x1008 and so on, so null is not handed out.
        m_Next += 4;
        ++HandleTableAccess::Count(*object);
        m_Objects.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Objects.find(reinterpret_cast<std::uintptr_t>(handle));
        // The shared pointer is copied under the lock, so the object outlives a close on another
        // thread while the caller uses it.
        return it == m_Objects.end() ? nullptr : it->second;
    }

    // Removes the entry; answers the object and whether this was its last handle.
    std::shared_ptr<KernelObject> Remove(HANDLE handle, bool& last)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_Objects.end()) return nullptr;
        // Moved out before the erase, so that a last reference is dropped by the caller and no
        // destructor runs under the table's lock.
        std::shared_ptr<KernelObject> object = std::move(it->second);
        m_Objects.erase(it);
        // With two handles on one object the count goes 2, 1, 0, and only the second close reports
        // last.
        last = --HandleTableAccess::Count(*object) == 0;
        return object;
    }

private:
    std::mutex m_Lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> m_Objects;
    std::uintptr_t m_Next = 0x1000;
};

HandleTable& Table()
{
    // Never destroyed: handles may still be closed by static destructors at exit.
    static HandleTable* const table = new HandleTable;
    return *table;
}

// While waiting on an object held by another process, look again this often.
constexpr auto kCrossProcessPollInterval = std::chrono::milliseconds(2);

void Register(Waiter& waiter, const std::vector<std::shared_ptr<WaitableObject>>& objects)
{
    for (const auto& object : objects) {
        auto& list = WaitAccess::Waiters(*object);
        // A wait-any may name one object twice; the waiter is still listed once.
        if (std::find(list.begin(), list.end(), &waiter) == list.end()) list.push_back(&waiter);
    }
}

void Unregister(Waiter& waiter, const std::vector<std::shared_ptr<WaitableObject>>& objects)
{
    for (const auto& object : objects) {
        auto& list = WaitAccess::Waiters(*object);
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
}

// One attempt with WaitLock() held: the wait result, or WAIT_TIMEOUT when nothing could be taken.
DWORD TryTake(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD threadId, bool& busy)
{
    if (!waitAll) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            WaitableObject& object = *objects[i];
            if (!object.IsReady(threadId)) continue;
            // A busy object does not end the scan: if object 0 is busy and object 1 can be taken,
            // the answer is WAIT_OBJECT_0 + 1.
            if (object.PrepareAcquire(threadId) == AcquireResult::Busy) {
                busy = true;
                continue;
            }
            object.CommitAcquire(threadId);
            return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
        return WAIT_TIMEOUT;
    }
    // Nothing is prepared until all are ready, so this early return has nothing to undo.
    for (const auto& object : objects)
        if (!object->IsReady(threadId)) return WAIT_TIMEOUT;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // If index 2 is busy, indexes 1 and 0 are cancelled; the busy one was never taken and gets
        // no cancel.
        if (objects[i]->PrepareAcquire(threadId) == AcquireResult::Busy) {
            while (i-- > 0) objects[i]->CancelAcquire();
            busy = true;
            return WAIT_TIMEOUT;
        }
    }
    for (const auto& object : objects) object->CommitAcquire(threadId);
    return WAIT_OBJECT_0;
}

DWORD Wait(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const DWORD threadId = GetCurrentThreadId();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

    // Held from the attempt until the sleep releases it, so a change made under this lock cannot
    // slip in between and be missed.
    std::unique_lock<std::mutex> lock(WaitLock());
    Waiter waiter;
    bool registered = false;
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        bool busy = false;
        result = TryTake(objects, waitAll, threadId, busy);
        // A time-out of 0 makes exactly one attempt and never registers.
        if (result != WAIT_TIMEOUT || milliseconds == 0) break;
        const Clock::time_point now = Clock::now();
        // Checked after the attempt, so an object that became ready just at the deadline is still
        // taken.
        if (milliseconds != INFINITE && now >= deadline) break;
        if (!registered) {
            Register(waiter, objects);
            registered = true;
        }
        if (busy) {
            Clock::time_point until = now + kCrossProcessPollInterval;
            // With 1 ms left the sleep is 1 ms, not the full 2 ms poll interval.
            if (milliseconds != INFINITE) until = std::min(until, deadline);
            waiter.wake.wait_until(lock, until);
        } else if (milliseconds == INFINITE) {
            waiter.wake.wait(lock);
        } else {
            waiter.wake.wait_until(lock, deadline);
        }
    }
    // Must happen while the lock is still held: the lists store raw pointers to this stack object.
    if (registered) Unregister(waiter, objects);
    return result;
}

bool Collect(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<WaitableObject>>& objects)
{
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupHandleAs<WaitableObject>(handles[i]);
        if (!object) return false;
        // These references keep the objects alive for the whole wait, even if their handles are
        // closed meanwhile.
        objects.push_back(std::move(object));
    }
    return true;
}

}  // namespace

KernelObject::~KernelObject() = default;
void KernelObject::OnHandleClosed(bool) {}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    if (!object) return nullptr;
    return Table().Insert(std::move(object));
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    return Table().Lookup(handle);
}

std::mutex& WaitLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

WaitableObject::~WaitableObject() = default;
AcquireResult WaitableObject::PrepareAcquire(DWORD) { return AcquireResult::Acquired; }
void WaitableObject::CancelAcquire() {}
void WaitableObject::CommitAcquire(DWORD) {}

void WaitableObject::NotifyWaiters()
{
    // One thread sleeps on each condition variable, so notify_one is enough.
    for (Waiter* waiter : m_Waiters) waiter->wake.notify_one();
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle)
{
    bool last = false;
    std::shared_ptr<platform::KernelObject> object;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) object = platform::Table().Remove(handle, last);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Runs after the table's lock is released, so an override may use handle functions itself; the
    // local reference keeps the object alive during the call.
    object->OnHandleClosed(last);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    std::vector<std::shared_ptr<platform::WaitableObject>> objects;
    if (!platform::Collect(1, &handle, objects)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return platform::Wait(objects, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<platform::WaitableObject>> objects;
    if (!platform::Collect(count, handles, objects)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (waitAll) {
        // Taking one object twice at once has no meaning.
        for (DWORD i = 0; i < count; ++i)
            for (DWORD j = i + 1; j < count; ++j)
                if (objects[i] == objects[j]) {
                    // Objects are compared, not handles, so two different handles to one mutex are
                    // refused too.
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }
    return platform::Wait(objects, waitAll != FALSE, milliseconds);
}
