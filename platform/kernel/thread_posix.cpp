/*
 * Runs Windows-style threads on detached pthreads. _beginthreadex makes a ThreadObject, enters it
 * in the handle table and passes it to ThreadStart in a StartRecord; the new thread keeps it in a
 * thread-local finisher, whose destructor publishes the exit code and wakes the waiters. The
 * handle calls reach the same object through Lookup and touch its changing state under
 * platform::WaitLock(). Suspend counts are only book-keeping there, while priorities are also
 * passed on to the kernel as nice values.
 */
#include "platform/kernel/thread.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"

namespace {

std::atomic<bool> g_FailCreation{false};
std::atomic<DWORD> g_NextThreadId{1};
// Zero means that this thread has no id yet, which works because NewThreadId does not hand out 0.
thread_local DWORD t_ThreadId = 0;

// Relaxed ordering is enough, as only the distinct values matter. The loop steps over the two
// reserved ids when the counter wraps: 0xFFFFFFFE is followed by 1.
DWORD NewThreadId()
{
    for (;;) {
        const DWORD id = g_NextThreadId.fetch_add(1, std::memory_order_relaxed);
        if (id != 0 && id != 0xFFFFFFFF) return id;
    }
}

bool IsValidPriority(int priority)
{
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        return true;
    default:
        return false;
    }
}

// Nice values run the other way from priorities: THREAD_PRIORITY_HIGHEST (2) becomes -10 and
// THREAD_PRIORITY_LOWEST (-2) becomes 10. Normal takes the default, 0.
int NiceOf(int priority)
{
    switch (priority) {
    case THREAD_PRIORITY_IDLE: return 19;
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    case THREAD_PRIORITY_TIME_CRITICAL: return -15;
    default: return 0;
    }
}

void ApplyPriority(pid_t kernelId, int priority)
{
    // Best effort: per-thread nice values; raising needs privileges and may fail quietly.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(kernelId), NiceOf(priority));
}

constexpr DWORD kMaximumSuspendCount = 127;

class ThreadObject final : public platform::WaitableObject {
public:
    explicit ThreadObject(DWORD id) : m_Id(id) {}

    // m_Ended is never set back, so an ended thread stays ready for later waits as well.
    bool IsReady(DWORD) const override { return m_Ended; }

    // All fields below are guarded by WaitLock().
    const DWORD m_Id;
    // Zero until the new thread records it in ThreadStart; a priority set before that is only
    // stored, and the thread applies it itself.
    pid_t m_KernelId = 0;
    bool m_Ended = false;
    DWORD m_ExitCode = STILL_ACTIVE;
    int m_Priority = THREAD_PRIORITY_NORMAL;
    // Tells a requested priority from the initial one, so that a thread nobody adjusted keeps the
    // nice value it started with.
    bool m_PriorityChanged = false;
    DWORD m_SuspendCount = 0;
};

struct StartRecord {
    unsigned (*start)(void*);
    void* argument;
    std::shared_ptr<ThreadObject> thread;
};

// Marks the thread ended when it goes. It is the first thread-local object of every thread made
// here, so it is destroyed after all the others (C++ destroys a thread's locals in the reverse order
// of their construction): a waiter on the thread's handle then finds its queues and whatever else
// its locals held gone already. Also reached when the thread leaves through _endthreadex.
struct ThreadFinisher {
    std::shared_ptr<ThreadObject> thread;
    unsigned exitCode = 0;

    ~ThreadFinisher()
    {
        // Null in a thread that was not started by _beginthreadex but came here through
        // _endthreadex: there is no handle to signal.
        if (!thread) return;
        // The flag, the code and the wake-up share one hold of the lock, so whoever sees m_Ended
        // set also sees the final exit code.
        std::lock_guard<std::mutex> lock(platform::WaitLock());
        thread->m_Ended = true;
        thread->m_ExitCode = exitCode;
        thread->NotifyWaiters();
    }
};

thread_local ThreadFinisher t_Finisher;

