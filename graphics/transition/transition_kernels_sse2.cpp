// SSE2 forms of the transition row loops; each gives exactly the bytes of the reference.
//
// Two exact integer tricks carry the table mixes into vector lanes:
//   floor(x / 255) = (x * 0x8081) >> 23        for every 16-bit x (the product table)
//   floor(x / 31)  = (x * 2115) >> 16          for 0 <= x <= 1953  (the level tables)
// and the cross-fade's floor((o - n) * f / 256), whose product leaves 16 bits, is the high half of
// ((o - n) << 7) * (f << 1).
#include "graphics/transition/transition_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

#include <cstring>

namespace {

using namespace transition_pixels;

// SSE2 has no blend instruction, so the choice is made bit by bit: a where the mask is set, b
// where it is clear.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// ---- cross-fade lane formula --------------------------------------------------------------

inline __m128i LaneBytes16(__m128i o16, __m128i n16, __m128i f2)
{
    // The shift by 7 here and the doubling of f together multiply by 256, so the high half of the
    // product is the wanted quotient, floored. For o = 0, n = 1, f = 128 the product is -128 * 256
    // = -32768, its high half -1 and the result 0.
    const __m128i d = _mm_slli_epi16(_mm_sub_epi16(o16, n16), 7);
    return _mm_add_epi16(n16, _mm_mulhi_epi16(d, f2));
}

// The lane formula over a byte run whose length is a multiple of 8.
void CrossFadeBytes(BYTE* dst, const BYTE* old, const BYTE* neu, int bytes, int f)
{
    const __m128i zero = _mm_setzero_si128();
    // f is 0..256. Doubling it here, rather than shifting the difference by 8, keeps both factors
    // inside signed 16 bits.
    const __m128i f2 = _mm_set1_epi16(static_cast<short>(f << 1));
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(neu + i));
        const __m128i lo = LaneBytes16(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(n, zero), f2);
        const __m128i hi = LaneBytes16(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(n, zero), f2);
        // Every result lies between its two source bytes, so the saturation of the pack never
        // acts.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    // The length is a multiple of 8, so after the 16-byte steps at most one group of 8 bytes is
    // left and a single test suffices.
    if (i + 8 <= bytes) {
        const __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(old + i));
        const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(neu + i));
        const __m128i lo = LaneBytes16(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(n, zero), f2);
        // Only the low half is stored; the second operand of the pack is a filler.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, lo));
    }
}

template <int kRedShift, int kGreenMask>
inline __m128i CrossFade16Lanes(__m128i o, __m128i n, __m128i f)
{
    const __m128i m5 = _mm_set1_epi16(31);
    // Gives the green field's largest value, 31 for 555 and 63 for 565, to be applied after the
    // field is shifted down.
    const __m128i mg = _mm_set1_epi16(kGreenMask >> 5);
    // The 16-bit product is enough here, unlike for whole bytes: a difference of at most 63 times
    // 256 is 16128. The arithmetic shift floors negative products.
    auto lane = [&f](__m128i co, __m128i cn) { return _mm_add_epi16(cn, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(co, cn), f), 8)); };
    const __m128i r = lane(_mm_and_si128(_mm_srli_epi16(o, kRedShift), m5), _mm_and_si128(_mm_srli_epi16(n, kRedShift), m5));
    const __m128i g = lane(_mm_and_si128(_mm_srli_epi16(o, 5), mg), _mm_and_si128(_mm_srli_epi16(n, 5), mg));
    const __m128i b = lane(_mm_and_si128(o, m5), _mm_and_si128(n, m5));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, kRedShift), _mm_slli_epi16(g, 5)), b);
}

template <int kRedShift, int kGreenMask, std::uint16_t (*Mix)(std::uint16_t, std::uint16_t, int)>
void CrossFadeRow16(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const __m128i f = _mm_set1_epi16(static_cast<short>(256 - w));
    // Pixels from here on take the table mix, which rounds differently, so this boundary must
    // match the reference's even though the loop works on eight pixels at a time.
    const int lanes = width & ~3;
    int x = 0;
    for (; x + 8 <= lanes; x += 8) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + 2 * x));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(neu + 2 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), CrossFade16Lanes<kRedShift, kGreenMask>(o, n, f));
    }
    // lanes is a multiple of 4, so just four pixels can remain. The 64-bit loads and store cover
    // those alone; the upper lanes are computed from zeros and dropped.
    if (x < lanes) {
        const __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(old + 2 * x));
        const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(neu + 2 * x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * x), CrossFade16Lanes<kRedShift, kGreenMask>(o, n, f));
        x += 4;
    }
    // w may be 256, one more than the table mix accepts; 255 gives the same end result, the new
    // pixel.
    const int tailWeight = w > 255 ? 255 : w;
    for (; x < width; ++x) Store16(dst + 2 * x, Mix(Load16(old + 2 * x), Load16(neu + 2 * x), tailWeight));
}

