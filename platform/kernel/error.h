// The calling thread's last-error value.
#pragma once

#include "platform/types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
