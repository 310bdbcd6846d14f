// Waitable handles of child processes (the shell's process launch makes them).
#pragma once

#include "platform/types.h"

namespace platform {

// A handle for the child process pid of this process: signalled when the child ends, which it also
// reaps (no zombie is left, even when the handle is closed first). Null with ERROR_INVALID_PARAMETER
// when pid is not a child of this process that can still be waited for.
HANDLE CreateProcessHandle(int pid);

}  // namespace platform

// STILL_ACTIVE while the child runs; then its exit status, or 128 + the signal that ended it.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
