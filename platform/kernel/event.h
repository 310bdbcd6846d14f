// Events: manual- or auto-reset, waited on with WaitForSingleObject / WaitForMultipleObjects
// (platform/kernel/handle.h) and closed with CloseHandle. Only unnamed events exist.
#pragma once

#include "platform/types.h"

// A name is refused (null, ERROR_NOT_SUPPORTED): nothing in the system shares an event by name.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
