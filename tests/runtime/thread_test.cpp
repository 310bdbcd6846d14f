/*
 * Drives CThread through starting, stopping, restarting, sleeping and failed creation, and
 * CThreadRegistry through waiting for and stopping all threads. The thread bodies count their
 * progress in atomics, which the test thread reads. Stop clears the running flag and cuts sleeps
 * short, while StopAndWait also joins, so counts read after it are final; before a join the tests
 * poll with WaitUntil.
 */
#include "runtime/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel/thread.h"
#include "tests/support/wait_until.h"

using testing_support::WaitUntil;

namespace {

// Far longer than any of these tests may take: a sleep that is not cut short fails them clearly.
constexpr DWORD kLongSleep = 60000;
// A third of kLongSleep, so even a single sleep that runs its full length breaks the limit.
constexpr auto kQuick = std::chrono::seconds(20);

auto Elapsed(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

// Works, then sleeps 50 ms, while running; after the loop it tries to sleep long several times.
class LoopingThread : public CThread {
public:
    void Run() override
    {
        ++runs;
        while (IsRunning()) {
            ++passes;
            Sleep(50);
        }
        // Several sleeps show that a stop is not used up by the first one it cuts short. If it
        // were, the rest would take a minute each.
        for (int i = 0; i < 3; ++i) Sleep(kLongSleep);
        ++endedRuns;
    }
    std::atomic<int> runs{0};
    std::atomic<int> passes{0};
    std::atomic<int> endedRuns{0};
};

}  // namespace

TEST(Thread, SleepReturnsAtOnceForZeroOrFromAnotherThread)
{
    LoopingThread thread;
    ASSERT_TRUE(thread.Start());
    const auto start = std::chrono::steady_clock::now();
    thread.Sleep(0);
    thread.Sleep(kLongSleep);  // not the thread itself
    EXPECT_LT(Elapsed(start), kQuick);
    thread.StopAndWait();
}

TEST(Thread, StopEndsALoopingBodyAndEveryLaterSleep)
{
    LoopingThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetThreadId(), CThread::NoThreadId);
    // Waiting for a pass makes sure the stop meets a body that is already in its loop.
    ASSERT_TRUE(WaitUntil([&] { return thread.passes > 0; }));
    const auto start = std::chrono::steady_clock::now();
    thread.Stop();
    // The flag is already cleared by Stop, yet this call must still join; otherwise the counts
    // below could be read too early.
    thread.StopAndWait();
    EXPECT_LT(Elapsed(start), kQuick);
    EXPECT_EQ(thread.endedRuns, 1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadId(), CThread::NoThreadId);
}

TEST(Thread, StartOnARunningThreadJoinsTheOldRunFirst)
{
    LoopingThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.endedRuns, 1);  // the first run had ended before the second began
    // Start may return before the new body has reached its first line, so the second run is polled
    // for, unlike the end of the first.
    EXPECT_TRUE(WaitUntil([&] { return thread.runs == 2; }));
    EXPECT_TRUE(thread.IsRunning());
    thread.StopAndWait();
    EXPECT_EQ(thread.endedRuns, 2);
}

TEST(Thread, AFailedStartLeavesTheThreadNotRunning)
{
    LoopingThread thread;
    platform::test::SetThreadCreationFailure(true);
    EXPECT_FALSE(thread.Start());
    // The switch must go back before the last Start below, which is expected to succeed.
    platform::test::SetThreadCreationFailure(false);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.runs, 0);
    thread.StopAndWait();  // nothing to join
    ASSERT_TRUE(thread.Start());  // and it can still be started
    thread.StopAndWait();
}

namespace {
class SelfStoppingThread : public CThread {
public:
    void Run() override
    {
        // Joining itself would never return, so on its own thread the call may only clear the
        // flag, which the next line confirms.
        StopAndWait();  // must not wait for itself
        stoppedItself = !IsRunning();
    }
    std::atomic<bool> stoppedItself{false};
};
}  // namespace

TEST(Thread, StopAndWaitOnTheThreadItselfOnlyStops)
{
    SelfStoppingThread thread;
    ASSERT_TRUE(thread.Start());
    thread.StopAndWait();  // the handle was kept for the owner to join
    EXPECT_TRUE(thread.stoppedItself);
}

