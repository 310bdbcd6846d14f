// AVX2 forms of the vector path, equal bit for bit to the references of rows_mmx.cpp. Every
// function here carries the avx2 target; they run only when the processor has it (cpu_path.cpp).
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "graphics/blit/rows_simd.h"
#include "graphics/blit/rows_x86.h"

#define ZT_AVX2 __attribute__((target("avx2")))

namespace blit {

using namespace blit_mmx;
using namespace blit_x86;

namespace {

ZT_AVX2 inline __m256i Load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
ZT_AVX2 inline void Store256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

ZT_AVX2 inline __m256i Lerp16x16(__m256i from, __m256i to, __m256i k)
{
    return _mm256_add_epi16(from, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(to, from), k), 8));
}

template <class L>
ZT_AVX2 inline __m256i MixWords16(__m256i d, __m256i s, __m256i k)
{
    const __m256i low5 = _mm256_set1_epi16(0x1F);
    const __m256i gLow = _mm256_set1_epi16(static_cast<short>(L::kGreenLow));
    const __m256i r = Lerp16x16(_mm256_and_si256(_mm256_srli_epi16(d, L::kRedShift), low5),
                                _mm256_and_si256(_mm256_srli_epi16(s, L::kRedShift), low5), k);
    const __m256i g = Lerp16x16(_mm256_and_si256(_mm256_srli_epi16(d, 5), gLow),
                                _mm256_and_si256(_mm256_srli_epi16(s, 5), gLow), k);
    const __m256i b = Lerp16x16(_mm256_and_si256(d, low5), _mm256_and_si256(s, low5), k);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(r, L::kRedShift), _mm256_set1_epi16(static_cast<short>(L::kRedMask))),
                        _mm256_and_si256(_mm256_slli_epi16(g, 5), _mm256_set1_epi16(static_cast<short>(L::kGreenMask)))),
        _mm256_and_si256(b, low5));
}

ZT_AVX2 inline __m256i LerpBytes32(__m256i from, __m256i to, __m256i kLow, __m256i kHigh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(to, zero), _mm256_unpacklo_epi8(from, zero)), kLow), 8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(to, zero), _mm256_unpackhi_epi8(from, zero)), kHigh), 8);
    return _mm256_add_epi8(from, _mm256_packus_epi16(lo, hi));
}

template <class L>
ZT_AVX2 void PlainWord(const Rows& rows, int opacity)
{
    const int k = PlainWordWeight(opacity);
    const __m256i kv = _mm256_set1_epi16(static_cast<short>(k));
    const int steps = rows.width & ~3;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        int x = 0;
        for (; x + 16 <= steps; x += 16) Store256(d + 2 * x, MixWords16<L>(Load256(d + 2 * x), Load256(s + 2 * x), kv));
        if (x + 8 <= steps) {
            Store128(d + 2 * x, MixWords<L>(Load128(d + 2 * x), Load128(s + 2 * x), _mm256_castsi256_si128(kv)));
            x += 8;
        }
        PlainWordSteps<L>(d, s, x, steps, k);
        for (x = steps; x < rows.width; ++x) L::Blend(d + 2 * x, s + 2 * x, opacity);
    }
}

ZT_AVX2 void PlainBytes(BYTE* d, const BYTE* s, int bytes, int j)
{
    const __m256i jv = _mm256_set1_epi16(static_cast<short>(j));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) Store256(d + i, LerpBytes32(Load256(s + i), Load256(d + i), jv, jv));
    if (i + 16 <= bytes) {
        const __m128i j128 = _mm256_castsi256_si128(jv);
        Store128(d + i, LerpBytes(Load128(s + i), Load128(d + i), j128, j128));
        i += 16;
    }
    PlainByteSteps(d, s, i, bytes, j);
}

