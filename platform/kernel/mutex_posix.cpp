/*
 * Implements mutexes with two layers of ownership: an owner thread and a level count inside the
 * process, and for named ones an exclusive flock shared with other processes. An acquire goes
 * through PrepareAcquire, which takes the flock, and then CommitAcquire, which records the thread,
 * or CancelAcquire, which undoes it. The registry gives all handles of one name in this process
 * the same object and the same two files. Where locks nest, the registry lock comes first, before
 * the creation guard or WaitLock().
 */
#include "platform/kernel/mutex.h"

#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_object_posix.h"
#include "platform/kernel/thread.h"

namespace {

class MutexObject final : public platform::WaitableObject {
public:
    MutexObject() = default;
    MutexObject(std::string name, std::string fileBase, int lockFile, int presenceFile)
        : m_Name(std::move(name)), m_FileBase(std::move(fileBase)), m_LockFile(lockFile), m_PresenceFile(presenceFile)
    {
    }
    ~MutexObject() override { CloseFiles(); }

    // Wait hooks, with WaitLock() held. The lock file's flock is the part held across processes; it is
    // taken when the first level of ownership is, and given up with the last.
    bool IsReady(DWORD threadId) const override { return !m_Closed && (m_Owner == 0 || m_Owner == threadId); }

    platform::AcquireResult PrepareAcquire(DWORD threadId) override
    {
        // An unnamed mutex has no file, and an owner that acquires again already holds the flock.
        if (m_LockFile < 0 || m_Owner == threadId) return platform::AcquireResult::Acquired;
        // Must not block, because WaitLock() is held. The flock belongs to the open file, not to a
        // thread, so it cannot keep two threads of this process apart; m_Owner does that.
        if (flock(m_LockFile, LOCK_EX | LOCK_NB) != 0) return platform::AcquireResult::Busy;
        // Marks a flock taken by this attempt alone, so that cancelling a repeated acquire does
        // not drop the one its owner still needs.
        m_FlockPending = true;
        return platform::AcquireResult::Acquired;
    }

    void CancelAcquire() override
    {
        if (m_FlockPending) flock(m_LockFile, LOCK_UN);
        m_FlockPending = false;
    }

    void CommitAcquire(DWORD threadId) override
    {
        m_FlockPending = false;
        m_Owner = threadId;
        ++m_Count;
    }

    bool Release(DWORD threadId)
    {
        std::lock_guard<std::mutex> lock(platform::WaitLock());
        if (m_Owner != threadId || m_Count == 0) return false;
        // Three acquires need three releases; only the step from 1 to 0 gives up the flock and
        // wakes waiters.
        if (--m_Count == 0) {
            m_Owner = 0;
            if (m_LockFile >= 0) flock(m_LockFile, LOCK_UN);
            NotifyWaiters();
        }
        return true;
    }

    void OnHandleClosed(bool lastHandle) override;

    const std::string m_Name;  // empty for an unnamed mutex
    const std::string m_FileBase;
    int m_Opens = 1;  // handles of this process, guarded by the registry lock

private:
    void CloseFiles()
    {
        if (m_LockFile >= 0) close(m_LockFile);
        if (m_PresenceFile >= 0) close(m_PresenceFile);
        // Reset to -1 so that a descriptor number is not closed twice, when it may already belong
        // to another file.
        m_LockFile = m_PresenceFile = -1;
    }

    int m_LockFile = -1;      // guarded by WaitLock()
    int m_PresenceFile = -1;  // guarded by the registry lock
    DWORD m_Owner = 0;        // the rest guarded by WaitLock()
    int m_Count = 0;
    bool m_FlockPending = false;
    // Set once the last handle is gone, so that a waiter still referring to the object cannot
    // acquire it.
    bool m_Closed = false;

    friend class MutexRegistry;
};

// The named mutexes this process has open, by name.
class MutexRegistry {
public:
    std::mutex m_Lock;
    std::unordered_map<std::string, std::shared_ptr<MutexObject>> m_Open;

    static MutexRegistry& Get()
    {
        static MutexRegistry* const registry = new MutexRegistry;
        return *registry;
    }