void CrossFadeRow24(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const int bytes = 3 * width;
    const int lanes = bytes & ~7;
    CrossFadeBytes(dst, old, neu, lanes, 256 - w);
    // Equal in value to the lane formula, with the whole number o - n taken out of the floor. For
    // old = 1, new = 0, w = 128 both give 0.
    for (int i = lanes; i < bytes; ++i) dst[i] = static_cast<BYTE>(old[i] + ((neu[i] - old[i]) * w >> 8));
}

void CrossFadeRow32(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    // The mask keeps the byte count a multiple of 8, which CrossFadeBytes relies on; a lone last
    // pixel is handled below.
    CrossFadeBytes(dst, old, neu, 4 * (width & ~1), 256 - w);
    if (width & 1) {
        const int x = width - 1;
        // This pixel keeps the destination's fourth byte when it is mixed, so dst must hold valid
        // data even though it is being overwritten.
        Store32(dst + 4 * x, MixPixel32(Load32(dst + 4 * x), Load32(old + 4 * x), Load32(neu + 4 * x), w > 255 ? 255 : w));
    }
}

// ---- table mixes ----------------------------------------------------------------------------

// Eight 16-bit weights of pixels x .. x + 7.
inline __m128i Weights8(const BYTE* mask, const MixWeights& table, int x)
{
    // Without a mask the table was filled with one weight, so its first entry serves every pixel.
    if (mask == nullptr) return _mm_set1_epi16(table.weights[0]);
    const BYTE* w = table.weights;
    // The lookups are scalar, as SSE2 has no gather. setr places its first argument in the lowest
    // lane, which keeps weights and pixels in the same order.
    return _mm_setr_epi16(w[mask[x]], w[mask[x + 1]], w[mask[x + 2]], w[mask[x + 3]], w[mask[x + 4]], w[mask[x + 5]],
                          w[mask[x + 6]], w[mask[x + 7]]);
}

// What sixteen mask bytes ask for: 1 all new, 0 all old, -1 a mix.
inline int RunKind(const BYTE* mask, const MixWeights& table, int x)
{
    if (mask == nullptr) return table.weights[0] == 255 ? 1 : table.weights[0] == 0 ? 0 : -1;
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x));
    // A newThrough of -1 would become 255 in the cast and make every run look all new.
    if (table.newThrough >= 0) {
        const __m128i limit = _mm_set1_epi8(static_cast<char>(table.newThrough));
        // An unsigned m <= limit test, written as max(m, limit) == limit because SSE2 compares
        // bytes only as signed or for equality. 0xFFFF means that all sixteen bytes passed.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(m, limit), limit)) == 0xFFFF) return 1;
    }
    // Likewise 256 would become 0 and match everything. With oldFrom = 200, a run counts as all
    // old only if its smallest mask value is 200 or more.
    if (table.oldFrom <= 255) {
        const __m128i limit = _mm_set1_epi8(static_cast<char>(table.oldFrom));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(m, limit), limit)) == 0xFFFF) return 0;
    }
    return -1;
}

inline void Copy128(BYTE* dst, const BYTE* src, int vectors)
{
    for (int i = 0; i < vectors; ++i) {
        // The load comes before the store, so copying a row onto itself leaves it as it was.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * i)));
    }
}

// floor(c * level / 31) per lane, c * level <= 1953.
inline __m128i ScaleLevel(__m128i c, __m128i level) { return _mm_mulhi_epu16(_mm_mullo_epi16(c, level), _mm_set1_epi16(2115)); }

