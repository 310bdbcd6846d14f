/*
 * Counts the timer periods that callers hold open, without changing any clock, and reads the time
 * from a replaceable function. The period calls and the test switches share one state record and
 * hold its mutex while they use it. The clock pointer stays outside that record as an atomic, so
 * timeGetTime takes no lock here.
 */
#include "platform/winmm/winmm.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/kernel/time.h"

namespace {

constexpr UINT kRealMinimumPeriod = 1;
constexpr UINT kRealMaximumPeriod = 1000000;

struct PeriodState {
    std::mutex lock;
    UINT minimum = kRealMinimumPeriod;
    UINT maximum = kRealMaximumPeriod;
    bool failCaps = false;
    bool failBegin = false;
    std::map<UINT, unsigned> begun;  // period -> calls not yet ended
    platform::test::TimerPeriodCounters counters{};
};

PeriodState& State()
{
    static PeriodState* const state = new PeriodState;  // still used by exit-time destructors
    return *state;
}

std::atomic<DWORD (*)()> g_MultimediaClock{nullptr};

}  // namespace

DWORD timeGetTime()
{
    // Loaded once into a local, so that a reset to nullptr on another thread cannot fall between
    // the test and the call.
    if (DWORD (*clock)() = g_MultimediaClock.load(std::memory_order_acquire)) return clock();
    return GetTickCount();
}

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size)
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (caps == nullptr || size < sizeof(TIMECAPS) || state.failCaps) return TIMERR_NOCANDO;
    caps->wPeriodMin = state.minimum;
    caps->wPeriodMax = state.maximum;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period)
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // Both limits are inclusive: with the defaults 1 and 1000000 pass, 0 and 1000001 fail. A
    // refused call changes no counter.
    if (state.failBegin || period < state.minimum || period > state.maximum) return TIMERR_NOCANDO;
    ++state.begun[period];
    ++state.counters.beginCalls;
    state.counters.lastBegun = period;
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    auto it = state.begun.find(period);
    if (it == state.begun.end()) return TIMERR_NOCANDO;
    // After two begins of 5 the first end leaves a count of 1, the second erases the entry and a
    // third gets TIMERR_NOCANDO. The limits are not checked here, so a period begun before
    // SetTimerCaps narrowed them can still be ended.
    if (--it->second == 0) state.begun.erase(it);
    ++state.counters.endCalls;
    state.counters.lastEnded = period;
    return TIMERR_NOERROR;
}

namespace platform::test {

void SetTimerCaps(UINT minimumPeriod, UINT maximumPeriod)
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.minimum = minimumPeriod;
    state.maximum = maximumPeriod;
}

void SetTimerCapsFailure(bool fail)
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.failCaps = fail;
}

void SetTimerBeginPeriodFailure(bool fail)
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.failBegin = fail;
}

TimerPeriodCounters GetTimerPeriodCounters()
{
    PeriodState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.counters;
}

void SetMultimediaTestClock(DWORD (*clock)()) { g_MultimediaClock.store(clock, std::memory_order_release); }

}  // namespace platform::test
