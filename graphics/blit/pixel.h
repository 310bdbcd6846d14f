// One pixel at a time: loads and stores in the four pixel formats, the single-pixel blends through
// the blend tables and the alpha-over-alpha compositing of destinations that keep an alpha plane.
//
// Formats: 15 = RGB555 and 16 = RGB565 in a 16-bit word, 24 = the bytes blue, green, red, 32 = the
// bytes blue, green, red and a fourth byte without colour. Pixel addresses need no alignment.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/types.h"

// ---- loads and stores ------------------------------------------------------------------------

inline WORD LoadPixel16(const BYTE* p)
{
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void StorePixel16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }
inline DWORD LoadPixel32(const BYTE* p)
{
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StorePixel32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }
// The three colour bytes as red << 16 | green << 8 | blue.
inline DWORD LoadPixel24(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16; }

// ---- table lookups ---------------------------------------------------------------------------

inline WORD Level555(int level, WORD pixel) { return BlendTable555[level * 65536 + pixel]; }
inline WORD Level565(int level, WORD pixel) { return BlendTable565[level * 65536 + pixel]; }
inline BYTE Multiply(int w, int b) { return MultiplyTable[w * 256 + b]; }

// ---- single-pixel blends at an 8-bit weight --------------------------------------------------
// Weight 0 leaves the destination, 255 copies the source; otherwise the 16-bit formats mix two
// levels of the 32-level table that add up to 31, the byte formats two products per byte.
// Equal pixels are left alone, so a weight never darkens a pixel that is already the source's.

namespace blit_detail {
template <const std::uint16_t* kTable>
inline void BlendPixelWord(BYTE* dst, const BYTE* src, int opacity)
{
    const int a = opacity & 0xFF;
    if (a == 0) return;
    const WORD s = LoadPixel16(src);
    const WORD d = LoadPixel16(dst);
    if (d == s) return;
    if (a == 255) {
        StorePixel16(dst, s);
        return;
    }
    StorePixel16(dst, static_cast<WORD>(kTable[(31 - (a >> 3)) * 65536 + d] + kTable[(a >> 3) * 65536 + s]));
}
}  // namespace blit_detail

inline void BlendPixel15(BYTE* dst, const BYTE* src, int opacity)
{
    blit_detail::BlendPixelWord<BlendTable555>(dst, src, opacity);
}
inline void BlendPixel16(BYTE* dst, const BYTE* src, int opacity)
{
    blit_detail::BlendPixelWord<BlendTable565>(dst, src, opacity);
}
inline void BlendPixel24(BYTE* dst, const BYTE* src, int opacity)
{
    const int a = opacity & 0xFF;
    if (a == 0) return;
    if (LoadPixel24(dst) == LoadPixel24(src)) return;
    if (a == 255) {
        dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        return;
    }
    const BYTE* md = MultiplyTable + (255 - a) * 256;
    const BYTE* ms = MultiplyTable + a * 256;
    dst[2] = static_cast<BYTE>(md[dst[2]] + ms[src[2]]);
    dst[1] = static_cast<BYTE>(md[dst[1]] + ms[src[1]]);
    dst[0] = static_cast<BYTE>(md[dst[0]] + ms[src[0]]);
}
// The fourth byte keeps the destination's, except in a full copy at weight 255.
inline void BlendPixel32(BYTE* dst, const BYTE* src, int opacity)
{
    const int a = opacity & 0xFF;
    if (a == 0) return;
    if (LoadPixel32(dst) == LoadPixel32(src)) return;
    if (a == 255) {
        std::memcpy(dst, src, 4);
        return;
    }
    const BYTE* md = MultiplyTable + (255 - a) * 256;
    const BYTE* ms = MultiplyTable + a * 256;
    dst[2] = static_cast<BYTE>(md[dst[2]] + ms[src[2]]);
    dst[1] = static_cast<BYTE>(md[dst[1]] + ms[src[1]]);
    dst[0] = static_cast<BYTE>(md[dst[0]] + ms[src[0]]);
}

