#include "platform/winmm/winmm.h"

#include "platform/kernel/time.h"

DWORD timeGetTime() { return GetTickCount(); }
