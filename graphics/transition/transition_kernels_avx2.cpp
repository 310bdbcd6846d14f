// AVX2 forms of the transition row loops, the SSE2 arithmetic on twice the lanes (see the SSE2 file
// for the exact integer tricks). Only the functions marked ZT_AVX2 use AVX2 instructions, so the
// file is safe to link into programs that run on processors without it.
#include "graphics/transition/transition_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "graphics/blit/triples_avx2.h"

// Lets the compiler emit AVX2 in a marked function while the rest of the build keeps its baseline
// instruction set. A helper that uses the 256-bit intrinsics needs the mark as much as its caller
// does, or the intrinsics cannot be inlined into it.
#define ZT_AVX2 __attribute__((target("avx2")))

namespace {

using namespace transition_pixels;

// Rows may start at any byte address, so the loads and stores are the unaligned forms; the aligned
// ones would fault on such a row.
ZT_AVX2 inline __m256i Load256(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
ZT_AVX2 inline void Store256(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// The blend intrinsic takes the value for clear mask bytes first, hence the swapped operands. It
// tests only the top bit of each mask byte, so a mask must be 0x00 or 0xFF in every byte, which
// the compares and constants used here give.
ZT_AVX2 inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// ---- cross-fade lane formula --------------------------------------------------------------

ZT_AVX2 inline __m256i LaneBytes16(__m256i o16, __m256i n16, __m256i f2)
{
    // The difference lies in -255..255, so shifted by 7 it is at most 32640 in size and still fits
    // a signed lane. For o = 10, n = 200, f = 128: d = -24320, f2 = 256, the high half of the
    // product is -95 and the result is 105.
    const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(o16, n16), 7);
    return _mm256_add_epi16(n16, _mm256_mulhi_epi16(d, f2));
}

// The arithmetic of LaneBytes16 on eight lanes, for the 8-byte groups that do not fill a 256-bit
// vector. Both must round alike, since one row passes through both.
ZT_AVX2 inline __m128i LaneBytes16x8(__m128i o16, __m128i n16, __m128i f2)
{
    const __m128i d = _mm_slli_epi16(_mm_sub_epi16(o16, n16), 7);
    return _mm_add_epi16(n16, _mm_mulhi_epi16(d, f2));
}

// The lane formula over a byte run whose length is a multiple of 8.
ZT_AVX2 void CrossFadeBytes(BYTE* dst, const BYTE* old, const BYTE* neu, int bytes, int f)
{
    const __m256i zero = _mm256_setzero_si256();
    // f runs from 0 to 256, so the doubled factor is at most 512. f = 256 yields old - new in full
    // and thus the old byte exactly, f = 0 yields the new byte, so the two ends of the fade need
    // no special case.
    const __m256i f2 = _mm256_set1_epi16(static_cast<short>(f << 1));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i o = Load256(old + i);
        const __m256i n = Load256(neu + i);
        // Bytes are zero-extended to 16 bits to make room for the signed difference. Each result
        // lies between the old and the new byte, so the saturating pack below never clips.
        const __m256i lo = LaneBytes16(_mm256_unpacklo_epi8(o, zero), _mm256_unpacklo_epi8(n, zero), f2);
        const __m256i hi = LaneBytes16(_mm256_unpackhi_epi8(o, zero), _mm256_unpackhi_epi8(n, zero), f2);
        Store256(dst + i, _mm256_packus_epi16(lo, hi));  // unpack and pack stay within 128-bit lanes
    }
    const __m128i zero128 = _mm_setzero_si128();
    const __m128i f2x8 = _mm_set1_epi16(static_cast<short>(f << 1));
    // What remains is 0, 8, 16 or 24 bytes, so this runs up to three times. The 64-bit loads and
    // stores keep it from touching bytes past the run, which may belong to the table-mixed tail.
    for (; i + 8 <= bytes; i += 8) {
        const __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(old + i));
        const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(neu + i));
        const __m128i lo = LaneBytes16x8(_mm_unpacklo_epi8(o, zero128), _mm_unpacklo_epi8(n, zero128), f2x8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, lo));
    }
}

