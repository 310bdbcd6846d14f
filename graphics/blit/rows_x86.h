// 128-bit steps of the vector path shared by the SSE2 and AVX2 forms (internal to their files; the
// AVX2 file inlines them with its own instruction set).
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "graphics/blit/rows_mmx.h"

namespace blit_x86 {

static inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
static inline void Store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
static inline __m128i Load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
static inline __m128i Load32(const void* p)
{
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// Eight 16-bit pixels at per-lane weights k (over 256, 0..256). Every channel moves by
// floor((s - d) * k / 256), which keeps it within its field, so the three moves are added to the
// destination word where the channels lie and no field carries into the next:
//   blue   the product fits 16 bits and the arithmetic shift is the floor;
//   green  taken in place (x 32): the high half of (diff x 32) * (k x 8) is floor(diff * k / 256);
//   red    only bits 8..12 of diff * k reach the word, and the low half of diff * (k << (shift - 8))
//          holds them at the field.
// 555 words come out with bit 15 clear, as the channel formula builds them.
template <class L>
static inline __m128i MixWords(__m128i d, __m128i s, __m128i k)
{
    const __m128i low5 = _mm_set1_epi16(0x1F);
    const __m128i gMask = _mm_set1_epi16(static_cast<short>(L::kGreenMask));
    const __m128i k8 = _mm_slli_epi16(k, 3);
    const __m128i db = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, low5), _mm_and_si128(d, low5)), k), 8);
    const __m128i dg = _mm_slli_epi16(_mm_mulhi_epi16(_mm_sub_epi16(_mm_and_si128(s, gMask), _mm_and_si128(d, gMask)), k8), 5);
    __m128i sr, dr, kr;
    if (L::kKeepsTopBit) {
        sr = _mm_srli_epi16(s, 11), dr = _mm_srli_epi16(d, 11), kr = k8;
    } else {
        sr = _mm_srli_epi16(_mm_slli_epi16(s, 1), 11), dr = _mm_srli_epi16(_mm_slli_epi16(d, 1), 11), kr = _mm_slli_epi16(k, 2);
    }
    const __m128i rmove = _mm_and_si128(_mm_mullo_epi16(_mm_sub_epi16(sr, dr), kr), _mm_set1_epi16(static_cast<short>(L::kRedMask)));
    const __m128i r = _mm_add_epi16(_mm_add_epi16(d, rmove), _mm_add_epi16(dg, db));
    return L::kKeepsTopBit ? r : _mm_and_si128(r, _mm_set1_epi16(0x7FFF));
}

// 16 bytes: from + floor((to - from) * k / 256) per byte with 16-bit weights k for the low and the
// high eight bytes. The byte addition wraps, which makes the logical shift exact.
static inline __m128i LerpBytes(__m128i from, __m128i to, __m128i kLow, __m128i kHigh)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(to, zero), _mm_unpacklo_epi8(from, zero)), kLow), 8);
    const __m128i hi = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(to, zero), _mm_unpackhi_epi8(from, zero)), kHigh), 8);
    return _mm_add_epi8(from, _mm_packus_epi16(lo, hi));
}

// Per-lane weights w + 1 (w > 0) of eight alpha bytes in the low half of a, w = max(0, alpha - j).
static inline __m128i WordAlphaWeights(__m128i a, __m128i j)
{
    const __m128i w = _mm_subs_epu16(_mm_unpacklo_epi8(a, _mm_setzero_si128()), j);
    return _mm_sub_epi16(w, _mm_cmpgt_epi16(w, _mm_setzero_si128()));
}

// Lanes of transparent half groups (4 alpha bytes 0) for eight pixels, all ones where kept.
static inline __m128i TransparentHalves(__m128i a)
{
    const __m128i m = _mm_cmpeq_epi32(a, _mm_setzero_si128());
    return _mm_unpacklo_epi32(m, m);
}

// One group of 8 pixels of the 15/16-bit source-alpha formula.
template <class L>
static inline void AlphaWordGroup(BYTE* d, const BYTE* s, const BYTE* a, __m128i j)
{
    if ((LoadPixel32(a) | LoadPixel32(a + 4)) == 0) return;
    const __m128i alpha = Load64(a);
    const __m128i dv = Load128(d);
    __m128i r = MixWords<L>(dv, Load128(s), WordAlphaWeights(alpha, j));
    if (!L::kKeepsTopBit) {
        const __m128i keep = TransparentHalves(alpha);
        r = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, r));
    }
    Store128(d, r);
}

