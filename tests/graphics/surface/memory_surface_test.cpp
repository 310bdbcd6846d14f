#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "graphics/surface/dib_surface.h"
#include "graphics/surface/memory_surface.h"
#include "graphics/surface/surface_registry.h"
#include "platform/gdi/gdi.h"
#include "platform/user/framebuffer.h"
#include "platform/user/window.h"

namespace {

// Both back ends behave alike except where the DIB section shows; every case runs on each.
template <class T>
class BackEndTest : public ::testing::Test {
protected:
    void TearDown() override { platform::test::SetDesktopBpp(0); }
    static constexpr int kBase = std::is_same_v<T, CDIBSurface> ? kBlitBaseDIB : kBlitBaseMemory;
};
using BackEnds = ::testing::Types<CMemorySurface, CDIBSurface>;
TYPED_TEST_SUITE(BackEndTest, BackEnds);

TYPED_TEST(BackEndTest, CreateAtEveryDepth)
{
    struct Case {
        int desktop, bpp, width, pitch, kind;
    };
    const Case cases[] = {
        {32, 0, 800, 3200, 12}, {16, 0, 800, 1600, 4}, {15, 0, 800, 1600, 0}, {24, 0, 800, 2400, 8},
        {32, 24, 145, 436, 8},  {32, 15, 3, 8, 0},     {32, 16, 800, 1600, 4}, {32, 24, 3, 12, 8},
    };
    for (const Case& c : cases) {
        platform::test::SetDesktopBpp(c.desktop);
        TypeParam s;
        ASSERT_TRUE(s.Create(c.width, 6, c.bpp, true));
        EXPECT_TRUE(s.IsCreated());
        EXPECT_EQ(s.GetBpp(), c.bpp ? c.bpp : c.desktop);
        EXPECT_EQ(s.GetPitch(), c.pitch);
        EXPECT_EQ(s.GetBlitKind(), TestFixture::kBase + c.kind);
        EXPECT_EQ(s.GetColorKey(), 0x00FF00u);
        EXPECT_EQ(s.GetSize().cx, c.width);
        EXPECT_EQ(s.GetSize().cy, 6);
        EXPECT_NE(s.GetBits(), nullptr);
    }
}

TYPED_TEST(BackEndTest, RefusesSizesThatDoNotFit)
{
    const int sizes[][3] = {{0, 10, 32},        {10, 0, 32},       {-1, 10, 32},     {10, -5, 16},
                            {INT_MAX, 1, 32},   {0x40000000, 2, 16}, {70000, 70000, 24}, {65536, 32768, 32}};
    for (const auto& s : sizes) {
        TypeParam surface;
        EXPECT_FALSE(surface.Create(s[0], s[1], s[2], false)) << s[0] << "x" << s[1];
        EXPECT_FALSE(surface.IsCreated());
        EXPECT_EQ(surface.GetBlitKind(), -1);
        EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), 0);
    }
}

TYPED_TEST(BackEndTest, ModesFlagsAndRelease)
{
    TypeParam s;
    HWND owner = reinterpret_cast<HWND>(0x1234);
    s.SetOwner(owner);
    s.SetAutoRestore(false);
    ASSERT_TRUE(s.Create(10, 4, 32, false));
    EXPECT_EQ(s.GetBlitKind(), TestFixture::kBase + 12);
    s.SetColorKeyEnabled(true);
    EXPECT_EQ(s.GetBlitKind(), TestFixture::kBase + 13);
    s.SetAlphaEnabled(true);  // makes a plane: width rounded up to 4
    EXPECT_TRUE(s.HasAlphaPlane());
    EXPECT_EQ(s.GetAlphaPitch(), 12);
    EXPECT_EQ(s.GetBlitKind(), TestFixture::kBase + 14);
    s.SetColorKey(0x0000FF);
    EXPECT_EQ(s.GetColorKey(), 0x00FF0000u);

    s.Release();
    EXPECT_EQ(s.GetBlitKind(), -1);
    EXPECT_EQ(s.GetSize().cx, 0);
    EXPECT_EQ(s.GetSize().cy, 0);
    EXPECT_FALSE(s.IsColorKeyEnabled());
    EXPECT_FALSE(s.IsAlphaEnabled());
    EXPECT_EQ(s.GetColorKey(), 0u);
    EXPECT_EQ(s.GetOwner(), owner);
    EXPECT_FALSE(s.IsAutoRestore());
}