ZT_AVX2 inline __m256i Lane16(__m256i co, __m256i cn, __m256i f)
{
    // Channels are at most 63 and f at most 256, so the product stays within 16128 and the low 16
    // bits hold all of it. The shift must be arithmetic: it floors negative products as the
    // reference's >> does.
    return _mm256_add_epi16(cn, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(co, cn), f), 8));
}

template <int kRedShift, int kGreenMask>
ZT_AVX2 inline __m256i CrossFade16Lanes(__m256i o, __m256i n, __m256i f)
{
    const __m256i m5 = _mm256_set1_epi16(31);
    // The green mask moved down to bit 0: 0x03E0 becomes 31 and 0x07E0 becomes 63.
    const __m256i mg = _mm256_set1_epi16(kGreenMask >> 5);
    // Masking after the shift discards bit 15 of a 555 pixel, so the faded pixel has that bit
    // clear whatever the sources held.
    const __m256i r = Lane16(_mm256_and_si256(_mm256_srli_epi16(o, kRedShift), m5), _mm256_and_si256(_mm256_srli_epi16(n, kRedShift), m5), f);
    const __m256i g = Lane16(_mm256_and_si256(_mm256_srli_epi16(o, 5), mg), _mm256_and_si256(_mm256_srli_epi16(n, 5), mg), f);
    const __m256i b = Lane16(_mm256_and_si256(o, m5), _mm256_and_si256(n, m5), f);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, kRedShift), _mm256_slli_epi16(g, 5)), b);
}

// A group of four or eight pixels through the 256-bit lanes, loaded and stored partially.
template <int kRedShift, int kGreenMask>
ZT_AVX2 inline void CrossFade16Partial(BYTE* dst, const BYTE* old, const BYTE* neu, int pixels, __m256i f)
{
    // The row loop passes 4, 8 or 12 pixels here. Going through 16-pixel buffers keeps the
    // full-width load and store from running past the end of the row, and the zero fill gives the
    // unused lanes a defined value.
    alignas(32) BYTE o[32] = {}, n[32] = {}, d[32];
    std::memcpy(o, old, 2 * pixels);
    std::memcpy(n, neu, 2 * pixels);
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), CrossFade16Lanes<kRedShift, kGreenMask>(Load256(o), Load256(n), f));
    std::memcpy(dst, d, 2 * pixels);
}

// Mix is the scalar table mix of the same pixel format and handles the last width mod 4 pixels.
template <int kRedShift, int kGreenMask, std::uint16_t (*Mix)(std::uint16_t, std::uint16_t, int)>
ZT_AVX2 void CrossFadeRow16(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const __m256i f = _mm256_set1_epi16(static_cast<short>(256 - w));
    // The split between formula and table mix must fall on the same pixel as in the reference,
    // because the two round differently. A width of 23 gives lanes = 20: 16 pixels in the loop, 4
    // in the partial group and 3 in the tail.
    const int lanes = width & ~3;
    int x = 0;
    for (; x + 16 <= lanes; x += 16) {
        Store256(dst + 2 * x, CrossFade16Lanes<kRedShift, kGreenMask>(Load256(old + 2 * x), Load256(neu + 2 * x), f));
    }
    if (x < lanes) {
        CrossFade16Partial<kRedShift, kGreenMask>(dst + 2 * x, old + 2 * x, neu + 2 * x, lanes - x, f);
        x = lanes;
    }
    // The table mix knows weights 0..255 only. Capping 256 to 255 still ends the fade exactly, as
    // 255 returns the new pixel untouched.
    const int tailWeight = w > 255 ? 255 : w;
    for (; x < width; ++x) Store16(dst + 2 * x, Mix(Load16(old + 2 * x), Load16(neu + 2 * x), tailWeight));
}

ZT_AVX2 void CrossFadeRow24(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const int bytes = 3 * width;
    const int lanes = bytes & ~7;
    CrossFadeBytes(dst, old, neu, lanes, 256 - w);
    // This gives the same value as the lane formula: (o - n) * (256 - w) / 256 is the whole number
    // o - n less (o - n) * w / 256, and a whole number can be moved out of the floor. The cut may
    // therefore fall inside a pixel without a visible seam.
    for (int i = lanes; i < bytes; ++i) dst[i] = static_cast<BYTE>(old[i] + ((neu[i] - old[i]) * w >> 8));
}

