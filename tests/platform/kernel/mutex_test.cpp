/*
 * Checks mutexes between threads, between several handles to one name, and between processes.
 * Ownership belongs to a thread, so a second wait by the owner merely nests; whenever a test needs
 * a competitor it uses WaitFromOtherThread or a forked peer. Named mutexes are backed by files in
 * a runtime folder, and some tests look at the place, permissions and removal of those files. The
 * tests across processes move in lockstep by signals, so that each side acts only when the other
 * has reached a known state.
 */
#include "platform/kernel/mutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_object_posix.h"
#include "tests/support/forked_peer.h"

namespace {

// Names unique to this test process, so that runs in parallel never meet.
std::string UniqueName(const char* what) { return std::string("zt-test-") + what + "-" + std::to_string(getpid()); }

// The thread is joined before returning, so the result is final, and with INFINITE the caller
// blocks as well. A mutex that was obtained is released at once, which leaves it free for the test
// and keeps the thread from ending as its owner.
DWORD WaitFromOtherThread(HANDLE mutex, DWORD ms)
{
    DWORD result = 0;
    std::thread([&] {
        result = WaitForSingleObject(mutex, ms);
        if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
    }).join();
    return result;
}

}  // namespace

TEST(Mutexes, RecursiveForTheOwnerAndExclusiveForOthers)
{
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        const std::string name = UniqueName("recursive");
        // TRUE makes the creating thread the owner at once, which is level 1.
        HANDLE mutex = CreateMutexA(nullptr, TRUE, named ? name.c_str() : nullptr);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // owner again: level 2
        EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_TIMEOUT);  // still held once
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_OBJECT_0);
        // Both levels are gone, so even the former owner may not release again.
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        CloseHandle(mutex);
    }
}