void* ThreadStart(void* p)
{
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(p));
    // This first use sets up the finisher before start can touch other thread-locals, which is
    // what puts its destructor last.
    ThreadFinisher& finisher = t_Finisher;
    finisher.thread = std::move(record->thread);
    t_ThreadId = finisher.thread->m_Id;
    {
        std::lock_guard<std::mutex> lock(platform::WaitLock());
        finisher.thread->m_KernelId = gettid();
        if (finisher.thread->m_PriorityChanged) ApplyPriority(finisher.thread->m_KernelId, finisher.thread->m_Priority);
    }
    unsigned (*start)(void*) = record->start;
    void* argument = record->argument;
    // Freed before the caller's function runs, so the record does not live as long as the thread;
    // start and argument were copied out for this.
    record.reset();
    finisher.exitCode = start(argument);
    return nullptr;
}

std::shared_ptr<ThreadObject> Lookup(HANDLE handle)
{
    auto thread = platform::LookupHandleAs<ThreadObject>(handle);
    if (!thread) SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

}  // namespace

std::uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument, unsigned initFlag,
                              unsigned* threadId)
{
    if (start == nullptr || initFlag != 0) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (g_FailCreation.load()) {
        errno = EAGAIN;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The handle and the id exist before pthread_create, because the new thread may run, and even
    // end, before that call returns here.
    auto thread = std::make_shared<ThreadObject>(NewThreadId());
    HANDLE handle = platform::InsertHandle(thread);
    if (threadId) *threadId = thread->m_Id;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads: their end is seen through the ThreadObject, so the pthread's own
    // resources must free themselves.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) {
        const std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        // pthread_attr_setstacksize refuses sizes below the minimum, so smaller requests are
        // raised to it.
        pthread_attr_setstacksize(&attributes, stackSize < minimum ? minimum : stackSize);
    }
    auto* record = new StartRecord{start, argument, thread};
    pthread_t id;
    const int error = pthread_create(&id, &attributes, &ThreadStart, record);
    pthread_attr_destroy(&attributes);
    // On success the record belongs to ThreadStart. On failure no thread will take it, so it is
    // freed here and the handle and id already given out are withdrawn; the error codes are set
    // last so that this clean-up cannot overwrite them.
    if (error != 0) {
        delete record;
        CloseHandle(handle);
        if (threadId) *threadId = 0;
        errno = error;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(handle);
}

void _endthreadex(unsigned exitCode)
{
    t_Finisher.exitCode = exitCode;
    pthread_exit(nullptr);
}

DWORD GetCurrentThreadId()
{
    // Threads not started by _beginthreadex, such as the main one, get their id on first asking.
    if (t_ThreadId == 0) t_ThreadId = NewThreadId();
    return t_ThreadId;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause returns after a signal handler has run, hence the loop.
        for (;;) pause();
    }
    // 2500 ms becomes 2 s and 500,000,000 ns. When a signal interrupts the sleep, nanosleep writes
    // the time left back into rest, so the loop continues with the remainder.
    timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) == -1 && errno == EINTR) {
    }
}

DWORD SuspendThread(HANDLE handle)
{
    auto thread = Lookup(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    // The count can reach 127; a further call fails and leaves it there.
    if (thread->m_SuspendCount >= kMaximumSuspendCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<DWORD>(-1);
    }
    return thread->m_SuspendCount++;
}

DWORD ResumeThread(HANDLE handle)
{
    auto thread = Lookup(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    const DWORD previous = thread->m_SuspendCount;
    if (previous > 0) --thread->m_SuspendCount;
    return previous;
}

int GetThreadPriority(HANDLE handle)
{
    auto thread = Lookup(handle);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    return thread->m_Priority;
}

BOOL SetThreadPriority(HANDLE handle, int priority)
{
    auto thread = Lookup(handle);
    if (!thread) return FALSE;
    if (!IsValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    thread->m_Priority = priority;
    thread->m_PriorityChanged = true;
    // The m_Ended test matters because the kernel may give an ended thread's id to another thread,
    // which would then get this nice value.
    if (thread->m_KernelId != 0 && !thread->m_Ended) ApplyPriority(thread->m_KernelId, priority);
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    auto thread = Lookup(handle);
    if (!thread) return FALSE;
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    *exitCode = thread->m_Ended ? thread->m_ExitCode : STILL_ACTIVE;
    return TRUE;
}

namespace platform::test {
void SetThreadCreationFailure(bool fail) { g_FailCreation.store(fail); }
}  // namespace platform::test