ZT_AVX2 void CrossFadeRow32(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    // An even number of 4-byte pixels makes the run a multiple of 8 bytes, as CrossFadeBytes
    // requires. The fourth byte is faded here like a colour byte.
    CrossFadeBytes(dst, old, neu, 4 * (width & ~1), 256 - w);
    if (width & 1) {
        const int x = width - 1;
        // The destination is read before it is written because a true mix keeps its fourth byte,
        // unlike the pixels before this one.
        Store32(dst + 4 * x, MixPixel32(Load32(dst + 4 * x), Load32(old + 4 * x), Load32(neu + 4 * x), w > 255 ? 255 : w));
    }
}

// ---- table mixes ----------------------------------------------------------------------------

ZT_AVX2 inline __m256i ScaleLevel(__m256i c, __m256i level)
{
    // c * level is at most 63 * 31 = 1953, the range in which multiplying by 2115 and keeping the
    // high half equals division by 31: 1953 gives 63 and 1952 gives 62.
    return _mm256_mulhi_epu16(_mm256_mullo_epi16(c, level), _mm256_set1_epi16(2115));
}

template <bool k555>
ZT_AVX2 inline __m256i LevelEntry(__m256i p, __m256i level)
{
    constexpr int kRedShift = k555 ? 10 : 11;
    const __m256i m5 = _mm256_set1_epi16(31);
    const __m256i mg = _mm256_set1_epi16(k555 ? 31 : 63);
    const __m256i r = ScaleLevel(_mm256_and_si256(_mm256_srli_epi16(p, kRedShift), m5), level);
    const __m256i g = ScaleLevel(_mm256_and_si256(_mm256_srli_epi16(p, 5), mg), level);
    const __m256i b = ScaleLevel(_mm256_and_si256(p, m5), level);
    __m256i v = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, kRedShift), _mm256_slli_epi16(g, 5)), b);
    if (k555) {
        // The arithmetic shift spreads bit 15 over the whole lane, so the mask is all ones just
        // where the level is 31 and that bit is set. Those lanes become 0, as in the table; at
        // lower levels the bit has no effect.
        const __m256i dropped = _mm256_and_si256(_mm256_cmpeq_epi16(level, m5), _mm256_srai_epi16(p, 15));
        v = _mm256_andnot_si256(dropped, v);
    }
    return v;
}

template <bool k555>
ZT_AVX2 inline __m256i Mix16Lanes(__m256i o, __m256i n, __m256i w)
{
    const __m256i c255 = _mm256_set1_epi16(255);
    // 255 - w flips the eight bits of w, so the two levels always add up to 31: w = 100 gives 19
    // and 12. Hence no channel sum exceeds its field, and a plain 16-bit add cannot carry into the
    // next channel.
    const __m256i mixed = _mm256_add_epi16(LevelEntry<k555>(o, _mm256_srli_epi16(_mm256_sub_epi16(c255, w), 3)),
                                           LevelEntry<k555>(n, _mm256_srli_epi16(w, 3)));
    const __m256i keepOld = _mm256_or_si256(_mm256_cmpeq_epi16(w, _mm256_setzero_si256()), _mm256_cmpeq_epi16(o, n));
    // Weight 255 is tested outermost and so wins over the other cases, in the order of the scalar
    // mix. The end weights and equal pixels need this choice, since the sum of two level entries
    // may differ from the pixel itself.
    return Select(_mm256_cmpeq_epi16(w, c255), n, Select(keepOld, o, mixed));
}