TYPED_TEST(BackEndTest, FillsInEveryDepth)
{
    struct Case {
        int bpp;
        BYTE expected[4];
    };
    const Case cases[] = {{15, {0x00, 0x7C}}, {16, {0x00, 0xF8}}, {24, {0x00, 0x00, 0xFF}}, {32, {0x00, 0x00, 0xFF, 0x00}}};
    for (const Case& c : cases) {
        TypeParam s;
        ASSERT_TRUE(s.Create(5, 5, c.bpp, false));
        std::memset(s.GetBits(), 0xAA, static_cast<size_t>(s.GetPitch()) * 5);
        s.Fill(0x0000FF, -3, 1, 2, 99);  // red in COLORREF order, clamped to the surface
        const int bytes = BytesPerPixel(c.bpp);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const BYTE* p = s.GetBits() + y * s.GetPitch() + x * bytes;
                const bool inside = x < 2 && y >= 1;
                for (int i = 0; i < bytes; ++i) ASSERT_EQ(p[i], inside ? c.expected[i] : 0xAA) << c.bpp << " " << x << "," << y;
            }
        }
        EXPECT_EQ(s.GetPixel(0, 1), c.bpp >= 24 ? 0x00FF0000u : 0x00F80000u);
        // An empty rectangle changes nothing.
        s.Fill(0xFFFFFF, 3, 3, 3, 4);
        s.Fill(0xFFFFFF, 4, 3, 2, 4);
        EXPECT_EQ(s.GetBits()[3 * s.GetPitch() + 3 * bytes], 0xAA);
    }
}