// Four 32-bit pixels of the 32-bit source-alpha formula.
static inline void AlphaQuadStep(BYTE* d, const BYTE* s, const BYTE* a, __m128i j)
{
    const __m128i alpha = Load32(a);
    const int bytes = _mm_cvtsi128_si32(alpha);
    if (bytes == 0) return;
    if (bytes == -1) {
        // Four opaque pixels share one weight, 255 - j.
        const __m128i w = _mm_sub_epi16(_mm_set1_epi16(255), j);
        Store128(d, LerpBytes(Load128(d), Load128(s), w, w));
        return;
    }
    const __m128i w = _mm_subs_epu16(_mm_unpacklo_epi8(alpha, _mm_setzero_si128()), j);  // w0..w3
    const __m128i w2 = _mm_unpacklo_epi16(w, w);                                           // w0 w0 w1 w1 ..
    Store128(d, LerpBytes(Load128(d), Load128(s), _mm_unpacklo_epi32(w2, w2), _mm_unpackhi_epi32(w2, w2)));
}

}  // namespace blit_x86

// ---- alpha over alpha -------------------------------------------------------------------------
// The divisions of the compositing in 16-bit lanes, each exact over the values that occur (the
// tests run every case):
//   x / 255 for x <= 65025 (a byte times a byte)        (x * 0x8081) >> 23, the high half shifted
//   x / 31 for x <= 1953 (a channel times a level)      (x * 2115) >> 16, the high half
//   255 a / t for 0 <= a <= t <= 255                    in single precision: the quotient is off
//       an integer by at least 1 / 255 or is one, and the rounding moves it by less than 2e-5
//   255 r / t with r = t - a                            254 - (255 a / t), plus 1 where that is exact

namespace blit_x86 {

static inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }
static inline __m128i Div31(__m128i x) { return _mm_mulhi_epu16(x, _mm_set1_epi16(2115)); }

// Weights of the source (ws) and the destination (wd) and the combined alpha of eight pixels with
// weights a over alphas b, in 16-bit lanes. Lanes with a = 0 get ws 0, wd 255 and the alpha b.
struct Shares {
    __m128i ws, wd, total;
};
static inline Shares ComposeShares(__m128i a, __m128i b)
{
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
    const __m128i total = _mm_add_epi16(a, Div255(_mm_mullo_epi16(b, _mm_sub_epi16(c255, a))));
    const __m128i n = _mm_mullo_epi16(a, c255);
    const __m128i t = _mm_max_epi16(total, _mm_set1_epi16(1));  // a = b = 0 leaves a lane without a share
    const __m128i qlo = _mm_cvttps_epi32(
        _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(n, zero)), _mm_cvtepi32_ps(_mm_unpacklo_epi16(t, zero))));
    const __m128i qhi = _mm_cvttps_epi32(
        _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(n, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(t, zero))));
    const __m128i ws = _mm_packs_epi32(qlo, qhi);
    const __m128i exact = _mm_cmpeq_epi16(_mm_mullo_epi16(ws, total), n);
    return {ws, _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(254), ws), exact), total};
}

static inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Four 32-bit pixels' colour bytes ws * s / 255 + wd * d / 255, with 16-bit weights per pixel
// (w0 w0 w1 w1 w2 w2 w3 w3); the fourth byte comes out of the same formula and is replaced by the caller.
static inline __m128i ShareBytes(__m128i d, __m128i s, __m128i ws2, __m128i wd2)
{
    const __m128i zero = _mm_setzero_si128();
    auto half = [&](__m128i dh, __m128i sh, __m128i ws4, __m128i wd4) {
        return _mm_add_epi16(Div255(_mm_mullo_epi16(sh, ws4)), Div255(_mm_mullo_epi16(dh, wd4)));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi32(ws2, ws2),
                            _mm_unpacklo_epi32(wd2, wd2));
    const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi32(ws2, ws2),
                            _mm_unpackhi_epi32(wd2, wd2));
    return _mm_packus_epi16(lo, hi);
}

