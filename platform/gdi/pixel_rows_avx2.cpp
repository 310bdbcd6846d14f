// AVX2 forms of the row conversions, equal byte for byte to the references of pixel_rows.h:
// sixteen pixels a step through two registers of eight 0x00RRGGBB (16-bit words straight to each
// other), the last fewer than sixteen by the reference. Every function carries the avx2 target and
// runs only when the processor has it (pixel_rows.cpp). Reads and writes stay inside the rows.
#include "platform/gdi/pixel_rows.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define ZT_AVX2 __attribute__((target("avx2")))

namespace platform::gdi {

namespace {

ZT_AVX2 inline __m256i Load(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
ZT_AVX2 inline void Store(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
ZT_AVX2 inline __m256i Words(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
ZT_AVX2 inline __m256i Dwords(int v) { return _mm256_set1_epi32(v); }
ZT_AVX2 inline __m256i Or3(__m256i a, __m256i b, __m256i c) { return _mm256_or_si256(_mm256_or_si256(a, b), c); }

// Sixteen pixels in order, eight to a register.
struct Sixteen {
    __m256i p0, p1;
};

// Sixteen 16-bit words to sixteen 0x00RRGGBB in order.
template <PixelFormat F>
ZT_AVX2 inline Sixteen Widen(__m256i w)
{
    // Quarters 0 2 1 3, so that the in-lane interleaves below come out in pixel order.
    w = _mm256_permute4x64_epi64(w, 0xD8);
    __m256i gb, r;
    if constexpr (F == PixelFormat::Rgb565) {
        gb = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(w, 5), Words(0xFC00)),
                             _mm256_and_si256(_mm256_slli_epi16(w, 3), Words(0x00F8)));
        r = _mm256_and_si256(_mm256_srli_epi16(w, 8), Words(0x00F8));
    } else {
        gb = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(w, 6), Words(0xF800)),
                             _mm256_and_si256(_mm256_slli_epi16(w, 3), Words(0x00F8)));
        r = _mm256_and_si256(_mm256_srli_epi16(w, 7), Words(0x00F8));
    }
    return Sixteen{_mm256_unpacklo_epi16(gb, r), _mm256_unpackhi_epi16(gb, r)};
}

// Eight 0x??RRGGBB to eight 16-bit words in 32-bit lanes.
template <PixelFormat F>
ZT_AVX2 inline __m256i NarrowEight(__m256i c)
{
    if constexpr (F == PixelFormat::Rgb565) {
        return Or3(_mm256_and_si256(_mm256_srli_epi32(c, 8), Dwords(0xF800)), _mm256_and_si256(_mm256_srli_epi32(c, 5), Dwords(0x07E0)),
                   _mm256_and_si256(_mm256_srli_epi32(c, 3), Dwords(0x001F)));
    } else {
        return Or3(_mm256_and_si256(_mm256_srli_epi32(c, 9), Dwords(0x7C00)), _mm256_and_si256(_mm256_srli_epi32(c, 6), Dwords(0x03E0)),
                   _mm256_and_si256(_mm256_srli_epi32(c, 3), Dwords(0x001F)));
    }
}

// Sixteen 0x??RRGGBB to sixteen 16-bit words in order.
template <PixelFormat F>
ZT_AVX2 inline __m256i Narrow(const Sixteen& x)
{
    // Words of at most 0xFFFF: the unsigned pack keeps them; it packs within lanes, hence the reorder.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(NarrowEight<F>(x.p0), NarrowEight<F>(x.p1)), 0xD8);
}

// Eight 3-byte pixels (24 bytes, read exactly) to eight 0x00RRGGBB.
ZT_AVX2 inline __m256i Spread(const BYTE* s)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));      // pixels 0-3 at bytes 0-11
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));  // pixels 4-7 at bytes 4-15
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    const __m256i pick = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    return _mm256_shuffle_epi8(v, pick);
}

// Eight 0x??RRGGBB to 24 bytes, written exactly.
ZT_AVX2 inline void Gather(BYTE* d, __m256i p)
{
    const __m256i pick = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(p, pick), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(packed, 1));
}

template <PixelFormat F>
ZT_AVX2 inline Sixteen Load16(const BYTE* s)
{
    if constexpr (F == PixelFormat::Rgb555 || F == PixelFormat::Rgb565) {
        return Widen<F>(Load(s));
    } else if constexpr (F == PixelFormat::Rgb888) {
        return Sixteen{Spread(s), Spread(s + 24)};
    } else {
        return Sixteen{Load(s), Load(s + 32)};
    }
}

template <PixelFormat F>
ZT_AVX2 inline void Store16(BYTE* d, const Sixteen& x)
{
    if constexpr (F == PixelFormat::Rgb555 || F == PixelFormat::Rgb565) {
        Store(d, Narrow<F>(x));
    } else if constexpr (F == PixelFormat::Rgb888) {
        Gather(d, x.p0);
        Gather(d + 24, x.p1);
    } else {
        Store(d, x.p0);
        Store(d + 32, x.p1);
    }
}

// 555 and 565 words straight to each other.
template <PixelFormat From>
ZT_AVX2 inline __m256i Rewrite(__m256i w)
{
    if constexpr (From == PixelFormat::Rgb565) {
        return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(w, 1), Words(0x7FE0)), _mm256_and_si256(w, Words(0x001F)));
    } else {
        return _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(w, 1), Words(0xFFC0)), _mm256_and_si256(w, Words(0x001F)));
    }
}

template <PixelFormat From, PixelFormat To>
ZT_AVX2 void Convert(const BYTE* src, BYTE* dst, int width)
{
    constexpr int sb = kStoredBytes<From>, db = kStoredBytes<To>;
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const BYTE* s = src + i * sb;
        BYTE* d = dst + i * db;
        if constexpr (sb == 2 && db == 2) {
            Store(d, Rewrite<From>(Load(s)));
        } else {
            Store16<To>(d, Load16<From>(s));
        }
    }
    ConvertRowReference<From, To>(src + i * sb, dst + i * db, width - i);
}

template <PixelFormat From, PixelFormat To>
constexpr ConvertRow Form()
{
    if constexpr (From == To) {
        return nullptr;
    } else {
        return &Convert<From, To>;
    }
}

template <PixelFormat From>
ConvertRow FormTo(PixelFormat to)
{
    switch (to) {
    case PixelFormat::Rgb555: return Form<From, PixelFormat::Rgb555>();
    case PixelFormat::Rgb565: return Form<From, PixelFormat::Rgb565>();
    case PixelFormat::Rgb888: return Form<From, PixelFormat::Rgb888>();
    case PixelFormat::Xrgb8888: return Form<From, PixelFormat::Xrgb8888>();
    default: return nullptr;
    }
}

}  // namespace

ConvertRow GetAvx2ConvertRow(PixelFormat from, PixelFormat to)
{
    switch (from) {
    case PixelFormat::Rgb555: return FormTo<PixelFormat::Rgb555>(to);
    case PixelFormat::Rgb565: return FormTo<PixelFormat::Rgb565>(to);
    case PixelFormat::Rgb888: return FormTo<PixelFormat::Rgb888>(to);
    case PixelFormat::Xrgb8888: return FormTo<PixelFormat::Xrgb8888>(to);
    default: return nullptr;
    }
}

}  // namespace platform::gdi

#else

namespace platform::gdi {
ConvertRow GetAvx2ConvertRow(PixelFormat, PixelFormat) { return nullptr; }
}  // namespace platform::gdi

#endif