template <class L, class Fmt>
ZT_AVX2 void AlphaWord(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const __m256i jv = _mm256_set1_epi16(static_cast<short>(j));
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        int x = 0;
        for (; x + 16 <= groups; x += 16) {
            const __m128i alpha = Load128(a + x);
            if (_mm_testz_si128(alpha, alpha)) continue;
            __m256i w = _mm256_subs_epu16(_mm256_cvtepu8_epi16(alpha), jv);
            w = _mm256_sub_epi16(w, _mm256_cmpgt_epi16(w, _mm256_setzero_si256()));
            const __m256i dv = Load256(d + 2 * x);
            __m256i r = MixWords16<L>(dv, Load256(s + 2 * x), w);
            if (!L::kKeepsTopBit) {
                const __m256i keep = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
                r = _mm256_blendv_epi8(r, dv, keep);
            }
            Store256(d + 2 * x, r);
        }
        if (x < groups) AlphaWordGroup<L>(d + 2 * x, s + 2 * x, a + x, _mm256_castsi256_si128(jv));
        AlphaRest<Fmt>(d, s, a, groups, rows.width, j);
    }
}

}  // namespace

ZT_AVX2 void PlainMmx15Avx2(const Rows& rows, int opacity) { PlainWord<Layout555>(rows, opacity); }
ZT_AVX2 void PlainMmx16Avx2(const Rows& rows, int opacity) { PlainWord<Layout565>(rows, opacity); }

ZT_AVX2 void PlainMmx24Avx2(const Rows& rows, int opacity)
{
    const int j = PlainByteWeight(opacity);
    const int bytes = 3 * rows.width;
    const int steps = bytes & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        PlainBytes(d, s, steps, j);
        for (int i = steps; i < bytes; ++i) d[i] = static_cast<BYTE>(Lerp256(d[i], s[i], opacity));
    }
}

ZT_AVX2 void PlainMmx32Avx2(const Rows& rows, int opacity)
{
    const int j = PlainByteWeight(opacity);
    const int steps = rows.width & ~1;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        PlainBytes(d, s, 4 * steps, j);
        if (steps < rows.width) BlendPixel32(d + 4 * steps, s + 4 * steps, opacity);
    }
}

ZT_AVX2 void AlphaMmx15Avx2(const Rows& rows, int opacity) { AlphaWord<Layout555, blit_detail::Format15>(rows, opacity); }
ZT_AVX2 void AlphaMmx16Avx2(const Rows& rows, int opacity) { AlphaWord<Layout565, blit_detail::Format16>(rows, opacity); }

ZT_AVX2 void AlphaMmx24Avx2(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const __m128i j8 = _mm_set1_epi8(static_cast<char>(j));
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's weight spread over its three bytes.
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        int x = 0;
        for (; x + 16 <= groups; x += 16) {
            const __m128i alpha = Load128(a + x);
            const __m128i w = _mm_subs_epu8(alpha, j8);
            if (_mm_testz_si128(w, w)) continue;
            const __m128i spread[3] = {_mm_shuffle_epi8(w, spread0), _mm_shuffle_epi8(w, spread1), _mm_shuffle_epi8(w, spread2)};
            for (int i = 0; i < 3; ++i) {
                BYTE* dp = d + 3 * x + 16 * i;
                Store128(dp, LerpBytes(Load128(dp), Load128(s + 3 * x + 16 * i), _mm_unpacklo_epi8(spread[i], zero),
                                       _mm_unpackhi_epi8(spread[i], zero)));
            }
        }
        AlphaTripleGroups(d, s, a, x, groups, j);
        AlphaTripleRest(d, s, a, groups, rows.width, j);
    }
}

ZT_AVX2 void AlphaMmx32Avx2(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const __m256i jv = _mm256_set1_epi32(j);
    const __m256i zero = _mm256_setzero_si256();
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        for (int x = 0; x < groups; x += 8) {
            if ((LoadPixel32(a + x) | LoadPixel32(a + x + 4)) == 0) continue;
            const __m128i alpha = Load64(a + x);
            __m256i w = _mm256_max_epi32(_mm256_sub_epi32(_mm256_cvtepu8_epi32(alpha), jv), zero);
            w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
            BYTE* dp = d + 4 * x;
            Store256(dp, LerpBytes32(Load256(dp), Load256(s + 4 * x), _mm256_unpacklo_epi32(w, w), _mm256_unpackhi_epi32(w, w)));
        }
        AlphaRest<blit_detail::Format32>(d, s, a, groups, rows.width, j);
    }
}

}  // namespace blit

#endif
