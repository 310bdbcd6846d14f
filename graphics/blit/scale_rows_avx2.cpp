// AVX2 pieces of the scaled draws (scale_simd.h). Every function here carries the avx2 target;
// they run only when the processor has it (cpu_path.cpp).
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/blit/scale_simd.h"
#include "graphics/blit/triples_avx2.h"

// Builds rows of a scaled picture with 256-bit vectors. One routine copies nearest pixels through
// precomputed shuffles; the others split bilinear filtering in two. A columns pass blends each
// pixel with its right neighbour into 16-bit channels, and a row pass mixes two rows of such
// channels by fy and packs them to pixels. What the vector steps leave over goes through narrower
// or scalar code with the same rounding, so the split point does not show in the result. The macro
// enables the instructions per function, without a build-wide flag.
#define ZT_AVX2 __attribute__((target("avx2")))

namespace blit {

// Each group of 16 output bytes comes from one unaligned 16-byte load at its plan.base and a byte
// shuffle from plan.control. The pixel size must divide 16, and the planned groups must fit within
// n, because a vector step stores 32 bytes whole.
ZT_AVX2 void NearestRowAvx2(BYTE* dst, const BYTE* srcRow, const NearestPlan& plan, const int* column, int n, int bytes)
{
    const int per = 16 / bytes;
    const int groups = static_cast<int>(plan.base.size());
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        if (plan.usable[g] && plan.usable[g + 1]) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + plan.base[g]));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + plan.base[g + 1]));
            const __m256i control = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.control.data() + 16 * g));
            // The shuffle picks bytes only within its own 128-bit lane, which is why each group
            // gets a separate load placed in its own lane.
            const __m256i v = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), control);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16 * g), v);
        } else {
            // Groups are taken in pairs, so one unusable group sends its partner through the
            // column table too.
            for (int i = g * per; i < (g + 2) * per; ++i) std::memcpy(dst + i * bytes, srcRow + column[i] * bytes, bytes);
        }
    }
    // Covers an odd last group and the pixels past the plan. With 2-byte pixels, n = 45 and 5
    // groups, the pairs stop at g = 4 and this copies pixels 32 to 44.
    for (int i = g * per; i < n; ++i) std::memcpy(dst + i * bytes, srcRow + column[i] * bytes, bytes);
}

namespace {

inline int Lerp16(int c0, int c1, int f) { return c0 + (((c1 - c0) * f) >> 16); }

// LerpLanes of scale_rows_sse2.cpp on sixteen lanes.
ZT_AVX2 inline __m256i LerpLanes16(__m256i c0, __m256i c1, __m256i f)
{
    const __m256i d = _mm256_sub_epi16(c1, c0);
    // The high product rounds down, as the shift in Lerp16 does: d = -10 with f = 0x4000 gives -3
    // in both, not -2.
    return _mm256_add_epi16(_mm256_add_epi16(c0, _mm256_mulhi_epi16(d, f)), _mm256_and_si256(d, _mm256_srai_epi16(f, 15)));
}
ZT_AVX2 inline __m256i Load16(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

}  // namespace

// Writes four words per output pixel to h. Every column needs a right neighbour in the row, since
// both pixels are read together. fx4 repeats each fraction four times, once per channel.
ZT_AVX2 void BilinearColumnsQuadAvx2(std::int16_t* h, const BYTE* srow, const int* column, const std::int16_t* fx4, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        auto pair = [&](int k) ZT_AVX2 { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(srow + 4 * column[i + k])); };
        // Lanes of 128 bits: columns i, i + 1 and i + 2, i + 3, each as first pixels then second pixels.
        const __m256i v = _mm256_set_m128i(_mm_unpacklo_epi64(pair(2), pair(3)), _mm_unpacklo_epi64(pair(0), pair(1)));
        // Swapping the middle pixels of each lane puts the left pixels in the low half and their
        // neighbours in the high half, so the two unpacks below yield c0 and c1 directly.
        const __m256i pairs = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + 4 * i),
                            LerpLanes16(_mm256_unpacklo_epi8(pairs, zero), _mm256_unpackhi_epi8(pairs, zero), Load16(fx4 + 4 * i)));
    }
    for (; i < n; ++i) {
        const BYTE* p = srow + 4 * column[i];
        // The fraction is stored in a signed word; the cast restores 0..65535. Without it 0xC000
        // would weigh as -0.25 instead of 0.75.
        for (int c = 0; c < 4; ++c)
            h[4 * i + c] = static_cast<std::int16_t>(Lerp16(p[c], p[4 + c], static_cast<std::uint16_t>(fx4[4 * i])));
    }
}

