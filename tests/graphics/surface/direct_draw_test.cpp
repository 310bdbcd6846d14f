/*
 * Checks the DirectDraw and Direct3D 8 wrappers against a platform layer whose failures, desktop
 * depth and lost surfaces the tests switch at will. The managers keep one device per window
 * handle; DirectDraw surfaces are created from a device and detach when it is destroyed.
 * CDirectDrawSurface is tested as the thin layer over DirectDraw, CDDSurface as the drawing
 * surface above it, with colour keys, an alpha plane and restoring through the window's registry.
 * The switches outlive a test, so they have to be put back before the next one runs.
 */
#include <gtest/gtest.h>

#include "graphics/surface/dd_surface.h"
#include "graphics/surface/direct3d8.h"
#include "graphics/surface/direct_draw.h"
#include "graphics/surface/surface_registry.h"
#include "platform/com/com.h"
#include "platform/gdi/gdi.h"

namespace {

using platform::test::DirectDrawFault;

// Makes a distinct handle from a small number; no real window stands behind it. DirectDraw tests
// must stay within 1 to 9, the range TearDown finalizes.
HWND Window(int n) { return reinterpret_cast<HWND>(static_cast<intptr_t>(n)); }

class DirectDrawDeviceTest : public ::testing::Test {
protected:
    // Devices and surfaces on a test's stack are already destroyed when this runs, so only the
    // managers' devices are left to finalize. After that the COM depth must be back at 0: a device
    // that initialized COM without undoing it fails the test here.
    void TearDown() override
    {
        for (int f = 0; f < static_cast<int>(DirectDrawFault::Count); ++f)
            platform::test::SetDirectDrawFault(static_cast<DirectDrawFault>(f), false);
        for (int n = 1; n < 10; ++n) CDirectDrawManager::Finalize(Window(n));
        platform::test::SetDesktopBpp(0);
        EXPECT_EQ(platform::GetComInitializeDepth(), 0u);
    }
};

TEST_F(DirectDrawDeviceTest, OneDevicePerWindow)
{
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window(1)), nullptr);
    ASSERT_TRUE(CDirectDrawManager::Initialize(Window(1)));
    CDirectDraw* first = CDirectDrawManager::GetDirectDraw(Window(1));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetInterface(), nullptr);
    EXPECT_NE(first->GetClipper(), nullptr);
    EXPECT_EQ(platform::GetComInitializeDepth(), 1u);
    // A second call for the same window is refused and leaves the first device in place, so
    // pointers handed out earlier stay valid.
    EXPECT_FALSE(CDirectDrawManager::Initialize(Window(1)));
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window(1)), first);
    CDirectDrawManager::Finalize(Window(2));  // none: nothing
    CDirectDrawManager::Finalize(Window(1));
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window(1)), nullptr);
}

TEST_F(DirectDrawDeviceTest, HardwareThenEmulationThenNothing)
{
    platform::test::SetDirectDrawFault(DirectDrawFault::Hardware, true);
    EXPECT_TRUE(CDirectDrawManager::Initialize(Window(1)));
    // The hardware fault is still on, so with this one there is no driver left to fall back to.
    platform::test::SetDirectDrawFault(DirectDrawFault::Emulation, true);
    EXPECT_FALSE(CDirectDrawManager::Initialize(Window(2)));
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window(2)), nullptr);
    CDirectDrawManager::Finalize(Window(1));
    // Window 1's device is finalized by now, so any object still alive would be a leak from the
    // failed attempt for window 2.
    EXPECT_EQ(platform::test::GetLiveDirectDrawObjects(), 0);

    platform::test::SetDirectDrawFault(DirectDrawFault::Hardware, false);
    platform::test::SetDirectDrawFault(DirectDrawFault::Emulation, false);
    platform::test::SetDirectDrawFault(DirectDrawFault::ClipperWindow, true);
    CDirectDraw dd(Window(3));  // a device without a clipper still works
    EXPECT_NE(dd.GetInterface(), nullptr);
    EXPECT_EQ(dd.GetClipper(), nullptr);
}

