// Pixel conversions between the stored formats. The rules are the system's: widening leaves the
// freed low bits 0, narrowing truncates (pixel_rows.h holds them and the row conversions of copies).
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_rows.h"

namespace platform::gdi {

// Reads, writes, fills, copies and scales pixels in rectangular views whose formats may differ.
// Single pixels, fills and scaling switch on the format for each pixel through Read and Write,
// with 0x00RRGGBB as the common form between them. CopyPixels instead clips once and then works by
// whole rows, moving bytes for equal formats or calling the routine that ChooseConvertRow returns.
// Addresses come from the view's top, its signed stride and the byte size given by StoredBits,
// with no bounds check there, so each entry point limits its coordinates first.
int StoredBits(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Rgb888: return 24;
    case PixelFormat::Xrgb8888: return 32;
    default: return 0;
    }
}

PixelFormat FormatOfDepth(int bpp)
{
    switch (bpp) {
    case 15: return PixelFormat::Rgb555;
    case 16: return PixelFormat::Rgb565;
    case 24: return PixelFormat::Rgb888;
    case 32: return PixelFormat::Xrgb8888;
    default: return PixelFormat::None;
    }
}

PixelFormat FormatOfMasks(int bitCount, DWORD red, DWORD green, DWORD blue)
{
    // Only three zero masks count as absent. Otherwise all three must match exactly, so 32-bit
    // masks with red and blue exchanged give None rather than wrong colours.
    const bool none = red == 0 && green == 0 && blue == 0;
    switch (bitCount) {
    case 16:
        if (none || (red == 0x7C00 && green == 0x03E0 && blue == 0x001F)) return PixelFormat::Rgb555;
        if (red == 0xF800 && green == 0x07E0 && blue == 0x001F) return PixelFormat::Rgb565;
        return PixelFormat::None;
    case 24:
        if (none || (red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF)) return PixelFormat::Rgb888;
        return PixelFormat::None;
    case 32:
        if (none || (red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF)) return PixelFormat::Xrgb8888;
        return PixelFormat::None;
    default: return PixelFormat::None;
    }
}

namespace {

inline BYTE* At(const PixelView& v, int x, int y)
{
    // Widening before the product keeps large offsets out of int, and a negative stride steps back
    // through memory: for Rgb565 with stride -640, pixel (3, 2) lies at top - 1280 + 6.
    return v.top + static_cast<std::ptrdiff_t>(y) * v.stride + static_cast<std::ptrdiff_t>(x) * (StoredBits(v.format) / 8);
}

inline DWORD Read(PixelFormat format, const BYTE* p)
{
    switch (format) {
    case PixelFormat::Rgb555: return ReadAs<PixelFormat::Rgb555>(p);
    case PixelFormat::Rgb565: return ReadAs<PixelFormat::Rgb565>(p);
    case PixelFormat::Rgb888: return ReadAs<PixelFormat::Rgb888>(p);
    case PixelFormat::Xrgb8888: return ReadAs<PixelFormat::Xrgb8888>(p);
    default: return 0;
    }
}

inline void Write(PixelFormat format, BYTE* p, DWORD c)
{
    switch (format) {
    case PixelFormat::Rgb555: WriteAs<PixelFormat::Rgb555>(p, c); break;
    case PixelFormat::Rgb565: WriteAs<PixelFormat::Rgb565>(p, c); break;
    case PixelFormat::Rgb888: WriteAs<PixelFormat::Rgb888>(p, c); break;
    case PixelFormat::Xrgb8888: WriteAs<PixelFormat::Xrgb8888>(p, c); break;
    default: break;
    }
}

// Clips a w x h copy from (sx, sy) to (x, y) against both views; false when nothing is left.
bool ClipCopy(const PixelView& dst, int& x, int& y, const PixelView& src, int& sx, int& sy, int& w, int& h)
{
    // Worked in 64 bits, so that negating or adding extreme int coordinates cannot overflow.
    long long lx = x, ly = y, lsx = sx, lsy = sy, lw = w, lh = h;
    // Cutting the source's left edge moves the destination by the same amount to keep pixels
    // paired: sx = -3, x = 10, w = 8 becomes sx = 0, x = 13, w = 5.
    if (lsx < 0) { lx -= lsx; lw += lsx; lsx = 0; }
    if (lsy < 0) { ly -= lsy; lh += lsy; lsy = 0; }
    // Runs after the source step and can only raise the source coordinate, so that stays at 0 or
    // more: x = -4, sx = 2, w = 10 becomes x = 0, sx = 6, w = 6.
    if (lx < 0) { lsx -= lx; lw += lx; lx = 0; }
    if (ly < 0) { lsy -= ly; lh += ly; ly = 0; }
    lw = std::min({lw, src.width - lsx, dst.width - lx});
    lh = std::min({lh, src.height - lsy, dst.height - ly});
    // Also catches a size that was zero or negative from the start. The caller's values are still
    // unchanged at this point.
    if (lw <= 0 || lh <= 0) return false;
    x = static_cast<int>(lx), y = static_cast<int>(ly), sx = static_cast<int>(lsx), sy = static_cast<int>(lsy);
    w = static_cast<int>(lw), h = static_cast<int>(lh);
    return true;
}

}  // namespace

