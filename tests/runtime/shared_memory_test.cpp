/*
 * Exercises CSharedMemory, a named block whose mutex is held from Map to Unmap, first within one
 * process and then against a forked peer. Block names combine a label with the process id, so
 * parallel runs do not meet in the same block. Whether the mutex is held is probed from outside,
 * by trying to lock it from another thread. The peer tests advance in lockstep through Signal and
 * AwaitSignal one way and Tell and Await the other, so a check runs while the peer is in a known
 * state.
 */
#include "runtime/shared_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/kernel/file_mapping.h"
#include "runtime/mutex.h"
#include "tests/support/forked_peer.h"

namespace {
std::string UniqueName(const char* what) { return std::string("zt-shm-") + what + "-" + std::to_string(getpid()); }

// Tries the block's mutex with a zero timeout and reports whether it could be taken. The attempt
// needs a thread of its own: a Windows mutex belongs to a thread and its owner can take it again,
// so a probe on the mapping thread would succeed even while the block is mapped.
bool MutexFreeForOthers(const std::string& name)
{
    bool locked = false;
    std::thread([&] {
        CMutexLock lock;
        locked = lock.Lock((name + "MutexName").c_str(), 0);
    }).join();
    return locked;
}
}  // namespace

TEST(SharedMemory, MapHoldsTheMutexUntilUnmap)
{
    const std::string name = UniqueName("map");
    CSharedMemory memory;
    ASSERT_TRUE(memory.Create(name.c_str(), 1024, 0));
    EXPECT_EQ(platform::GetFileMappingSize(memory.GetHandle()), 1024u);
    auto* view = static_cast<char*>(memory.Map());
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "block");
    EXPECT_FALSE(MutexFreeForOthers(name));

    // A second Map gives up the first view and the mutex, then takes both again.
    auto* again = static_cast<char*>(memory.Map());
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "block");
    EXPECT_FALSE(MutexFreeForOthers(name));

    memory.Unmap();
    EXPECT_TRUE(MutexFreeForOthers(name));
    memory.Close();
    EXPECT_EQ(memory.GetHandle(), nullptr);
    EXPECT_EQ(memory.Map(), nullptr);  // no block
}

TEST(SharedMemory, OpenFindsOnlyABlockThatExists)
{
    const std::string name = UniqueName("open");
    CSharedMemory reader;
    EXPECT_FALSE(reader.Open(name.c_str()));

    CSharedMemory writer;
    ASSERT_TRUE(writer.Create(name.c_str(), 600, 0));
    std::strcpy(static_cast<char*>(writer.Map()), "hello");
    writer.Unmap();

    ASSERT_TRUE(reader.Open(name.c_str()));
    EXPECT_STREQ(static_cast<char*>(reader.Map()), "hello");
    reader.Unmap();
}

TEST(SharedMemory, MapGivesUpOnAPeerThatNeverUnmaps)
{
    const std::string name = UniqueName("stalled");
    testing_support::ForkedPeer peer([&](testing_support::ForkedPeer& self) {
        CSharedMemory memory;
        if (!memory.Create(name.c_str(), 1024, 0) || !memory.Map()) return 1;
        self.Signal();
        self.Await();  // stalls with the block mapped
        memory.Unmap();
        self.Signal();
        self.Await();
        return 0;
    });
    ASSERT_TRUE(peer.Started());
    ASSERT_EQ(peer.AwaitSignal(), 'r');

    CSharedMemory memory;
    ASSERT_TRUE(memory.Open(name.c_str()));
    // The peer holds the mutex and waits to be told, so without a bounded wait the next Map and
    // the peer would wait for each other.
    memory.SetMapLockTimeout(50);
    EXPECT_EQ(memory.Map(), nullptr);
    EXPECT_FALSE(MutexFreeForOthers(name));  // the peer still holds it

    peer.Tell();  // the peer unmaps
    // The peer signals only after its Unmap, so the Map below cannot run into a mutex that is
    // still held.
    ASSERT_EQ(peer.AwaitSignal(), 'r');
    EXPECT_NE(memory.Map(), nullptr);
    memory.Unmap();
    peer.Tell();
    EXPECT_EQ(peer.Join(), 0);
}

TEST(SharedMemory, APeerThatDiesWhileMappedCountsAsReleased)
{
    const std::string name = UniqueName("dead");
    testing_support::ForkedPeer peer([&](testing_support::ForkedPeer& self) {
        CSharedMemory memory;
        if (!memory.Create(name.c_str(), 1024, 0) || !memory.Map()) return 1;
        self.Signal();
        self.Await();
        return 0;
    });
    ASSERT_TRUE(peer.Started());
    ASSERT_EQ(peer.AwaitSignal(), 'r');
    CSharedMemory memory;
    ASSERT_TRUE(memory.Create(name.c_str(), 1024, 0));  // opens the peer's block
    // The peer is parked in Await with the block mapped, so it dies without calling Unmap. Map
    // must then succeed rather than wait for an owner that is gone.
    peer.Kill();
    EXPECT_NE(memory.Map(), nullptr);
}
