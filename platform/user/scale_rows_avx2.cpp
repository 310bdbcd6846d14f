// The AVX2 form of the full-screen scaling's row loop, equal to the reference pixel for pixel:
// where eight surface pixels take their colours from eight neighbouring framebuffer pixels (every
// enlargement), those eight are loaded at once and permuted into place; elsewhere, and at the end
// of the row, pixel by pixel. Runs only when the processor has AVX2 (scale_rows.cpp).
#include "platform/user/scale_rows.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace platform::user {

namespace {

__attribute__((target("avx2"))) void ScaleRowAvx2(const std::uint32_t* from, int fromWidth, const int* columns,
                                                  std::uint32_t* out, std::size_t count)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const int base = columns[i];
        if (columns[i + 7] - base < 8 && base + 8 <= fromWidth) {
            const __m256i index = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                                   _mm256_set1_epi32(base));
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + base));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(pixels, index));
        } else {
            for (std::size_t k = i; k < i + 8; ++k) out[k] = from[columns[k]];
        }
    }
    for (; i < count; ++i) out[i] = from[columns[i]];
}

}  // namespace

ScaleRow GetScaleRowAvx2() { return &ScaleRowAvx2; }

}  // namespace platform::user

#else

namespace platform::user {
ScaleRow GetScaleRowAvx2() { return nullptr; }
}  // namespace platform::user

#endif
