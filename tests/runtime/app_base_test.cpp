/*
 * Runs applications with a thread and window of their own and checks how they start, answer close
 * requests and end. The test thread calls Run, waits for a sign from the application thread, asks
 * for the end, and uses AllThreadsEnd before it looks at what is left. The application thread
 * enters the overrides of TestApp, which record what happened in fields that the test reads. Those
 * fields are atomic, or are read after the thread has ended.
 */
#include "runtime/app_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "../support/wait_until.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "runtime/app_instance.h"
#include "runtime/app_manager.h"
#include "runtime/main_loop.h"

namespace {

using testing_support::WaitUntil;

// Whether every registered thread ends within a generous time: WaitAllEnded on a helper thread.
bool AllThreadsEnd()
{
    // The flag has shared ownership because a detached waiter may still write to it after this
    // function has returned; a plain local would be gone by then.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread waiter([ended] {
        CThreadRegistry::GetInstance()->WaitAllEnded();
        *ended = true;
    });
    const bool ok = WaitUntil([&] { return ended->load(); });
    if (ok) {
        waiter.join();
    } else {
        waiter.detach();  // the fault shows as a failure, not a hang
    }
    return ok;
}

// An application whose behaviour each test supplies through optional functions. Set them before
// Run, since the application thread reads them without a lock.
class TestApp : public CApp {
public:
    bool CanClose() override
    {
        // Counted before the answer is worked out, so a waiting test can see the question while it
        // is still open, and refusals count too.
        ++questions;
        return canClose ? canClose() : true;
    }
    void OnSetupWindow(CWindowParams& params) override
    {
        params.m_Title = "test";
        if (setup) setup(params);
    }
    void Main() override
    {
        // Stored before main runs, so a value other than 0 tells the test that Main has been
        // entered.
        mainThread = GetCurrentThreadId();
        if (main) {
            main();
        } else {
            CApp::Main();
        }
    }
    void PumpMessages() override
    {
        MSG m;
        // WM_QUIT is taken off the queue and counted like any other message; it does not end this
        // loop, which runs until the queue is empty.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) ++quits;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // The vector has no lock: it is filled on the application thread, so read it after that thread
    // has ended.
    void OnFullScreenChanged(int bitsPerPixel) override { switches.push_back(bitsPerPixel); }

    std::function<bool()> canClose;
    std::function<void(CWindowParams&)> setup;
    std::function<void()> main;
    std::atomic<int> questions{0};
    std::atomic<int> quits{0};
    std::atomic<DWORD> mainThread{0};
    std::vector<int> switches;
};

class AppBaseTest : public ::testing::Test {
protected:
    // As a fixture member the instance exists before the test body builds its application and
    // outlives it.
    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
};

TEST_F(AppBaseTest, RunOpensTheWindowOnItsOwnThreadAndCloseEndsIt)
{
    TestApp app;
    ASSERT_TRUE(app.Run());
    const HWND window = app.GetHWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // Run can return before the new thread has reached Main, so the thread id has to be waited
    // for.
    ASSERT_TRUE(WaitUntil([&] { return app.mainThread != 0; }));
    EXPECT_NE(app.mainThread.load(), GetCurrentThreadId());
    EXPECT_EQ(CAppManager::GetApp(window), &app);
    EXPECT_TRUE(app.GetTimerThread()->IsRunning());
    EXPECT_TRUE(app.PostClose());
    EXPECT_TRUE(AllThreadsEnd());
    EXPECT_EQ(app.questions, 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.quits, 1) << "WM_DESTROY posted WM_QUIT, which the last pump dropped";
    EXPECT_EQ(CAppManager::GetApp(window), nullptr);
    EXPECT_FALSE(app.GetTimerThread()->IsRunning());
}

TEST_F(AppBaseTest, DecliningTheQuestionKeepsTheGameAndAForcedCloseAsksNothing)
{
    TestApp app;
    app.canClose = [] { return false; };
    ASSERT_TRUE(app.Run());
    app.PostClose();
    ASSERT_TRUE(WaitUntil([&] { return app.questions == 1; }));
    app.PostClose();
    // Each refusal is awaited before the next step, so that the count of 2 is settled before the
    // forced close. That close then ends the application although canClose would still refuse, and
    // the count stays at 2.
    ASSERT_TRUE(WaitUntil([&] { return app.questions == 2; }));
    EXPECT_TRUE(app.GetThread().IsRunning());
    app.ForceClose();
    EXPECT_TRUE(AllThreadsEnd());
    EXPECT_EQ(app.questions, 2);
}

TEST_F(AppBaseTest, ASecondCloseWhileTheQuestionIsOpenIsSwallowed)
{
    TestApp app;
    std::atomic<bool> asked{false};
    // The question runs a loop of its own on the application thread, as a message box does; a
    // close arrives while it is open.
    app.canClose = [&] {
        // exchange returns the former value, so this branch is taken for the first question alone.
        // The question asked by the later close returns true and lets the application end.
        if (!asked.exchange(true)) {
            PostMessageA(app.GetHWnd(), WM_CLOSE, 0, 0);
            // Pumping here dispatches the posted WM_CLOSE inside the open question. Were it not
            // swallowed, CanClose would be entered again and questions would reach 2 too early.
            app.PumpMessages();
            return false;
        }
        return true;
    };
    ASSERT_TRUE(app.Run());
    app.PostClose();
    ASSERT_TRUE(WaitUntil([&] { return asked.load(); }));
    // A message sent to the application thread comes back once the question has been answered.
    SendMessageA(app.GetHWnd(), WM_NULL, 0, 0);
    EXPECT_EQ(app.questions, 1) << "the nested close was swallowed";
    EXPECT_TRUE(app.GetThread().IsRunning()) << "and the game goes on";
    app.PostClose();
    EXPECT_TRUE(AllThreadsEnd());
    EXPECT_EQ(app.questions, 2);
}

// A thread of the sound kind: it runs until it is told to stop.
class Worker : public CThread {
public:
    void Run() override
    {
        while (IsRunning()) Sleep(50);
    }
};

TEST_F(AppBaseTest, WithoutQuitOnDestroyNoQuitIsPostedAndOtherThreadsRun)
{
    Worker worker;
    ASSERT_TRUE(worker.Start());
    {
        TestApp app;
        app.SetQuitOnDestroy(false);
        ASSERT_TRUE(app.Run());
        const HWND window = app.GetHWnd();
        app.ForceClose();
        // AllThreadsEnd would not do at this point, because the worker is still registered and
        // running.
        app.GetThread().StopAndWait();  // joins the application thread alone
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(app.quits, 0);
        EXPECT_TRUE(worker.IsRunning()) << "the end of the application thread did not stop it";
    }
    // With quit-on-destroy off nothing else stops the worker, so the test must do it before
    // waiting for all threads.
    worker.Stop();
    worker.StopAndWait();
    EXPECT_TRUE(AllThreadsEnd());
}

TEST_F(AppBaseTest, WithQuitOnDestroyTheEndStopsEveryOtherThread)
{
    Worker worker;
    ASSERT_TRUE(worker.Start());
    TestApp app;
    ASSERT_TRUE(app.Run());
    app.ForceClose();
    EXPECT_TRUE(AllThreadsEnd());
    // Nothing in this test told the worker to stop before this check; the end of the application
    // did.
    EXPECT_FALSE(worker.IsRunning());
    worker.StopAndWait();
}

TEST_F(AppBaseTest, RunThatCannotStartItsThreadStillLetsEveryThreadEnd)
{
    TestApp app;  // its timer thread is running
    ASSERT_TRUE(app.GetTimerThread()->IsRunning());
    // Switched on after the application is built, because its timer thread is already running by
    // then. The failure therefore hits the application thread that Run tries to start.
    platform::test::SetThreadCreationFailure(true);
    EXPECT_FALSE(app.Run());
    platform::test::SetThreadCreationFailure(false);
    EXPECT_TRUE(AllThreadsEnd()) << "the timer thread was stopped and joined";
    EXPECT_FALSE(app.GetTimerThread()->IsRunning());
}

TEST_F(AppBaseTest, RunWhoseWindowCannotBeMadeAnswersFalseAndEverythingEnds)
{
    TestApp app;
    app.setup = [](CWindowParams& params) { params.m_WndClass.lpszClassName = ""; };  // refused by the class registry
    // Run reports a failure to make the window as well as a failure to start the thread.
    // Afterwards neither a window object nor a registered application is left behind.
    EXPECT_FALSE(app.Run());
    EXPECT_EQ(app.GetWindow(), nullptr);
    EXPECT_EQ(app.mainThread, 0u) << "Main never ran";
    EXPECT_TRUE(AllThreadsEnd());
    EXPECT_EQ(CAppManager::GetApp(), nullptr);
}

// A window object that notes whether the application thread had ended when it was deleted.
std::atomic<bool> g_threadEnded{false};
// These results are globals because the window object is deleted by the base destructor, when the
// members of EndNotingApp no longer exist.
std::atomic<bool> g_deletedAfterEnd{false};
std::atomic<bool> g_deleted{false};

// Records the order of two events: the return of the thread procedure and the deletion of the
// window object. The first sets g_threadEnded, and the second copies that flag at the moment of
// deletion.
class EndNotingApp : public TestApp {
public:
    // The application thread calls this object's overrides: the most derived class stops it before
    // its parts go (CAppBase's own destructor then finds it joined, and deletes the window object).
    ~EndNotingApp() override { _StopAndJoin(); }
    class Window : public CAppWindow {
    public:
        explicit Window(CApp* app) : CAppWindow(app) {}
        ~Window() override
        {
            // Noted separately, so that a window object that was not deleted at all can be told
            // from one deleted too early.
            g_deleted = true;
            g_deletedAfterEnd = g_threadEnded.load();
        }
    };
    void CreateWindowObject() override
    {
        // A window object from an earlier call is removed first, so that the new one does not
        // replace it unreleased.
        DestroyWindowObject();
        SetWindowObject(new Window(this));
    }

protected:
    void ThreadProc() override
    {
        // The base procedure does the whole run of the thread, so the flag after it means that the
        // window object is no longer used there.
        CAppBase::ThreadProc();
        g_threadEnded = true;
    }
};

TEST_F(AppBaseTest, TheDestructorJoinsTheThreadBeforeDeletingTheWindowObject)
{
    {
        EndNotingApp app;
        ASSERT_TRUE(app.Run());
        // Without this wait the destructor might meet a thread that has not reached Main, and the
        // test would not cover joining a running loop.
        ASSERT_TRUE(WaitUntil([&] { return app.mainThread != 0; }));
        // Destroyed while its thread still runs the default main loop.
    }
    EXPECT_TRUE(g_deleted);
    EXPECT_TRUE(g_deletedAfterEnd) << "the thread that uses the window object was joined first";
    EXPECT_TRUE(AllThreadsEnd());
}

TEST_F(AppBaseTest, TheMainLoopRunsOnTheApplicationThreadUntilStopped)
{
    TestApp app;
    std::atomic<int> passes{0};
    std::atomic<bool> loopRegistered{false};
    std::atomic<bool> bppSupported{false};
    struct CountingLoop : CMainLoop {
        std::atomic<int>* passes;
        void Loop() override
        {
            while (Continue()) {
                ++*passes;
                ::Sleep(1);
            }
        }
    };
    app.main = [&] {
        // Built inside Main because a loop registers itself for the thread that constructs it.
        // GetMainLoop without a window then finds it from this same thread.
        CountingLoop loop;
        loop.passes = &passes;
        loopRegistered = CAppManager::GetMainLoop() == &loop;
        bppSupported = loop.IsBppSupported(32);
        loop.Run();
    };
    ASSERT_TRUE(app.Run());
    // More than three passes show that the loop really repeats before it is told to stop.
    ASSERT_TRUE(WaitUntil([&] { return passes > 3; }));
    EXPECT_TRUE(loopRegistered);
    EXPECT_TRUE(bppSupported);
    app.Stop();  // from another thread: the loop ends at its next Continue
    EXPECT_TRUE(AllThreadsEnd());
    EXPECT_EQ(CAppManager::GetMainLoop(), nullptr);
}

TEST_F(AppBaseTest, FullScreenSwitchesReachTheApplication)
{
    TestApp app;
    std::atomic<bool> done{false};
    app.main = [&] {
        app.SetFullScreen(32);
        app.SetFullScreen(0);
        done = true;
        // The qualified call goes straight to the default loop. A plain Main() would enter
        // TestApp::Main, which calls this function again without end.
        app.CApp::Main();
    };
    ASSERT_TRUE(app.Run());
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    app.ForceClose();
    EXPECT_TRUE(AllThreadsEnd());
    EXPECT_EQ(app.switches, (std::vector<int>{32, 0}));
}

TEST_F(AppBaseTest, AFrameLimitEndsTheRunAsAForcedClose)
{
    TestApp app;
    // Every question would be refused, so the run can end by itself only if the close asks none.
    app.canClose = [] { return false; };
    platform::test::SetFrameLimit(5);
    ASSERT_TRUE(app.Run());
    EXPECT_TRUE(AllThreadsEnd()) << "no question stopped it";
    EXPECT_EQ(app.questions, 0);
}

}  // namespace
