/*
 * Checks storage that holds one value per thread, and COM initialisation that counts nested calls
 * per thread. The map tests share one map between two threads, then compare maps built before and
 * after the start-up callbacks run. The COM tests set the calling thread's nesting depth against
 * totals taken over all threads. Those totals are expected as absolute numbers, so each COM test
 * needs them to start at zero.
 */
#include "runtime/thread_value_map.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/com/com.h"
#include "runtime/app_instance.h"
#include "runtime/com_apartment.h"

TEST(ThreadValueMap, EachThreadHasItsOwnValue)
{
    CThreadValueMap<int> map;
    EXPECT_EQ(map.Get(), nullptr);
    map.Set(5);
    ASSERT_NE(map.Get(), nullptr);
    EXPECT_EQ(*map.Get(), 5);
    int* mine = map.Get();
    map.Set(6);
    EXPECT_EQ(map.Get(), mine);  // overwritten in place
    EXPECT_EQ(*mine, 6);

    // Starts as a non-null dummy that is never dereferenced, so the nullptr found later proves
    // that the thread really wrote it.
    int* seen = reinterpret_cast<int*>(1);
    std::thread([&] {
        seen = map.Get();
        map.Set(9);
        map.Remove();
        map.Remove();  // nothing left: nothing happens
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(*map.Get(), 6);

    map.Clear();
    EXPECT_EQ(map.Get(), nullptr);
}

TEST(ThreadValueMap, MapsBuiltBeforeStartUpAreDetachedAndLeaveTheRegistryAlone)
{
    CThreadValueMapRegistry* registry = CThreadValueMapRegistry::GetInstance();
    auto* early = new CThreadValueMap<int>;
    EXPECT_TRUE(registry->IsRegistered(early));

    CAppCallbacks::GetInstance()->RunStartup();  // what the application instance does when built

    // Built after start-up ran, so its destructor takes it out of the registry; early was built
    // before and stays listed. The deleted pointers serve only as keys for the lookup.
    auto* late = new CThreadValueMap<int>;
    delete late;
    EXPECT_FALSE(registry->IsRegistered(late));  // unregistered itself
    delete early;
    EXPECT_TRUE(registry->IsRegistered(early));  // detached: left alone
}

TEST(ComApartment, NestedInitialisationsInitialiseAndUninitialiseOnce)
{
    EXPECT_TRUE(ComInitialize());
    EXPECT_TRUE(ComInitialize());
    EXPECT_EQ(platform::test::GetComInitializations(), 1u);
    ComUninitialize();
    EXPECT_EQ(platform::test::GetComUninitializations(), 0u);
    ComUninitialize();
    EXPECT_EQ(platform::test::GetComUninitializations(), 1u);
    EXPECT_EQ(platform::GetComInitializeDepth(), 0u);
    ComUninitialize();  // unmatched: nothing happens
    EXPECT_EQ(platform::test::GetComUninitializations(), 1u);
}

TEST(ComApartment, EachThreadUninitialisesOnItsOwnLastCall)
{
    ASSERT_TRUE(ComInitialize());
    std::thread([] {
        EXPECT_TRUE(ComInitialize());
        ComUninitialize();
        EXPECT_EQ(platform::GetComInitializeDepth(), 0u);
    }).join();
    // One real initialisation per thread gives 2, while only the worker has reached depth 0, which
    // gives 1.
    EXPECT_EQ(platform::test::GetComInitializations(), 2u);
    EXPECT_EQ(platform::test::GetComUninitializations(), 1u);
    EXPECT_EQ(platform::GetComInitializeDepth(), 1u);  // this thread's is untouched
    ComUninitialize();
    EXPECT_EQ(platform::test::GetComUninitializations(), 2u);
}

TEST(ComApartment, AFailedInitialisationCountsNothingAndIsTriedAgain)
{
    platform::test::SetCoInitializeFailure(true);
    EXPECT_FALSE(ComInitialize());
    platform::test::SetCoInitializeFailure(false);
    ComUninitialize();  // nothing was counted
    EXPECT_EQ(platform::test::GetComUninitializations(), 0u);
    EXPECT_TRUE(ComInitialize());
    EXPECT_EQ(platform::test::GetComInitializations(), 1u);
    ComUninitialize();
    EXPECT_EQ(platform::test::GetComUninitializations(), 1u);
}
