#include "runtime/timer_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/kernel/thread.h"
#include "platform/kernel/time.h"
#include "tests/support/wait_until.h"

using testing_support::WaitUntil;

namespace {

std::atomic<DWORD> g_Now{0};
DWORD FakeNow() { return g_Now; }

// Counts its calls and its destruction; may run an action of the test on each call.
class Counter : public function_callback {
public:
    explicit Counter(std::atomic<int>& calls, std::atomic<int>* destroyed = nullptr) : m_Calls(calls), m_Destroyed(destroyed) {}
    ~Counter() override
    {
        if (m_Destroyed) ++*m_Destroyed;
    }
    void operator()() override { ++m_Calls; }
    void inner_bind(void*) override {}

private:
    std::atomic<int>& m_Calls;
    std::atomic<int>* m_Destroyed;
};

template <class F>
class Action : public function_callback {
public:
    explicit Action(F f) : m_F(f) {}
    void operator()() override { m_F(); }
    void inner_bind(void*) override {}

private:
    F m_F;
};
template <class F>
function_callback* MakeAction(F f)
{
    return new Action<F>(f);
}

// The timer clock is injected; the thread's own sleeps stay on the real clock.
class TimerThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_Now = 1000;
        platform::SetTestClock(&FakeNow);
        m_Timers = std::make_unique<CTimerThread>();
    }
    void TearDown() override
    {
        m_Timers.reset();
        platform::SetTestClock(nullptr);
    }

    // Returns after one whole pass of the timer loop that saw the current clock: a marker timer added
    // now is visited after every timer added before it, in the same pass.
    void SyncPass()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_Timers->AddTimer(MakeAction([done] { *done = true; }), 0, 0, 1);
        ASSERT_TRUE(WaitUntil([&] { return done->load(); }));
    }
    void SetNowAndSync(DWORD now)
    {
        g_Now = now;
        SyncPass();
    }

    std::unique_ptr<CTimerThread> m_Timers;
};

}  // namespace

TEST_F(TimerThreadTest, RunsAtTheHighestPriority)
{
    EXPECT_TRUE(m_Timers->IsRunning());
    EXPECT_EQ(m_Timers->GetPriority(), THREAD_PRIORITY_HIGHEST);
}

TEST_F(TimerThreadTest, IdsStartAtTwoAndANullCallbackAddsNothing)
{
    std::atomic<int> calls{0};
    EXPECT_EQ(m_Timers->AddTimer(nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(m_Timers->AddTimer(new Counter(calls), 1000, 1000, 0), 2u);
    EXPECT_EQ(m_Timers->AddTimer(new Counter(calls), 1000, 1000, 0), 3u);
}

namespace {
// Derived, so it starts its thread itself once it is whole and stops it before it goes.
class TimerThreadNearTheLastId : public CTimerThread {
public:
    TimerThreadNearTheLastId() : CTimerThread(DeferredStart{})
    {
        {
            CCriticalLock lock(&m_TimerLock);
            m_IdCounter = 0xFFFFFFFC;
        }
        Start();
    }
    ~TimerThreadNearTheLastId() override { StopAndWait(); }
};
}  // namespace

TEST(TimerThreadIds, WrapToOneBeforeTheReservedIds)
{
    TimerThreadNearTheLastId timers;
    std::atomic<int> calls{0};
    EXPECT_EQ(timers.AddTimer(new Counter(calls), 100000, 100000, 0), 0xFFFFFFFDu);
    EXPECT_EQ(timers.AddTimer(new Counter(calls), 100000, 100000, 0), 1u);
    EXPECT_EQ(timers.AddTimer(new Counter(calls), 100000, 100000, 0), 2u);
}

TEST_F(TimerThreadTest, FiresAfterTheFirstDelayThenEveryInterval)
{
    std::atomic<int> calls{0};
    m_Timers->AddTimer(new Counter(calls), 100, 30, 0);
    SetNowAndSync(1099);
    EXPECT_EQ(calls, 0);
    SetNowAndSync(1100);
    EXPECT_EQ(calls, 1);
    SetNowAndSync(1129);
    EXPECT_EQ(calls, 1);
    SetNowAndSync(1130);  // one interval after the firing at 1100
    EXPECT_EQ(calls, 2);
    SetNowAndSync(1300);  // several intervals late: fires once, nothing is caught up
    EXPECT_EQ(calls, 3);
    SetNowAndSync(1329);  // the next interval counts from the late firing
    EXPECT_EQ(calls, 3);
    SetNowAndSync(1330);
    EXPECT_EQ(calls, 4);
}

TEST_F(TimerThreadTest, RepeatCountsFireThatManyTimes)
{
    for (DWORD repeat : {1u, 3u}) {
        std::atomic<int> calls{0}, destroyed{0};
        const DWORD id = m_Timers->AddTimer(new Counter(calls, &destroyed), 10, 10, repeat);
        for (int step = 1; step <= 5; ++step) SetNowAndSync(g_Now + 10);
        EXPECT_EQ(calls, static_cast<int>(repeat));
        EXPECT_EQ(destroyed, 1);  // removed and deleted once its count was reached
        m_Timers->RemoveTimer(id);  // gone already: nothing happens
    }
    std::atomic<int> calls{0};
    const DWORD id = m_Timers->AddTimer(new Counter(calls), 10, 10, 0);
    for (int step = 1; step <= 5; ++step) SetNowAndSync(g_Now + 10);
    EXPECT_EQ(calls, 5);
    m_Timers->RemoveTimer(id);
    SetNowAndSync(g_Now + 10);
    EXPECT_EQ(calls, 5);
}

TEST_F(TimerThreadTest, DelayZeroFiresInTheFirstPassAlsoWhenAddedByACallback)
{
    std::atomic<int> pass{0};
    std::atomic<int> parentPass{-1}, childPass{-1};
    m_Timers->AddTimer(MakeAction([&] { ++pass; }), 0, 0, 0);  // counts passes: due in every one
    CTimerThread* timers = m_Timers.get();
    m_Timers->AddTimer(MakeAction([&, timers] {
                           parentPass = pass.load();
                           timers->AddTimer(MakeAction([&] { childPass = pass.load(); }), 0, 0, 1);
                       }),
                       0, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return childPass != -1; }));
    EXPECT_EQ(childPass, parentPass);
    m_Timers->RemoveAllTimers();  // the pass counter fires in every pass and lives on this stack
}