TEST_F(DirectDrawDeviceTest, FullScreenRestoresTheModeWhenDestroyed)
{
    {
        CDirectDraw dd(Window(4));
        ASSERT_TRUE(dd.SetCooperativeLevel(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_MULTITHREADED));
        EXPECT_TRUE(dd.IsExclusive());
        ASSERT_TRUE(dd.SetDisplayMode(800, 600, 16, 0));
        EXPECT_EQ(GetScreenBpp(), 16);
        // In full screen the primary surface has no clipper; it has the display's depth.
        CDirectDrawPrimarySurface primary(&dd);
        ASSERT_TRUE(primary.Create(0, 0, 0, false));
        EXPECT_EQ(primary.GetBpp(), 16);
        // A made-up value: only the return code matters here, and the pointer must be neither used
        // nor released.
        IDirectDrawClipper* clipper = reinterpret_cast<IDirectDrawClipper*>(1);
        EXPECT_NE(primary.GetInterface()->GetClipper(&clipper), DD_OK);
    }
    EXPECT_EQ(GetScreenBpp(), 32);
    CDirectDraw windowed(Window(5));
    CDirectDrawPrimarySurface primary(&windowed);
    ASSERT_TRUE(primary.Create(0, 0, 0, false));
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(primary.GetInterface()->GetClipper(&clipper), DD_OK);
    EXPECT_EQ(clipper, windowed.GetClipper());
    // GetClipper adds a reference, as COM getters do, so the test has to give its own back.
    clipper->Release();
}

TEST_F(DirectDrawDeviceTest, SurfaceObjects)
{
    CDirectDraw dd(Window(1));
    // Asking for 0 bits takes the desktop's depth, as the first four cases show; the last two show
    // that an explicit depth wins over the desktop, whether lower (15 on 32) or higher (32 on 16).
    struct Case {
        int desktop, asked, bpp;
    };
    for (Case c : {Case{15, 0, 15}, Case{16, 0, 16}, Case{24, 0, 24}, Case{32, 0, 32}, Case{32, 15, 15}, Case{16, 32, 32}}) {
        platform::test::SetDesktopBpp(c.desktop);
        CDirectDrawSurface s(&dd);
        ASSERT_TRUE(s.Create(8, 4, c.asked, false));
        EXPECT_EQ(s.GetBpp(), c.bpp);
        EXPECT_FALSE(s.IsSystemMemory());
    }
    platform::test::SetDesktopBpp(0);
    CDirectDrawSurface s(&dd);
    EXPECT_FALSE(s.Create(8, 4, 8, false));  // refused before DirectDraw is asked
    platform::test::SetDesktopBpp(8);
    EXPECT_FALSE(s.Create(8, 4, 0, false));  // the display gives 8-bit surfaces
    platform::test::SetDesktopBpp(0);

    platform::test::SetDirectDrawFault(DirectDrawFault::VideoMemory, true);
    // Video memory was asked for, but with that fault on the surface falls back to system memory
    // and the call still succeeds. Such a surface has no video memory to lose, so it does not
    // report lost below.
    ASSERT_TRUE(s.Create(8, 4, 16, false));
    EXPECT_TRUE(s.IsSystemMemory());
    platform::test::LoseDirectDrawSurfaces();
    EXPECT_FALSE(s.IsLost());
    platform::test::SetDirectDrawFault(DirectDrawFault::VideoMemory, false);

    ASSERT_TRUE(s.Create(8, 4, 16, false));
    // This layer does not treat the key as a colour: on a 16-bit surface 0x00FF00FF comes out as
    // its low 16 bits, 0x00FF. Packing a colour into the surface's format is done a level up, in
    // CDDSurface.
    EXPECT_TRUE(s.SetColorKey(0x00FF00FF));
    DDCOLORKEY key{};
    ASSERT_EQ(s.GetInterface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0x00FFu);
    // Lock and GetDC exclude each other, and neither nests: while one is held, Lock fails until
    // the matching Unlock or ReleaseDC. The bits pointer exists only between Lock and Unlock.
    EXPECT_TRUE(s.Lock());
    EXPECT_NE(s.GetBits(), nullptr);
    EXPECT_FALSE(s.Lock());
    EXPECT_EQ(s.GetDC(), nullptr);
    EXPECT_TRUE(s.Unlock());
    EXPECT_EQ(s.GetBits(), nullptr);
    EXPECT_NE(s.GetDC(), nullptr);
    EXPECT_FALSE(s.Lock());
    EXPECT_TRUE(s.ReleaseDC());
    platform::test::LoseDirectDrawSurfaces();
    EXPECT_TRUE(s.IsLost());
    EXPECT_TRUE(s.Restore());
    EXPECT_FALSE(s.IsLost());

    platform::test::SetDirectDrawFault(DirectDrawFault::SurfaceDesc, true);
    ASSERT_TRUE(s.Create(8, 4, 0, false));  // the depth is taken from the desktop
    EXPECT_EQ(s.GetBpp(), 32);
}

