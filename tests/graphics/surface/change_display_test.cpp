/*
 * Checks the display changer that sets screen modes through a window's DirectDraw device, and its
 * Win32 fallback when it is built before such a device exists. The fixture installs a fake
 * application, from which a changer or surface built without a window argument learns its window.
 * The changer tests then vary when that window's device is created and destroyed relative to the
 * changer, because this order decides the route a mode change takes. The last test checks that
 * surfaces and Direct3D objects are tied to the same application.
 */
#include <gtest/gtest.h>

#include "graphics/surface/change_display_ddraw.h"
#include "graphics/surface/direct3d8.h"
#include "graphics/surface/direct_draw.h"
#include "graphics/surface/memory_surface.h"
#include "platform/gdi/gdi.h"
#include "platform/user/display.h"
#include "runtime/app_manager.h"

namespace {

using platform::test::DirectDrawFault;

// An application whose window is a plain handle: what the changer and the surfaces ask of it.
class CFakeApp : public IApp {
public:
    explicit CFakeApp(HWND window) : m_Window(window) {}
    void Main() override {}
    bool Run() override { return false; }
    bool PostClose() override { return false; }
    bool ForceClose() override { return false; }
    bool Continue() override { return false; }
    void Stop() override {}
    IWindow* GetWindow() override { return nullptr; }
    HWND GetHWnd() override { return m_Window; }
    CTimerThread* GetTimerThread() override { return nullptr; }

private:
    HWND m_Window;
};

class ChangeDisplayDDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CChangeDisplayDDraw::SetSettleTimes(0, 0);
        CAppManager::SetApp(&m_App);
    }
    void TearDown() override
    {
        // Runs even after a failed ASSERT, so a device or screen mode left behind does not reach
        // the next test. The fault switches outlive a test, hence the loop over all of them, and
        // ChangeDisplaySettingsA with a null mode returns the screen to its registry settings.
        CAppManager::RemoveApp(&m_App);
        CDirectDrawManager::Finalize(m_Window);
        for (int f = 0; f < static_cast<int>(DirectDrawFault::Count); ++f)
            platform::test::SetDirectDrawFault(static_cast<DirectDrawFault>(f), false);
        ChangeDisplaySettingsA(nullptr, 0);
    }
    // Must stay above m_App, whose initializer reads it: members are initialized in declaration
    // order.
    HWND m_Window = reinterpret_cast<HWND>(0x501);
    CFakeApp m_App{m_Window};
};

TEST_F(ChangeDisplayDDrawTest, ThroughTheDevice)
{
    ASSERT_TRUE(CDirectDrawManager::Initialize(m_Window));
    CDirectDraw* dd = CDirectDrawManager::GetDirectDraw(m_Window);
    {
        // The DirectDraw manager has registered the changer with the runtime.
        IChangeDisplay* made = CreateDirectDrawDisplayChanger();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(dynamic_cast<CChangeDisplayDDraw*>(made), nullptr);
        // The factory hands over ownership, so the caller deletes the changer.
        delete made;
    }
    CChangeDisplayDDraw changer;
    EXPECT_EQ(changer.GetKind(), 2);
    EXPECT_FALSE(changer.IsChanged());
    EXPECT_TRUE(changer.Reset());  // not changed: nothing to do
    ASSERT_TRUE(changer.ChangeDisplay(800, 600, 16));
    EXPECT_TRUE(changer.IsChanged());
    EXPECT_TRUE(dd->IsExclusive());
    DWORD w, h, bpp;
    platform::test::GetDirectDrawDisplayMode(&w, &h, &bpp);
    EXPECT_EQ(bpp, 16u);
    EXPECT_EQ(GetScreenBpp(), 16);
    ASSERT_TRUE(changer.ChangeDisplay(800, 600, 0));  // 0 bits: a reset
    EXPECT_FALSE(changer.IsChanged());
    EXPECT_FALSE(dd->IsExclusive());
    EXPECT_EQ(GetScreenBpp(), 32);
    EXPECT_TRUE(changer.ChangeDisplay(800, 600, 15));  // 15 is asked for as 15
    platform::test::GetDirectDrawDisplayMode(&w, &h, &bpp);
    EXPECT_EQ(bpp, 15u);

    // A failed change still reports changed, so that the window's recovery resets the mode.
    platform::test::SetDirectDrawFault(DirectDrawFault::DisplayMode, true);
    EXPECT_FALSE(changer.ChangeDisplay(800, 600, 24));
    EXPECT_TRUE(changer.IsChanged());
    EXPECT_TRUE(changer.Reset());
    EXPECT_FALSE(changer.IsChanged());
}

TEST_F(ChangeDisplayDDrawTest, WithoutADeviceItIsTheWin32Changer)
{
    CChangeDisplayDDraw changer;  // no device yet: the fallback from now on
    ASSERT_TRUE(CDirectDrawManager::Initialize(m_Window));
    EXPECT_TRUE(changer.Test(800, 600, 15));
    ASSERT_TRUE(changer.ChangeDisplay(800, 600, 24));
    EXPECT_TRUE(changer.IsChanged());
    // The route was fixed at construction: the screen does go to 24 bits, yet the device created
    // after the changer never becomes exclusive.
    EXPECT_FALSE(CDirectDrawManager::GetDirectDraw(m_Window)->IsExclusive());
    EXPECT_EQ(GetScreenBpp(), 24);
    EXPECT_TRUE(changer.Reset());
    EXPECT_EQ(GetScreenBpp(), 32);
}

TEST_F(ChangeDisplayDDrawTest, TheDeviceGoesAway)
{
    ASSERT_TRUE(CDirectDrawManager::Initialize(m_Window));
    auto* changer = new CChangeDisplayDDraw;
    ASSERT_TRUE(changer->ChangeDisplay(800, 600, 16));
    CDirectDrawManager::Finalize(m_Window);  // restores the mode itself
    EXPECT_EQ(GetScreenBpp(), 32);
    EXPECT_FALSE(changer->ChangeDisplay(800, 600, 16));
    // Reset returns true on a changer that has changed nothing; this one changed the mode through
    // a device that is now gone, so it reports failure.
    EXPECT_FALSE(changer->Reset());
    delete changer;  // must not reach the destroyed device
}

TEST_F(ChangeDisplayDDrawTest, SurfacesAndDirect3DBelongToTheThreadsApplication)
{
    CMemorySurface surface;
    EXPECT_EQ(surface.GetOwner(), m_Window);
    platform::test::SetDirect3DDevices(true, false);
    {
        // The inner block ends this object's life before the null check below: its destructor has
        // to withdraw it from the application.
        CDirect3D8 d3d(m_Window);
        EXPECT_EQ(CAppManager::GetDirect3D(), &d3d);
        EXPECT_EQ(CAppManager::GetDirect3DDevice(), d3d.GetDevice());
        EXPECT_NE(d3d.GetDevice(), nullptr);
    }
    EXPECT_EQ(CAppManager::GetDirect3D(), nullptr);
    // TearDown does not touch these switches, so the test puts them back itself.
    platform::test::SetDirect3DDevices(false, false);
}

}  // namespace
