// Waiting on a condition in tests, with a generous time-out instead of a fixed sleep.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Polls the condition until it holds; false when it still does not after the time-out.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace testing_support
