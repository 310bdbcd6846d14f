/*
 * Serves the millisecond tick count from the monotonic clock, or from a replacement held in an
 * atomic pointer.
 */
#include "platform/kernel/time.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {
std::atomic<ClockFunction> g_testClock{nullptr};
}

DWORD MonotonicMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Summed in 64 bits, so only the cast below wraps: 4,294,967 s and 300 ms give 4.
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

void SetTestClock(ClockFunction clock) { g_testClock.store(clock, std::memory_order_release); }

}  // namespace platform

DWORD GetTickCount()
{
    if (platform::ClockFunction clock = platform::g_testClock.load(std::memory_order_acquire)) return clock();
    return platform::MonotonicMilliseconds();
}
