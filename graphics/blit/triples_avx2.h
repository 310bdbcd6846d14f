// Eight 24-bit pixels widened into the 32-bit lanes of an AVX2 register (the fourth byte of each lane
// 0) and narrowed back, with loads and stores that stay inside the group's 24 bytes, so that the
// 32-bit forms' lane arithmetic serves 24-bit pictures too. Include only from files whose functions
// carry the avx2 target.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "platform/types.h"

namespace blit_avx2 {

__attribute__((target("avx2"))) inline __m256i LoadTriples8(const BYTE* p)
{
    const __m128i widenLow = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i widenHigh = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m128i low = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), widenLow);  // pixels 0-3
    const __m128i high = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), widenHigh);  // 4-7
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

__attribute__((target("avx2"))) inline void StoreTriples8(BYTE* p, __m256i v)
{
    const __m128i narrow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i low = _mm_shuffle_epi8(_mm256_castsi256_si128(v), narrow);
    const __m128i high = _mm_shuffle_epi8(_mm256_extracti128_si256(v, 1), narrow);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(low, _mm_slli_si128(high, 12)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(high, 4));
}

}  // namespace blit_avx2

#endif
