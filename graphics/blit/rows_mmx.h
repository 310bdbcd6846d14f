// The vector path's formulas, one pixel or byte at a time: the references of the SSE2 and AVX2
// forms and the pieces those forms use for the ends of a row.
//
//   plain 15/16   per channel c = d + floor((s - d) * k / 256), k = opacity (256 at 255), 4 pixels
//                 per step; the row's last width mod 4 pixels through BlendPixel15/16
//   plain 24      per byte c = s + floor((d - s) * j / 256), j = 255 - opacity (256 at 0), over the
//                 row's bytes in steps of 8; the last bytes c = d + floor((s - d) * opacity / 256)
//   plain 32      the byte formula of 24 on all four bytes, 2 pixels per step; an odd last pixel
//                 through BlendPixel32
//   alpha 15/16   groups of 8 pixels, w = max(0, alpha - (255 - opacity)), weight w + 1 when w > 0;
//                 a group or half group of transparent pixels is left as it is; the rest of the
//                 row: w = alpha - j, a copy at 255, BlendPixel15/16 between
//   alpha 24/32   per byte c = d + floor((s - d) * w / 256) with the weight of the byte's pixel,
//                 no + 1; the rest of the row by bytes (24) or pixels (32) as for 15/16
// The 15- and 16-bit forms rebuild a blended word from its three channels, so bit 15 of a 555
// pixel becomes 0 wherever a step was taken.
#pragma once

#include "graphics/blit/pixel.h"
#include "platform/types.h"

namespace blit_mmx {

// Channel layout of a 16-bit format.
struct Layout555 {
    static constexpr int kRedShift = 10;
    static constexpr WORD kRedMask = 0x7C00;
    static constexpr WORD kGreenMask = 0x03E0;
    static constexpr WORD kGreenLow = 0x1F;
    static constexpr bool kKeepsTopBit = false;
    static void Blend(BYTE* d, const BYTE* s, int w) { BlendPixel15(d, s, w); }
};
struct Layout565 {
    static constexpr int kRedShift = 11;
    static constexpr WORD kRedMask = 0xF800;
    static constexpr WORD kGreenMask = 0x07E0;
    static constexpr WORD kGreenLow = 0x3F;
    static constexpr bool kKeepsTopBit = true;
    static void Blend(BYTE* d, const BYTE* s, int w) { BlendPixel16(d, s, w); }
};

inline int Lerp256(int from, int to, int k) { return from + (((to - from) * k) >> 8); }

// One word at weight k over 256.
template <class L>
inline WORD MixWord(WORD d, WORD s, int k)
{
    const int r = Lerp256((d & L::kRedMask) >> L::kRedShift, (s & L::kRedMask) >> L::kRedShift, k);
    const int g = Lerp256((d >> 5) & L::kGreenLow, (s >> 5) & L::kGreenLow, k);
    const int b = Lerp256(d & 0x1F, s & 0x1F, k);
    return static_cast<WORD>(((r << L::kRedShift) & L::kRedMask) | ((g << 5) & L::kGreenMask) | (b & 0x1F));
}

inline int PlainWordWeight(int opacity) { return opacity >= 255 ? 256 : opacity; }
inline int PlainByteWeight(int opacity) { return opacity == 0 ? 256 : 255 - opacity; }

// Pixels [from, to) of a row on the 4-pixel steps of the plain 15/16 formula.
template <class L>
inline void PlainWordSteps(BYTE* d, const BYTE* s, int from, int to, int k)
{
    for (int x = from; x < to; ++x) StorePixel16(d + 2 * x, MixWord<L>(LoadPixel16(d + 2 * x), LoadPixel16(s + 2 * x), k));
}
// Bytes [from, to) of a row on the 8-byte steps of the plain 24/32 formula.
inline void PlainByteSteps(BYTE* d, const BYTE* s, int from, int to, int j)
{
    for (int i = from; i < to; ++i) d[i] = static_cast<BYTE>(Lerp256(s[i], d[i], j));
}

// The rest of a source-alpha row after its groups of 8 (15/16/32 bits).
template <class Fmt>
inline void AlphaRest(BYTE* d, const BYTE* s, const BYTE* a, int from, int to, int j)
{
    for (int x = from; x < to; ++x) {
        const int w = a[x] - j;
        if (w <= 0) continue;
        if (w == 255)
            Fmt::Copy(d + x * Fmt::kBytes, s + x * Fmt::kBytes);
        else
            Fmt::Blend(d + x * Fmt::kBytes, s + x * Fmt::kBytes, w);
    }
}

// Whole groups [from, to) of 8 pixels of the 15/16-bit source-alpha formula.
template <class L>
inline void AlphaWordGroups(BYTE* d, const BYTE* s, const BYTE* a, int from, int to, int j)
{
    for (int g = from; g < to; g += 4) {
        if ((a[g] | a[g + 1] | a[g + 2] | a[g + 3]) == 0) continue;  // a transparent half group
        for (int x = g; x < g + 4; ++x) {
            int w = a[x] - j;
            w = w > 0 ? w + 1 : 0;
            StorePixel16(d + 2 * x, MixWord<L>(LoadPixel16(d + 2 * x), LoadPixel16(s + 2 * x), w));
        }
    }
}

// Pixels [from, to) of whole groups of the 32-bit source-alpha formula.
inline void AlphaQuadGroups(BYTE* d, const BYTE* s, const BYTE* a, int from, int to, int j)
{
    for (int x = from; x < to; ++x) {
        const int w = a[x] > j ? a[x] - j : 0;
        if (w == 0) continue;
        for (int i = 4 * x; i < 4 * x + 4; ++i) d[i] = static_cast<BYTE>(Lerp256(d[i], s[i], w));
    }
}

// Pixels [from, to) of whole groups of the 24-bit source-alpha formula.
inline void AlphaTripleGroups(BYTE* d, const BYTE* s, const BYTE* a, int from, int to, int j)
{
    for (int x = from; x < to; ++x) {
        const int w = a[x] > j ? a[x] - j : 0;
        if (w == 0) continue;
        for (int i = 3 * x; i < 3 * x + 3; ++i) d[i] = static_cast<BYTE>(Lerp256(d[i], s[i], w));
    }
}
// The bytes of a 24-bit row after its groups of 8 pixels.
inline void AlphaTripleRest(BYTE* d, const BYTE* s, const BYTE* a, int from, int to, int j)
{
    for (int x = from; x < to; ++x) {
        const int w = a[x] - j;
        if (w <= 0) continue;
        for (int i = 3 * x; i < 3 * x + 3; ++i)
            d[i] = w == 255 ? s[i] : static_cast<BYTE>(Multiply(w, s[i]) + Multiply(255 - w, d[i]));
    }
}

// Pixels [from, to) of a row onto an alpha plane, as the reference draws them (the ends of the
// vector forms' rows).
template <class Fmt>
inline void AlphaOverAlphaRest(BYTE* d, const BYTE* s, BYTE* da, const BYTE* sa, int from, int to, int opacity)
{
    constexpr int B = Fmt::kBytes;
    for (int x = from; x < to; ++x) {
        if (opacity == 255)
            Fmt::AlphaToAlpha(d + x * B, s + x * B, da + x, sa[x]);
        else
            Fmt::AlphaToAlphaOpacity(d + x * B, s + x * B, da + x, sa[x], opacity);
    }
}

}  // namespace blit_mmx
