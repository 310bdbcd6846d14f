// SSE2 forms of the row conversions, equal byte for byte to the references of pixel_rows.h:
// sixteen pixels a step through four registers of 0x00RRGGBB (two 16-bit words straight to each
// other), the last fewer than sixteen by the reference. Reads and writes stay inside the rows.
#include "platform/gdi/pixel_rows.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace platform::gdi {

namespace {

inline __m128i Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Words(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline __m128i Dwords(int v) { return _mm_set1_epi32(v); }
inline __m128i Or3(__m128i a, __m128i b, __m128i c) { return _mm_or_si128(_mm_or_si128(a, b), c); }

// Sixteen pixels, four to a register.
struct Sixteen {
    __m128i p0, p1, p2, p3;
};

// Eight 16-bit words to eight 0x00RRGGBB in two registers.
template <PixelFormat F>
inline void Widen(__m128i w, __m128i* low, __m128i* high)
{
    __m128i gb, r;
    if constexpr (F == PixelFormat::Rgb565) {
        gb = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(w, 5), Words(0xFC00)), _mm_and_si128(_mm_slli_epi16(w, 3), Words(0x00F8)));
        r = _mm_and_si128(_mm_srli_epi16(w, 8), Words(0x00F8));
    } else {
        gb = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(w, 6), Words(0xF800)), _mm_and_si128(_mm_slli_epi16(w, 3), Words(0x00F8)));
        r = _mm_and_si128(_mm_srli_epi16(w, 7), Words(0x00F8));
    }
    *low = _mm_unpacklo_epi16(gb, r);
    *high = _mm_unpackhi_epi16(gb, r);
}

// Four 0x??RRGGBB to four 16-bit words in 32-bit lanes, ready for the signed pack.
template <PixelFormat F>
inline __m128i NarrowFour(__m128i c)
{
    if constexpr (F == PixelFormat::Rgb565) {
        const __m128i t = Or3(_mm_and_si128(_mm_srli_epi32(c, 8), Dwords(0xF800)), _mm_and_si128(_mm_srli_epi32(c, 5), Dwords(0x07E0)),
                              _mm_and_si128(_mm_srli_epi32(c, 3), Dwords(0x001F)));
        return _mm_srai_epi32(_mm_slli_epi32(t, 16), 16);  // sign-extended, so the pack keeps the word
    } else {
        // At most 0x7FFF: nothing saturates.
        return Or3(_mm_and_si128(_mm_srli_epi32(c, 9), Dwords(0x7C00)), _mm_and_si128(_mm_srli_epi32(c, 6), Dwords(0x03E0)),
                   _mm_and_si128(_mm_srli_epi32(c, 3), Dwords(0x001F)));
    }
}

// Eight 0x??RRGGBB in two registers to eight 16-bit words.
template <PixelFormat F>
inline __m128i Narrow(__m128i a, __m128i b)
{
    return _mm_packs_epi32(NarrowFour<F>(a), NarrowFour<F>(b));
}

