/*
 * Runs real threads through the Windows thread calls and checks their handles, ids, priorities,
 * suspend counts and failures. Most tests park a thread on the event in Shared, look at it while
 * it is certain to be running, then set the event and wait for the thread. That wait must come
 * before Shared goes out of scope, because its destructor closes the event the thread uses.
 */
#include "platform/kernel/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/kernel/error.h"
#include "platform/kernel/event.h"
#include "platform/kernel/handle.h"

namespace {

struct Shared {
    // Manual reset and unset at first: once set it stays set, so it does not matter whether
    // SetEvent comes before or after the thread reaches its wait.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> seenId{0};
    ~Shared() { CloseHandle(release); }
};

unsigned WaitThenAnswer42(void* p)
{
    auto* shared = static_cast<Shared*>(p);
    // Stored before the wait, so the id is there for any test that has seen the thread end.
    shared->seenId = GetCurrentThreadId();
    WaitForSingleObject(shared->release, INFINITE);
    return 42;
}

HANDLE Start(unsigned (*body)(void*), void* argument, unsigned* id = nullptr)
{
    // _beginthreadex answers an integer, with 0 for failure, which the cast turns into a null
    // handle the tests can check.
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, body, argument, 0, id));
}

}  // namespace

TEST(Threads, HandleIsSignalledWhenTheThreadEndsWithItsExitCode)
{
    Shared shared;
    unsigned id = 0;
    HANDLE thread = Start(&WaitThenAnswer42, &shared, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);

    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(shared.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(shared.seenId.load(), id);  // the id answered at creation is the thread's own
    EXPECT_TRUE(CloseHandle(thread));
}

namespace {
// Written by the ending thread and read by the test, hence atomic.
std::atomic<bool> g_DestructorRan{false};
struct Guard {
    ~Guard() { g_DestructorRan = true; }
};
unsigned EndEarly(void*)
{
    Guard guard;
    // Does not return, so the function needs no return statement; the destructor of guard runs
    // only if the call unwinds the stack.
    _endthreadex(7);
}
}  // namespace

TEST(Threads, EndThreadExEndsWithItsCodeAndUnwinds)
{
    HANDLE thread = Start(&EndEarly, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(g_DestructorRan);
    CloseHandle(thread);
}

TEST(Threads, IdsAreStableUniqueAndNeverReserved)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    std::set<DWORD> ids{mine};
    for (int i = 0; i < 16; ++i) {
        DWORD id = 0;
        // Joining inside the loop ends each thread before the next begins, which is just when a
        // system would be free to hand out an old id again. It also makes reading id after the
        // join free of a race.
        std::thread([&] { id = GetCurrentThreadId(); }).join();
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, 0xFFFFFFFFu);
        EXPECT_TRUE(ids.insert(id).second) << "id reused: " << id;
    }
}

TEST(Threads, PriorityIsRecordedAndOnlyKnownValuesAreTaken)
{
    Shared shared;
    HANDLE thread = Start(&WaitThenAnswer42, &shared);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    for (int priority : {THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST,
                         THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_NORMAL}) {
        EXPECT_TRUE(SetThreadPriority(thread, priority));
        EXPECT_EQ(GetThreadPriority(thread), priority);
    }
    // 3 and -3 lie just past the highest and lowest ordinary levels, 2 and -2; 16 and -16 lie just
    // past time critical and idle, 15 and -15.
    for (int bad : {3, -3, 16, -16, 100}) {
        EXPECT_FALSE(SetThreadPriority(thread, bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The last value accepted was NORMAL, so the refused ones have left no trace.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    SetEvent(shared.release);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(Threads, SuspendCountIsKeptButTheThreadRuns)
{
    Shared shared;
    HANDLE thread = Start(&WaitThenAnswer42, &shared);
    // Each call answers the count from before it: two suspends give 0 and 1 and leave 2, two
    // resumes give 2 and 1 and leave 0.
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(ResumeThread(thread), 0u);  // not below 0
    SetEvent(shared.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(Threads, BadHandlesAnswerTheErrorValues)
{
    HANDLE bad = reinterpret_cast<HANDLE>(0x40);
    DWORD code = 0;
    EXPECT_EQ(SuspendThread(bad), static_cast<DWORD>(-1));
    EXPECT_EQ(ResumeThread(bad), static_cast<DWORD>(-1));
    EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_FALSE(SetThreadPriority(bad, THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(GetExitCodeThread(bad, &code));
    // An event is a kernel object but no thread.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    CloseHandle(event);
}

TEST(Threads, CreationCanBeMadeToFail)
{
    // The switch is process-wide and must be turned off again before the next thread is made.
    // While it is on, the null argument is harmless, since WaitThenAnswer42 never runs to
    // dereference it.
    platform::test::SetThreadCreationFailure(true);
    unsigned id = 99;
    EXPECT_EQ(_beginthreadex(nullptr, 0, &WaitThenAnswer42, nullptr, 0, &id), 0u);
    platform::test::SetThreadCreationFailure(false);
    Shared shared;
    SetEvent(shared.release);
    HANDLE thread = Start(&WaitThenAnswer42, &shared);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