TEST_F(TimerThreadTest, PausedTimeDoesNotCount)
{
    std::atomic<int> calls{0};
    const DWORD id = m_Timers->AddTimer(new Counter(calls), 100, 1000, 1);
    SetNowAndSync(1050);
    m_Timers->PauseTimer(id);
    SetNowAndSync(1100);
    m_Timers->PauseTimer(id);  // already paused: keeps the first pause's start
    SetNowAndSync(1200);
    EXPECT_EQ(calls, 0);  // due, but paused
    g_Now = 1250;
    m_Timers->ResumeTimer(id);  // paused for 200 ms
    m_Timers->ResumeTimer(id);  // running: nothing changes
    SetNowAndSync(1299);
    EXPECT_EQ(calls, 0);
    SetNowAndSync(1300);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerThreadTest, MeasuresAcrossTheWrapOfTheClock)
{
    g_Now = 0xFFFFFF00u;
    std::atomic<int> calls{0};
    m_Timers->AddTimer(new Counter(calls), 0x200, 0x200, 1);
    SetNowAndSync(0x000000FFu);
    EXPECT_EQ(calls, 0);
    SetNowAndSync(0x00000100u);
    EXPECT_EQ(calls, 1);
}

namespace {
// Removes its own timer and adds a new one, as the sound layer's loop watcher does.
class Replacer : public function_callback {
public:
    Replacer(CTimerThread* timers, std::atomic<DWORD>& ownId, std::atomic<DWORD>& newId, std::atomic<int>& newCalls,
             std::atomic<int>& destroyed)
        : m_Timers(timers), m_OwnId(ownId), m_NewId(newId), m_NewCalls(newCalls), m_Destroyed(destroyed)
    {
    }
    ~Replacer() override { ++m_Destroyed; }
    void operator()() override
    {
        m_Timers->RemoveTimer(m_OwnId);
        m_NewId = m_Timers->AddTimer(new Counter(m_NewCalls), 0, 10, 0);
    }
    void inner_bind(void*) override {}

private:
    CTimerThread* m_Timers;
    std::atomic<DWORD>& m_OwnId;
    std::atomic<DWORD>& m_NewId;
    std::atomic<int>& m_NewCalls;
    std::atomic<int>& m_Destroyed;
};
}  // namespace

TEST_F(TimerThreadTest, ACallbackCanReplaceItsOwnTimer)
{
    std::atomic<DWORD> firstId{0}, secondId{0};
    std::atomic<int> secondCalls{0}, firstDestroyed{0};
    firstId = m_Timers->AddTimer(new Replacer(m_Timers.get(), firstId, secondId, secondCalls, firstDestroyed), 10, 10, 0);
    SetNowAndSync(1010);
    SyncPass();  // the marker fired inside the pass; this one starts only after that pass has ended
    EXPECT_NE(secondId, 0u);
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(firstDestroyed, 1);  // deleted at the end of the pass that removed it
    EXPECT_EQ(secondCalls, 1);     // the new timer fired later in the same pass
}

TEST_F(TimerThreadTest, ARemovedTimerNeverFiresAgain)
{
    std::atomic<int> calls{0};
    const DWORD id = m_Timers->AddTimer(new Counter(calls), 0, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return calls > 2; }));
    m_Timers->RemoveTimer(id);
    const int seen = calls;
    SyncPass();
    SyncPass();
    EXPECT_EQ(calls, seen);
}

TEST_F(TimerThreadTest, RemoveAllTimersRemovesEveryTimer)
{
    std::atomic<int> calls{0}, destroyed{0};
    for (int i = 0; i < 5; ++i) m_Timers->AddTimer(new Counter(calls, &destroyed), 10, 10, 0);
    m_Timers->RemoveAllTimers();
    SetNowAndSync(2000);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(destroyed, 5);
}

namespace {
class ThreadProbe : public function_callback {
public:
    ThreadProbe(CThread* thread, std::atomic<int>* runningWhenDeleted) : m_Thread(thread), m_Seen(runningWhenDeleted) {}
    ~ThreadProbe() override
    {
        if (m_Thread->IsRunning()) ++*m_Seen;
    }
    void operator()() override {}
    void inner_bind(void*) override {}

private:
    CThread* m_Thread;
    std::atomic<int>* m_Seen;
};
}  // namespace

TEST(TimerThreadLifetime, DestroyingDeletesEveryCallbackBeforeTheThreadIsJoined)
{
    std::atomic<int> runningWhenDeleted{0};
    {
        auto timers = std::make_unique<CTimerThread>();
        for (int i = 0; i < 3; ++i) timers->AddTimer(new ThreadProbe(timers.get(), &runningWhenDeleted), 100000, 100000, 0);
    }
    EXPECT_EQ(runningWhenDeleted, 3);
}