// ---- alpha over alpha ------------------------------------------------------------------------
// The source is laid over the destination with weight a; the destination's alpha byte b keeps the
// combined coverage a + b * (255 - a) / 255, and the colours mix by their shares of it.

namespace blit_detail {
// Weights of the source and the destination for weight a over alpha b (a, b > 0); sets the alpha.
struct AlphaShares {
    int ws;
    int wd;
};
inline AlphaShares ComposeAlpha(BYTE* dstAlpha, int a)
{
    const int b = *dstAlpha;
    const int rest = Multiply(b, 255 - a);
    const int total = a + rest;
    *dstAlpha = static_cast<BYTE>(total);
    return {255 * a / total, 255 * rest / total};
}
template <const std::uint16_t* kTable>
inline void AlphaToAlphaWord(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int a)
{
    if (a == 0) return;
    if (*dstAlpha == 0) {
        std::memcpy(dst, src, 2);
        *dstAlpha = static_cast<BYTE>(a);
        return;
    }
    const AlphaShares w = ComposeAlpha(dstAlpha, a);
    StorePixel16(dst, static_cast<WORD>(kTable[(w.wd >> 3) * 65536 + LoadPixel16(dst)] +
                                        kTable[(w.ws >> 3) * 65536 + LoadPixel16(src)]));
}
inline void AlphaToAlphaBytes(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int a, int bytes)
{
    if (a == 0) return;
    if (*dstAlpha == 0) {
        std::memcpy(dst, src, static_cast<size_t>(bytes));
        *dstAlpha = static_cast<BYTE>(a);
        return;
    }
    const AlphaShares w = ComposeAlpha(dstAlpha, a);
    const BYTE* ms = MultiplyTable + w.ws * 256;
    const BYTE* md = MultiplyTable + w.wd * 256;
    dst[2] = static_cast<BYTE>(ms[src[2]] + md[dst[2]]);
    dst[1] = static_cast<BYTE>(ms[src[1]] + md[dst[1]]);
    dst[0] = static_cast<BYTE>(ms[src[0]] + md[dst[0]]);
}
// The weight of a source alpha at an opacity: the opacity subtracts from the alpha.
inline int OpacityWeight(int alpha, int opacity)
{
    if (opacity == 0) return 0;
    const int c = alpha + opacity - 255;
    return c < 0 ? 0 : c;
}
}  // namespace blit_detail

// The weight a is taken as a byte.
inline void BlendPixelAlphaToAlpha15(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int a)
{
    blit_detail::AlphaToAlphaWord<BlendTable555>(dst, src, dstAlpha, a & 0xFF);
}
inline void BlendPixelAlphaToAlpha16(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int a)
{
    blit_detail::AlphaToAlphaWord<BlendTable565>(dst, src, dstAlpha, a & 0xFF);
}
inline void BlendPixelAlphaToAlpha24(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int a)
{
    blit_detail::AlphaToAlphaBytes(dst, src, dstAlpha, a & 0xFF, 3);
}
// The fourth byte: the source's when the destination was transparent, else the destination's.
inline void BlendPixelAlphaToAlpha32(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int a)
{
    blit_detail::AlphaToAlphaBytes(dst, src, dstAlpha, a & 0xFF, 4);
}

inline void BlendPixelAlphaToAlpha15Opacity(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int alpha, int opacity)
{
    blit_detail::AlphaToAlphaWord<BlendTable555>(dst, src, dstAlpha, blit_detail::OpacityWeight(alpha, opacity));
}
inline void BlendPixelAlphaToAlpha16Opacity(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int alpha, int opacity)
{
    blit_detail::AlphaToAlphaWord<BlendTable565>(dst, src, dstAlpha, blit_detail::OpacityWeight(alpha, opacity));
}
inline void BlendPixelAlphaToAlpha24Opacity(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int alpha, int opacity)
{
    blit_detail::AlphaToAlphaBytes(dst, src, dstAlpha, blit_detail::OpacityWeight(alpha, opacity), 3);
}
inline void BlendPixelAlphaToAlpha32Opacity(BYTE* dst, const BYTE* src, BYTE* dstAlpha, int alpha, int opacity)
{
    blit_detail::AlphaToAlphaBytes(dst, src, dstAlpha, blit_detail::OpacityWeight(alpha, opacity), 4);
}

