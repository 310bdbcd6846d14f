// Critical sections: re-entrant for the owning thread.
#pragma once

#include "platform/types.h"

// Declares the critical section calls over an opaque 64-byte block aligned to 8, so callers depend
// on its size and alignment but not on its contents.
struct CRITICAL_SECTION {
    alignas(8) unsigned char opaque[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