namespace {
struct Work {
    std::atomic<int> calls{0};
    void Do() { ++calls; }
};
class CountingRun : public CThread {
public:
    void Run() override { ++runs; }
    std::atomic<int> runs{0};
};
}  // namespace

TEST(Thread, ARunnableReplacesTheBody)
{
    Work work;
    CountingRun thread;
    // The callback keeps a pointer to work, so work has to outlive the run; the join below sees to
    // that. The stop may arrive before the body begins, and the runnable must be called once all
    // the same.
    ASSERT_TRUE(thread.StartRunnable(create_member_function_callback(&work, &Work::Do)));
    thread.StopAndWait();
    EXPECT_EQ(work.calls, 1);
    EXPECT_EQ(thread.runs, 0);
    EXPECT_FALSE(thread.IsRunning());  // the thread clears its flag when its body returns
}

TEST(Thread, PriorityAndSuspensionNeedAThread)
{
    LoopingThread thread;
    EXPECT_EQ(thread.GetPriority(), 0);
    EXPECT_FALSE(thread.SetPriority(THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(thread.Suspend(), 0u);
    EXPECT_EQ(thread.Resume(), 0u);
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(thread.GetPriority(), THREAD_PRIORITY_HIGHEST);
    // Suspend and Resume return the suspend count from before the call, hence 0 and then 1. The
    // Resume is needed for the join below, which a suspended thread would hold up forever.
    EXPECT_EQ(thread.Suspend(), 0u);
    EXPECT_EQ(thread.Resume(), 1u);
    thread.StopAndWait();
}

TEST(ThreadRegistry, WaitAllEndedOnAnEmptyRegistryReturnsAtOnce)
{
    // Nothing is asserted: the test passes by returning.
    CThreadRegistry::GetInstance()->WaitAllEnded();
}

TEST(ThreadRegistry, WaitAllEndedReturnsOnceEveryThreadHasEnded)
{
    LoopingThread a, b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    std::atomic<bool> returned{false};
    // WaitAllEnded blocks its caller, so it runs on a helper thread while this one ends a and b in
    // turn. If the helper starts late and finds both already ended, it returns at once, which is
    // also correct.
    std::thread waiter([&] {
        CThreadRegistry::GetInstance()->WaitAllEnded();
        returned = true;
    });
    a.StopAndWait();
    EXPECT_FALSE(returned);  // b still runs
    b.StopAndWait();
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST(ThreadRegistry, StopAllAndWaitFromTheMainThreadStopsEveryThreadOnce)
{
    LoopingThread a, b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    EXPECT_TRUE(CThreadRegistry::GetInstance()->StopAllAndWait());
    EXPECT_EQ(a.endedRuns, 1);
    EXPECT_EQ(b.endedRuns, 1);
    // Both threads have already ended, and stopping them again through their owner must still
    // return.
    a.StopAndWait();
    b.StopAndWait();

    LoopingThread c;
    ASSERT_TRUE(c.Start());
    // c was started after the first call, so the registry no longer stops it and it has to be
    // stopped on its own.
    EXPECT_FALSE(CThreadRegistry::GetInstance()->StopAllAndWait());  // only the first call stops
    EXPECT_TRUE(c.IsRunning());
    c.StopAndWait();
}

namespace {
class StopperThread : public CThread {
public:
    // 0 means the call has not returned yet, so true and false are stored as 1 and 2 to tell the
    // three states apart.
    void Run() override { result = CThreadRegistry::GetInstance()->StopAllAndWait() ? 1 : 2; }
    std::atomic<int> result{0};
};
}  // namespace

TEST(ThreadRegistry, StopAllAndWaitFromARegisteredThreadReturnsWhenOnlyItIsLeft)
{
    LoopingThread a, b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    StopperThread stopper;
    ASSERT_TRUE(stopper.Start());
    // The stopper counts as a running thread itself while it waits, so waiting for none to be left
    // would never end. A result can appear only if the call leaves its own thread out.
    ASSERT_TRUE(WaitUntil([&] { return stopper.result != 0; }));
    EXPECT_EQ(stopper.result, 1);
    EXPECT_EQ(a.endedRuns, 1);
    EXPECT_EQ(b.endedRuns, 1);
    stopper.StopAndWait();
    a.StopAndWait();
    b.StopAndWait();
}