TEST_F(DirectDrawDeviceTest, DestroyingTheDeviceReleasesItsSurfaces)
{
    auto* dd = new CDirectDraw(Window(1));
    // Outlives its device on purpose. The device has to detach the surface when deleted, or the
    // surface would be left with a dangling pointer for the later Create and for its own
    // destructor.
    CDirectDrawSurface s(dd);
    ASSERT_TRUE(s.Create(8, 4, 16, true));
    delete dd;
    EXPECT_FALSE(s.IsCreated());
    EXPECT_FALSE(s.Create(8, 4, 16, true));  // detached: it never reaches the old device again
}

class DDSurfaceTest : public DirectDrawDeviceTest {};

TEST_F(DDSurfaceTest, KindsKeysAndPlanes)
{
    // Has to come before Create, which is asked for 0 bits and so takes this depth.
    platform::test::SetDesktopBpp(16);
    ASSERT_TRUE(CDirectDrawManager::Initialize(Window(1)));
    CDDSurface s(CDirectDrawManager::GetDirectDraw(Window(1)));
    s.SetOwner(Window(1));
    ASSERT_TRUE(s.Create(100, 50, 0, false));
    EXPECT_EQ(s.GetBpp(), 16);
    // The kind follows the current settings, not those at creation: 36 for the plain 16-bit
    // surface, 37 once keying is on, 38 once alpha is on as well.
    EXPECT_EQ(s.GetBlitKind(), 36);
    s.SetColorKeyEnabled(true);
    EXPECT_EQ(s.GetBlitKind(), 37);
    s.SetAlphaEnabled(true);
    EXPECT_EQ(s.GetBlitKind(), 38);
    // The alpha plane takes one byte per pixel, so 100 columns give a pitch of 100.
    EXPECT_EQ(s.GetAlphaPitch(), 100);
    EXPECT_EQ(CSurfaceRegistry::Count(Window(1)), 1);

    // The key is kept as 0x00RRGGBB like every back end, and DirectDraw gets it packed.
    s.SetColorKey(0x0000FF);
    EXPECT_EQ(s.GetColorKey(), 0x00FF0000u);
    DDCOLORKEY key{};
    ASSERT_EQ(s.GetDirectDrawSurface()->GetInterface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0xF800u);

    s.FillAll(0x0000FF);
    // Reaches past the 100 by 50 surface and has to be cut to it: (99, 49) is the last pixel
    // filled, and (89, 49) just left of the rectangle keeps its red.
    s.Fill(0xFF0000, 90, 40, 200, 200);
    // Five bits of red come back shifted, not stretched: 31 << 3 = 0xF8, not 0xFF.
    EXPECT_EQ(s.GetPixel(0, 0), 0x00F80000u);
    EXPECT_EQ(s.GetPixel(99, 49), 0x000000F8u);
    EXPECT_EQ(s.GetPixel(89, 49), 0x00F80000u);
    s.Release();
    EXPECT_EQ(s.GetBlitKind(), -1);
    EXPECT_EQ(CSurfaceRegistry::Count(Window(1)), 0);
}

// A surface that outlives its device follows its DirectDraw surface, and a restore takes the
// window's current device or keeps the pixels in memory.
TEST_F(DDSurfaceTest, OutlivingTheDevice)
{
    ASSERT_TRUE(CDirectDrawManager::Initialize(Window(1)));
    CDDSurface s(CDirectDrawManager::GetDirectDraw(Window(1)));
    s.SetOwner(Window(1));
    ASSERT_TRUE(s.Create(10, 6, 32, false));
    s.FillAlpha(3);
    s.SetColorKey(0x0000FF);
    s.SetColorKeyEnabled(true);
    CDirectDrawManager::Finalize(Window(1));
    EXPECT_FALSE(s.IsCreated());
    EXPECT_EQ(s.GetBlitKind(), -1);
    EXPECT_EQ(s.GetBits(), nullptr);
    // The size reads as 0 while detached, yet the restore below brings back 10 columns, so the
    // surface remembers its settings apart from what it reports.
    EXPECT_EQ(s.GetSize().cx, 0);

    CSurfaceRegistry::RestoreAll(Window(1));  // no device now: memory
    ASSERT_TRUE(s.IsCreated());
    EXPECT_EQ(s.GetBlitKind(), kBlitBaseMemory + 13);
    EXPECT_EQ(s.GetSize().cx, 10);
    // The pixels of the alpha plane do not survive: it held 3 before the device went and starts
    // again at 255. Size, keying and the colour key are what a restore carries over.
    EXPECT_EQ(s.GetAlpha(9, 5), 255);
    EXPECT_EQ(s.GetColorKey(), 0x00FF0000u);
    // SetPixel uses the same 0x00RRGGBB order as GetPixel, unlike FillAll and SetColorKey, which
    // take a COLORREF.
    s.SetPixel(2, 2, 0x123456);
    EXPECT_EQ(s.GetPixel(2, 2), 0x123456u);

    ASSERT_TRUE(CDirectDrawManager::Initialize(Window(1)));
    CSurfaceRegistry::RestoreAll(Window(1));  // the window's new device
    // Only the base changes with the back end; the offset of 13 stays, as depth and keying are the
    // same as in memory.
    EXPECT_EQ(s.GetBlitKind(), kBlitBaseDDSystem + 13);
    EXPECT_NE(s.GetDirectDrawSurface(), nullptr);
    // Being restored twice must not enter the surface in the registry twice.
    EXPECT_EQ(CSurfaceRegistry::Count(Window(1)), 1);
    s.Release();
}

