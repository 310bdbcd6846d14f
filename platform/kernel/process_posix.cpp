/*
 * Turns a child process into a waitable object. CreateProcessHandle checks the pid and starts a
 * detached thread in Reap, which blocks until the child ends and passes its exit code to Finish,
 * and that wakes the waiters. The thread has its own reference, so the object lives until the
 * child is reaped even if the handle is closed earlier.
 */
#include "platform/kernel/process.h"

#include <cerrno>
#include <memory>
#include <pthread.h>
#include <sys/wait.h>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"

namespace {

class ProcessObject final : public platform::WaitableObject {
public:
    explicit ProcessObject(pid_t pid) : m_Pid(pid) {}

    bool IsReady(DWORD) const override { return m_Ended; }

    void Finish(DWORD exitCode)
    {
        // Both fields change under one lock, so a reader that sees m_Ended also sees the final
        // code.
        std::lock_guard<std::mutex> lock(platform::WaitLock());
        m_Ended = true;
        m_ExitCode = exitCode;
        NotifyWaiters();
    }

    const pid_t m_Pid;
    bool m_Ended = false;  // guarded by WaitLock()
    DWORD m_ExitCode = STILL_ACTIVE;
};

// One small thread per child blocks in waitpid, so that waiting needs no polling.
void* Reap(void* p)
{
    // Takes over the heap copy made by CreateProcessHandle and frees it when the thread ends.
    std::unique_ptr<std::shared_ptr<ProcessObject>> holder(static_cast<std::shared_ptr<ProcessObject>*>(p));
    ProcessObject& process = **holder;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(process.m_Pid, &status, 0);
    } while (result == -1 && errno == EINTR);
    // Stays 0 if waitpid fails; Finish still runs, so waiters are not left hanging. A child ended
    // by signal 9 gives 137.
    DWORD exitCode = 0;
    if (result == process.m_Pid) {
        if (WIFEXITED(status))
            exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    process.Finish(exitCode);
    return nullptr;
}

}  // namespace

namespace platform {

HANDLE CreateProcessHandle(int pid)
{
    siginfo_t info{};
    // WNOWAIT leaves a child that has already ended for Reap to collect, and WNOHANG keeps the
    // test from blocking on a running one.
    if (pid <= 0 || waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>(static_cast<pid_t>(pid));
    auto* holder = new std::shared_ptr<ProcessObject>(process);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &Reap, holder);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // No thread started, so nobody else will free it.
        delete holder;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::move(process));
}

}  // namespace platform

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode)
{
    auto process = platform::LookupHandleAs<ProcessObject>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    *exitCode = process->m_Ended ? process->m_ExitCode : STILL_ACTIVE;
    return TRUE;
}
