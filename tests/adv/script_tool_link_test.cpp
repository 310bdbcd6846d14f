/*
 * Checks the shared block between the game and the script tool from both ends. CScriptToolLink
 * plays the game, while a ForkedPeer or a second interface in the same process plays the tool or a
 * monitor; all find the block by name. The two sides take turns: the peer uses Signal and Await,
 * the test AwaitSignal and Tell. A link attaches only if the command line holds
 * SCRIPT_TOOL_EXECUTE, so a CommandLine is built before Attach is called.
 */
#include "adv/script_tool_link.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/kernel/system.h"
#include "runtime/app_instance.h"
#include "runtime/shared_memory.h"
#include "tests/support/forked_peer.h"

using testing_support::ForkedPeer;

namespace {

// The process id keeps test runs at the same time apart. Tests build the name before starting the
// peer, so both ends use the same string and not one made from the peer's own id.
std::string UniqueName(const char* what) { return std::string("zt-tool-") + what + "-" + std::to_string(getpid()); }

// Builds the application instance with the command line, as the entry point does.
class CommandLine {
public:
    explicit CommandLine(const std::string& line)
    {
        platform::SetCommandLine(line);
        m_Instance = new CAppInstance(nullptr, nullptr, nullptr, 1);
    }
    ~CommandLine() { delete m_Instance; }

private:
    CAppInstance* m_Instance;
};

}  // namespace

TEST(ScriptToolLink, TheGameRunsWhatTheToolNamesAndReportsBack)
{
    const std::string name = UniqueName("run");
    ForkedPeer tool([&](ForkedPeer& self) {
        CScriptToolHostInterface host(name.c_str());
        // Each failing step returns its own code, so the value from Join tells where the tool
        // stopped; 0 means all its checks held.
        if (!host.Lock()) return 10;
        host.SetStartMode(1);
        host.SetScenarioPath("scr\\test.scr");
        host.SetFlowPath("cfg\\flow\\main.scr");
        host.Unlock();
        // Sent only after Unlock, so the game does not meet a held lock when it attaches.
        self.Signal();
        self.Await();  // the game has attached and reported
        if (!host.Lock()) return 11;
        const bool reported = host.IsPresent(1) && host.GetAttached() == 1 && host.GetScenarioCommandId() == 42 &&
                              host.GetEnded() == 0;
        host.Unlock();
        if (!reported) return 12;
        self.Signal();
        self.Await();  // the game has ended
        if (!host.Lock()) return 13;
        // Destroying the attached link is enough to report the end: both flags are set and the
        // game's view, 1, is gone, while the tool's own view, 0, remains.
        const bool ended = !host.IsPresent(1) && host.GetEnded() == 1 && host.GetEnded2() == 1 && host.IsPresent(0);
        host.Unlock();
        return ended ? 0 : 14;
    });
    ASSERT_TRUE(tool.Started());
    ASSERT_EQ(tool.AwaitSignal(), 'r');

    CommandLine line("zantorie SCRIPT_TOOL_EXECUTE");
    {
        CScriptToolLink link(name.c_str());
        link.Attach();
        ASSERT_TRUE(link.IsAttached());
        EXPECT_EQ(link.GetStartMode(), 1);
        EXPECT_EQ(link.GetScenarioPath(), "scr\\test.scr");
        EXPECT_EQ(link.GetFlowPath(), "cfg\\flow\\main.scr");
        link.SetScenarioCommandId(42);
        tool.Tell();
        // Keeps the link alive until the tool has checked it. Leaving this block sooner could show
        // the tool the end flags while it still expects 0.
        ASSERT_EQ(tool.AwaitSignal(), 'r');
    }
    tool.Tell();
    EXPECT_EQ(tool.Join(), 0);
}

TEST(ScriptToolLink, WithoutTheArgumentTheLinkStaysDetached)
{
    const std::string name = UniqueName("detached");
    CommandLine line("zantorie");
    // Created outside the link's block so that it can still read the shared fields after the link
    // is gone.
    CScriptToolMonitorInterface monitor(name.c_str());
    {
        CScriptToolLink link(name.c_str());
        link.Attach();
        EXPECT_FALSE(link.IsAttached());
        // Calls on a detached link change nothing: the monitor below reads id 0, an empty path and
        // no end.
        link.SetScenarioCommandId(5);
        link.SetFlowPath("x");
        link.NotifyEnd();
        EXPECT_EQ(link.GetStartMode(), 0);
        EXPECT_EQ(link.GetScenarioPath(), "");

        ASSERT_TRUE(monitor.Lock());
        EXPECT_TRUE(monitor.IsPresent(1));  // the game's view exists all the same
        EXPECT_EQ(monitor.GetAttached(), 0);
        EXPECT_EQ(monitor.GetScenarioCommandId(), 0);
        EXPECT_EQ(monitor.GetFlowPath(), "");
        monitor.Unlock();
    }
    ASSERT_TRUE(monitor.Lock());
    EXPECT_FALSE(monitor.IsPresent(1));
    EXPECT_EQ(monitor.GetEnded(), 0);  // a detached game does not report an end
    EXPECT_EQ(monitor.GetEnded2(), 0);
    monitor.Unlock();
}

