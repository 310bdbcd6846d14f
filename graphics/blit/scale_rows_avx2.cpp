// AVX2 pieces of the scaled draws (scale_simd.h). Every function here carries the avx2 target;
// they run only when the processor has it (cpu_path.cpp).
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "graphics/blit/scale_simd.h"

#define ZT_AVX2 __attribute__((target("avx2")))

namespace blit {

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
            const __m256i v = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), control);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16 * g), v);
        } else {
            for (int i = g * per; i < (g + 2) * per; ++i) std::memcpy(dst + i * bytes, srcRow + column[i] * bytes, bytes);
        }
    }
    for (int i = g * per; i < n; ++i) std::memcpy(dst + i * bytes, srcRow + column[i] * bytes, bytes);
}

}  // namespace blit

#endif