// ---- pixel-format traits for the loops of every family ---------------------------------------

namespace blit_detail {

// Copy, blend at a weight, compare with a key in the format's own form, and the two alpha-onto-
// alpha operations, for one depth.
struct Format15 {
    static constexpr int kDepth = 15;
    static constexpr int kBytes = 2;
    static void Copy(BYTE* d, const BYTE* s) { std::memcpy(d, s, 2); }
    static void Blend(BYTE* d, const BYTE* s, int w) { BlendPixel15(d, s, w); }
    static DWORD Raw(const BYTE* s) { return LoadPixel16(s); }
    static void AlphaToAlpha(BYTE* d, const BYTE* s, BYTE* da, int a) { BlendPixelAlphaToAlpha15(d, s, da, a); }
    static void AlphaToAlphaOpacity(BYTE* d, const BYTE* s, BYTE* da, int al, int o)
    {
        BlendPixelAlphaToAlpha15Opacity(d, s, da, al, o);
    }
};
struct Format16 {
    static constexpr int kDepth = 16;
    static constexpr int kBytes = 2;
    static void Copy(BYTE* d, const BYTE* s) { std::memcpy(d, s, 2); }
    static void Blend(BYTE* d, const BYTE* s, int w) { BlendPixel16(d, s, w); }
    static DWORD Raw(const BYTE* s) { return LoadPixel16(s); }
    static void AlphaToAlpha(BYTE* d, const BYTE* s, BYTE* da, int a) { BlendPixelAlphaToAlpha16(d, s, da, a); }
    static void AlphaToAlphaOpacity(BYTE* d, const BYTE* s, BYTE* da, int al, int o)
    {
        BlendPixelAlphaToAlpha16Opacity(d, s, da, al, o);
    }
};
struct Format24 {
    static constexpr int kDepth = 24;
    static constexpr int kBytes = 3;
    static void Copy(BYTE* d, const BYTE* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }
    static void Blend(BYTE* d, const BYTE* s, int w) { BlendPixel24(d, s, w); }
    static DWORD Raw(const BYTE* s) { return LoadPixel24(s); }
    static void AlphaToAlpha(BYTE* d, const BYTE* s, BYTE* da, int a) { BlendPixelAlphaToAlpha24(d, s, da, a); }
    static void AlphaToAlphaOpacity(BYTE* d, const BYTE* s, BYTE* da, int al, int o)
    {
        BlendPixelAlphaToAlpha24Opacity(d, s, da, al, o);
    }
};
struct Format32 {
    static constexpr int kDepth = 32;
    static constexpr int kBytes = 4;
    static void Copy(BYTE* d, const BYTE* s) { std::memcpy(d, s, 4); }
    static void Blend(BYTE* d, const BYTE* s, int w) { BlendPixel32(d, s, w); }
    static DWORD Raw(const BYTE* s) { return LoadPixel32(s); }
    static void AlphaToAlpha(BYTE* d, const BYTE* s, BYTE* da, int a) { BlendPixelAlphaToAlpha32(d, s, da, a); }
    static void AlphaToAlphaOpacity(BYTE* d, const BYTE* s, BYTE* da, int al, int o)
    {
        BlendPixelAlphaToAlpha32Opacity(d, s, da, al, o);
    }
};

// Calls f with the traits of a depth; false for a depth without a format.
template <class F>
inline bool WithFormat(int depth, F&& f)
{
    switch (depth) {
    case 15: f(Format15{}); return true;
    case 16: f(Format16{}); return true;
    case 24: f(Format24{}); return true;
    case 32: f(Format32{}); return true;
    default: return false;
    }
}

}  // namespace blit_detail
