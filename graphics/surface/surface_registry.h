// The process-wide list of surfaces that rebuild themselves after a display change. Back ends with
// automatic restore on add themselves when created and remove themselves when released; the back
// buffer asks for every surface of its window to be restored when the desktop's depth changed.
#pragma once

#include <list>

#include "platform/types.h"
#include "runtime/lock.h"

class ISurface;

class CSurfaceRegistry {
public:
    static CSurfaceRegistry* GetInstance();

    // Appends {surface, owner}; nothing while a walk is running (the walked surface keeps its entry).
    static void Add(ISurface* surface, HWND owner);
    // Removes the first entry of the surface; nothing while a walk is running. True when the
    // surface's entry is gone or there was none, false when a running walk kept it.
    static bool Remove(ISurface* surface);
    // Restores every surface of the owner in list order: a restored one takes its own owner window
    // as its entry's, one that cannot be restored is released and dropped.
    static void RestoreAll(HWND owner);
    // Releases and drops every surface of the owner.
    static void ReleaseAll(HWND owner);

    // For tests: how many entries the owner has (every owner when all is true).
    static int Count(HWND owner, bool all = false);

    virtual ~CSurfaceRegistry();

private:
    struct Entry {
        ISurface* surface;
        HWND owner;
    };

    std::list<Entry> m_Entries;
    bool m_Busy = false;
    CCriticalSection m_Lock;
};
