#include "runtime/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Records Enter/Leave calls to check what the scoped lock does with its lock.
class CountingLock : public ILock {
public:
    void Enter() override { ++entered; }
    void Leave() override { ++left; }
    int entered = 0;
    int left = 0;
};

}  // namespace

TEST(CriticalLock, NullLockOnlyCounts)
{
    CCriticalLock lock(nullptr);
    lock.Enter();
    lock.Leave();
    lock.Leave();
    lock.Leave();  // unbalanced: reset to 0, nothing happens
}

TEST(CriticalLock, LeaveThenEnterEndsBalanced)
{
    CountingLock inner;
    {
        CCriticalLock lock(&inner);
        lock.Leave();
        lock.Enter();
        lock.Enter();
        EXPECT_EQ(inner.entered, 3);
        EXPECT_EQ(inner.left, 1);
    }
    EXPECT_EQ(inner.left, 3);
}

TEST(CriticalLock, ScopeThatLeftEverythingLeavesNothingMore)
{
    CountingLock inner;
    {
        CCriticalLock lock(&inner);
        lock.LeaveAll();
        lock.Leave();
    }
    EXPECT_EQ(inner.entered, 1);
    EXPECT_EQ(inner.left, 1);
}

TEST(CriticalSection, CountsNestingAndIgnoresUnbalancedLeave)
{
    CCriticalSection cs;
    cs.Leave();
    EXPECT_EQ(cs.GetEnterCount(), 0);
    cs.Enter();
    cs.Enter();
    EXPECT_EQ(cs.GetEnterCount(), 2);
    cs.LeaveAll();
    EXPECT_EQ(cs.GetEnterCount(), 0);

    // The OS lock was really released: another thread can take it now.
    std::atomic<bool> took{false};
    std::thread([&] { cs.Enter(); took = true; cs.Leave(); }).join();
    EXPECT_TRUE(took);
}

TEST(CriticalSection, ExcludesOtherThreads)
{
    CCriticalSection cs;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CCriticalLock lock(&cs);
                CCriticalLock again(&cs);  // re-entrant on the owning thread
                ++counter;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 80000);
}

TEST(CriticalSection, DestroyedWhileEnteredIsLeftFirst)
{
    auto* cs = new CCriticalSection;
    cs->Enter();
    cs->Enter();
    cs->Enter();
    delete cs;  // would fail to destroy a locked mutex (and trip the sanitizers) if not left three times
}

namespace {

std::atomic<int> g_constructed{0};

struct Slow {
    Slow()
    {
        ++g_constructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Slow()
    {
        // At exit the singleton lock must still be usable.
        CCriticalLock lock(GetSingletonLock());
    }
};

}  // namespace

TEST(LazySingleton, ConcurrentFirstCallsBuildOnce)
{
    GetSingletonLock();  // built on the main thread first, as at start-up
    std::vector<std::thread> threads;
    std::atomic<Slow*> seen[8] = {};
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = CLazySingleton<Slow>::GetInstance(); });
    for (auto& th : threads) th.join();
    for (auto& s : seen) EXPECT_EQ(s.load(), seen[0].load());
    EXPECT_EQ(g_constructed, 1);
}