TEST_F(DDSurfaceTest, BltBetweenSurfaces)
{
    CDirectDraw dd(Window(1));
    CDDSurface a(&dd), b(&dd);
    a.SetAutoRestore(false);
    b.SetAutoRestore(false);
    ASSERT_TRUE(a.Create(4, 4, 32, false));
    ASSERT_TRUE(b.Create(4, 4, 32, false));
    a.FillAll(0x0000FF);
    b.FillAll(0x00FF00);
    // Copies 2 by 2 pixels to (1, 1), so (0, 0) lies outside and keeps its red.
    EXPECT_TRUE(a.BltFast(&b, 1, 1, RECT{0, 0, 2, 2}));
    EXPECT_EQ(a.GetPixel(1, 1), 0x0000FF00u);
    EXPECT_EQ(a.GetPixel(0, 0), 0x00FF0000u);
    // With keying on (green key), the green source draws nothing.
    a.FillAll(0x0000FF);
    b.SetColorKey(0x00FF00);  // the source's key, in COLORREF order
    // Keying is switched on at the destination, while the key colour itself was set on the source.
    a.SetColorKeyEnabled(true);
    EXPECT_TRUE(a.Blt(&b, RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4}));
    EXPECT_EQ(a.GetPixel(1, 1), 0x00FF0000u);
    CDDSurface empty(&dd);
    EXPECT_FALSE(a.Blt(&empty, RECT{0, 0, 1, 1}, RECT{0, 0, 1, 1}));
}

// Runs without the fixture, so nothing cleans up after it: each switch it sets and the manager's
// device have to be undone in the body.
TEST(Direct3D8ManagerTest, DevicesAndTheirAbsence)
{
    HWND w = Window(7);
    ASSERT_TRUE(CDirect3D8Manager::Initialize(w));  // the object exists even without a device
    CDirect3D8* d = CDirect3D8Manager::GetDirect3D(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetDevice(), nullptr);
    // With no device behind the object there is nothing to reset, and the call reports that by
    // returning false.
    EXPECT_FALSE(d->Reset(0, 0, 0));
    EXPECT_FALSE(CDirect3D8Manager::Initialize(w));
    CDirect3D8Manager::Finalize(w);
    EXPECT_EQ(CDirect3D8Manager::GetDirect3D(w), nullptr);

    platform::test::SetDirect3DCreateFailure(true);
    EXPECT_FALSE(CDirect3D8Manager::Initialize(w));
    platform::test::SetDirect3DCreateFailure(false);

    // The hardware device first, then the software one; windowed and full-screen parameters.
    platform::test::SetDirect3DDevices(false, true);
    CDirect3D8 device(w);
    ASSERT_NE(device.GetDevice(), nullptr);
    D3DDEVTYPE type;
    D3DPRESENT_PARAMETERS p = platform::test::GetLastDirect3DParameters(&type);
    EXPECT_EQ(type, D3DDEVTYPE_SW);
    EXPECT_TRUE(p.Windowed);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_TRUE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    // A size and depth turn the windowed device into a full-screen one, and the 16 bits select the
    // 5-6-5 back buffer.
    ASSERT_TRUE(device.Reset(640, 480, 16));
    p = platform::test::GetLastDirect3DParameters(&type);
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferWidth, 640u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_TRUE(device.Reset(640, 480, 24));
    EXPECT_EQ(platform::test::GetLastDirect3DParameters(nullptr).BackBufferFormat, D3DFMT_UNKNOWN);
    platform::test::SetDirect3DDevices(false, false);
}

}  // namespace
