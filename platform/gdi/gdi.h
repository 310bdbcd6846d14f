// The GDI subset: device contexts (the screen, windows, memory DCs), DIB sections, BitBlt with
// format conversion, device capabilities, and the window DC functions GetDC / ReleaseDC /
// BeginPaint / EndPaint (user32 functions in Windows; here beside the DC model they belong to).
//
// Pixel formats of DIB sections: 16 bits with BI_BITFIELDS masks 555 or 565 (BI_RGB 16 means 555),
// 24 bits BI_RGB, 32 bits BI_RGB or BI_BITFIELDS 0x00FF0000/0x0000FF00/0x000000FF, top-down
// (negative height) or bottom-up. Conversions between formats follow the system's colour rules:
// widening leaves the low bits 0, narrowing truncates.
//
// The desktop's depth is the display layer's (platform/user/display.h): 32 bits per pixel unless
// ZANTORIE_DESKTOP_BPP=15|16|24|32 says otherwise (a 15-bit desktop is RGB555 in 16-bit words), or
// the depth of a mode set with ChangeDisplaySettingsA. A window DC draws into the window's 32-bit
// framebuffer (platform/user/framebuffer.h) and presents what was touched when it is released.
#pragma once

#include "platform/types.h"

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The 14-byte header of a BMP file (packed as on disk).
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// With BI_BITFIELDS three DWORD masks (red, green, blue) follow a 40-byte header.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// GetDeviceCaps indices.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int VREFRESH = 116;

// Window DCs. GetDC(0) is the screen: it answers device capabilities, makes compatible DCs and
// DIB sections, and accepts drawing that goes nowhere.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);  // 1 released, 0 not a DC of that window
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Memory DCs start with a 1x1 stock bitmap selected; SelectObject answers what it replaced (null on
// failure, for example a bitmap already selected into another DC).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails (FALSE) for a stock object and for an object still selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
BOOL GdiFlush();

// A DIB section: *bits receives its pixels (rows padded to 4 bytes; bottom-up unless the height is
// negative). Only DIB_RGB_COLORS and memory of its own (section 0); null with *bits null on failure:
// an unsupported depth or compression, masks that are none of the formats above, or a size that does
// not fit.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Copies w x h pixels (SRCCOPY only), converting to the destination's format; both rectangles are
// clipped to their bitmaps. FALSE for a bad DC, another raster operation, or a source with nothing
// selected.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop);
// The same, scaled by nearest neighbour (negative extents are not supported).
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// Draws scan lines [startScan, startScan + lines) of a bottom-up DIB of 24 or 32 bits at (x, y);
// answers the number of lines drawn (0 on failure).
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);

// BITSPIXEL answers the desktop depth (15 for an RGB555 desktop), PLANES 1, HORZRES/VERTRES the
// screen size, VREFRESH the refresh rate. A memory DC answers those of the screen, as in Windows.
int GetDeviceCaps(HDC dc, int index);

namespace platform {

// The depth GetDeviceCaps(BITSPIXEL) answers.
int GetDesktopBpp();

}  // namespace platform

namespace platform::test {
// Overrides the depth GetDeviceCaps reports (0 = the display layer's again); any value, 8
// included, so that tests can show what an unsupported desktop does.
void SetDesktopBpp(int bpp);
// The next n calls of BitBlt fail (after the first `skip` that succeed); 0 ends it.
void FailBitBlt(int skip, int n);
// How many GDI objects and DCs are alive (stock objects not counted).
int GetLiveGdiObjects();
}  // namespace platform::test
