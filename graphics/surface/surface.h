// The surface interface every picture lives behind, its pixel formats, blit kinds, the scoped lock
// of the pixel loops and the colour conversions shared by the surfaces and the blitters.
//
// Pixel formats (rows top to bottom; row y starts at GetBits() + y * GetPitch(), pitch a multiple of 4):
//   15  16-bit word RGB555, bit 15 zero (byte sizes as for 16 bits)
//   16  16-bit word RGB565
//   24  bytes blue, green, red
//   32  32-bit word 0x00RRGGBB; the fourth byte carries no colour and is never alpha
// The alpha plane is separate in every depth: one byte per pixel, 255 opaque, rows top-down.
// Pixel-level colours are 0x00RRGGBB; Fill, FillAll and SetColorKey take COLORREF order (0x00BBGGRR).
#pragma once

#include "platform/types.h"

// The code GetBlitKind answers: base (back end) + 4 * format + mode, or -1.
using BlitKind = int;

inline constexpr BlitKind kBlitKindNone = -1;

inline constexpr int kBlitBaseMemory = 0;     // CMemorySurface
inline constexpr int kBlitBaseDIB = 16;       // CDIBSurface
inline constexpr int kBlitBaseDDSystem = 32;  // CDDSurface in system memory
inline constexpr int kBlitBaseDDVideo = 48;   // CDDSurface in video memory
inline constexpr int kBlitBaseText = 64;      // the text surface

inline constexpr int kBlitModePlain = 0;
inline constexpr int kBlitModeColorKey = 1;
inline constexpr int kBlitModeAlpha = 2;

inline constexpr int kBlitFormat15 = 0;
inline constexpr int kBlitFormat16 = 1;
inline constexpr int kBlitFormat24 = 2;
inline constexpr int kBlitFormat32 = 3;

constexpr int BlitKindMode(BlitKind kind) { return kind & 3; }
constexpr int BlitKindFormat(BlitKind kind) { return (kind >> 2) & 3; }
constexpr int BlitKindBase(BlitKind kind) { return kind & ~15; }

// The format code of a depth: 0, 1, 2, 3 for 15, 16, 24, 32; -1 for any other.
constexpr int BlitFormatOf(int bpp)
{
    switch (bpp) {
    case 15: return kBlitFormat15;
    case 16: return kBlitFormat16;
    case 24: return kBlitFormat24;
    case 32: return kBlitFormat32;
    default: return -1;
    }
}

// The kind every back end recomputes after each change: -1 when not created or for an unknown
// depth; alpha needs both the switch and a plane and wins over the colour key.
constexpr BlitKind CalcBlitKind(int base, bool created, int bpp, bool alphaEnabled, bool hasAlphaPlane,
                                bool colorKeyEnabled)
{
    if (!created) return kBlitKindNone;
    const int format = BlitFormatOf(bpp);
    if (format < 0) return kBlitKindNone;
    const int mode = (alphaEnabled && hasAlphaPlane) ? kBlitModeAlpha : colorKeyEnabled ? kBlitModeColorKey : kBlitModePlain;
    return base + 4 * format + mode;
}