// Eight 32-bit pixels over an alpha plane; j8 holds 255 - opacity in every byte.
static inline void AlphaOverAlphaQuads(BYTE* d, const BYTE* s, BYTE* da, const BYTE* sa, __m128i j8)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a8 = _mm_subs_epu8(Load64(sa), j8);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a8, zero)) == 0xFFFF) return;
    const __m128i a = _mm_unpacklo_epi8(a8, zero), b = _mm_unpacklo_epi8(Load64(da), zero);
    const Shares w = ComposeShares(a, b);
    // A transparent destination takes the whole source pixel.
    const __m128i copy = _mm_andnot_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int h = 0; h < 2; ++h) {
        const __m128i ws2 = h == 0 ? _mm_unpacklo_epi16(w.ws, w.ws) : _mm_unpackhi_epi16(w.ws, w.ws);
        const __m128i wd2 = h == 0 ? _mm_unpacklo_epi16(w.wd, w.wd) : _mm_unpackhi_epi16(w.wd, w.wd);
        const __m128i copy4 = h == 0 ? _mm_unpacklo_epi16(copy, copy) : _mm_unpackhi_epi16(copy, copy);
        const __m128i dv = Load128(d + 16 * h), sv = Load128(s + 16 * h);
        const __m128i mixed = Select(fourth, dv, ShareBytes(dv, sv, ws2, wd2));
        Store128(d + 16 * h, Select(copy4, sv, mixed));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(da), _mm_packus_epi16(w.total, zero));
}

// The 16-bit blend L[wd >> 3][d] + L[ws >> 3][s] of eight pixels, L's channels c * level / 31; at
// level 31 a 555 word with bit 15 set gives 0.
template <class L>
static inline __m128i ShareWords(__m128i d, __m128i s, __m128i ws, __m128i wd)
{
    const __m128i ls = _mm_srli_epi16(ws, 3), ld = _mm_srli_epi16(wd, 3);
    if (!L::kKeepsTopBit) {
        const __m128i top = _mm_set1_epi16(31);
        s = _mm_andnot_si128(_mm_and_si128(_mm_cmpeq_epi16(ls, top), _mm_srai_epi16(s, 15)), s);
        d = _mm_andnot_si128(_mm_and_si128(_mm_cmpeq_epi16(ld, top), _mm_srai_epi16(d, 15)), d);
    }
    const __m128i low5 = _mm_set1_epi16(0x1F), gLow = _mm_set1_epi16(static_cast<short>(L::kGreenLow));
    auto mix = [&](__m128i cd, __m128i cs) {
        return _mm_add_epi16(Div31(_mm_mullo_epi16(cs, ls)), Div31(_mm_mullo_epi16(cd, ld)));
    };
    const __m128i b = mix(_mm_and_si128(d, low5), _mm_and_si128(s, low5));
    const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(d, 5), gLow), _mm_and_si128(_mm_srli_epi16(s, 5), gLow));
    const __m128i r = mix(_mm_and_si128(_mm_srli_epi16(d, L::kRedShift), low5), _mm_and_si128(_mm_srli_epi16(s, L::kRedShift), low5));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, L::kRedShift), _mm_slli_epi16(g, 5)), b);
}

// Eight 16-bit pixels over an alpha plane.
template <class L>
static inline void AlphaOverAlphaWords(BYTE* d, const BYTE* s, BYTE* da, const BYTE* sa, __m128i j8)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a8 = _mm_subs_epu8(Load64(sa), j8);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a8, zero)) == 0xFFFF) return;
    const __m128i a = _mm_unpacklo_epi8(a8, zero), b = _mm_unpacklo_epi8(Load64(da), zero);
    const Shares w = ComposeShares(a, b);
    const __m128i dv = Load128(d), sv = Load128(s);
    const __m128i keep = _mm_cmpeq_epi16(a, zero);
    const __m128i copy = _mm_andnot_si128(keep, _mm_cmpeq_epi16(b, zero));
    Store128(d, Select(keep, dv, Select(copy, sv, ShareWords<L>(dv, sv, w.ws, w.wd))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(da), _mm_packus_epi16(w.total, zero));
}

}  // namespace blit_x86
