/*
 * Exercises the DirectDraw 7 layer: cooperative levels, surface formats, locking, lost surfaces,
 * blits and the primary surface that stands for a window. The fixture creates one initialised
 * DirectDraw object for each test and afterwards checks that no object is left. Tests steer the
 * layer through shared switches for the desktop depth and for simulated faults.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/gdi.h"
#include "platform/user/framebuffer.h"
#include "platform/user/window.h"

namespace {

using platform::test::DirectDrawFault;

// Holds the DirectDraw object that a test works with and two helpers for making and describing
// surfaces. A test must release each surface it makes, or the live count in TearDown fails.
class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &object), S_OK);
        m_DD = static_cast<IDirectDraw7*>(object);
        ASSERT_EQ(m_DD->Initialize(nullptr), DD_OK);
    }
    void TearDown() override
    {
        // Null if SetUp stopped before the object was created. The release must come before the
        // live count below, which includes this object.
        if (m_DD) m_DD->Release();
        // Faults and desktop depth outlive the DirectDraw object, so they are reset here even if a
        // test stopped halfway.
        for (int f = 0; f < static_cast<int>(DirectDrawFault::Count); ++f)
            platform::test::SetDirectDrawFault(static_cast<DirectDrawFault>(f), false);
        platform::test::SetDesktopBpp(0);
        EXPECT_EQ(platform::test::GetLiveDirectDrawObjects(), 0);
        CoUninitialize();
    }

    // Makes a surface, or answers null if the layer refuses it. With bits at 0 the pixel format
    // flag is left out, so the masks are ignored and the surface takes the desktop's format.
    IDirectDrawSurface7* Make(int w, int h, int bits, DWORD r, DWORD g, DWORD b, DWORD caps = DDSCAPS_OFFSCREENPLAIN)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (bits ? DDSD_PIXELFORMAT : 0);
        d.dwWidth = w, d.dwHeight = h;
        d.ddsCaps.dwCaps = caps;
        d.ddpfPixelFormat = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, static_cast<DWORD>(bits), r, g, b, 0};
        IDirectDrawSurface7* s = nullptr;
        return SUCCEEDED(m_DD->CreateSurface(&d, &s, nullptr)) ? s : nullptr;
    }

    static DDSURFACEDESC2 Desc(IDirectDrawSurface7* s)
    {
        DDSURFACEDESC2 d{};
        // The structure has to carry its own size before the call.
        d.dwSize = sizeof d;
        EXPECT_EQ(s->GetSurfaceDesc(&d), DD_OK);
        return d;
    }

    IDirectDraw7* m_DD = nullptr;
};

TEST_F(DirectDrawTest, InitializeAndCooperativeLevels)
{
    EXPECT_EQ(m_DD->Initialize(nullptr), DDERR_ALREADYINITIALIZED);
    // A made-up handle that belongs to no window; the levels set here need only a non-null value.
    HWND w = reinterpret_cast<HWND>(0x10);
    EXPECT_EQ(m_DD->SetCooperativeLevel(w, DDSCL_NORMAL | DDSCL_MULTITHREADED), DD_OK);
    EXPECT_EQ(m_DD->SetCooperativeLevel(w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_MULTITHREADED), DD_OK);
    EXPECT_NE(m_DD->SetCooperativeLevel(w, DDSCL_EXCLUSIVE), DD_OK);  // exclusive needs full screen
    EXPECT_NE(m_DD->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);

    // The fixture's object is already initialised, so the hardware fault needs a second one. Its
    // failed first attempt must not stop the later one with emulation only.
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &object), S_OK);
    auto* other = static_cast<IDirectDraw7*>(object);
    platform::test::SetDirectDrawFault(DirectDrawFault::Hardware, true);
    EXPECT_NE(other->Initialize(nullptr), DD_OK);
    EXPECT_EQ(other->Initialize(DDCREATE_EMULATIONONLY), DD_OK);
    other->Release();
}

TEST_F(DirectDrawTest, SurfacesHaveTheirMasksOrTheDesktops)
{
    IDirectDrawSurface7* s555 = Make(3, 2, 16, 0x7C00, 0x03E0, 0x001F);
    IDirectDrawSurface7* s565 = Make(3, 2, 16, 0xF800, 0x07E0, 0x001F);
    ASSERT_TRUE(s555 && s565);
    EXPECT_EQ(Desc(s555).ddpfPixelFormat.dwRBitMask, 0x7C00u);
    EXPECT_EQ(Desc(s565).ddpfPixelFormat.dwRBitMask, 0xF800u);
    // Masks of 4 bits a colour are refused, while the 5-5-5 and 5-6-5 layouts above are accepted.
    EXPECT_EQ(Make(3, 2, 16, 0xF00, 0xF0, 0xF), nullptr);
    s555->Release();
    s565->Release();
    struct Case {
        int desktop, bits;
        DWORD red;
    };
    // The desktop depth and the surface depth can differ: a 15-bit desktop gives 16-bit surfaces,
    // and only the red mask 0x7C00 tells them from the 5-6-5 kind.
    for (Case c : {Case{15, 16, 0x7C00}, Case{16, 16, 0xF800}, Case{24, 24, 0xFF0000}, Case{32, 32, 0xFF0000}}) {
        platform::test::SetDesktopBpp(c.desktop);
        IDirectDrawSurface7* s = Make(5, 5, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr);
        const DDSURFACEDESC2 d = Desc(s);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(c.bits));
        EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, c.red);
        // Rows are padded to a multiple of 4 bytes: five pixels take 10 bytes at 16 bits and get
        // 12, and 15 at 24 bits and get 16.
        EXPECT_EQ(d.lPitch, (5 * c.bits / 8 + 3) & ~3);
        EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
        s->Release();
    }
    platform::test::SetDesktopBpp(8);
    IDirectDrawSurface7* s8 = Make(5, 5, 0, 0, 0, 0);
    ASSERT_NE(s8, nullptr);  // a palettised display gives 8-bit surfaces
    EXPECT_EQ(Desc(s8).ddpfPixelFormat.dwRGBBitCount, 8u);
    s8->Release();
}

TEST_F(DirectDrawTest, LockDCAndLostSurfaces)
{
    IDirectDrawSurface7* s = Make(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_NE(d.lpSurface, nullptr);
    static_cast<DWORD*>(d.lpSurface)[1] = 0x00123456;
    // A lock and a device context shut each other out, and a second lock is refused too. Each has
    // to be given back before the next is asked for.
    HDC dc = nullptr;
    EXPECT_NE(s->GetDC(&dc), DD_OK);  // not while locked
    EXPECT_NE(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_NE(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);  // not while a DC is held
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);

    // A display mode change loses video memory until Restore; system memory is never lost.
    IDirectDrawSurface7* system = Make(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(m_DD->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    // The same screen context is asked again after the mode is restored, so its depth must follow
    // the current mode and not the one at the time of GetDC.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(system->IsLost(), DD_OK);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(s->IsLost(), DD_OK);
    EXPECT_EQ(m_DD->RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    platform::test::LoseDirectDrawSurfaces();
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    s->Release();
    system->Release();

    // With video memory failing, a surface that insists on it is refused, while one that names no
    // place falls back to system memory.
    platform::test::SetDirectDrawFault(DirectDrawFault::VideoMemory, true);
    EXPECT_EQ(Make(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY), nullptr);
    IDirectDrawSurface7* anywhere = Make(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_NE(anywhere, nullptr);
    EXPECT_TRUE(Desc(anywhere).ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    anywhere->Release();
}

TEST_F(DirectDrawTest, BltCopiesStretchesKeysAndFills)
{
    IDirectDrawSurface7* src = Make(2, 2, 16, 0xF800, 0x07E0, 0x001F);
    IDirectDrawSurface7* dst = Make(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
    ASSERT_TRUE(src && dst);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto* w = static_cast<WORD*>(d.lpSurface);
    w[0] = 0xF800, w[1] = 0x07E0;
    // The second row is reached through the pitch, as a row may be longer than its pixels.
    w = reinterpret_cast<WORD*>(static_cast<BYTE*>(d.lpSurface) + d.lPitch);
    w[0] = 0x001F, w[1] = 0xFFFF;
    src->Unlock(nullptr);

    DDBLTFX fx{sizeof fx, 0, 0x00ABCDEF};
    ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);  // 2x2 stretched to 4x4
    ASSERT_EQ(dst->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // Reads through d as the latest Lock filled it, so it may be used only while dst is locked.
    auto pixel = [&](int x, int y) { return reinterpret_cast<DWORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x]; };
    // Colours are widened by shifting, with the low bits left at 0: 5 bits of 31 become 0xF8 and 6
    // bits of 63 become 0xFC. White, 0xFFFF, therefore arrives as 0xF8FCF8.
    EXPECT_EQ(pixel(0, 0), 0x00F80000u);
    EXPECT_EQ(pixel(1, 1), 0x00F80000u);
    // Every source pixel covers a 2x2 block, so (2, 0) shows the green of source pixel (1, 0) and
    // (0, 3) the blue of (0, 1).
    EXPECT_EQ(pixel(2, 0), 0x0000FC00u);
    EXPECT_EQ(pixel(0, 3), 0x000000F8u);
    EXPECT_EQ(pixel(3, 3), 0x00F8FCF8u);
    dst->Unlock(nullptr);

    // With the source key, pixels equal to it are skipped.
    ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    // Asking for the source key before one is set is an error, not a plain copy.
    EXPECT_EQ(dst->BltFast(1, 1, src, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
    // The key is given in the source's own 16-bit format. Red at source (0, 0) would land on (1,
    // 1), which keeps the fill colour instead.
    DDCOLORKEY key{0xF800, 0xF800};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(dst->BltFast(1, 1, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(dst->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(pixel(1, 1), 0x00ABCDEFu);
    EXPECT_EQ(pixel(2, 1), 0x0000FC00u);
    EXPECT_EQ(pixel(2, 2), 0x00F8FCF8u);
    dst->Unlock(nullptr);
    // Reaches one pixel beyond the 4x4 surface. An ordinary surface refuses such a rectangle
    // instead of cutting it.
    RECT outside{3, 3, 5, 5};
    EXPECT_EQ(dst->Blt(&outside, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    src->Release();
    dst->Release();
}

// The primary surface is the window: Blt takes screen coordinates and is cut to the client area.
TEST_F(DirectDrawTest, PrimarySurfaceBltGoesToTheWindow)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "DDrawTest";
    RegisterClassExA(&c);
    // A popup has no frame, so the client area is the whole 16x8 window.
    HWND window = CreateWindowExA(0, "DDrawTest", "dd", WS_POPUP | WS_VISIBLE, 30, 20, 16, 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(m_DD->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(m_DD->CreateSurface(&d, &primary, nullptr), DD_OK);
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(m_DD->CreateClipper(0, &clipper, nullptr), DD_OK);
    clipper->SetHWnd(0, window);
    primary->SetClipper(clipper);
    DDSURFACEDESC2 lock{};
    lock.dwSize = sizeof lock;
    // The primary surface gives no direct access to its pixels, so drawing goes through Blt.
    EXPECT_EQ(primary->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);

    IDirectDrawSurface7* src = Make(2, 2, 32, 0xFF0000, 0xFF00, 0xFF);
    DDBLTFX fx{sizeof fx, 0, 0x00336699};
    ASSERT_EQ(src->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Starts at client pixel (14, 6) and is 4x4, but the client area ends at 16 and 8. Only the
    // columns 14 and 15 of rows 6 and 7 are left to draw.
    RECT dest{origin.x + 14, origin.y + 6, origin.x + 18, origin.y + 10};  // reaches past the client area
    ASSERT_EQ(primary->Blt(&dest, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    DDBLTFX black{sizeof black, 0, 0};
    RECT corner{origin.x, origin.y, origin.x + 1, origin.y + 1};
    ASSERT_EQ(primary->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &black), DD_OK);
    {
        // The braces end the framebuffer's scope before the window is destroyed.
        platform::ScopedWindowFramebuffer fb(window);
        ASSERT_TRUE(fb.IsLocked());
        auto at = [&](int x, int y) { return *reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(fb.Get().pixels) + y * fb.Get().pitch + 4 * x); };
        EXPECT_EQ(at(14, 6), 0x00336699u);
        EXPECT_EQ(at(15, 7), 0x00336699u);
        // The pixel just left of the rectangle shows that the image was cut and not moved to fit.
        EXPECT_EQ(at(13, 6), 0u);
    }
    src->Release();
    clipper->Release();
    primary->Release();
    DestroyWindow(window);
}

}  // namespace