TYPED_TEST(BackEndTest, AlphaPlaneFillsAndCopies)
{
    TypeParam src, dst;
    src.SetAutoRestore(false);
    dst.SetAutoRestore(false);
    ASSERT_TRUE(src.Create(20, 20, 16, false));
    ASSERT_TRUE(dst.Create(20, 20, 16, false));
    src.FillAlpha(0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) src.SetAlpha(x, y, x + 10 * y);
    EXPECT_TRUE(src.HasAlphaPlane());
    dst.FillAlphaRect(7, -5, -5, 100, 100);
    EXPECT_EQ(dst.GetAlpha(19, 19), 7);

    dst.CopyAlpha(&src, -4, 0, 10, 10, 0, 0, 20, 20);
    // Source columns 4..19 land on destination columns 0..15.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(dst.GetAlpha(x, 3), 4 + x + 30);
    EXPECT_EQ(dst.GetAlpha(16, 3), 7);

    // Nothing without a source plane; a missing plane of the destination is made.
    TypeParam plain;
    plain.SetAutoRestore(false);
    ASSERT_TRUE(plain.Create(4, 4, 16, false));
    dst.CopyAlpha(&plain, 0, 0, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(dst.GetAlpha(0, 0), 4 + 0);
    plain.CopyAlpha(&src, 0, 0, 4, 4, 0, 0, 4, 4);
    EXPECT_TRUE(plain.HasAlphaPlane());
    EXPECT_EQ(plain.GetAlpha(3, 3), 33);
}

// A small destination is never written past, whatever rectangles the caller gives.
TYPED_TEST(BackEndTest, CopyAlphaStaysInsideASmallDestination)
{
    TypeParam big, small;
    big.SetAutoRestore(false);
    small.SetAutoRestore(false);
    ASSERT_TRUE(big.Create(64, 64, 32, false));
    ASSERT_TRUE(small.Create(5, 3, 32, false));
    big.FillAlpha(200);
    small.FillAlpha(1);
    const int cases[][8] = {{0, 0, 5, 3, 0, 0, 64, 64},   {2, 1, 4, 2, 0, 0, 64, 64}, {4, 2, 5, 3, 10, 10, 40, 40},
                            {-3, -2, 1, 1, 0, 0, 64, 64}, {5, 3, 9, 9, 0, 0, 64, 64}, {0, 0, 64, 64, 0, 0, 64, 64}};
    for (const auto& c : cases) {
        small.FillAlpha(1);
        small.CopyAlpha(&big, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    }
    small.FillAlpha(1);
    small.CopyAlpha(&big, 2, 1, 4, 2, 0, 0, 64, 64);
    EXPECT_EQ(small.GetAlpha(1, 0), 1);
    EXPECT_EQ(small.GetAlpha(2, 1), 200);
    EXPECT_EQ(small.GetAlpha(4, 2), 200);
}

TYPED_TEST(BackEndTest, RestoreOfACreatedSurfaceAtTheNewDepth)
{
    platform::test::SetDesktopBpp(32);
    TypeParam s;
    ASSERT_TRUE(s.Create(7, 3, 0, false));
    s.SetColorKey(0x0000FF);
    s.SetColorKeyEnabled(true);
    s.FillAlpha(9);
    s.SetAlphaEnabled(false);
    platform::test::SetDesktopBpp(16);
    ASSERT_TRUE(s.Restore());
    EXPECT_EQ(s.GetBpp(), 16);
    EXPECT_EQ(s.GetSize().cx, 7);
    EXPECT_EQ(s.GetColorKey(), 0x00FF0000u);
    EXPECT_TRUE(s.IsColorKeyEnabled());
    EXPECT_FALSE(s.IsAlphaEnabled());
    EXPECT_TRUE(s.HasAlphaPlane());
    EXPECT_EQ(s.GetAlpha(6, 2), 255);  // a fully opaque plane in place of the old one
    EXPECT_EQ(s.GetBlitKind(), TestFixture::kBase + 5);
    TypeParam empty;
    EXPECT_FALSE(empty.Restore());
}

// A surface is listed for restoring from its Create while it restores itself, and is taken out
// when released even after automatic restore was switched off; one made without it never enters
// the list, and releasing it leaves the others listed. A surface whose release came while a walk
// ran (a restore releasing it) is taken out at its next release.
TYPED_TEST(BackEndTest, TheRegistryListsExactlyTheSurfacesThatRestoreThemselves)
{
    const int before = CSurfaceRegistry::Count(nullptr, true);
    TypeParam listed, switchedOff, scratch;
    scratch.SetAutoRestore(false);
    ASSERT_TRUE(listed.Create(4, 4, 32, false));
    ASSERT_TRUE(switchedOff.Create(4, 4, 32, false));
    ASSERT_TRUE(scratch.Create(4, 4, 32, false));
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before + 2);
    scratch.Release();
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before + 2);
    switchedOff.SetAutoRestore(false);
    switchedOff.Release();
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before + 1);
    // Restored in a walk: the surface is made again and keeps its one entry.
    platform::test::SetDesktopBpp(16);
    CSurfaceRegistry::RestoreAll(nullptr);
    EXPECT_EQ(listed.GetBpp(), 16);
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before + 1);
    listed.Release();
    EXPECT_EQ(CSurfaceRegistry::Count(nullptr, true), before);
}

TEST(MemorySurfaceTest, EightBitDesktopGivesAnUnusableSurface)
{
    platform::test::SetDesktopBpp(8);
    CMemorySurface memory;
    EXPECT_TRUE(memory.Create(10, 10, 0, false));  // created, but the blitters skip it
    EXPECT_EQ(memory.GetBlitKind(), -1);
    CDIBSurface dib;
    EXPECT_FALSE(dib.Create(10, 10, 0, true));  // GDI refuses the zero masks
    EXPECT_FALSE(dib.IsCreated());
    platform::test::SetDesktopBpp(0);
}