// What a run of mask bytes asks for: 1 all new, 0 all old, -1 a mix.
ZT_AVX2 inline int RunKind(__m256i maskBytes, const MixWeights& table)
{
    // With newThrough at -1 the cast below would give 255 and every run would pass as all new, so
    // the test must be skipped.
    if (table.newThrough >= 0) {
        const __m256i limit = _mm256_set1_epi8(static_cast<char>(table.newThrough));
        // AVX2 has no unsigned byte compare: max(m, limit) == limit holds just when m <= limit.
        // All 32 result bits set read as -1 in an int.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(maskBytes, limit), limit)) == -1) return 1;
    }
    // An oldFrom of 256 would be cut to 0 and let every run pass as all old. Below, min(m, limit)
    // == limit means m >= limit.
    if (table.oldFrom <= 255) {
        const __m256i limit = _mm256_set1_epi8(static_cast<char>(table.oldFrom));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(maskBytes, limit), limit)) == -1) return 0;
    }
    return -1;
}

// The same for a row mixed at one weight.
inline int UniformKind(const MixWeights& table) { return table.weights[0] == 255 ? 1 : table.weights[0] == 0 ? 0 : -1; }

ZT_AVX2 inline void Copy256(BYTE* dst, const BYTE* src, int vectors)
{
    // Each vector is read before it is written, so dst may be the very row that is copied.
    for (int i = 0; i < vectors; ++i) Store256(dst + 32 * i, Load256(src + 32 * i));
}

template <bool k555>
ZT_AVX2 void MixRow16(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    int x = 0;
    // 32 pixels a step: runs of one end weight are copied.
    for (; x + 32 <= width; x += 32) {
        // One vector of 32 mask bytes decides for 32 pixels, which are 64 bytes or two vectors of
        // picture. A run that is not uniform may still hold single weights of 0 or 255; Mix16Lanes
        // settles those lane by lane.
        const int kind = mask != nullptr ? RunKind(Load256(mask + x), table) : UniformKind(table);
        if (kind >= 0) {
            Copy256(dst + 2 * x, (kind == 1 ? neu : old) + 2 * x, 2);
            continue;
        }
        for (int half = 0; half < 32; half += 16) {
            const int at = x + half;
            // The casts to char may turn a weight such as 200 negative, but the zero-extending
            // conversion restores it to 200. Without a mask all entries hold one weight, so
            // weights[0] stands for the row.
            const __m256i w = mask != nullptr ? _mm256_cvtepu8_epi16(_mm_setr_epi8(
                                                    static_cast<char>(table.weights[mask[at]]), static_cast<char>(table.weights[mask[at + 1]]),
                                                    static_cast<char>(table.weights[mask[at + 2]]), static_cast<char>(table.weights[mask[at + 3]]),
                                                    static_cast<char>(table.weights[mask[at + 4]]), static_cast<char>(table.weights[mask[at + 5]]),
                                                    static_cast<char>(table.weights[mask[at + 6]]), static_cast<char>(table.weights[mask[at + 7]]),
                                                    static_cast<char>(table.weights[mask[at + 8]]), static_cast<char>(table.weights[mask[at + 9]]),
                                                    static_cast<char>(table.weights[mask[at + 10]]), static_cast<char>(table.weights[mask[at + 11]]),
                                                    static_cast<char>(table.weights[mask[at + 12]]), static_cast<char>(table.weights[mask[at + 13]]),
                                                    static_cast<char>(table.weights[mask[at + 14]]), static_cast<char>(table.weights[mask[at + 15]])))
                                              : _mm256_set1_epi16(table.weights[0]);
            Store256(dst + 2 * at, Mix16Lanes<k555>(Load256(old + 2 * at), Load256(neu + 2 * at), w));
        }
    }
    // Up to 31 pixels remain and take the scalar mix, so neither the mask nor the pictures are
    // read past their width.
    for (; x < width; ++x) {
        const int w = table.weights[mask != nullptr ? mask[x] : 0];
        const std::uint16_t o = Load16(old + 2 * x), n = Load16(neu + 2 * x);
        Store16(dst + 2 * x, k555 ? MixPixel555(o, n, w) : MixPixel565(o, n, w));
    }
}

