/*
 * Checks the auto-reset and manual-reset event classes, alone and in arrays. Each event has a
 * signalled state, which waits test and may consume, and a separate flag, which Set and Reset
 * change, so the two can disagree.
 */
#include "runtime/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel/handle.h"

TEST(Event, TheFlagRecordsTheLastSetOrResetNotTheWaits)
{
    CEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    event.Set();
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);  // auto-reset: consumed
    EXPECT_TRUE(event.IsSet());              // but the flag stays
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, ManualEventStaysSignalledForEveryWaiterUntilReset)
{
    CManualEvent event;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(INFINITE) == WAIT_OBJECT_0) ++woken;
        });
    // One Set is enough for all three threads, even for one that begins to wait later.
    event.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    event.Reset();
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, CreateMakesANewEventOfTheSameKindAndKeepsTheFlag)
{
    CManualEvent event;
    event.Set();
    HANDLE old = event.GetHandle();
    event.Create();
    EXPECT_NE(event.GetHandle(), old);
    EXPECT_EQ(WaitForSingleObject(old, 0), WAIT_FAILED);  // the old one was closed
    // Flag and state differ here: IsSet remembers the earlier Set, while the new event has not
    // been signalled.
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);  // a new, non-signalled event
    event.Set();
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);  // still manual-reset

    event.Close();
    EXPECT_EQ(event.GetHandle(), nullptr);
    EXPECT_EQ(event.Wait(0), WAIT_FAILED);
}

TEST(Event, WaitForEventsOverAnArray)
{
    CEvent events[3];
    EXPECT_EQ(CEvent::WaitForEvents(3, events, FALSE, 0), WAIT_TIMEOUT);
    events[2].Set();
    // The result carries the index of the signalled event, and this wait resets that event.
    EXPECT_EQ(CEvent::WaitForEvents(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    events[0].Set();
    events[1].Set();
    // A wait for all that times out consumes nothing. Events 0 and 1 stay signalled, so setting
    // the third completes the next wait.
    EXPECT_EQ(CEvent::WaitForEvents(3, events, TRUE, 0), WAIT_TIMEOUT);  // the third was consumed
    std::thread setter([&] { events[2].Set(); });
    EXPECT_EQ(CEvent::WaitForEvents(3, events, TRUE, INFINITE), WAIT_OBJECT_0);
    setter.join();
}