// 3-byte pixels go two to a 64-bit half (shifts within halves are cheaper than byte shuffles).
inline __m128i LoadHalf(const BYTE* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void StoreHalf(BYTE* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline void StoreHighHalf(BYTE* p, __m128i v) { _mm_storeh_pi(reinterpret_cast<__m64*>(p), _mm_castsi128_ps(v)); }  // any alignment

// Two halves holding two 3-byte pixels each in their low 6 bytes, to four 0x00RRGGBB.
inline __m128i Spread(__m128i first, __m128i second)
{
    const __m128i q = _mm_unpacklo_epi64(first, second);
    return _mm_or_si128(_mm_and_si128(q, _mm_set1_epi64x(0xFFFFFF)), _mm_and_si128(_mm_slli_epi64(q, 8), _mm_set1_epi64x(0xFFFFFF00000000)));
}

// Four 0x??RRGGBB to two 3-byte pixels in the low 6 bytes of each half (the top 2 bytes 0).
inline __m128i Compact(__m128i p)
{
    return _mm_or_si128(_mm_and_si128(p, _mm_set1_epi64x(0xFFFFFF)), _mm_and_si128(_mm_srli_epi64(p, 8), _mm_set1_epi64x(0xFFFFFF000000)));
}

template <PixelFormat F>
inline Sixteen Load16(const BYTE* s)
{
    Sixteen x;
    if constexpr (F == PixelFormat::Rgb555 || F == PixelFormat::Rgb565) {
        Widen<F>(Load(s), &x.p0, &x.p1);
        Widen<F>(Load(s + 16), &x.p2, &x.p3);
    } else if constexpr (F == PixelFormat::Rgb888) {
        // Pixel pairs at every 6 bytes, 8 read each; the last pair read from 2 bytes earlier.
        x.p0 = Spread(LoadHalf(s), LoadHalf(s + 6));
        x.p1 = Spread(LoadHalf(s + 12), LoadHalf(s + 18));
        x.p2 = Spread(LoadHalf(s + 24), LoadHalf(s + 30));
        x.p3 = Spread(LoadHalf(s + 36), _mm_srli_epi64(LoadHalf(s + 40), 16));
    } else {
        x.p0 = Load(s), x.p1 = Load(s + 16), x.p2 = Load(s + 32), x.p3 = Load(s + 48);
    }
    return x;
}

template <PixelFormat F>
inline void Store16(BYTE* d, const Sixteen& x)
{
    if constexpr (F == PixelFormat::Rgb555 || F == PixelFormat::Rgb565) {
        Store(d, Narrow<F>(x.p0, x.p1));
        Store(d + 16, Narrow<F>(x.p2, x.p3));
    } else if constexpr (F == PixelFormat::Rgb888) {
        // Pixel pairs written 8 bytes at every 6 in order, each store's 2 spare bytes written
        // again by the next; the last 8 bytes hold the end of pair 6 and all of pair 7.
        const __m128i a = Compact(x.p0), b = Compact(x.p1), c = Compact(x.p2), e = Compact(x.p3);
        StoreHalf(d, a), StoreHighHalf(d + 6, a);
        StoreHalf(d + 12, b), StoreHighHalf(d + 18, b);
        StoreHalf(d + 24, c), StoreHighHalf(d + 30, c);
        StoreHalf(d + 36, e);
        StoreHalf(d + 40, _mm_or_si128(_mm_srli_epi64(e, 32), _mm_slli_epi64(_mm_srli_si128(e, 8), 16)));
    } else {
        Store(d, x.p0), Store(d + 16, x.p1), Store(d + 32, x.p2), Store(d + 48, x.p3);
    }
}

// 555 and 565 words straight to each other.
template <PixelFormat From>
inline __m128i Rewrite(__m128i w)
{
    if constexpr (From == PixelFormat::Rgb565) {
        return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(w, 1), Words(0x7FE0)), _mm_and_si128(w, Words(0x001F)));
    } else {
        return _mm_or_si128(_mm_and_si128(_mm_slli_epi16(w, 1), Words(0xFFC0)), _mm_and_si128(w, Words(0x001F)));
    }
}

template <PixelFormat From, PixelFormat To>
void Convert(const BYTE* src, BYTE* dst, int width)
{
    constexpr int sb = kStoredBytes<From>, db = kStoredBytes<To>;
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const BYTE* s = src + i * sb;
        BYTE* d = dst + i * db;
        if constexpr (sb == 2 && db == 2) {
            Store(d, Rewrite<From>(Load(s)));
            Store(d + 16, Rewrite<From>(Load(s + 16)));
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

ConvertRow GetSse2ConvertRow(PixelFormat from, PixelFormat to)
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
ConvertRow GetSse2ConvertRow(PixelFormat, PixelFormat) { return nullptr; }
}  // namespace platform::gdi

#endif
