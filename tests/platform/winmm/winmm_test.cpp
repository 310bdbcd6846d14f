/*
 * Checks the timer capabilities, the begun timer periods and the millisecond clock, with test
 * hooks choosing the values and failures. The capabilities set by a hook govern both what
 * timeGetDevCaps reports and which periods timeBeginPeriod accepts. Periods are matched by value
 * and counted, so an end succeeds while a begin of that same value is outstanding.
 */
#include "platform/winmm/winmm.h"

#include <gtest/gtest.h>

#include "platform/kernel/time.h"

TEST(TimerCaps, AnswerAOneMillisecondMinimum)
{
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_GE(caps.wPeriodMax, caps.wPeriodMin);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof(caps)), TIMERR_NOCANDO);
    // A size one byte short of the structure is refused, just like the null pointer.
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps) - 1), TIMERR_NOCANDO);
}

TEST(TimerCaps, TestHooksChangeTheAnswer)
{
    platform::test::SetTimerCaps(10, 500);
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 10u);
    EXPECT_EQ(caps.wPeriodMax, 500u);
    EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOCANDO);  // below the minimum
    EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(10), TIMERR_NOERROR);

    platform::test::SetTimerCapsFailure(true);
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOCANDO);
    platform::test::SetTimerCapsFailure(false);
    platform::test::SetTimerBeginPeriodFailure(true);
    EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOCANDO);
}

TEST(TimerPeriods, BegunPeriodsAreCountedAndEndedOnlyOnce)
{
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);  // nothing begun
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(3), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(2), TIMERR_NOCANDO);  // never begun
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);  // both begun calls are ended
    // Refused calls leave the counters alone: of five timeEndPeriod calls three were refused, so
    // endCalls is 2. Period 3 is still begun here.
    const auto counters = platform::test::GetTimerPeriodCounters();
    EXPECT_EQ(counters.beginCalls, 3u);
    EXPECT_EQ(counters.endCalls, 2u);
    EXPECT_EQ(counters.lastBegun, 3u);
    EXPECT_EQ(counters.lastEnded, 1u);
}

namespace {
DWORD TickClock() { return 1000; }
DWORD MultimediaClock() { return 5000; }
}  // namespace

TEST(MultimediaClock, FollowsTheTickClockUnlessGivenItsOwn)
{
    platform::SetTestClock(&TickClock);
    EXPECT_EQ(timeGetTime(), 1000u);
    platform::test::SetMultimediaTestClock(&MultimediaClock);
    EXPECT_EQ(timeGetTime(), 5000u);
    // The separate clock changes timeGetTime alone, and taking it away brings back 1000.
    EXPECT_EQ(GetTickCount(), 1000u);
    platform::test::SetMultimediaTestClock(nullptr);
    EXPECT_EQ(timeGetTime(), 1000u);
    // The fixed clock is removed so that later readers of the tick clock do not get 1000.
    platform::SetTestClock(nullptr);
}
