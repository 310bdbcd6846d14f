// Inside the platform layer only: pixel views and conversions shared by GDI and DirectDraw, and
// device contexts over pixels that another component owns (a DirectDraw surface's GetDC).
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace platform::gdi {

enum class PixelFormat { None, Rgb555, Rgb565, Rgb888, Xrgb8888 };

// Bits per pixel as stored (16 for both 16-bit formats); 0 for None.
int StoredBits(PixelFormat format);
// The format of a depth as the system counts it (15, 16, 24, 32); None for any other.
PixelFormat FormatOfDepth(int bpp);
// The format of a bit count and its masks (BI_BITFIELDS or a DirectDraw pixel format); 16 bits
// without masks is 555 and 32 bits without masks is 0x00RRGGBB. None when unsupported.
PixelFormat FormatOfMasks(int bitCount, DWORD red, DWORD green, DWORD blue);

// A rectangle of pixels: `top` is row 0, rows `stride` bytes apart (negative for bottom-up storage).
struct PixelView {
    BYTE* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::None;
};

DWORD ReadPixel(const PixelView& view, int x, int y);            // 0x00RRGGBB
void WritePixel(const PixelView& view, int x, int y, DWORD rgb);  // the fourth byte of 32 bits 0

// Copies w x h pixels from (sx, sy) of src to (x, y) of dst, converting; both rectangles are
// clipped to their views. Same formats copy rows unchanged (a 32-bit fourth byte included).
void CopyPixels(const PixelView& dst, int x, int y, const PixelView& src, int sx, int sy, int w, int h);
// Nearest-neighbour scaling of src's (sx, sy, sw, sh) onto dst's (x, y, w, h), clipped to dst.
void StretchPixels(const PixelView& dst, int x, int y, int w, int h, const PixelView& src, int sx, int sy, int sw,
                   int sh);
// Fills a rectangle (clipped to the view) with a 0x00RRGGBB colour.
void FillPixels(const PixelView& dst, int x, int y, int w, int h, DWORD rgb);

// A device context drawing into pixels the caller owns; they must outlive it. Released with DeleteDC.
HDC CreatePixelDC(const PixelView& view);

// The pixels a DC draws into: a memory DC's selected bitmap, a pixel DC's view, a window DC's
// framebuffer (locked until UnlockDCPixels), nothing for the screen DC. False for a bad handle.
bool LockDCPixels(HDC dc, PixelView* view);
void UnlockDCPixels(HDC dc);

// Marks a rectangle of a window DC as drawn, so that releasing the DC presents it.
void TouchDC(HDC dc, int x, int y, int w, int h);
// The window's client area in screen coordinates; false for an unknown window.
bool GetClientScreenRect(HWND window, RECT* rect);

// The desktop's own format (the display mode aside) and the reported one.
PixelFormat DesktopFormat();

}  // namespace platform::gdi