DWORD ReadPixel(const PixelView& view, int x, int y)
{
    if (x < 0 || y < 0 || x >= view.width || y >= view.height || view.top == nullptr) return 0;
    return Read(view.format, At(view, x, y));
}

void WritePixel(const PixelView& view, int x, int y, DWORD rgb)
{
    if (x < 0 || y < 0 || x >= view.width || y >= view.height || view.top == nullptr) return;
    Write(view.format, At(view, x, y), rgb);
}

void CopyPixels(const PixelView& dst, int x, int y, const PixelView& src, int sx, int sy, int w, int h)
{
    if (dst.top == nullptr || src.top == nullptr || dst.format == PixelFormat::None || src.format == PixelFormat::None)
        return;
    if (!ClipCopy(dst, x, y, src, sx, sy, w, h)) return;
    if (dst.format == src.format) {
        const size_t bytes = static_cast<size_t>(w) * (StoredBits(dst.format) / 8);
        // memmove allows the two ranges of a row to overlap, as when pixels shift sideways within
        // one view.
        for (int row = 0; row < h; ++row) std::memmove(At(dst, x, y + row), At(src, sx, sy + row), bytes);
        return;
    }
    // The form is chosen once a copy, by the processor and any forced flag word (pixel_rows.h).
    const ConvertRow convert = ChooseConvertRow(src.format, dst.format);
    // The pointer is not null here: both formats are stored ones and differ, so at least the
    // scalar reference exists.
    for (int row = 0; row < h; ++row) convert(At(src, sx, sy + row), At(dst, x, y + row), w);
}

void StretchPixels(const PixelView& dst, int x, int y, int w, int h, const PixelView& src, int sx, int sy, int sw,
                   int sh)
{
    // Zero sizes must stop here because h and w are divisors below; negative sizes draw nothing
    // rather than mirror.
    if (dst.top == nullptr || src.top == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    if (dst.format == PixelFormat::None || src.format == PixelFormat::None) return;
    // Starts at the first visible row but still counts from the unclipped top, so clipping does
    // not shift the scaled image. With y = -2, h = 4, sh = 2 the loop starts at row 2, which maps
    // to source row sy + 1.
    for (int row = std::max(0, -y); row < h && y + row < dst.height; ++row) {
        const long long srcRow = sy + static_cast<long long>(row) * sh / h;
        // Destination pixels whose source falls outside the view keep their old contents.
        if (srcRow < 0 || srcRow >= src.height) continue;
        for (int col = std::max(0, -x); col < w && x + col < dst.width; ++col) {
            const long long srcCol = sx + static_cast<long long>(col) * sw / w;
            if (srcCol < 0 || srcCol >= src.width) continue;
            const DWORD c = Read(src.format, At(src, static_cast<int>(srcCol), static_cast<int>(srcRow)));
            Write(dst.format, At(dst, x + col, y + row), c);
        }
    }
}

void FillPixels(const PixelView& dst, int x, int y, int w, int h, DWORD rgb)
{
    if (dst.top == nullptr || dst.format == PixelFormat::None) return;
    const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
    // The sum is taken in 64 bits to avoid overflow. With x = -5, w = 20 and a view 10 wide,
    // columns 0 to 9 are filled; a zero or negative w leaves right at or below left, and nothing
    // is written.
    const long long right = std::min<long long>(static_cast<long long>(x) + w, dst.width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + h, dst.height);
    for (long long row = top; row < bottom; ++row)
        for (long long col = left; col < right; ++col)
            Write(dst.format, At(dst, static_cast<int>(col), static_cast<int>(row)), rgb);
}

}  // namespace platform::gdi
