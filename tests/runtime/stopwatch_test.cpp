/*
 * Runs CStopwatch on two injected clocks, the tick count and the multimedia clock, so that elapsed
 * times are exact numbers instead of ranges. Moving the clocks by different amounts reveals which
 * one a stopwatch reads. Tests that change what the timer offers, or that look at what happens at
 * exit, run their body in a child process and report the verdict through its exit code.
 */
#include "runtime/stopwatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

#include "platform/kernel/time.h"
#include "platform/winmm/winmm.h"

namespace {

// The clocks are injected as plain function pointers, which cannot carry state, so the readings
// live at namespace scope.
std::atomic<DWORD> g_Ticks{0};
std::atomic<DWORD> g_Multimedia{0};
DWORD Ticks() { return g_Ticks; }
DWORD Multimedia() { return g_Multimedia; }

// Both clocks are injected and advance together unless a test moves one alone.
class StopwatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTestClock(&Ticks);
        platform::test::SetMultimediaTestClock(&Multimedia);
    }
    void TearDown() override
    {
        platform::test::SetMultimediaTestClock(nullptr);
        platform::SetTestClock(nullptr);
    }
    static void SetNow(DWORD now) { g_Ticks = g_Multimedia = now; }
    static void Advance(DWORD ms)
    {
        g_Ticks += ms;
        g_Multimedia += ms;
    }
};

}  // namespace

TEST_F(StopwatchTest, OperationsFollowTheClock)
{
    enum Op { kNone, kRestart, kPause, kResume, kStop, kSetTime };
    // The clock advances first, then the operation runs, then GetTime is compared, so an advance
    // still counts under the state the previous step left.
    struct Step {
        DWORD advance;
        Op op;
        DWORD argument;
        bool check;  // GetTime is read only while running: a stopped watch's reading is not defined
        DWORD expected;
    };
    // The watch counts 30 + 20 = 50 before the pause, skips the 100 ms of the pause and reaches 55
    // after 5 more. The 7 ms before Stop count too, so Resume continues at 62 and the 50 ms spent
    // stopped are lost. SetTime replaces the reading with 500, which then runs on to 503.
    const Step steps[] = {
        {0, kRestart, 0, true, 0},   {30, kNone, 0, true, 30},   {20, kNone, 0, true, 50},  // still running
        {0, kPause, 0, false, 0},    {100, kResume, 0, true, 50}, {5, kNone, 0, true, 55},  // the pause does not count
        {7, kStop, 0, false, 0},     {50, kResume, 0, true, 62},  {0, kSetTime, 500, true, 500},
        {3, kNone, 0, true, 503},    {0, kRestart, 0, true, 0},
    };
    SetNow(1000);
    CStopwatch watch;
    for (const Step& step : steps) {
        Advance(step.advance);
        switch (step.op) {
        case kNone: break;
        case kRestart: watch.Restart(); break;
        case kPause: watch.Pause(); break;
        case kResume: watch.Resume(); break;
        case kStop: watch.Stop(); break;
        case kSetTime: watch.SetTime(step.argument); break;
        }
        if (step.check) {
            EXPECT_EQ(watch.GetTime(), step.expected) << "at clock " << g_Ticks;
        }
    }
}

TEST_F(StopwatchTest, IntervalsAcrossTheWrapOfTheClock)
{
    SetNow(0xFFFFFFF0u);
    CStopwatch watch;
    watch.Restart();
    Advance(0x30);  // the clock reads 0x20 now
    // The unsigned 32-bit difference 0x20 - 0xFFFFFFF0 is 0x30 again, so the interval survives the
    // wrap. A signed comparison of the two readings, or a wider subtraction, would break this.
    EXPECT_EQ(watch.GetTime(), 0x30u);
}

TEST_F(StopwatchTest, WithAFineTimerEveryStopwatchReadsTheMultimediaClock)
{
    SetNow(1000);
    CStopwatch watch;
    EXPECT_TRUE(CTimerResolution::IsPeriodSet());
    watch.Restart();
    // The clocks part here, so a reading of 40 can come only from the multimedia clock and 7 only
    // from the tick count.
    g_Multimedia += 40;
    g_Ticks += 7;
    EXPECT_EQ(watch.GetTime(), 40u);
    const auto counters = platform::test::GetTimerPeriodCounters();
    // The count must be 1 however many stopwatches earlier tests in the same process have built.
    EXPECT_EQ(counters.beginCalls, 1u);
    EXPECT_EQ(counters.lastBegun, 1u);  // the finest period the timer offers
}

TEST_F(StopwatchTest, WithoutAFineTimerStopwatchesReadTheTickCount)
{
    struct Case {
        const char* what;
        UINT minimumPeriod;
        bool capsFail;
        bool beginFails;
        unsigned beginCalls;
    };
    // All three rows expect the tick count as fallback. In the last one beginCalls stays 0 as
    // well, because a begin that fails is not counted.
    const Case cases[] = {
        {"minimum of 8 ms", 8, false, false, 0},
        {"caps fail", 1, true, false, 0},
        {"begin fails", 1, false, true, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a process of its own: the choice is made once per process.
        EXPECT_EXIT(
            {
                platform::test::SetTimerCaps(c.minimumPeriod, 1000);
                platform::test::SetTimerCapsFailure(c.capsFail);
                platform::test::SetTimerBeginPeriodFailure(c.beginFails);
                SetNow(1000);
                CStopwatch watch;
                watch.Restart();
                g_Ticks += 25;
                g_Multimedia += 99;
                const bool ok = !CTimerResolution::IsPeriodSet() && watch.GetTime() == 25 &&
                                platform::test::GetTimerPeriodCounters().beginCalls == c.beginCalls;
                _exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
    }
}

namespace {
// Registered before the holder is built, so it runs after the holder's exit-time destructor.
void ExpectPeriodEndedOnce()
{
    const auto counters = platform::test::GetTimerPeriodCounters();
    // Calling _exit inside an exit handler replaces the pending code 2 with 0 or 1. Had the
    // handler not run, the child would end with 2 and the test would fail too.
    _exit(counters.endCalls == 1 && counters.lastEnded == counters.lastBegun ? 0 : 1);
}
void ExpectNoPeriodEnded() { _exit(platform::test::GetTimerPeriodCounters().endCalls == 0 ? 0 : 1); }
}  // namespace

TEST(TimerResolution, ABegunPeriodIsEndedOnceAtExit)
{
    EXPECT_EXIT(
        {
            std::atexit(&ExpectPeriodEndedOnce);
            CStopwatch watch;
            std::exit(2);  // the handler above decides the exit code
        },
        testing::ExitedWithCode(0), "");
}

// A minimum period of 10 is too coarse for a period to be begun, so ending one at exit would have
// no begin to match.
TEST(TimerResolution, NoPeriodIsEndedWhenNoneWasBegun)
{
    EXPECT_EXIT(
        {
            std::atexit(&ExpectNoPeriodEnded);
            platform::test::SetTimerCaps(10, 1000);
            CStopwatch watch;
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}
