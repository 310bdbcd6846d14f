/*
 * Keeps one count per thread under a shared lock, and calls COM only when a thread's count leaves
 * or returns to 0.
 */
#include "runtime/com_apartment.h"

#include "platform/com/com.h"
#include "runtime/lock.h"
#include "runtime/thread_value_map.h"

namespace {
// Built by static initialisation, before the application instance, and so detached at start-up.
CThreadValueMap<int> g_ComCounts;
CCriticalSection g_ComLock;
}  // namespace

bool ComInitialize()
{
    CCriticalLock lock(&g_ComLock);
    if (!g_ComCounts.Get()) g_ComCounts.Set(0);
    int* count = g_ComCounts.Get();
    // S_FALSE, COM already initialised on this thread, passes as success and is rightly balanced
    // by the later CoUninitialize.
    if (*count == 0 && FAILED(CoInitialize(nullptr))) {
        g_ComCounts.Remove();
        return false;
    }
    ++*count;
    return true;
}

void ComUninitialize()
{
    CCriticalLock lock(&g_ComLock);
    int* count = g_ComCounts.Get();
    if (!count) return;
    if (--*count == 0) {
        CoUninitialize();
        g_ComCounts.Remove();
    }
}
