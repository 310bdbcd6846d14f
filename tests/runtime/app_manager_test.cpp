/*
 * Checks the registry that finds an application and its services by thread or by window, and the
 * main loop that relies on it. Calls without a window look up the entry of the calling thread;
 * calls with one work from other threads too. The fixture registers its application on the test's
 * thread before the body runs, and a main loop built there binds to it. Without that registration
 * a loop can do nothing and ends at once.
 */
#include "runtime/app_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app_fixture.h"
#include "runtime/main_loop.h"

namespace {

using testing_support::WindowOnlyApp;

// Counts WM_USER alone, so that other messages reaching the window do not disturb the result.
class Counting : public IMessageListener {
public:
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_USER) ++count;
        return 0;
    }
    int count = 0;
};

TEST(AppManager, NothingIsFoundBeforeTheApplicationIsSet)
{
    EXPECT_EQ(CAppManager::GetHWnd(), nullptr);
    EXPECT_EQ(CAppManager::GetApp(), nullptr);
    Counting listener;
    CAppManager::AddMessageListener(&listener);  // nothing to add it to
    // The address belongs to no object; it serves as a value that matches no entry.
    CAppManager::RemoveApp(reinterpret_cast<IApp*>(0x10));  // never registered: nothing changes
    EXPECT_EQ(CAppManager::GetApp(), nullptr);
}

class AppManagerTest : public testing_support::AppFixture {};

TEST_F(AppManagerTest, TheThreadsEntryHoldsItsServices)
{
    EXPECT_EQ(CAppManager::GetHWnd(), Window());
    EXPECT_EQ(CAppManager::GetApp(), &m_App);
    EXPECT_EQ(CAppManager::GetApp(Window()), &m_App);
    Counting listener;
    CAppManager::AddMessageListener(&listener);
    SendMessageA(Window(), WM_USER, 0, 0);
    EXPECT_EQ(listener.count, 1) << "the listener is in the window's list";
    CAppManager::RemoveMessageListener(&listener);
    SendMessageA(Window(), WM_USER, 0, 0);
    EXPECT_EQ(listener.count, 1);
    // The address of this local stands for a device. It must be removed again before the test
    // ends, or the entry would keep a dangling pointer.
    int device = 0;
    CAppManager::SetSoundDevice(reinterpret_cast<CDirectSoundHolder*>(&device));
    EXPECT_EQ(CAppManager::GetSoundDevice(Window()), reinterpret_cast<CDirectSoundHolder*>(&device));
    CAppManager::RemoveSoundDevice(reinterpret_cast<CDirectSoundHolder*>(&device));
    EXPECT_EQ(CAppManager::GetSoundDevice(), nullptr);
    EXPECT_EQ(CAppManager::GetDirect3DDevice(), nullptr) << "no Direct3D object";
}

TEST_F(AppManagerTest, OtherThreadsFindTheApplicationOnlyByItsWindow)
{
    IApp* byWindow = nullptr;
    // These two start with values other than null, so that the null results below can come only
    // from the lookups.
    IApp* byThread = reinterpret_cast<IApp*>(1);
    HWND own = reinterpret_cast<HWND>(1);
    std::thread other([&] {
        byWindow = CAppManager::GetApp(Window());
        byThread = CAppManager::GetApp();
        own = CAppManager::GetHWnd();
    });
    // The join also makes the results written by the other thread visible here.
    other.join();
    EXPECT_EQ(byWindow, &m_App);
    EXPECT_EQ(byThread, nullptr);
    EXPECT_EQ(own, nullptr);
}

TEST(AppManager, AnEntryWithoutServicesIsRemoved)
{
    int a = 0;
    int loop = 0;
    int value = 0;
    IApp* app = reinterpret_cast<IApp*>(&a);
    CAppManager::SetMainLoop(reinterpret_cast<IMainLoop*>(&loop));
    CAppManager::SetUserValue(&value);
    CAppManager::RemoveMainLoop(reinterpret_cast<IMainLoop*>(&loop));
    // Taking away the last service removes the entry itself, which the next steps depend on.
    CAppManager::RemoveUserValue(&value);
    // With the old entry gone, a setter for a window that matches nothing makes the thread's first
    // entry, and the application then lands in it.
    CAppManager::SetUserValue(&value, reinterpret_cast<HWND>(0x4321));
    CAppManager::SetApp(app);
    // Both are found without naming a window, which shows that the value set for window 0x4321 and
    // the application share the thread's one entry.
    EXPECT_EQ(CAppManager::GetUserValue(), &value);
    EXPECT_EQ(CAppManager::GetApp(), app);
    CAppManager::RemoveApp(app);
    CAppManager::RemoveUserValue(&value);
    EXPECT_EQ(CAppManager::GetApp(), nullptr);
}

TEST(MainLoop, WithoutAnApplicationTheLoopEndsAtOnce)
{
    CMainLoop loop;
    EXPECT_EQ(CAppManager::GetMainLoop(), &loop);
    // A depth of 0 is accepted without a window, 15 is refused with or without one, and 16 needs a
    // window to ask.
    EXPECT_TRUE(loop.IsBppSupported(0));
    EXPECT_FALSE(loop.IsBppSupported(15));
    EXPECT_FALSE(loop.IsBppSupported(16)) << "no window to ask";
    EXPECT_FALSE(loop.Continue());
    loop.Run();  // returns at once
    EXPECT_FALSE(loop.SetFullScreen(16));
    EXPECT_FALSE(loop.IsFullScreen());
    EXPECT_EQ(loop.GetFullScreenBpp(), 0);
    EXPECT_FALSE(loop.PostClose());
}

class MainLoopTest : public testing_support::AppFixture {};

TEST_F(MainLoopTest, BindsToTheApplicationAndItsWindow)
{
    {
        // The inner scope destroys the loop before the last check, which expects its registration
        // to be gone.
        CMainLoop loop;
        EXPECT_EQ(loop.GetApp(), &m_App);
        EXPECT_EQ(loop.GetHWnd(), Window());
        EXPECT_TRUE(loop.IsBppSupported(16));
        EXPECT_TRUE(loop.IsBppSupported(24));
        EXPECT_TRUE(loop.IsBppSupported(32));
        EXPECT_FALSE(loop.IsBppSupported(15));
        EXPECT_TRUE(loop.SetFullScreen(32));
        EXPECT_TRUE(loop.IsFullScreen());
        EXPECT_EQ(loop.GetFullScreenBpp(), 32);
        EXPECT_TRUE(loop.SetFullScreen(0));
        EXPECT_TRUE(loop.Continue());
        // Stopping lasts: Continue stays false, so the Run that follows returns instead of hanging
        // the test.
        loop.Stop();
        EXPECT_FALSE(loop.Continue()) << "the frame loop ends at its next Continue";
        loop.Run();
    }
    EXPECT_EQ(CAppManager::GetMainLoop(), nullptr) << "withdrawn by its destructor";
}

}  // namespace