TEST(Mutexes, OnlyTheOwnerMayRelease)
{
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    // Starts as TRUE so that the FALSE expected below can only come from the other thread's call.
    BOOL released = TRUE;
    std::thread([&] { released = ReleaseMutex(mutex); }).join();
    EXPECT_FALSE(released);
    // The refused attempt must not have disturbed the real owner's hold.
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(Mutexes, SecondOpenOfANameReportsThatItExistedAndIsNotOwned)
{
    const std::string name = UniqueName("exists");
    HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE second = nullptr;
    DWORD error = 0;
    DWORD wait = 0;
    // The second open runs on another thread because the owner's own wait would succeed by
    // nesting. The error code is kept per thread, so it has to be read inside the thread too,
    // directly after the call.
    std::thread([&] {
        second = CreateMutexA(nullptr, TRUE, name.c_str());
        error = GetLastError();
        wait = WaitForSingleObject(second, 0);  // the first handle's owner still holds it
    }).join();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(wait, WAIT_TIMEOUT);

    // Both handles name one mutex: releasing through the first frees it for a waiter on the second.
    ReleaseMutex(first);
    EXPECT_EQ(WaitFromOtherThread(second, INFINITE), WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(second);

    // Once every handle is closed the name is free again.
    HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(Mutexes, ClosingTheLastHandleReleasesOwnership)
{
    const std::string name = UniqueName("close-owned");
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    // The mutex is closed while still owned, with no ReleaseMutex before it.
    CloseHandle(mutex);
    DWORD wait = 0;
    // Another thread tries it, so success cannot come from the first thread's ownership living on.
    std::thread([&] {
        HANDLE other = CreateMutexA(nullptr, FALSE, name.c_str());
        wait = WaitForSingleObject(other, 0);
        CloseHandle(other);
    }).join();
    EXPECT_EQ(wait, WAIT_OBJECT_0);
}

TEST(Mutexes, NamesOfAnyBytesAndLengthAreDistinct)
{
    const std::string base = UniqueName("names");
    std::string binary;
    // Starts at 1 because a zero byte would end the C string.
    for (int c = 1; c < 256; ++c) binary.push_back(static_cast<char>(c));
    const std::string names[] = {
        base + "/a/b",
        base + "\\a\\b",
        base + "_a_b",  // what a careless encoding would map both above to
        base + "../../etc/passwd",
        base + std::string(400, 'x'),
        base + std::string(400, 'x') + "y",  // differs only far beyond any readable prefix
        base + binary,
    };
    // All handles stay open until the loop is done, so two names that met would show up as
    // ERROR_ALREADY_EXISTS.
    HANDLE handles[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        handles[i] = CreateMutexA(nullptr, TRUE, names[i].c_str());
        ASSERT_NE(handles[i], nullptr) << i;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << i;  // no name collides with another
    }
    for (HANDLE h : handles) CloseHandle(h);
}

TEST(Mutexes, LockFilesArePrivateAndLiveInTheRuntimeFolder)
{
    char folder[] = "/tmp/zt-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_RUNTIME_DIR", folder, 1);  // before the first named object of this process

    const std::string name = UniqueName("files");
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(platform::named::RuntimeFolder(), std::string(folder) + "/zantorie");

    // The encoded name is the common stem of the files behind one mutex; the suffixes are added to
    // it below.
    const std::string base = platform::named::RuntimeFolder() + "/" + platform::named::EncodeName(name, "");
    struct stat st{};
    ASSERT_EQ(stat(platform::named::RuntimeFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((base + ".mutex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The last party to close removes what the name left behind.
    CloseHandle(mutex);
    EXPECT_NE(stat((base + ".mutex").c_str(), &st), 0);
    EXPECT_NE(stat((base + ".mutex-open").c_str(), &st), 0);
    // This file outlives the last close, and rmdir removes only empty folders, so it has to go
    // first.
    unlink((platform::named::RuntimeFolder() + "/guard.lock").c_str());
    rmdir(platform::named::RuntimeFolder().c_str());
    rmdir(folder);
}

TEST(Mutexes, AnUnsafeRuntimeFolderFallsBackToAPrivateOneInTmp)
{
    char folder[] = "/tmp/zt-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // mkdtemp creates the folder for its owner only, so the permissions are opened up afterwards.
    chmod(folder, 0777);  // anyone could plant files there
    setenv("XDG_RUNTIME_DIR", folder, 1);
    EXPECT_EQ(platform::named::RuntimeFolder(), "/tmp/zantorie-" + std::to_string(geteuid()));
    struct stat st{};
    // lstat does not follow links, so a link standing in for the folder would fail the directory
    // check.
    ASSERT_EQ(lstat(platform::named::RuntimeFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    // 077 selects the rights of group and others, none of which may be set.
    EXPECT_EQ(st.st_mode & 077, 0u);
    rmdir(folder);
}

TEST(Mutexes, ALockFileThatIsASymbolicLinkIsRefused)
{
    const std::string name = UniqueName("symlink");
    // The target does not exist beforehand, so finding it afterwards would prove that something
    // was created through the link.
    const std::string target = "/tmp/zt-symlink-target-" + std::to_string(getpid());
    const std::string link = platform::named::RuntimeFolder() + "/" + platform::named::EncodeName(name, "") + ".mutex-open";
    ASSERT_FALSE(platform::named::RuntimeFolder().empty());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, name.c_str()), nullptr);
    struct stat st{};
    EXPECT_NE(stat(target.c_str(), &st), 0);  // nothing was created through the link
    unlink(link.c_str());
}

TEST(MutexesAcrossProcesses, AHolderThatDiesReleasesTheMutex)
{
    const std::string name = UniqueName("dies");
    testing_support::ForkedPeer peer([&](testing_support::ForkedPeer& self) {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
        // The name must be new here, because only then does the TRUE above make the peer the
        // owner.
        if (!mutex || GetLastError() != ERROR_SUCCESS) return 1;
        self.Signal();
        self.Await();  // until killed
        return 0;
    });
    ASSERT_TRUE(peer.Started());
    // Waits until the peer owns the mutex; opening it earlier could make this process the first
    // owner instead.
    ASSERT_EQ(peer.AwaitSignal(), 'r');

    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // the peer has it open
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);

    // The peer dies without releasing or closing anything, so the ownership has to end with the
    // process itself.
    peer.Kill();
    // The long limit only bounds a failing run; the wait ends as soon as the mutex is free.
    EXPECT_EQ(WaitForSingleObject(mutex, 20000), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(MutexesAcrossProcesses, AWaiterInAnotherProcessGetsItWhenReleased)
{
    const std::string name = UniqueName("handover");
    // The peer is forked before the mutex exists, so it inherits no handle and must open the mutex
    // by name. Its exit codes 1 to 4 tell which step failed.
    testing_support::ForkedPeer peer([&](testing_support::ForkedPeer& self) {
        self.Await();  // the parent owns it now
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
        if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
        if (WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT) return 2;
        // Sent before the blocking wait, so the parent releases only after the peer has seen the
        // mutex as taken.
        self.Signal();
        if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 3;
        self.Signal('o');
        // The peer keeps the mutex until told otherwise, which gives the parent time to see its
        // own wait time out.
        self.Await();
        return ReleaseMutex(mutex) ? 0 : 4;
    });
    ASSERT_TRUE(peer.Started());
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    peer.Tell();
    ASSERT_EQ(peer.AwaitSignal(), 'r');
    EXPECT_TRUE(ReleaseMutex(mutex));
    ASSERT_EQ(peer.AwaitSignal(), 'o');  // the peer owns it now
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    peer.Tell();
    // Zero means that each of the peer's steps succeeded, including the final release, so the wait
    // below finds the mutex free.
    EXPECT_EQ(peer.Join(), 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 20000), WAIT_OBJECT_0);
    CloseHandle(mutex);
}
