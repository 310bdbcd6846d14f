// Mutexes, named or not. A named mutex is one object for every handle of this process that opened
// the name, and is shared with other processes of the same user through flock on lock files in the
// per-user runtime folder. It is recursive for its owning thread and exclusive between threads and
// processes; a holder process that dies releases it. Names may hold any bytes and be of any length.
#pragma once

#include "platform/types.h"

inline constexpr DWORD ERROR_NOT_OWNER = 288;
inline constexpr DWORD ERROR_TIMEOUT = 1460;

// A handle, with the last error ERROR_ALREADY_EXISTS when another handle (of this or another process)
// has the name open: then initialOwner is ignored and the caller does not own it; otherwise the last
// error is ERROR_SUCCESS and initialOwner makes the calling thread its owner. Null on failure (no
// private runtime folder, a lock file that is not ours, or a peer stalled inside its own create step:
// ERROR_TIMEOUT). Waiting on a mutex held by another process polls with a short sleep.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);

// Gives up one level of ownership; FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
