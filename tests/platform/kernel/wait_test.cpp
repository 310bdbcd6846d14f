/*
 * Checks handles, events and the single and multiple waits on them, including mutexes and threads
 * as objects to wait for. A timeout of 0 is used throughout as a probe that answers the present
 * state without blocking. The probe is not neutral: a successful wait on an auto-reset event
 * consumes its signal, so the order of the checks within a test matters. Where threads take part,
 * they are joined or waited for before the handles they use are closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/kernel/error.h"
#include "platform/kernel/event.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/thread.h"
#include "tests/support/wait_until.h"

namespace {

HANDLE Event(bool manual, bool signalled) { return CreateEventA(nullptr, manual, signalled, nullptr); }

// Closes the handles of a test case at its end.
struct Handles {
    std::vector<HANDLE> list;
    // Hands its argument back, so that creating an object and registering it for closing fit in
    // one expression.
    HANDLE Add(HANDLE h)
    {
        list.push_back(h);
        return h;
    }
    ~Handles()
    {
        for (HANDLE h : list) CloseHandle(h);
    }
};

}  // namespace

TEST(Handles, BadOrClosedHandlesAreRefused)
{
    HANDLE event = Event(false, true);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(CloseHandle(event));

    // The first entry was valid until it was closed above; the others never came from a create
    // call.
    for (HANDLE bad : {event, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234)}) {
        // Clearing the last error first keeps the code left by an earlier call from passing for
        // the one expected here.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetEvent(bad));
    }
}

TEST(Handles, ANewObjectNeverGetsAClosedHandle)
{
    HANDLE first = Event(false, false);
    CloseHandle(first);
    HANDLE second = Event(false, false);
    // If the value were handed out again, the old handle would silently reach the new event and
    // the wait below would not fail.
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
    CloseHandle(second);
}

TEST(Events, ResetModesAndInitialState)
{
    // The four rows cover each pairing of reset mode and initial state; two waits in a row tell
    // the modes apart.
    struct Case {
        bool manual;
        bool initial;
        DWORD first;
        DWORD second;  // a wait right after the first
    };
    const Case cases[] = {
        {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT},  // the first wait consumes it
        {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0},  // stays signalled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
        HANDLE event = Event(c.manual, c.initial);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
        // From here on the initial state no longer matters: a set event passes one wait in either
        // mode.
        SetEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        // For an auto-reset event the wait above has already cleared the signal, so this changes
        // something only in the manual rows.
        ResetEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

TEST(Events, NamedEventsAreRefused)
{
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "name"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Events, ManualEventReleasesEveryWaiter)
{
    Handles h;
    HANDLE event = h.Add(Event(true, false));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) ++woken;
        });
    // Some threads may not have reached their wait yet. They still pass, because a manual event
    // stays set until it is reset.
    SetEvent(event);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 4);
}

TEST(Events, AutoEventReleasesOneWaiterPerSet)
{
    Handles h;
    HANDLE event = h.Add(Event(false, false));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) ++woken;
        });
    for (int expected = 1; expected <= 3; ++expected) {
        SetEvent(event);
        // An event holds one signal, not a count, so two sets in quick succession could release a
        // single thread and leave another waiting forever. Each set therefore waits until its
        // thread has counted itself.
        ASSERT_TRUE(testing_support::WaitUntil([&] { return woken == expected; }));
    }
    for (auto& t : waiters) t.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(Waits, TimeOutAfterTheTimeGiven)
{
    Handles h;
    HANDLE event = h.Add(Event(false, false));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    // Only the lower bound is checked; how much later the thread runs again is up to the
    // scheduler.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Waits, InfiniteWaitEndsWhenAnotherThreadSignals)
{
    Handles h;
    HANDLE event = h.Add(Event(false, false));
    // The signal may come before the wait begins. The event keeps it, so the wait ends in either
    // order.
    std::thread setter([&] { SetEvent(event); });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Waits, WaitAnyAnswersTheLowestReadyIndexAndTakesOnlyThatOne)
{
    Handles h;
    // The states are unset, set, set, so index 1 is the lowest that is ready.
    HANDLE events[3] = {h.Add(Event(false, false)), h.Add(Event(false, true)), h.Add(Event(false, true))};
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(events[2], 0), WAIT_OBJECT_0);  // not consumed by the first wait
    // Both signals have now been taken, one by each wait above, so nothing is left to find.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 10), WAIT_TIMEOUT);
}

TEST(Waits, WaitAllTakesAllOrNone)
{
    Handles h;
    HANDLE events[2] = {h.Add(Event(false, true)), h.Add(Event(false, false))};
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);  // still set: nothing was taken

    // The check above consumed this signal, so it has to be set again before both can be ready
    // together.
    SetEvent(events[0]);
    std::thread setter([&] { SetEvent(events[1]); });
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, INFINITE), WAIT_OBJECT_0);
    setter.join();
    // Both signals are gone, which shows that the successful wait took every object and not just
    // one.
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAllOverAMutexAndAnEventTakesBoth)
{
    Handles h;
    HANDLE objects[2] = {h.Add(CreateMutexA(nullptr, FALSE, nullptr)), h.Add(Event(false, true))};
    EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), WAIT_OBJECT_0);
    DWORD seen = 0;
    // The probe needs a thread of its own, because the owner of a mutex may take it again and
    // would not time out.
    std::thread([&] { seen = WaitForSingleObject(objects[0], 0); }).join();
    EXPECT_EQ(seen, WAIT_TIMEOUT);  // the mutex is owned by this thread now
    EXPECT_TRUE(ReleaseMutex(objects[0]));
}

TEST(Waits, InvalidArgumentsFail)
{
    Handles h;
    // Manual and already set, so that a wait which fails here cannot be failing for want of a
    // signal, and one that succeeds leaves the event set for the next line.
    HANDLE event = h.Add(Event(true, true));
    HANDLE twice[2] = {event, event};
    HANDLE withBad[2] = {event, reinterpret_cast<HANDLE>(0x10)};
    // One more handle than a single wait may take.
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event);

    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);  // wait-any may name one twice
    SetLastError(ERROR_SUCCESS);
    // The event at index 0 is ready, yet the bad handle after it makes the whole call fail.
    EXPECT_EQ(WaitForMultipleObjects(2, withBad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Waits, WaitAnyOverAnEventAndAThread)
{
    Handles h;
    HANDLE release = h.Add(Event(true, false));
    HANDLE idle = h.Add(Event(true, false));
    // Captures nothing, so it converts to the function pointer _beginthreadex takes; the event to
    // wait for arrives as the argument.
    auto body = [](void* p) -> unsigned {
        WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
        return 0;
    };
    HANDLE thread = h.Add(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, body, release, 0, nullptr)));
    HANDLE objects[2] = {idle, thread};
    EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(release);
    // The idle event is never set, so only the end of the thread, at index 1, can finish this
    // wait.
    EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
}
