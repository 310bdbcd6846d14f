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

// from + floor((to - from) * k / 256) per 16-bit lane: the low half of the product shifted
// logically, so a negative difference comes out 256 too high and is cut by the caller's mask.
static inline __m128i Lerp16(__m128i from, __m128i to, __m128i k)
{
    return _mm_add_epi16(from, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(to, from), k), 8));
}

// Eight 16-bit pixels at per-lane weights k (over 256).
template <class L>
static inline __m128i MixWords(__m128i d, __m128i s, __m128i k)
{
    const __m128i low5 = _mm_set1_epi16(0x1F);
    const __m128i gLow = _mm_set1_epi16(static_cast<short>(L::kGreenLow));
    const __m128i r = Lerp16(_mm_and_si128(_mm_srli_epi16(d, L::kRedShift), low5),
                             _mm_and_si128(_mm_srli_epi16(s, L::kRedShift), low5), k);
    const __m128i g = Lerp16(_mm_and_si128(_mm_srli_epi16(d, 5), gLow), _mm_and_si128(_mm_srli_epi16(s, 5), gLow), k);
    const __m128i b = Lerp16(_mm_and_si128(d, low5), _mm_and_si128(s, low5), k);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(r, L::kRedShift), _mm_set1_epi16(static_cast<short>(L::kRedMask))),
                                     _mm_and_si128(_mm_slli_epi16(g, 5), _mm_set1_epi16(static_cast<short>(L::kGreenMask)))),
                        _mm_and_si128(b, low5));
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
    if (_mm_cvtsi128_si32(alpha) == 0) return;
    const __m128i w = _mm_subs_epu16(_mm_unpacklo_epi8(alpha, _mm_setzero_si128()), j);  // w0..w3
    const __m128i w2 = _mm_unpacklo_epi16(w, w);                                           // w0 w0 w1 w1 ..
    Store128(d, LerpBytes(Load128(d), Load128(s), _mm_unpacklo_epi32(w2, w2), _mm_unpackhi_epi32(w2, w2)));
}

}  // namespace blit_x86