    // Registry lock held.
    void CloseLast(MutexObject& mutex)
    {
        // From here on a create of the same name makes a new object instead of finding this one.
        m_Open.erase(mutex.m_Name);
        int lockFile;
        {
            std::lock_guard<std::mutex> lock(platform::WaitLock());
            mutex.m_Closed = true;
            mutex.m_Owner = 0;
            mutex.m_Count = 0;
            lockFile = mutex.m_LockFile;
            // Cleared under WaitLock() before the close below, so that no wait hook uses a closed
            // descriptor.
            mutex.m_LockFile = -1;
            mutex.NotifyWaiters();
        }
        if (lockFile >= 0) close(lockFile);  // releases ownership across processes
        // Taken after the lock file is closed, so a slow guard does not delay other processes
        // waiting for the mutex. Without the guard the files are left in place.
        platform::named::CreationGuard guard;
        if (guard.IsHeld() && platform::named::IsLastPresent(mutex.m_PresenceFile)) {
            platform::named::RemoveLockFile(mutex.m_FileBase + ".mutex");
            platform::named::RemoveLockFile(mutex.m_FileBase + ".mutex-open");
        }
        close(mutex.m_PresenceFile);
        mutex.m_PresenceFile = -1;
    }
};

void MutexObject::OnHandleClosed(bool)
{
    if (m_Name.empty()) return;
    MutexRegistry& registry = MutexRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    // The count changes under the same lock that CreateMutexA holds for its lookup, so a create
    // cannot pick up an object that is being closed.
    if (--m_Opens == 0) registry.CloseLast(*this);
}

HANDLE OwnedByCaller(std::shared_ptr<MutexObject> mutex, bool own)
{
    // Commits without PrepareAcquire: for a new named mutex CreateMutexA already holds the flock,
    // and an unnamed one needs none.
    if (own) {
        std::lock_guard<std::mutex> lock(platform::WaitLock());
        mutex->CommitAcquire(GetCurrentThreadId());
    }
    return platform::InsertHandle(std::move(mutex));
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    if (name == nullptr || name[0] == '\0') {
        HANDLE handle = OwnedByCaller(std::make_shared<MutexObject>(), initialOwner != FALSE);
        SetLastError(ERROR_SUCCESS);
        return handle;
    }

    MutexRegistry& registry = MutexRegistry::Get();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    auto it = registry.m_Open.find(name);
    if (it != registry.m_Open.end()) {
        // No file work here: the object's presence lock already stands for the whole process.
        ++it->second->m_Opens;
        HANDLE handle = platform::InsertHandle(it->second);
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }

    // Waits with the registry lock held, so a stalled peer also delays other named creates and
    // closes in this process.
    platform::named::CreationGuard guard;
    if (!guard.IsHeld()) {
        SetLastError(platform::named::RuntimeFolder().empty() ? ERROR_ACCESS_DENIED : ERROR_TIMEOUT);
        return nullptr;
    }
    const std::string base = platform::named::EncodeName(name, "");
    bool othersPresent = false;
    const int presence = platform::named::JoinPresence(base + ".mutex-open", othersPresent);
    if (presence < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int lockFile = platform::named::OpenLockFile(base + ".mutex");
    if (lockFile < 0) {
        // Removed only if nobody else uses it, and while the guard still keeps others from
        // joining.
        if (!othersPresent) platform::named::RemoveLockFile(base + ".mutex-open");
        close(presence);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // With nobody else present nobody else can hold the lock file either, so a new mutex is owned at once.
    const bool existed = othersPresent || flock(lockFile, LOCK_EX | LOCK_NB) != 0;
    // The flock that tested for a holder is kept for an initial owner and dropped otherwise.
    if (!existed && initialOwner == FALSE) flock(lockFile, LOCK_UN);
    auto mutex = std::make_shared<MutexObject>(name, base, lockFile, presence);
    registry.m_Open.emplace(name, mutex);
    HANDLE handle = OwnedByCaller(std::move(mutex), !existed && initialOwner != FALSE);
    // Set last, as the calls above may change the last error.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = platform::LookupHandleAs<MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