// floor(x / 255) for every 16-bit x: (x * 0x8081) >> 23.
ZT_AVX2 inline __m256i Div255(__m256i x)
{
    // The cast only makes 0x8081 fit the parameter type; the high multiply treats it as unsigned.
    // The high half gives 16 bits of the shift and the last step the other 7: 65025 gives 255 and
    // 65024 gives 254.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

ZT_AVX2 inline __m256i MixBytes(__m256i o16, __m256i n16, __m256i w16)
{
    const __m256i c255 = _mm256_set1_epi16(255);
    // A product is at most 255 * 255 = 65025 and fits an unsigned lane. Each term is floored by
    // itself, as the two table entries are: w = 100, o = 200, n = 50 gives 121 + 19 = 140. The sum
    // never exceeds 255.
    return _mm256_add_epi16(Div255(_mm256_mullo_epi16(_mm256_sub_epi16(c255, w16), o16)), Div255(_mm256_mullo_epi16(w16, n16)));
}

// Eight 32-bit pixels; w32 holds each pixel's weight in its 32-bit lane, in pixel order.
ZT_AVX2 inline __m256i Mix32Lanes(__m256i d, __m256i o, __m256i n, __m256i w32)
{
    const __m256i zero = _mm256_setzero_si256();
    // Puts the weight in both 16-bit halves of its lane; doubling the lanes in the unpacks then
    // gives each pixel four copies, one for each of its bytes.
    const __m256i pairs = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    // Unpacking works within 128-bit lanes on both the pixels and the weights, so they stay matched.
    const __m256i wlo = _mm256_unpacklo_epi32(pairs, pairs);
    const __m256i whi = _mm256_unpackhi_epi32(pairs, pairs);
    const __m256i lo = MixBytes(_mm256_unpacklo_epi8(o, zero), _mm256_unpacklo_epi8(n, zero), wlo);
    const __m256i hi = MixBytes(_mm256_unpackhi_epi8(o, zero), _mm256_unpackhi_epi8(n, zero), whi);
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // The fourth byte was mixed along with the colours; here the destination's own replaces it.
    const __m256i mixed = Select(top, d, _mm256_packus_epi16(lo, hi));
    // The compare covers all 32 bits, so pixels that differ only in their fourth byte count as
    // different and are mixed, as in MixPixel32. A kept old or new pixel brings its own fourth
    // byte.
    const __m256i keepOld = _mm256_or_si256(_mm256_cmpeq_epi32(w32, zero), _mm256_cmpeq_epi32(o, n));
    return Select(_mm256_cmpeq_epi32(w32, _mm256_set1_epi32(255)), n, Select(keepOld, o, mixed));
}

ZT_AVX2 void MixRow32(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    int x = 0;
    // 32 pixels a step: runs of one end weight (most of a rule transition) are copied; the others
    // look their weights up eight at a time (scalar loads: vector gathers are slow on some
    // processors).
    for (; x + 32 <= width; x += 32) {
        const int kind = mask != nullptr ? RunKind(Load256(mask + x), table) : UniformKind(table);
        if (kind >= 0) {
            Copy256(dst + 4 * x, (kind == 1 ? neu : old) + 4 * x, 4);
            continue;
        }
        for (int group = 0; group < 32; group += 8) {
            const int at = x + group;
            const std::int32_t* w = table.wide;
            const BYTE* m = mask + at;
            const __m256i w32 = mask != nullptr ? _mm256_setr_epi32(w[m[0]], w[m[1]], w[m[2]], w[m[3]], w[m[4]], w[m[5]], w[m[6]], w[m[7]])
                                                : _mm256_set1_epi32(table.weights[0]);
            // The destination is loaded too, because mixed pixels keep its fourth byte.
            Store256(dst + 4 * at, Mix32Lanes(Load256(dst + 4 * at), Load256(old + 4 * at), Load256(neu + 4 * at), w32));
        }
    }
    for (; x < width; ++x) {
        const int w = table.weights[mask != nullptr ? mask[x] : 0];
        Store32(dst + 4 * x, MixPixel32(Load32(dst + 4 * x), Load32(old + 4 * x), Load32(neu + 4 * x), w));
    }
}

// 24-bit rows through the 32-bit lanes: eight pixels widened, mixed and narrowed again (the lanes'
// fourth bytes are 0 on both sides, so equal pixels compare equal and nothing of them is stored).
ZT_AVX2 void MixRow24(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    using blit_avx2::LoadTriples8;
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const int kind = mask != nullptr ? RunKind(Load256(mask + x), table) : UniformKind(table);
        if (kind >= 0) {
            // 32 pixels of three bytes are 96 bytes, exactly three vectors, so copied runs need no
            // widening.
            Copy256(dst + 3 * x, (kind == 1 ? neu : old) + 3 * x, 3);
            continue;
        }
        for (int group = 0; group < 32; group += 8) {
            const int at = x + group;
            const std::int32_t* w = table.wide;
            const BYTE* m = mask + at;
            const __m256i w32 = mask != nullptr ? _mm256_setr_epi32(w[m[0]], w[m[1]], w[m[2]], w[m[3]], w[m[4]], w[m[5]], w[m[6]], w[m[7]])
                                                : _mm256_set1_epi32(table.weights[0]);
            const __m256i zero = _mm256_setzero_si256();
            blit_avx2::StoreTriples8(dst + 3 * at, Mix32Lanes(zero, LoadTriples8(old + 3 * at), LoadTriples8(neu + 3 * at), w32));
        }
    }
    for (; x < width; ++x) MixPixel24(dst + 3 * x, old + 3 * x, neu + 3 * x, table.weights[mask != nullptr ? mask[x] : 0]);
}