// One level-table entry per lane: every channel of p scaled by level / 31. In 555 the index's bit
// 15 is ignored, except at level 31, whose entry is 0 for it.
template <bool k555>
inline __m128i LevelEntry(__m128i p, __m128i level)
{
    constexpr int kRedShift = k555 ? 10 : 11;
    const __m128i m5 = _mm_set1_epi16(31);
    const __m128i mg = _mm_set1_epi16(k555 ? 31 : 63);
    const __m128i r = ScaleLevel(_mm_and_si128(_mm_srli_epi16(p, kRedShift), m5), level);
    const __m128i g = ScaleLevel(_mm_and_si128(_mm_srli_epi16(p, 5), mg), level);
    const __m128i b = ScaleLevel(_mm_and_si128(p, m5), level);
    __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, kRedShift), _mm_slli_epi16(g, 5)), b);
    if (k555) {
        // Shifting bit 15 arithmetically fills the lane with it, and the compare limits the effect
        // to level 31. The result is a full-lane mask that zeroes the entry.
        const __m128i dropped = _mm_and_si128(_mm_cmpeq_epi16(level, m5), _mm_srai_epi16(p, 15));
        v = _mm_andnot_si128(dropped, v);
    }
    return v;
}

template <bool k555>
inline __m128i Mix16Lanes(__m128i o, __m128i n, __m128i w)
{
    const __m128i c255 = _mm_set1_epi16(255);
    // The levels are w >> 3 and its complement to 31, for example 25 and 6 at w = 200. Each
    // channel sum therefore stays within its field and the add cannot carry between channels.
    const __m128i mixed = _mm_add_epi16(LevelEntry<k555>(o, _mm_srli_epi16(_mm_sub_epi16(c255, w), 3)),
                                        LevelEntry<k555>(n, _mm_srli_epi16(w, 3)));
    // Level steps are eight weights wide, so weights near the ends share a level with 0 or 255.
    // The exact weight must be compared to tell an untouched pixel from a mixed one.
    const __m128i keepOld = _mm_or_si128(_mm_cmpeq_epi16(w, _mm_setzero_si128()), _mm_cmpeq_epi16(o, n));
    return Select(_mm_cmpeq_epi16(w, c255), n, Select(keepOld, o, mixed));
}

template <bool k555>
void MixRow16(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    int x = 0;
    // Sixteen pixels a step, because that is what one vector of mask bytes covers; it makes 32
    // picture bytes, or two vectors.
    for (; x + 16 <= width; x += 16) {
        const int kind = RunKind(mask, table, x);
        if (kind >= 0) {
            Copy128(dst + 2 * x, (kind == 1 ? neu : old) + 2 * x, 2);
            continue;
        }
        for (int at = x; at < x + 16; at += 8) {
            const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + 2 * at));
            const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(neu + 2 * at));
            // Single end weights inside a mixed run still come out right, as Mix16Lanes makes that
            // choice for each lane.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * at), Mix16Lanes<k555>(o, n, Weights8(mask, table, at)));
        }
    }
    // The last 0 to 15 pixels go one by one, so no vector load reaches past the row or the mask.
    for (; x < width; ++x) {
        const int w = table.weights[mask != nullptr ? mask[x] : 0];
        const std::uint16_t o = Load16(old + 2 * x), n = Load16(neu + 2 * x);
        Store16(dst + 2 * x, k555 ? MixPixel555(o, n, w) : MixPixel565(o, n, w));
    }
}

// floor(x / 255) per 16-bit lane.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// Four 32-bit pixels; w32 holds each pixel's weight in its 32-bit lane.
inline __m128i Mix32Lanes(__m128i d, __m128i o, __m128i n, __m128i w32)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i pairs = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));  // (w, w) in each 32-bit lane
    const __m128i wlo = _mm_unpacklo_epi32(pairs, pairs);             // pixels 0, 1: 4 lanes each
    const __m128i whi = _mm_unpackhi_epi32(pairs, pairs);             // pixels 2, 3
    auto mix = [&](__m128i o16, __m128i n16, __m128i w16) {
        // Products reach at most 255 * 255 = 65025, within an unsigned lane. The two quotients are
        // floored separately, like two table entries: w = 128, o = n = 101 would give 50 + 50 =
        // 100, which is why equal pixels are picked out below.
        return _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_sub_epi16(c255, w16), o16)), Div255(_mm_mullo_epi16(w16, n16)));
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(n, zero), wlo);
    const __m128i hi = mix(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(n, zero), whi);
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // All four bytes went through the mix; the top one is replaced by the destination's here.
    const __m128i mixed = Select(top, d, _mm_packus_epi16(lo, hi));
    // The whole 32-bit pixel is compared, so a difference in the fourth byte alone already leads
    // to a mix. Kept pixels carry their source's fourth byte, not the destination's.
    const __m128i keepOld = _mm_or_si128(_mm_cmpeq_epi32(w32, zero), _mm_cmpeq_epi32(o, n));
    return Select(_mm_cmpeq_epi32(w32, _mm_set1_epi32(255)), n, Select(keepOld, o, mixed));
}

