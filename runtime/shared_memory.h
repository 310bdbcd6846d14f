// Named memory backed by the page file, shared with another process (the script tool). The view may
// only be mapped while the named mutex "<name>MutexName" is held, so the two sides never touch the
// block at the same time: every access is one Map, the reads and writes, one Unmap.
#pragma once

#include <string>

#include "platform/types.h"
#include "runtime/mutex.h"

class CSharedMemory {
public:
    // Map waits at most this long for a peer holding the block's mutex; a peer stalled longer (or one
    // that never unmaps) makes Map fail rather than hang the caller.
    static constexpr DWORD MapLockTimeoutMs = 5000;

    CSharedMemory() = default;
    virtual ~CSharedMemory();

    // Creates the block of the 64-bit size, or opens it when it exists. False on failure (closed then).
    bool Create(const char* name, DWORD sizeLow, DWORD sizeHigh);
    // Opens a block that exists; false when nobody has it open.
    bool Open(const char* name);
    // Takes the block's mutex and maps the whole block; null when there is no block, the mutex could not
    // be had within the time-out, or the view could not be mapped. A view already mapped is given up first.
    void* Map();
    void Unmap();
    void Close();

    // The handle of the open block (0 when closed), for its size and the like.
    HANDLE GetHandle() const { return m_hMapping; }

    // Lets a test wait less than MapLockTimeoutMs.
    void SetMapLockTimeout(DWORD milliseconds) { m_MapLockTimeout = milliseconds; }

    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

private:
    std::string m_Name;
    HANDLE m_hMapping = nullptr;
    void* m_View = nullptr;
    CMutexLock m_MutexLock;
    DWORD m_MapLockTimeout = MapLockTimeoutMs;
};