// ---- ordered dissolve -------------------------------------------------------------------------

template <int kBytes>
ZT_AVX2 void DissolveRow(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int newCells, int phase)
{
    // The aligned load below needs the 32-byte alignment.
    alignas(32) BYTE lanes[32];
    for (int j = 0; j < 32 / kBytes; ++j) {
        // With newCells = 5 and phase = 1, pixels 0 to 3 test bits 1, 2, 3 and 0, so pixels 1 and
        // 3 are new. A vector holds 16 or 8 pixels, a multiple of the 4-pixel pattern, so one mask
        // fits every step.
        const BYTE v = (newCells >> ((phase + j) & 3) & 1) != 0 ? 0xFF : 0x00;
        for (int b = 0; b < kBytes; ++b) lanes[j * kBytes + b] = v;
    }
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    constexpr int kStep = 32 / kBytes;
    int x = 0;
    for (; x + kStep <= width; x += kStep) {
        Store256(dst + kBytes * x, Select(mask, Load256(neu + kBytes * x), Load256(old + kBytes * x)));
    }
    // The pointers are moved on by x, so the phase must move with them to keep the pattern in
    // step. Both 16-bit formats share the 565 entry, as a dissolve copies pixels without looking
    // at their channels.
    GetReferenceTransitionKernels().dissolve[kBytes == 2 ? kFormat565 : kFormat32](dst + kBytes * x, old + kBytes * x,
                                                                                    neu + kBytes * x, width - x, newCells,
                                                                                    phase + x);
}

bool ProcessorHasAvx2()
{
    // Fills in the processor data that the next call reads; calling it here keeps the check valid
    // even when it runs during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// Only takes addresses of the AVX2 functions and runs none of them, so it may execute on a
// processor without AVX2.
TransitionKernels MakeAvx2()
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    // The 24-bit dissolve is the reference's, since three-byte pixels do not divide a 32-byte
    // vector evenly.
    return TransitionKernels{
        "avx2",
        {MixRow16<true>, MixRow16<false>, MixRow24, MixRow32},
        {CrossFadeRow16<10, 0x03E0, MixPixel555>, CrossFadeRow16<11, 0x07E0, MixPixel565>, CrossFadeRow24, CrossFadeRow32},
        {DissolveRow<2>, DissolveRow<2>, ref.dissolve[kFormat24], DissolveRow<4>},
    };
}

}  // namespace

const TransitionKernels* GetAvx2TransitionKernels()
{
    // Both statics are set up once, on the first call, and live to the end of the program, so
    // callers may keep the pointer.
    static const TransitionKernels kernels = MakeAvx2();
    static const bool supported = ProcessorHasAvx2();
    return supported ? &kernels : nullptr;
}

#else

// On other architectures null makes SelectTransitionKernels move on to the next form.
const TransitionKernels* GetAvx2TransitionKernels() { return nullptr; }

#endif