void MixRow32(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const int kind = RunKind(mask, table, x);
        if (kind >= 0) {
            // Sixteen 4-byte pixels are four vectors. The copy takes the fourth byte from the
            // source too, just as the mix does at weights 0 and 255.
            Copy128(dst + 4 * x, (kind == 1 ? neu : old) + 4 * x, 4);
            continue;
        }
        for (int at = x; at < x + 16; at += 4) {
            // The wide table holds the weights as 32-bit values, ready for the lanes without a
            // conversion.
            const __m128i w32 = mask != nullptr ? _mm_setr_epi32(table.wide[mask[at]], table.wide[mask[at + 1]],
                                                                 table.wide[mask[at + 2]], table.wide[mask[at + 3]])
                                                : _mm_set1_epi32(table.weights[0]);
            // Needed for the fourth byte of mixed pixels, so it must be read before the store to
            // the same address.
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * at));
            const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + 4 * at));
            const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(neu + 4 * at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * at), Mix32Lanes(d, o, n, w32));
        }
    }
    for (; x < width; ++x) {
        const int w = table.weights[mask != nullptr ? mask[x] : 0];
        Store32(dst + 4 * x, MixPixel32(Load32(dst + 4 * x), Load32(old + 4 * x), Load32(neu + 4 * x), w));
    }
}

// ---- ordered dissolve -------------------------------------------------------------------------

// Lane j of a vector of `lanes` pixels selects the new pixel when bit ((phase + j) & 3) is set.
template <int kLaneBytes>
__m128i DissolveMask(int newCells, int phase)
{
    // _mm_load_si128 requires this alignment.
    alignas(16) BYTE mask[16];
    for (int j = 0; j < 16 / kLaneBytes; ++j) {
        // For newCells = 3 and phase = 3, lanes 0 to 3 test bits 3, 0, 1 and 2, so lanes 1 and 2
        // take the new picture.
        const BYTE v = (newCells >> ((phase + j) & 3) & 1) != 0 ? 0xFF : 0x00;
        for (int b = 0; b < kLaneBytes; ++b) mask[j * kLaneBytes + b] = v;
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
}

// Every vector covers a whole number of 4-pixel cells, so one mask serves the whole row.
template <int kBytes>
void DissolveRow(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int newCells, int phase)
{
    const __m128i mask = DissolveMask<kBytes>(newCells, phase);
    constexpr int kStep = 16 / kBytes;
    int x = 0;
    for (; x + kStep <= width; x += kStep) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + kBytes * x));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(neu + kBytes * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + kBytes * x), Select(mask, n, o));
    }
    // The tail starts at pixel x, so x is added to the phase to continue the pattern. The 565
    // entry serves both 16-bit formats, since whole pixels are copied.
    GetReferenceTransitionKernels().dissolve[kBytes == 2 ? kFormat565 : kFormat32](dst + kBytes * x, old + kBytes * x,
                                                                                    neu + kBytes * x, width - x, newCells,
                                                                                    phase + x);
}

TransitionKernels MakeSse2()
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    // The 24-bit mix and dissolve stay with the reference loops; the 24-bit cross-fade can use
    // vectors because it works on single bytes and needs no pixel boundaries.
    return TransitionKernels{
        "sse2",
        {MixRow16<true>, MixRow16<false>, ref.mix[kFormat24], MixRow32},
        {CrossFadeRow16<10, 0x03E0, MixPixel555>, CrossFadeRow16<11, 0x07E0, MixPixel565>, CrossFadeRow24, CrossFadeRow32},
        {DissolveRow<2>, DissolveRow<2>, ref.dissolve[kFormat24], DissolveRow<4>},
    };
}

}  // namespace

const TransitionKernels* GetSse2TransitionKernels()
{
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid. No processor check is made here; SelectTransitionKernels asks for this table only
    // when the SIMD level is not kNone.
    static const TransitionKernels kernels = MakeSse2();
    return &kernels;
}

#else

// Null sends SelectTransitionKernels to the scalar reference.
const TransitionKernels* GetSse2TransitionKernels() { return nullptr; }

#endif
