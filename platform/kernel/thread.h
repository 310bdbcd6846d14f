// Threads: creation through the runtime library's entry (_beginthreadex), waitable thread handles
// (signalled when the thread ends), thread ids, sleeping and priorities.
#pragma once

#include <cstdint>

#include "platform/types.h"

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Starts a thread running start(argument) at once and answers its handle (as an integer), or 0 with
// errno and the last error set. The new thread's id is stored in *threadId (when not null) before the
// thread runs. Threads always start running: initFlag must be 0. stackSize 0 is the default size.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlag, unsigned* threadId);

// Ends the calling thread with that exit code; destructors of the thread's stack frames run.
[[noreturn]] void _endthreadex(unsigned exitCode);

// A 32-bit id of the calling thread, unique in the process for the whole run, never 0 or 0xFFFFFFFF.
DWORD GetCurrentThreadId();

// Sleeps on the real clock; 0 gives up the rest of the time slice.
void Sleep(DWORD milliseconds);

// Threads cannot be suspended on this platform: the suspend count is kept and answered (the previous
// count, as the Windows calls do) but the thread keeps running. (DWORD)-1 for a bad handle.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// The priority is recorded and answered; it is also applied as the thread's nice value where the
// system allows it (raising it needs privileges, so a failure there is ignored). SetThreadPriority
// refuses values other than the THREAD_PRIORITY_* constants.
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);

// STILL_ACTIVE while the thread runs, then its exit code.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

namespace platform::test {
// While set, _beginthreadex fails as when the system has no resources for another thread.
void SetThreadCreationFailure(bool fail);
}  // namespace platform::test
