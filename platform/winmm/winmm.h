// The multimedia timer functions the system uses.
#pragma once

#include "platform/types.h"

using MMRESULT = UINT;
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

// The multimedia clock: the same clock as GetTickCount, in milliseconds, wrapping every 2^32 ms.
DWORD timeGetTime();

// The timer period. The clock here is always exact to the millisecond, so no period really changes
// anything: the capabilities answer a 1 ms minimum, and begun periods are only recorded.
// timeGetDevCaps answers TIMERR_NOCANDO for a null record or a size below sizeof(TIMECAPS);
// timeBeginPeriod for a period outside the capabilities; timeEndPeriod for a period not begun.
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

namespace platform::test {

// Capabilities that timeGetDevCaps answers from now on (the real ones: 1 and 1000000).
void SetTimerCaps(UINT minimumPeriod, UINT maximumPeriod);
// While set, timeGetDevCaps or timeBeginPeriod fail with TIMERR_NOCANDO.
void SetTimerCapsFailure(bool fail);
void SetTimerBeginPeriodFailure(bool fail);

// The timeBeginPeriod and timeEndPeriod calls that succeeded, and the last period of each.
struct TimerPeriodCounters {
    unsigned beginCalls;
    unsigned endCalls;
    UINT lastBegun;
    UINT lastEnded;
};
TimerPeriodCounters GetTimerPeriodCounters();

// A clock for timeGetTime alone (GetTickCount keeps its own), so that a test can tell which clock a
// reader uses; nullptr makes timeGetTime read GetTickCount's clock again.
void SetMultimediaTestClock(DWORD (*clock)());

}  // namespace platform::test
