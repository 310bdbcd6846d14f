/*
 * Checks a named mutex and the lock built on it. The competing side runs in a second thread,
 * because a Windows mutex belongs to a thread and lets its owner in again, so a second attempt
 * from the same thread would prove nothing.
 */
#include "runtime/mutex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>

#include "platform/kernel/handle.h"

namespace {
// The process id keeps test runs at the same time from meeting on one name.
std::string UniqueName(const char* what) { return std::string("zt-rt-") + what + "-" + std::to_string(getpid()); }

bool LockFromOtherThread(const std::string& name, DWORD ms)
{
    bool locked = false;
    std::thread([&] {
        CMutexLock lock;
        locked = lock.Lock(name.c_str(), ms);
    }).join();
    // Read only after join(), so the thread has finished writing it.
    return locked;
}
}  // namespace

TEST(Mutex, CreateAnswersCreatedThenExisted)
{
    const std::string name = UniqueName("create");
    CMutex first;
    // 1 means created by this call, 2 that the name already existed.
    EXPECT_EQ(first.Create(name.c_str()), 1);
    int second = 0;
    DWORD wait = 0;
    std::thread([&] {
        CMutex other;
        second = other.Create(name.c_str());
        wait = other.Wait(0);
    }).join();
    EXPECT_EQ(second, 2);
    EXPECT_EQ(wait, WAIT_TIMEOUT);  // not owned: the first holder still has it

    first.Close();
    EXPECT_EQ(first.Wait(0), WAIT_FAILED);
    CMutex again;
    EXPECT_EQ(again.Create(name.c_str()), 1);  // closed by everyone: created anew
}

TEST(Mutex, WaitWithoutAMutexFails)
{
    CMutex mutex;
    EXPECT_EQ(mutex.Wait(0), WAIT_FAILED);
    // Must return at once; a real endless wait would hang the test.
    EXPECT_EQ(mutex.Wait(INFINITE), WAIT_FAILED);  // and does not claim to hold anything
}

TEST(MutexLock, LocksAFreshNameAtOnceAndExcludesOthers)
{
    const std::string name = UniqueName("lock");
    CMutexLock lock;
    EXPECT_TRUE(lock.Lock(name.c_str()));
    EXPECT_FALSE(LockFromOtherThread(name, 0));
    EXPECT_FALSE(LockFromOtherThread(name, 20));
    lock.Unlock();
    EXPECT_TRUE(LockFromOtherThread(name, 0));
}

TEST(MutexLock, ASecondLockerWaitsUntilTheHolderUnlocks)
{
    const std::string name = UniqueName("handover");
    CMutexLock holder;
    ASSERT_TRUE(holder.Lock(name.c_str()));
    bool locked = false;
    std::thread waiter([&] {
        CMutexLock lock;
        locked = lock.Lock(name.c_str());
    });
    // The waiter may reach Lock() before or after this call. It succeeds either way, so the test
    // does not depend on timing.
    holder.Unlock();
    waiter.join();
    EXPECT_TRUE(locked);
}
