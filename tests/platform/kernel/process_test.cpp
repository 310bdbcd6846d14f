/*
 * Checks that a child process can be waited on and asked for its exit code through a handle made
 * from its pid. The children block in Await, so the test decides when they end, by Tell or by a
 * signal. Waiting on the handle also reaps the child, which is why Join follows the wait.
 */
#include "platform/kernel/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "tests/support/forked_peer.h"

TEST(ProcessHandles, SignalledWhenTheChildEndsWithItsExitCode)
{
    testing_support::ForkedPeer peer([](testing_support::ForkedPeer& self) {
        self.Await();
        return 7;
    });
    ASSERT_TRUE(peer.Started());
    HANDLE process = platform::CreateProcessHandle(peer.Pid());
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);

    peer.Tell();
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 7u);
    // The handle reaped the child: nothing is left to wait for.
    int status = 0;
    // With WNOHANG, waitpid would answer 0 for a running child and the pid for one not yet reaped;
    // only -1 shows that there is no such child.
    EXPECT_EQ(waitpid(peer.Pid(), &status, WNOHANG), -1);
    peer.Join();  // already reaped: the peer must not signal a pid that may be reused
    CloseHandle(process);
}

TEST(ProcessHandles, AChildEndedByASignalAnswers128PlusTheSignal)
{
    testing_support::ForkedPeer peer([](testing_support::ForkedPeer& self) {
        self.Await();
        return 0;
    });
    HANDLE process = platform::CreateProcessHandle(peer.Pid());
    ASSERT_NE(process, nullptr);
    kill(peer.Pid(), SIGKILL);
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // SIGKILL is 9, so the code is 137, as a shell would report it.
    EXPECT_EQ(code, 128u + SIGKILL);
    peer.Join();
    CloseHandle(process);
}

TEST(ProcessHandles, OnlyChildrenOfThisProcessAreAccepted)
{
    EXPECT_EQ(platform::CreateProcessHandle(0), nullptr);
    EXPECT_EQ(platform::CreateProcessHandle(-1), nullptr);
    // This process exists but is not its own child, so a valid pid alone is not enough.
    EXPECT_EQ(platform::CreateProcessHandle(getpid()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x55), &code));
}
