/*
 * Drives DCs, DIB sections, BitBlt and window DCs through the Win32 calls, then checks the result
 * in bitmap memory, in the window's framebuffer or in the pixels shown. MakeDIB and MakeWindow
 * build the inputs. The tests share process-wide state (desktop depth, display mode, BitBlt
 * failure setting and count of live objects), which the fixture resets and checks after each test.
 * A test therefore has to select the old bitmap back and delete what it made, in that order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/display.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// BITMAPINFO declares room for a single colour entry, while BI_BITFIELDS reads three masks
// directly behind the header, so the storage for them is laid out here.
struct Info {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

HBITMAP MakeDIB(int width, int height, int bits, DWORD compression, DWORD r, DWORD g, DWORD b, void** pixels)
{
    Info info{};
    info.header.biSize = 40;
    info.header.biWidth = width;
    // The sign carries the row order: positive is bottom-up, negative is top-down with row 0 at
    // the start of the memory.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = compression;
    // The masks count under BI_BITFIELDS; BI_RGB callers pass zeros.
    info.masks[0] = r, info.masks[1] = g, info.masks[2] = b;
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, pixels, nullptr, 0);
}

class GdiTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a test that stops halfway cannot hand its depth, mode
    // or BitBlt setting to the next one. Objects such a test left behind show up in the count.
    void TearDown() override
    {
        platform::test::SetDesktopBpp(0);
        ChangeDisplaySettingsA(nullptr, 0);
        platform::test::FailBitBlt(0, 0);
        EXPECT_EQ(platform::test::GetLiveGdiObjects(), 0);
    }
};

TEST_F(GdiTest, DesktopDepth)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);  // the tests run without ZANTORIE_DESKTOP_BPP
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    // The same DC reports each new depth, so the value must be looked up at the call and not kept
    // from GetDC.
    for (int bpp : {15, 16, 24, 32}) {
        platform::test::SetDesktopBpp(bpp);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), bpp);
    }
    // A display mode's depth is reported until it is restored.
    platform::test::SetDesktopBpp(32);
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    // Just the depth is flagged as valid, so the zero width and height are not a request for a new
    // size.
    mode.dmFields = DM_BITSPERPEL;
    mode.dmBitsPerPel = 16;
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 16);
    ChangeDisplaySettingsA(nullptr, 0);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // A handle that was not given out yields 0 rather than a crash.
    EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(0x10), BITSPIXEL), 0);
}

TEST_F(GdiTest, CreateDIBSectionFormats)
{
    struct Case {
        int bits;
        DWORD compression, r, g, b;
        bool ok;
    };
    const Case cases[] = {
        {16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F, true},
        {16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, true},
        {16, BI_RGB, 0, 0, 0, true},
        {24, BI_RGB, 0, 0, 0, true},
        {32, BI_RGB, 0, 0, 0, true},
        {32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF, true},
        {8, BI_BITFIELDS, 0, 0, 0, false},  // an 8-bit desktop's request
        {16, BI_BITFIELDS, 0, 0, 0, false},
        {16, BI_BITFIELDS, 0xF00, 0xF0, 0xF, false},
        {32, BI_BITFIELDS, 0xFF, 0xFF00, 0xFF0000, false},
        {24, 1, 0, 0, 0, false},
        {4, BI_RGB, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null marker, so a refused format passes only if the call itself writes
        // null.
        void* pixels = reinterpret_cast<void*>(1);
        HBITMAP bitmap = MakeDIB(3, -2, c.bits, c.compression, c.r, c.g, c.b, &pixels);
        EXPECT_EQ(bitmap != nullptr, c.ok) << c.bits << " " << c.r;
        EXPECT_EQ(pixels != nullptr, c.ok);
        if (bitmap) {
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
    void* pixels = nullptr;
    EXPECT_EQ(MakeDIB(0, 5, 32, BI_RGB, 0, 0, 0, &pixels), nullptr);
    // Sizes that overflow must be refused before memory is reserved. 0x7FFFFFFF pixels of 4 bytes
    // exceed 32 bits in one row; 100000 x 100000 has a fitting pitch of 400,000 bytes but needs
    // 40,000,000,000 in total.
    EXPECT_EQ(MakeDIB(0x7FFFFFFF, 5, 32, BI_RGB, 0, 0, 0, &pixels), nullptr);
    EXPECT_EQ(MakeDIB(100000, 100000, 32, BI_RGB, 0, 0, 0, &pixels), nullptr);
}

// Rows of a bottom-up DIB are stored last row first; BitBlt converts between any two formats.
TEST_F(GdiTest, BitBltConvertsAndHonoursRowOrder)
{
    void* bottomUpBits = nullptr;
    void* topDownBits = nullptr;
    HBITMAP bottomUp = MakeDIB(2, 2, 24, BI_RGB, 0, 0, 0, &bottomUpBits);
    HBITMAP topDown = MakeDIB(2, -2, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, &topDownBits);
    ASSERT_TRUE(bottomUp && topDown);
    auto* p = static_cast<BYTE*>(bottomUpBits);  // stored row 0 is the bottom row (pitch 8)
    // Bytes run blue, green, red, so the second row is a blue pixel followed by a red one. Stored
    // last in a bottom-up bitmap, it is the top row of the picture.
    const BYTE rows[2][6] = {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}};
    std::memcpy(p, rows[0], 6);
    std::memcpy(p + 8, rows[1], 6);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HGDIOBJ oldA = SelectObject(a, bottomUp), oldB = SelectObject(b, topDown);
    ASSERT_NE(oldA, nullptr);
    ASSERT_TRUE(BitBlt(b, 0, 0, 2, 2, a, 0, 0, SRCCOPY));
    const auto* words = static_cast<const WORD*>(topDownBits);
    EXPECT_EQ(words[0], 0x001F);  // top-left: blue
    EXPECT_EQ(words[1], 0xF800);  // top-right: red
    // Bottom-left pixel, from bytes 10 20 30: red gives 0x3000, green 0x0100 and blue 0x0002,
    // together 0x3102. The index is 2 because two 16-bit pixels fill a 4-byte row without padding.
    EXPECT_EQ(words[2], static_cast<WORD>((0x30 & 0xF8) << 8 | (0x20 & 0xFC) << 3 | 0x10 >> 3));
    EXPECT_FALSE(BitBlt(b, 0, 0, 2, 2, a, 0, 0, 0x00EE0086));  // only SRCCOPY
    EXPECT_FALSE(BitBlt(b, 0, 0, 2, 2, reinterpret_cast<HDC>(0x99), 0, 0, SRCCOPY));
    // Copies that reach outside either bitmap are clipped, not refused.
    EXPECT_TRUE(BitBlt(b, -1, 1, 5, 5, a, 0, 0, SRCCOPY));
    // Lets one copy through and fails the one after it; the third works again.
    platform::test::FailBitBlt(1, 1);
    EXPECT_TRUE(BitBlt(b, 0, 0, 1, 1, a, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(b, 0, 0, 1, 1, a, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(b, 0, 0, 1, 1, a, 0, 0, SRCCOPY));
    // A selected bitmap cannot be deleted.
    EXPECT_FALSE(DeleteObject(topDown));
    // Selecting the old bitmaps back frees these two for deletion, which was refused just above.
    SelectObject(a, oldA);
    SelectObject(b, oldB);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_TRUE(DeleteObject(bottomUp));
    EXPECT_TRUE(DeleteObject(topDown));
    EXPECT_FALSE(DeleteObject(topDown));
}

TEST_F(GdiTest, PixelConversionsFollowTheColourRules)
{
    using namespace platform::gdi;
    const DWORD colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xF8FCF8, 0x07030F};
    for (PixelFormat from : {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888, PixelFormat::Xrgb8888}) {
        for (PixelFormat to : {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888, PixelFormat::Xrgb8888}) {
            // Both rows are sized for the widest format, 4 bytes a pixel. The 0xEE fill makes a
            // pixel that was not copied visible.
            std::vector<BYTE> a(5 * 4), b(5 * 4, 0xEE);
            PixelView va{a.data(), 20, 5, 1, from}, vb{b.data(), 20, 5, 1, to};
            for (int i = 0; i < 5; ++i) WritePixel(va, i, 0, colours[i]);
            CopyPixels(vb, 0, 0, va, 0, 0, 5, 1);
            for (int i = 0; i < 5; ++i) {
                // Read back instead of taken from colours, since writing has already narrowed it
                // to the source format. From 888 to 565, 0x123456 is stored whole and arrives as
                // 0x103450.
                const DWORD stored = ReadPixel(va, i, 0);
                // Through the narrower of the two formats, low bits 0.
                const DWORD mask = (from == PixelFormat::Rgb555 || to == PixelFormat::Rgb555) ? 0xF8F8F8
                                   : (from == PixelFormat::Rgb565 || to == PixelFormat::Rgb565) ? 0xF8FCF8
                                                                                               : 0xFFFFFF;
                EXPECT_EQ(ReadPixel(vb, i, 0), stored & mask);
            }
        }
    }
}

// The result of registering is ignored because a later test in the same process finds the class
// already there. A popup has no frame here, so the client area equals the size asked for.
HWND MakeWindow(int width, int height)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "GdiTest";
    RegisterClassExA(&c);
    return CreateWindowExA(0, "GdiTest", "gdi", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// BitBlt into a window DC converts into the 32-bit framebuffer; the DCs belong to their window.
TEST_F(GdiTest, WindowDCsDrawIntoTheFramebuffer)
{
    HWND window = MakeWindow(40, 30);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x42)), nullptr);  // no such window
    void* bits = nullptr;
    HBITMAP picture = MakeDIB(4, -2, 16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F, &bits);
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < 8; ++i) static_cast<WORD*>(bits)[i] = 0x7C00;  // red in 555
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture);

    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(BitBlt(dc, 10, 5, 4, 2, memory, 0, 0, SRCCOPY));
    // Of the 4 x 2 pixels, just (38, 29) and (39, 29) fall inside the 40 x 30 client area.
    EXPECT_TRUE(BitBlt(dc, 38, 29, 4, 2, memory, 0, 0, SRCCOPY));  // cut at the client's edge
    // The wrong window is refused and the DC stays valid, so the proper release below still
    // succeeds.
    EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(0x43), dc), 0);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    {
        platform::ScopedWindowFramebuffer fb(window);
        ASSERT_TRUE(fb.IsLocked());
        // The pitch is in bytes, hence the step through a byte pointer before reading a pixel.
        auto at = [&](int x, int y) { return *reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(fb.Get().pixels) + y * fb.Get().pitch + 4 * x); };
        // Five red bits of 31 widen to 31 << 3 = 0xF8, with the low bits left 0.
        EXPECT_EQ(at(10, 5), 0x00F80000u);
        EXPECT_EQ(at(13, 6), 0x00F80000u);
        EXPECT_EQ(at(9, 5), 0u);
        EXPECT_EQ(at(39, 29), 0x00F80000u);
    }

    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT paint;
    HDC painting = BeginPaint(window, &paint);
    ASSERT_NE(painting, nullptr);
    EXPECT_EQ(paint.hdc, painting);
    EXPECT_EQ(paint.rcPaint.right, 40);
    EXPECT_EQ(paint.rcPaint.bottom, 30);
    EXPECT_EQ(ReleaseDC(window, painting), 0);  // a paint DC ends with EndPaint
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_FALSE(EndPaint(window, &paint));
    // BeginPaint validated the window, so no update rectangle may remain.
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
    DestroyWindow(window);
}

// Releasing a window DC presents the rectangles it drew into, each by itself: what lies between
// them is not copied to the window.
TEST_F(GdiTest, ReleasingAWindowDCPresentsTheDrawnRectanglesApart)
{
    HWND window = MakeWindow(200, 100);
    ASSERT_NE(window, nullptr);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    void* bits = nullptr;
    HBITMAP picture = MakeDIB(8, -8, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, &bits);
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < 64; ++i) static_cast<WORD*>(bits)[i] = 0x07E0;  // green
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    // The two squares sit in opposite corners, so one rectangle around both would be the whole
    // window and would also present the marker pixel written below.
    EXPECT_TRUE(BitBlt(dc, 0, 0, 8, 8, memory, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, 192, 92, 8, 8, memory, 0, 0, SRCCOPY));
    {
        // Drawn into the framebuffer behind the DC's back, never presented.
        platform::ScopedWindowFramebuffer fb(window);
        fb.Get().pixels[50 * 200 + 100] = 0x00123456;
    }
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::test::ReadShownPixels(window, &shown, &w, &h));
    ASSERT_EQ(w, 200);
    // Green 63 widens to 63 << 2 = 0xFC. The mask drops the top byte, which carries no colour.
    EXPECT_EQ(shown[0] & 0xFFFFFF, 0x00FC00u);
    EXPECT_EQ(shown[99 * 200 + 199] & 0xFFFFFF, 0x00FC00u);
    // The marker at (100, 50) is in the framebuffer but was not drawn through the DC, so the
    // window still shows black there.
    EXPECT_EQ(shown[50 * 200 + 100] & 0xFFFFFF, 0u);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
    DestroyWindow(window);
}

}  // namespace