ZT_AVX2 void BilinearRowQuadAvx2(BYTE* dst, const std::int16_t* top, const std::int16_t* bottom, int fy, int n)
{
    const __m256i f = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i lo = LerpLanes16(Load16(top + 4 * i), Load16(bottom + 4 * i), f);            // pixels 0 1 | 2 3
        const __m256i hi = LerpLanes16(Load16(top + 4 * i + 16), Load16(bottom + 4 * i + 16), f);  // pixels 4 5 | 6 7
        // Packing works per lane and leaves pixels 0 1 4 5 2 3 6 7; 0xD8 swaps the middle quarters
        // to restore the order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        // The mask clears the fourth byte of each pixel, matching the zero the scalar tail writes.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), _mm256_and_si256(packed, colour));
    }
    for (; i < n; ++i) {
        for (int c = 0; c < 3; ++c) dst[4 * i + c] = static_cast<BYTE>(Lerp16(top[4 * i + c], bottom[4 * i + c], fy));
        dst[4 * i + 3] = 0;
    }
}

ZT_AVX2 void BilinearColumnsTripleAvx2(std::int16_t* h, const BYTE* srow, const int* column, const std::int16_t* fx4, int n,
                                       int srcWidth)
{
    const __m256i zero = _mm256_setzero_si256();
    // Eight bytes at a column hold its pixel and the right neighbour: spread into two 4-byte lanes.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int i = 0;
    // The read passes the neighbour by two bytes, which must still lie in the row.
    for (; i + 4 <= n && column[i + 3] + 2 < srcWidth; i += 4) {
        // A lambda is a function of its own, so it carries the target itself; the byte shuffle in
        // it needs more than SSE2.
        auto pair = [&](int k) ZT_AVX2 {
            return _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(srow + 3 * column[i + k])), spread);
        };
        const __m256i v = _mm256_set_m128i(_mm_unpacklo_epi64(pair(2), pair(3)), _mm_unpacklo_epi64(pair(0), pair(1)));
        const __m256i pairs = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + 4 * i),
                            LerpLanes16(_mm256_unpacklo_epi8(pairs, zero), _mm256_unpackhi_epi8(pairs, zero), Load16(fx4 + 4 * i)));
    }
    for (; i < n; ++i) {
        const BYTE* p = srow + 3 * column[i];
        for (int c = 0; c < 3; ++c)
            h[4 * i + c] = static_cast<std::int16_t>(Lerp16(p[c], p[3 + c], static_cast<std::uint16_t>(fx4[4 * i])));
        // The vector path gets this zero from the -1 entries of spread.
        h[4 * i + 3] = 0;
    }
}

ZT_AVX2 void BilinearRowTripleAvx2(BYTE* dst, const std::int16_t* top, const std::int16_t* bottom, int fy, int n)
{
    const __m256i f = _mm256_set1_epi16(static_cast<short>(fy));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i lo = LerpLanes16(Load16(top + 4 * i), Load16(bottom + 4 * i), f);
        const __m256i hi = LerpLanes16(Load16(top + 4 * i + 16), Load16(bottom + 4 * i + 16), f);
        blit_avx2::StoreTriples8(dst + 3 * i, _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
    }
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) dst[3 * i + c] = static_cast<BYTE>(Lerp16(top[4 * i + c], bottom[4 * i + c], fy));
}

// Takes blue, green and red as separate rows with one word per pixel, so a step covers sixteen
// pixels and needs no reordering after the mix.
ZT_AVX2 void BilinearRowWordsAvx2(BYTE* dst, const std::int16_t* const top[3], const std::int16_t* const bottom[3], int fy,
                                  int n, bool is565)
{
    const __m256i f = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i m5 = _mm256_set1_epi16(0xF8), m6 = _mm256_set1_epi16(0xFC);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        // Mixed values stay within 0..255, so the logical shift of blue below needs no mask.
        const __m256i b = LerpLanes16(Load16(top[0] + i), Load16(bottom[0] + i), f);
        const __m256i g = LerpLanes16(Load16(top[1] + i), Load16(bottom[1] + i), f);
        const __m256i r = LerpLanes16(Load16(top[2] + i), Load16(bottom[2] + i), f);
        __m256i w;
        if (is565)
            w = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, m5), 8), _mm256_slli_epi16(_mm256_and_si256(g, m6), 3)),
                                _mm256_srli_epi16(b, 3));
        else
            w = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, m5), 7), _mm256_slli_epi16(_mm256_and_si256(g, m5), 2)),
                                _mm256_srli_epi16(b, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * i), w);
    }
    // Up to fifteen pixels remain. With n = 45, 32 are done here and 13 passed on, of which the
    // SSE2 routine takes eight as a vector and five singly.
    if (i < n) {
        const std::int16_t* t[3] = {top[0] + i, top[1] + i, top[2] + i};
        const std::int16_t* u[3] = {bottom[0] + i, bottom[1] + i, bottom[2] + i};
        BilinearRowWordsSse2(dst + 2 * i, t, u, fy, n - i, is565);
    }
}

}  // namespace blit

#endif
