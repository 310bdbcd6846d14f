// AVX2 run of the opaque rotated copy (rotate_simd.h): eight source offsets per step from one
// multiply-add of the 16-bit column and row. Carries the avx2 target; runs only
// when the processor has it (cpu_path.cpp).
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "graphics/blit/rotate_simd.h"

#define ZT_AVX2 __attribute__((target("avx2")))

namespace blit {

ZT_AVX2 void RotateCopyRunAvx2(const RotateRun& r)
{
    const int B = r.bytes;
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uf = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(r.uf)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(r.cs))));
    __m256i vf = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(r.vf)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(r.sn))));
    const __m256i cs8 = _mm256_set1_epi32(static_cast<int>(8 * r.cs)), sn8 = _mm256_set1_epi32(static_cast<int>(8 * r.sn));
    // Column times the pixel size plus row times the pitch, both 16-bit, in one multiply-add; the
    // centre's offset is added modulo 2^32, which the in-bounds sum survives.
    const __m256i scale =
        _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(r.pitch) << 16 | static_cast<std::uint32_t>(B)));
    const __m256i centre = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(r.centreOffset)));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    alignas(32) int offsets[8];
    for (int i = 0; i < r.n; i += 8, uf = _mm256_add_epi32(uf, cs8), vf = _mm256_add_epi32(vf, sn8)) {
        const __m256i u = _mm256_srai_epi32(uf, 16), v = _mm256_srai_epi32(vf, 16);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                           _mm256_add_epi32(_mm256_madd_epi16(_mm256_or_si256(_mm256_and_si256(u, low16), _mm256_slli_epi32(v, 16)), scale),
                                            centre));
        // Single loads of the worked-out offsets beat gathers here; the eight pixels are stored
        // together, so that no load waits behind a store to an address that looks alike.
        BYTE* d = r.dst + static_cast<std::ptrdiff_t>(i) * B;
        alignas(32) BYTE px[32];
        if (i + 8 <= r.n) {
            if (B == 4)
                for (int k = 0; k < 8; ++k) std::memcpy(px + 4 * k, r.src + offsets[k], 4);
            else
                for (int k = 0; k < 8; ++k) std::memcpy(px + 2 * k, r.src + offsets[k], 2);
            if (B == 4)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_load_si256(reinterpret_cast<const __m256i*>(px)));
            else
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_load_si128(reinterpret_cast<const __m128i*>(px)));
        } else {
            for (int k = 0; k < r.n - i; ++k) std::memcpy(d + k * B, r.src + offsets[k], static_cast<size_t>(B));
        }
    }
}

}  // namespace blit

#endif