TEST(ScriptToolLink, ABlockTooSmallIsRefused)
{
    const std::string name = UniqueName("small");
    CSharedMemory small;
    // Takes the name first with only 100 bytes, less than a single path of up to 259 bytes needs,
    // so the link and the monitor both meet this block and cannot use it.
    ASSERT_TRUE(small.Create(name.c_str(), 100, 0));
    CommandLine line("zantorie SCRIPT_TOOL_EXECUTE");
    CScriptToolLink link(name.c_str());
    link.Attach();
    EXPECT_FALSE(link.IsAttached());
    CScriptToolMonitorInterface monitor(name.c_str());
    EXPECT_FALSE(monitor.Lock());
    EXPECT_EQ(monitor.GetStartMode(), 0);
}

TEST(ScriptToolLink, ALockHeldByAStalledToolTimesOut)
{
    const std::string name = UniqueName("stalled");
    ForkedPeer tool([&](ForkedPeer& self) {
        // Waits until the link exists and has its short time-out before taking the lock.
        self.Await();
        CScriptToolHostInterface host(name.c_str());
        if (!host.Lock()) return 10;
        self.Signal();
        self.Await();  // stalls while holding the block
        host.Unlock();
        self.Signal();
        self.Await();
        return 0;
    });
    ASSERT_TRUE(tool.Started());

    CommandLine line("zantorie SCRIPT_TOOL_EXECUTE");
    CScriptToolLink link(name.c_str());
    link.GetInterface().SetLockTimeout(50);
    tool.Tell();
    ASSERT_EQ(tool.AwaitSignal(), 'r');
    link.Attach();
    EXPECT_FALSE(link.IsAttached());

    tool.Tell();
    ASSERT_EQ(tool.AwaitSignal(), 'r');
    // A timed-out Attach is not final: the same link attaches once the tool has let go of the
    // lock.
    link.Attach();
    EXPECT_TRUE(link.IsAttached());
    tool.Tell();
    EXPECT_EQ(tool.Join(), 0);
}

TEST(ScriptToolLink, ABlockLeftByADeadRunReadsAsNew)
{
    const std::string name = UniqueName("dead");
    ForkedPeer tool([&](ForkedPeer& self) {
        CScriptToolMonitorInterface monitor(name.c_str());
        if (!monitor.Lock()) return 10;
        // Values other than the defaults, so that anything surviving the dead run would show in
        // the checks below.
        monitor.SetAttached(1);
        monitor.SetEnded(1);
        monitor.SetStartMode(7);
        monitor.SetScenarioPath("old");
        monitor.Unlock();
        self.Signal();
        self.Await();
        return 0;
    });
    ASSERT_TRUE(tool.Started());
    ASSERT_EQ(tool.AwaitSignal(), 'r');
    // The peer ends without running its destructors, so its view is never withdrawn in the normal
    // way.
    tool.Kill();

    CScriptToolMonitorInterface monitor(name.c_str());
    ASSERT_TRUE(monitor.Lock());
    EXPECT_TRUE(monitor.IsPresent(2));  // only this view
    EXPECT_FALSE(monitor.IsPresent(0));
    EXPECT_EQ(monitor.GetAttached(), 0);
    EXPECT_EQ(monitor.GetEnded(), 0);
    EXPECT_EQ(monitor.GetStartMode(), 0);
    EXPECT_EQ(monitor.GetScenarioPath(), "");
    monitor.Unlock();
}

TEST(ScriptToolLink, PathsAreCutToFitBetweenCharacters)
{
    const std::string name = UniqueName("paths");
    CScriptToolMonitorInterface view(name.c_str());
    ASSERT_TRUE(view.Lock());
    // 300 bytes are cut to the 259 that a path can hold.
    view.SetScenarioPath(std::string(300, 'a'));
    EXPECT_EQ(view.GetScenarioPath(), std::string(259, 'a'));
    // A double-byte character that would end on byte 260 is left out whole.
    view.SetFlowPath(std::string(258, 'b') + "\xC4\xE3");
    EXPECT_EQ(view.GetFlowPath(), std::string(258, 'b'));
    // 257 + 2 = 259 bytes just fit, so the character stays. Above, 258 + 2 = 260 is one too many,
    // and keeping only its first byte would leave half a character.
    view.SetFlowPath(std::string(257, 'b') + "\xC4\xE3");
    EXPECT_EQ(view.GetFlowPath(), std::string(257, 'b') + "\xC4\xE3");
    // A negative id must come back with its sign.
    view.SetScenarioCommandId(-2);
    view.SetFlowCommandId(0x12345678);
    EXPECT_EQ(view.GetScenarioCommandId(), -2);
    EXPECT_EQ(view.GetFlowCommandId(), 0x12345678);
    view.Unlock();
    EXPECT_EQ(view.GetFlowCommandId(), 0);  // nothing mapped: 0
    view.SetFlowCommandId(9);               // and nothing written
    ASSERT_TRUE(view.Lock());
    // The value from before the Unlock is still there, which shows that the 9 never reached the
    // block.
    EXPECT_EQ(view.GetFlowCommandId(), 0x12345678);
    view.Unlock();
}
