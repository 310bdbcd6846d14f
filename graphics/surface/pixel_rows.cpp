/*
 * Moves pixel and opacity rows between buffers given as plain pointers, depths and pitches, and
 * computes the sizes such buffers need. Where depths differ in packing, a colour passes through
 * 0x00RRGGBB: ReadRgb widens the stored pixel and WriteRgb packs it again. Unsupported depths and
 * empty rectangles are turned away before the loops, which check nothing themselves. FillPixelRect
 * relies on its caller for clipping, while CopyAlphaRect clips for itself.
 */
#include "graphics/surface/pixel_rows.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/surface/surface.h"

namespace {

// Words are read with memcpy so that p needs no alignment. Depths 24 and 32 share the default
// case, which ignores a fourth byte. RGB565 white, 0xFFFF, widens to 0xF8FCF8.
inline DWORD ReadRgb(int bpp, const BYTE* p)
{
    switch (bpp) {
    case 15: {
        WORD w;
        std::memcpy(&w, p, 2);
        return Rgb555To888(w);
    }
    case 16: {
        WORD w;
        std::memcpy(&w, p, 2);
        return Rgb565To888(w);
    }
    default: return static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
    }
}

// For example, 0xFF8040 packs to 0xFC08 at 16 bits. At 32 bits four bytes are written, the fourth
// as 0.
inline void WriteRgb(int bpp, BYTE* p, DWORD c)
{
    switch (bpp) {
    case 15: {
        const WORD w = Rgb888To555(c);
        std::memcpy(p, &w, 2);
        break;
    }
    case 16: {
        const WORD w = Rgb888To565(c);
        std::memcpy(p, &w, 2);
        break;
    }
    case 24:
        p[0] = static_cast<BYTE>(c);
        p[1] = static_cast<BYTE>(c >> 8);
        p[2] = static_cast<BYTE>(c >> 16);
        break;
    default: {
        const DWORD d = c & 0xFFFFFF;
        std::memcpy(p, &d, 4);
        break;
    }
    }
}

bool Known(int bpp) { return bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

void ConvertImageRows(BYTE* dst, int dstPitch, int dstBpp, const BYTE* src, int srcPitch, int srcBpp, int width,
                      int height)
{
    if (dst == nullptr || src == nullptr || !Known(dstBpp) || !Known(srcBpp) || width <= 0 || height <= 0) return;
    const int dstBytes = BytesPerPixel(dstBpp), srcBytes = BytesPerPixel(srcBpp);
    for (int y = 0; y < height; ++y) {
        BYTE* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        // Turns the picture over: with 3 rows, surface row 0 takes image row 2.
        const BYTE* s = src + static_cast<std::ptrdiff_t>(height - 1 - y) * srcPitch;
        if (dstBpp == srcBpp) {
            // Same depth: the pixels as stored, a 32-bit fourth byte included.
            std::memcpy(d, s, static_cast<size_t>(width) * dstBytes);
            continue;
        }
        if (dstBpp == 32 && srcBpp == 24) {
            for (int x = 0; x < width; ++x, d += 4, s += 3) {
                const DWORD c = static_cast<DWORD>(s[2]) << 16 | static_cast<DWORD>(s[1]) << 8 | s[0];
                std::memcpy(d, &c, 4);
            }
            continue;
        }
        if (dstBpp == 24 && srcBpp == 32) {
            for (int x = 0; x < width; ++x, d += 3, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
            continue;
        }
        // Pairs that get here have 15 or 16 bits on at least one side; narrowing drops the low
        // bits of each channel.
        for (int x = 0; x < width; ++x, d += dstBytes, s += srcBytes) WriteRgb(dstBpp, d, ReadRgb(srcBpp, s));
    }
}

void FillPixelRect(BYTE* bits, int pitch, int bpp, DWORD rgb, int left, int top, int right, int bottom)
{
    if (bits == nullptr || !Known(bpp) || right <= left || bottom <= top) return;
    const int bytes = BytesPerPixel(bpp);
    BYTE pixel[4];
    WriteRgb(bpp, pixel, rgb);
    for (int y = top; y < bottom; ++y) {
        BYTE* d = bits + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(left) * bytes;
        if (bytes == 4) {
            const DWORD v = rgb & 0xFFFFFF;
            for (int x = left; x < right; ++x, d += 4) std::memcpy(d, &v, 4);
        } else {
            for (int x = left; x < right; ++x, d += bytes) std::memcpy(d, pixel, bytes);
        }
    }
}

void CopyAlphaRect(BYTE* plane, int planePitch, int dw, int dh, ISurface* source, int dl, int dt, int dr, int db,
                   int sl, int st, int sr, int sb)
{
    if (plane == nullptr || source == nullptr) return;
    const BYTE* from = source->GetAlphaBits();
    if (from == nullptr) return;
    const int fromPitch = source->GetAlphaPitch();
    int sw = 0, sh = 0;
    source->GetDimensions(&sw, &sh);
    // 64-bit copies keep the edge arithmetic from overflowing. Cutting one side moves the other by
    // the same amount: a destination left of -10 with a source left of 0 becomes 0 and 10. The
    // source is corrected second, which only moves x and y further right and down, so neither
    // turns negative again.
    long long l = sl, t = st, r = sr, b = sb, x = dl, y = dt;
    if (x < 0) { l -= x; x = 0; }
    if (y < 0) { t -= y; y = 0; }
    if (l < 0) { x -= l; l = 0; }
    if (t < 0) { y -= t; t = 0; }
    // A destination edge past the plane shortens the source: dr 120 on a plane 100 wide takes 20
    // off r.
    if (dr > dw) r -= static_cast<long long>(dr) - dw;
    if (db > dh) b -= static_cast<long long>(db) - dh;
    r = std::min<long long>(r, sw);
    b = std::min<long long>(b, sh);
    // The source rectangle sets the size; this plane's own edges bound it too, so that a small
    // destination is never written past.
    const long long width = std::min(r - l, dw - x), rows = std::min(b - t, dh - y);
    if (width <= 0 || rows <= 0) return;
    for (long long k = 0; k < rows; ++k)
        std::memcpy(plane + (y + k) * planePitch + x, from + (t + k) * fromPitch + l, static_cast<size_t>(width));
}

int CalcSurfacePitch(int width, int bpp)
{
    const int bytes = bpp == 8 ? 1 : BytesPerPixel(bpp);
    if (bytes == 0 || width <= 0) return -1;
    // Worked out in 64 bits, so a huge width is caught below instead of wrapping. Five 24-bit
    // pixels take 15 bytes, rounded up to 16.
    const long long pitch = (static_cast<long long>(width) * bytes + 3) & ~3LL;
    return pitch > INT_MAX ? -1 : static_cast<int>(pitch);
}

bool SurfaceSizeFits(int width, int height, int bpp)
{
    if (width <= 0 || height <= 0) return false;
    // A pitch of -1 must be refused explicitly, since its negative product would pass the size
    // limit. At 32 bits, 32768 x 16384 is 2147483648 bytes, one more than an int holds, and is
    // refused.
    const int pitch = CalcSurfacePitch(width, bpp);
    // Alpha planes are width rounded up to 4 per row: never larger than the pixels.
    return pitch > 0 && static_cast<long long>(pitch) * height <= INT_MAX;
}
