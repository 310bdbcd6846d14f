// SSE2 passes of the bilinear draw (scale_simd.h).
#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

#include <cstring>

#include "graphics/blit/scale_simd.h"

namespace blit {

namespace {

// Does the two passes of bilinear scaling with 128-bit vectors. The columns pass blends each
// 4-byte pixel with its right neighbour into four words per output pixel; the quad row pass mixes
// two such rows vertically into 32-bit pixels. The words pass does the same vertical mix on
// separate colour rows and packs 15 or 16-bit pixels. Vector and scalar steps both round down, so
// a pixel comes out the same whichever one handles it.
inline int Lerp16(int c0, int c1, int f) { return c0 + (((c1 - c0) * f) >> 16); }

// c0 + floor((c1 - c0) * f / 65536) per lane for f in 0..65535 held as a signed word: the high
// half of the signed product is short by (c1 - c0) where the word reads negative.
inline __m128i LerpLanes(__m128i c0, __m128i c1, __m128i f)
{
    const __m128i d = _mm_sub_epi16(c1, c0);
    // The arithmetic shift turns f into all ones when its top bit is set, which lets the missing d
    // through. With d = 100 and f = 0xC000, read as -16384, the high product is -25, and adding
    // 100 gives 75, three quarters of d.
    return _mm_add_epi16(_mm_add_epi16(c0, _mm_mulhi_epi16(d, f)), _mm_and_si128(d, _mm_srai_epi16(f, 15)));
}

}  // namespace

// Reads eight bytes at each column, so the pixel to its right must exist in the row. Loads and
// stores are unaligned.
void BilinearColumnsQuadSse2(std::int16_t* h, const BYTE* srow, const int* column, const std::int16_t* fx4, int n)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(srow + 4 * column[i]));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(srow + 4 * column[i + 1]));
        const __m128i pairs = _mm_shuffle_epi32(_mm_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));  // a0 b0 a1 b1
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx4 + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4 * i),
                         LerpLanes(_mm_unpacklo_epi8(pairs, zero), _mm_unpackhi_epi8(pairs, zero), f));
    }
    for (; i < n; ++i) {
        const BYTE* p = srow + 4 * column[i];
        // One of the four equal copies of the fraction is enough here, taken back to unsigned
        // first.
        for (int c = 0; c < 4; ++c) h[4 * i + c] = static_cast<std::int16_t>(Lerp16(p[c], p[4 + c], static_cast<std::uint16_t>(fx4[4 * i])));
    }
}

void BilinearRowQuadSse2(BYTE* dst, const std::int16_t* top, const std::int16_t* bottom, int fy, int n)
{
    // Fractions from 32768 up turn negative in the word, which LerpLanes corrects; the scalar tail
    // uses fy as it is.
    const __m128i f = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i lo = LerpLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * i)), f);
        const __m128i hi = LerpLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * i + 8)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * i + 8)), f);
        // Both inputs already lie in 0..255, so the saturating pack only narrows them. The mask
        // zeroes the fourth byte.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    for (; i < n; ++i) {
        for (int c = 0; c < 3; ++c) dst[4 * i + c] = static_cast<BYTE>(Lerp16(top[4 * i + c], bottom[4 * i + c], fy));
        dst[4 * i + 3] = 0;
    }
}

void BilinearRowWordsSse2(BYTE* dst, const std::int16_t* const top[3], const std::int16_t* const bottom[3], int fy, int n,
                          bool is565)
{
    const __m128i f = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i m5 = _mm_set1_epi16(0xF8), m6 = _mm_set1_epi16(0xFC);
    auto load = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i b = LerpLanes(load(top[0] + i), load(bottom[0] + i), f);
        const __m128i g = LerpLanes(load(top[1] + i), load(bottom[1] + i), f);
        const __m128i r = LerpLanes(load(top[2] + i), load(bottom[2] + i), f);
        __m128i w;
        // Masking before the shift keeps low bits of one channel out of the next. For r = 255, g =
        // 128, b = 64 the 565 word is 0xF800 | 0x0400 | 0x0008 = 0xFC08; the 555 form gives 0x7E08
        // and leaves the top bit clear.
        if (is565)
            w = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, m5), 8), _mm_slli_epi16(_mm_and_si128(g, m6), 3)),
                             _mm_srli_epi16(b, 3));
        else
            w = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, m5), 7), _mm_slli_epi16(_mm_and_si128(g, m5), 2)),
                             _mm_srli_epi16(b, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), w);
    }
    // Also finishes the rows of the AVX2 version, so its packing must match the vector step bit
    // for bit.
    for (; i < n; ++i) {
        const int b = Lerp16(top[0][i], bottom[0][i], fy), g = Lerp16(top[1][i], bottom[1][i], fy),
                  r = Lerp16(top[2][i], bottom[2][i], fy);
        const WORD w = is565 ? static_cast<WORD>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3))
                             : static_cast<WORD>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        // Copying bytes avoids assuming that dst is aligned for a WORD.
        std::memcpy(dst + 2 * i, &w, 2);
    }
}

}  // namespace blit

#endif