// Bytes per pixel of a depth (2 for 15 and 16); 0 for an unknown depth.
constexpr int BytesPerPixel(int bpp)
{
    switch (bpp) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// Colour conversions. Widening leaves the freed low bits 0; narrowing truncates.
constexpr WORD Rgb888To555(DWORD c)
{
    return static_cast<WORD>(((c >> 16) & 0xF8) << 7 | ((c >> 8) & 0xF8) << 2 | (c & 0xFF) >> 3);
}
constexpr WORD Rgb888To565(DWORD c)
{
    return static_cast<WORD>(((c >> 16) & 0xF8) << 8 | ((c >> 8) & 0xFC) << 3 | (c & 0xFF) >> 3);
}
constexpr DWORD Rgb555To888(WORD p)
{
    const DWORD blue = (p << 3) & 0xFF, green = (p >> 2) & 0xF8, red = (p >> 7) & 0xF8;
    return red << 16 | green << 8 | blue;
}
constexpr DWORD Rgb565To888(WORD p)
{
    const DWORD blue = (p << 3) & 0xFF, green = (p >> 3) & 0xFC, red = (p >> 8) & 0xF8;
    return red << 16 | green << 8 | blue;
}
// COLORREF order (0x00BBGGRR) to 0x00RRGGBB and back: red and blue change places.
constexpr DWORD SwapRedBlue(DWORD c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Every surface. Operations answer 0, false, null or nothing on a surface that holds no pixels.
class ISurface {
public:
    // Set on a source, the facade's StretchBlt scales it bilinearly; no operation of the system sets it.
    bool m_SmoothStretch = false;

    // Releases what it holds and makes width x height pixels of depth bpp (0 = the desktop's);
    // the pixels are not cleared. The colour key becomes green.
    virtual bool Create(int width, int height, int bpp, bool needDC) = 0;
    // Reads a BMP (and its ".alp" plane) through the file layer into pixels of depth bpp.
    virtual bool Load(const char* fileName, int bpp, bool needDC) = 0;
    // Writes the pixels as a 24-bit BMP.
    virtual bool SaveBmp(const char* fileName) = 0;
    // Frees pixels and plane and resets every field but the owner and the automatic-restore flag.
    virtual void Release() = 0;
    virtual void SetColorKeyEnabled(bool enabled) = 0;
    virtual void SetAlphaEnabled(bool enabled) = 0;
    virtual bool IsColorKeyEnabled() = 0;
    virtual bool IsAlphaEnabled() = 0;
    virtual void SetColorKey(COLORREF colour) = 0;  // COLORREF order
    virtual DWORD GetColorKey() = 0;                // 0x00RRGGBB
    virtual bool IsCreated() = 0;
    virtual bool HasAlphaPlane() = 0;
    virtual BlitKind GetBlitKind() = 0;
    virtual SIZE GetSize() = 0;
    virtual void GetDimensions(int* width, int* height) = 0;
    virtual int GetBpp() = 0;
    virtual HBITMAP GetBitmap() = 0;
    virtual HDC GetDC() = 0;
    virtual void ReleaseDC() = 0;
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    virtual BYTE* GetBits() = 0;
    virtual int GetPitch() = 0;
    virtual BYTE* GetAlphaBits() = 0;
    virtual int GetAlphaPitch() = 0;
    virtual void SetPixel(int x, int y, DWORD colour);
    virtual DWORD GetPixel(int x, int y);
    virtual void SetAlpha(int x, int y, int value);
    virtual int GetAlpha(int x, int y);
    virtual void FillAll(COLORREF colour) = 0;
    virtual void Fill(COLORREF colour, int left, int top, int right, int bottom) = 0;
    virtual void FillAlpha(int value) = 0;
    virtual void FillAlphaRect(int value, int left, int top, int right, int bottom) = 0;
    virtual void CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom,
                           int srcLeft, int srcTop, int srcRight, int srcBottom) = 0;
    // Rebuilds the pixels after a display change, at the desktop's current depth.
    virtual bool Restore() = 0;
    virtual void SetAutoRestore(bool autoRestore) = 0;
    virtual bool IsAutoRestore() = 0;
    virtual void SetOwner(HWND owner) = 0;
    virtual HWND GetOwner() = 0;
    // Change notifications after a draw into this surface; only the dirty-tracking surface records them.
    virtual void OnStretchDrawn(ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip,
                                int opacity, int parameter, RECT changed);
    virtual void OnDrawn(ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                         int parameter, RECT changed);
    virtual void OnEffectDrawn(ISurface* first, ISurface* second, const POINT* destPoint, const POINT* firstPoint,
                               const POINT* secondPoint, const SIZE* size, const RECT* clip, int progress,
                               RECT changed);
    virtual ~ISurface();
};

// Scoped lock of one surface, built on the stack by every pixel loop: destination first, source
// second; a loop draws nothing unless both are locked.
class CSurfaceLock {
public:
    explicit CSurfaceLock(ISurface* surface);
    virtual ~CSurfaceLock();
    bool IsLocked() const { return m_Locked; }

    CSurfaceLock(const CSurfaceLock&) = delete;
    CSurfaceLock& operator=(const CSurfaceLock&) = delete;

private:
    ISurface* m_Surface;
    bool m_Locked;
};

// The desktop's current depth (GetDeviceCaps BITSPIXEL of the screen DC), which depth 0 stands for.
int GetScreenBpp();