TEST(DIBSurfaceTest, DeviceContexts)
{
    CDIBSurface s;
    CMemorySurface memory;
    EXPECT_EQ(s.GetDC(), nullptr);
    ASSERT_TRUE(s.Create(8, 8, 16, true));
    ASSERT_TRUE(memory.Create(8, 8, 16, false));
    EXPECT_EQ(memory.GetBitmap(), nullptr);
    EXPECT_EQ(memory.GetDC(), nullptr);
    ASSERT_NE(s.GetBitmap(), nullptr);

    ASSERT_NE(s.GetDC(), nullptr);
    HDC second = s.GetDC();  // the first is deleted
    ASSERT_NE(second, nullptr);

    // While its own DC holds the bitmap no other DC may select it; afterwards it may.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, s.GetBitmap()), nullptr);
    s.ReleaseDC();
    HGDIOBJ old = SelectObject(other, s.GetBitmap());
    EXPECT_NE(old, nullptr);
    SelectObject(other, old);
    DeleteDC(other);

    // Lock is not counted.
    s.Lock();
    s.Lock();
    s.Unlock();
    s.Release();
    EXPECT_EQ(platform::test::GetLiveGdiObjects(), 0);
}

TEST(DIBSurfaceTest, BitBltBetweenSurfacesConverts)
{
    CDIBSurface a, b;
    ASSERT_TRUE(a.Create(4, 4, 32, true));
    ASSERT_TRUE(b.Create(4, 4, 16, true));
    a.FillAll(0x123456);  // COLORREF: red 0x56, green 0x34, blue 0x12
    b.FillAll(0);
    HDC from = a.GetDC();
    HDC to = b.GetDC();
    EXPECT_TRUE(BitBlt(to, 1, 1, 2, 2, from, 0, 0, SRCCOPY));
    a.ReleaseDC();
    b.ReleaseDC();
    EXPECT_EQ(b.GetPixel(1, 1), Rgb565To888(Rgb888To565(0x563412)));
    EXPECT_EQ(b.GetPixel(0, 0), 0u);
    EXPECT_EQ(b.GetPixel(3, 3), 0u);
}

// What the presenter does at every desktop depth: a screen image of the desktop's depth copied into
// the window DC shows its colours in the 32-bit framebuffer, to the depth's precision.
TEST(DIBSurfaceTest, WindowCopyAtEveryDesktopDepth)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "SurfaceTest";
    RegisterClassExA(&c);
    HWND window = CreateWindowExA(0, "SurfaceTest", "s", WS_POPUP | WS_VISIBLE, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    for (int depth : {15, 16, 24, 32}) {
        platform::test::SetDesktopBpp(depth);
        CDIBSurface image;
        image.SetAutoRestore(false);
        ASSERT_TRUE(image.Create(16, 16, 0, true));
        EXPECT_EQ(image.GetBpp(), depth);
        image.FillAll(0x0000FF);
        image.Fill(0x123456, 4, 4, 8, 8);
        HDC windowDC = GetDC(window);
        HDC imageDC = image.GetDC();
        ASSERT_TRUE(BitBlt(windowDC, 0, 0, 16, 16, imageDC, 0, 0, SRCCOPY));
        image.ReleaseDC();
        ReleaseDC(window, windowDC);
        const DWORD mask = depth == 15 ? 0xF8F8F8 : depth == 16 ? 0xF8FCF8 : 0xFFFFFF;
        platform::ScopedWindowFramebuffer fb(window);
        ASSERT_TRUE(fb.IsLocked());
        auto at = [&](int x, int y) { return *reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(fb.Get().pixels) + y * fb.Get().pitch + 4 * x); };
        EXPECT_EQ(at(0, 0), 0xFF0000u & mask) << depth;
        EXPECT_EQ(at(5, 5), 0x563412u & mask) << depth;
    }
    platform::test::SetDesktopBpp(0);
    DestroyWindow(window);
}

}  // namespace
