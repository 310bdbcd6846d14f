// Millisecond clocks. Both read one monotonic clock and wrap every 2^32 ms; a test can replace it.
#pragma once

#include "platform/types.h"

DWORD GetTickCount();

namespace platform {

// The clock behind GetTickCount and timeGetTime. Tests install their own; nullptr restores the real one.
using ClockFunction = DWORD (*)();
void SetTestClock(ClockFunction clock);

// The real monotonic clock in milliseconds, truncated to 32 bits, whatever clock is installed.
DWORD MonotonicMilliseconds();

}  // namespace platform
