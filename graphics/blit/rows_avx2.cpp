// AVX2 forms of the vector path, equal bit for bit to the references of rows_mmx.cpp. Every
// function here carries the avx2 target; they run only when the processor has it (cpu_path.cpp).
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/blit/rows_simd.h"
#include "graphics/blit/rows_x86.h"
#include "graphics/blit/triples_avx2.h"

// Gives one function the AVX2 target whatever the rest of the build uses. The small inline helpers
// and the lambdas below need it as well, because an AVX2 intrinsic can't be inlined into a
// function that lacks the target.
#define ZT_AVX2 __attribute__((target("avx2")))

namespace blit {

using namespace blit_mmx;
using namespace blit_x86;

namespace {

// Rows start at any pixel address, so the loads and stores here are the unaligned forms.
ZT_AVX2 inline __m256i Load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
ZT_AVX2 inline void Store256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// Sixteen 16-bit pixels: MixWords of rows_x86.h on AVX2 registers.
template <class L>
ZT_AVX2 inline __m256i MixWords16(__m256i d, __m256i s, __m256i k)
{
    // Each channel moves from d towards s by floor((s - d) * k / 256), k being 0 to 256. A channel
    // can't pass its target, so the three moves can be added to the whole word d without a lasting
    // carry or borrow between fields.
    const __m256i low5 = _mm256_set1_epi16(0x1F);
    const __m256i gMask = _mm256_set1_epi16(static_cast<short>(L::kGreenMask));
    const __m256i k8 = _mm256_slli_epi16(k, 3);
    const __m256i db =
        _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(s, low5), _mm256_and_si256(d, low5)), k), 8);
    // Green is subtracted in place, 32 times its value, and multiplied by 8k; the high half of the
    // product is then the floored move. With a difference of 10 and k = 128, 320 * 1024 = 327680,
    // whose high half is 5, and the shift by 5 puts it back in the green field.
    const __m256i dg = _mm256_slli_epi16(
        _mm256_mulhi_epi16(_mm256_sub_epi16(_mm256_and_si256(s, gMask), _mm256_and_si256(d, gMask)), k8), 5);
    __m256i sr, dr, kr;
    if (L::kKeepsTopBit) {
        // Red fills the top bits, where a difference taken in place would run into the sign, so it
        // is brought down to bit 0 first. Multiplying by 8k is the move over 256 times 2048, which
        // lands its whole part at bit 11; the red mask below drops the fraction.
        sr = _mm256_srli_epi16(s, 11), dr = _mm256_srli_epi16(d, 11), kr = k8;
    } else {
        // Shifting left by 1 first throws bit 15 away, so that it can't enter the red value. Red
        // sits one bit lower in this layout, hence 4k in place of 8k.
        sr = _mm256_srli_epi16(_mm256_slli_epi16(s, 1), 11), dr = _mm256_srli_epi16(_mm256_slli_epi16(d, 1), 11);
        kr = _mm256_slli_epi16(k, 2);
    }
    const __m256i rmove =
        _mm256_and_si256(_mm256_mullo_epi16(_mm256_sub_epi16(sr, dr), kr), _mm256_set1_epi16(static_cast<short>(L::kRedMask)));
    const __m256i r = _mm256_add_epi16(_mm256_add_epi16(d, rmove), _mm256_add_epi16(dg, db));
    // In the 15-bit layout a negative red move and the old top bit both reach bit 15, so it is
    // cleared. Every pixel that goes through this mix therefore loses its top bit, even at weight
    // 0.
    return L::kKeepsTopBit ? r : _mm256_and_si256(r, _mm256_set1_epi16(0x7FFF));
}

// Returns from + floor((to - from) * k / 256) per byte, working modulo 256. From 200 to 100 at k =
// 128 the product -12800 reads as 52736, its high byte is 206, and 200 + 206 wraps to 150. The
// logical shift leaves values of 0 to 255, so the pack never saturates. Unpack and pack both work
// within 128-bit halves, so byte order survives: kLow serves bytes 0-7 and 16-23, kHigh the
// others.
ZT_AVX2 inline __m256i LerpBytes32(__m256i from, __m256i to, __m256i kLow, __m256i kHigh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(to, zero), _mm256_unpacklo_epi8(from, zero)), kLow), 8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(to, zero), _mm256_unpackhi_epi8(from, zero)), kHigh), 8);
    return _mm256_add_epi8(from, _mm256_packus_epi16(lo, hi));
}

// Blends whole rows of 16-bit pixels at one opacity. Pixels up to width & ~3 take the weight k,
// the last 0 to 3 take L::Blend with the opacity itself. The two need not round alike, so moving
// that boundary can change the picture. With width 31, pixels 0-15 go as sixteen, 16-23 as eight,
// 24-27 through PlainWordSteps and 28-30 through L::Blend.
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
        // One test is enough: after the loop of sixteen at most 12 pixels remain before steps.
        if (x + 8 <= steps) {
            Store128(d + 2 * x, MixWords<L>(Load128(d + 2 * x), Load128(s + 2 * x), _mm256_castsi256_si128(kv)));
            x += 8;
        }
        PlainWordSteps<L>(d, s, x, steps, k);
        for (x = steps; x < rows.width; ++x) L::Blend(d + 2 * x, s + 2 * x, opacity);
    }
}

// Runs the blend backwards, from the source towards the destination, so j weighs the destination.
// Since the move is floored, swapping the two ends would change the rounding. Both callers pass a
// multiple of 8 bytes, and what the 32- and 16-byte steps leave goes to PlainByteSteps.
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

// Blends 16-bit pixels by source alpha less j. Sixteen are taken at a time, a remaining group of
// eight goes to AlphaWordGroup, and the pixels past width & ~7 go to AlphaRest.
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
            // The test is on the raw alpha, not on the weight. In the 15-bit layout that matters:
            // skipped pixels keep their top bit, while pixels mixed at weight 0 lose it.
            if (_mm_testz_si128(alpha, alpha)) continue;
            __m256i w = _mm256_subs_epu16(_mm256_cvtepu8_epi16(alpha), jv);
            // The comparison yields -1 where the weight is positive, so weights 1 to 255 become 2
            // to 256 and 0 stays 0. At opacity 200 (j = 55) alpha 255 gives 201 and alpha 40 gives
            // 0; at opacity 255 an opaque pixel gets 256, which is exactly the source.
            w = _mm256_sub_epi16(w, _mm256_cmpgt_epi16(w, _mm256_setzero_si256()));
            const __m256i dv = Load256(d + 2 * x);
            __m256i r = MixWords16<L>(dv, Load256(s + 2 * x), w);
            if (!L::kKeepsTopBit) {
                // Four alpha bytes compare as one 32-bit lane, and widening that lane to 64 bits
                // covers their four pixels. Destination words, top bit included, are thus kept
                // only where all four alphas are 0; one nonzero alpha sends the whole four through
                // the mix and its clearing of bit 15.
                const __m256i keep = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
                r = _mm256_blendv_epi8(r, dv, keep);
            }
            Store256(d + 2 * x, r);
        }
        if (x < groups) AlphaWordGroup<L>(d + 2 * x, s + 2 * x, a + x, _mm256_castsi256_si128(jv));
        AlphaRest<Fmt>(d, s, a, groups, rows.width, j);
    }
}

// ---- alpha over alpha: the steps of rows_x86.h on sixteen pixels ----

ZT_AVX2 inline __m256i Div255x16(__m256i x)
{
    // Exact floor(x / 255) for every unsigned 16-bit x: 0x8081 / 2^23 is just above 1 / 255, and
    // the high half followed by 7 more bits makes the shift of 23.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}
// floor(x / 31) by a multiply: 2115 / 65536 is slightly above 1 / 31, and the result is exact for
// x up to 2259. The largest product used, a six-bit channel times a five-bit share, is 63 * 31 =
// 1953.
ZT_AVX2 inline __m256i Div31x16(__m256i x) { return _mm256_mulhi_epu16(x, _mm256_set1_epi16(2115)); }

// Weights of source and destination out of 255, and the alpha of the result, for sixteen pixels in
// pixel order.
struct Shares16 {
    __m256i ws, wd, total;
};
// The widening must be unsigned, since a * 255 reaches 65025, beyond the signed 16-bit range.
// Floats hold all these values exactly.
ZT_AVX2 inline __m256 LanesToFloat(__m128i words) { return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(words)); }
ZT_AVX2 inline Shares16 ComposeShares16(__m256i a, __m256i b)
{
    // Source alpha a over destination alpha b: total = a + floor(b (255 - a) / 255), ws =
    // floor(255 a / total), and wd is the destination's part, also rounded down. For a = b = 128,
    // total = 128 + 63 = 191, ws = 32640 / 191 = 170 and wd = 84.
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i total = _mm256_add_epi16(a, Div255x16(_mm256_mullo_epi16(b, _mm256_sub_epi16(c255, a))));
    const __m256i n = _mm256_mullo_epi16(a, c255);
    // Keeps the divisor from being 0 where both alphas are 0.
    const __m256i t = _mm256_max_epi16(total, _mm256_set1_epi16(1));
    // Truncating the float quotient gives the integer one: a quotient that isn't whole lies at
    // least 1/255 below the next integer, far more than float rounding at this size.
    const __m256i q0 = _mm256_cvttps_epi32(_mm256_div_ps(LanesToFloat(_mm256_castsi256_si128(n)), LanesToFloat(_mm256_castsi256_si128(t))));
    const __m256i q1 = _mm256_cvttps_epi32(
        _mm256_div_ps(LanesToFloat(_mm256_extracti128_si256(n, 1)), LanesToFloat(_mm256_extracti128_si256(t, 1))));
    // The pack works within 128-bit halves and leaves the quarters as pixels 0-3, 8-11, 4-7,
    // 12-15; 0xD8 swaps the middle two back.
    const __m256i ws = _mm256_permute4x64_epi64(_mm256_packs_epi32(q0, q1), 0xD8);
    // An exact division leaves -1 here, so wd becomes 255 - ws; otherwise it is 254 - ws, because
    // both shares were rounded down. Their sum never exceeds 255.
    const __m256i exact = _mm256_cmpeq_epi16(_mm256_mullo_epi16(ws, total), n);
    return {ws, _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(254), ws), exact), total};
}

ZT_AVX2 inline void StoreAlpha16(BYTE* da, __m256i total)
{
    // Packing the two halves as separate 128-bit operands keeps pixel order, and the total is at
    // most 255, so nothing saturates.
    Store128(da, _mm_packus_epi16(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1)));
}

template <class L>
ZT_AVX2 inline __m256i ShareWords16(__m256i d, __m256i s, __m256i ws, __m256i wd)
{
    // Shares drop to five bits, 0 to 31. As ws + wd is at most 255, ls + ld is at most 31, so a
    // mixed channel can't overflow its field and the fields can be joined with OR. Shares of 170
    // and 84 become 21 and 10.
    const __m256i ls = _mm256_srli_epi16(ws, 3), ld = _mm256_srli_epi16(wd, 3);
    if (!L::kKeepsTopBit) {
        const __m256i top = _mm256_set1_epi16(31);
        // In the 15-bit layout a pixel with its top bit set counts as 0 when its share is the full
        // 31. The arithmetic shift turns the top bit into a mask for the whole word; at smaller
        // shares the channel masks simply ignore that bit.
        s = _mm256_andnot_si256(_mm256_and_si256(_mm256_cmpeq_epi16(ls, top), _mm256_srai_epi16(s, 15)), s);
        d = _mm256_andnot_si256(_mm256_and_si256(_mm256_cmpeq_epi16(ld, top), _mm256_srai_epi16(d, 15)), d);
    }
    const __m256i low5 = _mm256_set1_epi16(0x1F), gLow = _mm256_set1_epi16(static_cast<short>(L::kGreenLow));
    auto mix = [&](__m256i cd, __m256i cs) ZT_AVX2 {
        return _mm256_add_epi16(Div31x16(_mm256_mullo_epi16(cs, ls)), Div31x16(_mm256_mullo_epi16(cd, ld)));
    };
    const __m256i b = mix(_mm256_and_si256(d, low5), _mm256_and_si256(s, low5));
    const __m256i g = mix(_mm256_and_si256(_mm256_srli_epi16(d, 5), gLow), _mm256_and_si256(_mm256_srli_epi16(s, 5), gLow));
    const __m256i r = mix(_mm256_and_si256(_mm256_srli_epi16(d, L::kRedShift), low5),
                          _mm256_and_si256(_mm256_srli_epi16(s, L::kRedShift), low5));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, L::kRedShift), _mm256_slli_epi16(g, 5)), b);
}

template <class L>
ZT_AVX2 void AlphaOverAlphaWords16(BYTE* d, const BYTE* s, BYTE* da, const BYTE* sa, __m128i j8)
{
    // The saturating subtraction turns alphas at or below 255 - opacity into 0. When all sixteen
    // are 0, neither the colours nor the alpha plane is written.
    const __m128i a8 = _mm_subs_epu8(Load128(sa), j8);
    if (_mm_testz_si128(a8, a8)) return;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_cvtepu8_epi16(a8), b = _mm256_cvtepu8_epi16(Load128(da));
    const Shares16 w = ComposeShares16(a, b);
    const __m256i dv = Load256(d), sv = Load256(s);
    // Pixels with source alpha 0 keep the destination word, and those over a transparent
    // destination take the source word. Both come whole, so their top bit survives, which the mix
    // would drop in the 15-bit layout. All sixteen totals can be stored, since for a = 0 the total
    // is just b.
    const __m256i keep = _mm256_cmpeq_epi16(a, zero);
    const __m256i copy = _mm256_andnot_si256(keep, _mm256_cmpeq_epi16(b, zero));
    const __m256i mixed = ShareWords16<L>(dv, sv, w.ws, w.wd);
    Store256(d, _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, sv, copy), dv, keep));
    StoreAlpha16(da, w.total);
}

// Eight pixels of 32 or 24 bits in the 32-bit lanes of one register: 24-bit pixels are widened on
// the way in and narrowed on the way out, with loads and stores that stay inside the group's bytes.
struct Quads {
    static constexpr int kBytes = 4;
    ZT_AVX2 static __m256i Load(const BYTE* p) { return Load256(p); }
    ZT_AVX2 static void Store(BYTE* p, __m256i v) { Store256(p, v); }
    // Mixed pixels keep the destination's fourth byte.
    ZT_AVX2 static __m256i KeepFourth(__m256i mixed, __m256i d)
    {
        return _mm256_blendv_epi8(mixed, d, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    }
};
struct Triples {
    static constexpr int kBytes = 3;
    ZT_AVX2 static __m256i Load(const BYTE* p) { return blit_avx2::LoadTriples8(p); }
    ZT_AVX2 static void Store(BYTE* p, __m256i v) { blit_avx2::StoreTriples8(p, v); }
    // The fourth byte isn't stored for these pixels, so there is nothing to restore.
    ZT_AVX2 static __m256i KeepFourth(__m256i mixed, __m256i) { return mixed; }
};

// The colours of eight pixels at shares held in both halves of each pixel's lane, so that blue and
// red (bytes 0 and 2) and green and the fourth byte (bytes 1 and 3, shifted down) each take one
// 16-bit product per half and no weight is spread across lanes; copy lanes take the whole source.
template <class P>
ZT_AVX2 inline void MixEight(BYTE* d, const BYTE* s, __m256i ws, __m256i wd, __m256i copy)
{
    const __m256i wsBoth = _mm256_or_si256(ws, _mm256_slli_epi32(ws, 16));
    const __m256i wdBoth = _mm256_or_si256(wd, _mm256_slli_epi32(wd, 16));
    const __m256i dv = P::Load(d), sv = P::Load(s);
    const __m256i bytes02 = _mm256_set1_epi32(0x00FF00FF);
    auto share = [&](__m256i sc, __m256i dc) ZT_AVX2 {
        return _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(sc, wsBoth)), Div255x16(_mm256_mullo_epi16(dc, wdBoth)));
    };
    const __m256i br = share(_mm256_and_si256(sv, bytes02), _mm256_and_si256(dv, bytes02));
    const __m256i g4 = share(_mm256_and_si256(_mm256_srli_epi32(sv, 8), bytes02), _mm256_and_si256(_mm256_srli_epi32(dv, 8), bytes02));
    // Each share of a channel is floored and the shares add up to at most 255, so every sum fits a
    // byte and the shifted halves don't overlap. Source 200 and destination 100 at shares 170 and
    // 84 give 133 + 32 = 165.
    const __m256i mixed = _mm256_or_si256(br, _mm256_slli_epi32(g4, 8));
    P::Store(d, _mm256_blendv_epi8(P::KeepFourth(mixed, dv), sv, copy));
}

// Eight pixels over an alpha plane, each pixel's values in its own 32-bit lane. Always inlined: the
// row loop and the row's last pixels both take it, and a call per group costs a tenth of the rate.
template <class P>
ZT_AVX2 __attribute__((always_inline)) inline void AlphaOverAlphaEight(BYTE* d, const BYTE* s, BYTE* da, const BYTE* sa,
                                                                       __m128i j8)
{
    // No mask is needed for pixels of weight 0 in a mixed group: their shares come out as 0 and
    // 255, and d * 255 / 255 returns the destination byte unchanged.
    const __m128i a8 = _mm_subs_epu8(Load64(sa), j8);
    if (_mm_testz_si128(a8, a8)) return;
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
    const __m256i a = _mm256_cvtepu8_epi32(a8);
    const __m128i b8 = Load64(da);
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(b8, _mm_set1_epi64x(-1))) & 0xFF) == 0xFF) {
        // Over an opaque destination the alpha stays 255 and the shares are a and 255 - a exactly.
        MixEight<P>(d, s, a, _mm256_sub_epi32(c255, a), zero);
        return;
    }
    const __m256i b = _mm256_cvtepu8_epi32(b8);
    // The steps of ComposeShares, each value in the low half of its lane.
    const __m256i total = _mm256_add_epi32(a, Div255x16(_mm256_mullo_epi16(b, _mm256_sub_epi32(c255, a))));
    // The 16-bit multiply serves 32-bit lanes because the upper halves are 0: the product, at most
    // 65025, fills the low half and reads as a positive 32-bit number.
    const __m256i n = _mm256_mullo_epi16(a, c255);
    const __m256i t = _mm256_max_epi32(total, _mm256_set1_epi32(1));
    const __m256i ws = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(t)));
    const __m256i exact = _mm256_cmpeq_epi32(_mm256_mullo_epi16(ws, total), n);
    const __m256i wd = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_set1_epi32(254), ws), exact);
    // A transparent destination takes the whole source pixel.
    const __m256i copy = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), _mm256_cmpeq_epi32(b, zero));
    MixEight<P>(d, s, ws, wd, copy);
    // Packing twice leaves four alpha bytes at the bottom of each 128-bit half; joining those two
    // groups gives the eight in pixel order, and exactly eight bytes are written.
    const __m256i t16 = _mm256_packus_epi32(total, total);
    const __m256i t8 = _mm256_packus_epi16(t16, t16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(da), _mm_unpacklo_epi32(_mm256_castsi256_si128(t8), _mm256_extracti128_si256(t8, 1)));
}

template <class P, class Fmt>
ZT_AVX2 void AlphaOverAlphaRowsEight(const Rows& rows, int opacity)
{
    if (opacity <= 0) return;  // every weight is 0
    const __m128i j8 = _mm_set1_epi8(static_cast<char>(255 - opacity));
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        BYTE* da = rows.dstAlpha + y * rows.dstAlphaPitch;
        const BYTE* sa = rows.srcAlpha + y * rows.srcAlphaPitch;
        for (int x = 0; x < groups; x += 8) AlphaOverAlphaEight<P>(d + P::kBytes * x, s + P::kBytes * x, da + x, sa + x, j8);
        if (const int rest = rows.width - groups; rest > 0) {
            // The last pixels of the row as a group of eight through copies, the lanes past the row
            // with source alpha 0, which leaves them as they are: narrow pictures (a character's
            // glyph) have more of their pixels here than in whole groups.
            alignas(32) BYTE dt[32] = {}, st[32] = {};
            alignas(16) BYTE dat[16] = {}, sat[16] = {};
            const size_t bytes = static_cast<size_t>(P::kBytes * rest);
            BYTE* dr = d + P::kBytes * groups;
            std::memcpy(dt, dr, bytes);
            std::memcpy(st, s + P::kBytes * groups, bytes);
            std::memcpy(dat, da + groups, static_cast<size_t>(rest));
            std::memcpy(sat, sa + groups, static_cast<size_t>(rest));
            AlphaOverAlphaEight<P>(dt, st, dat, sat, j8);
            // Only the row's own pixels go back, so the bytes after its end in either plane stay
            // untouched. If the group was skipped, this writes back what was read.
            std::memcpy(dr, dt, bytes);
            std::memcpy(da + groups, dat, static_cast<size_t>(rest));
        }
    }
}

// Row loop for the 16-bit formats: group handles sixteen pixels of colour and alpha together, and
// the last 0 to 15 go to AlphaOverAlphaRest, which takes the opacity itself.
template <class Fmt, class Group>
ZT_AVX2 void AlphaOverAlphaRows16(const Rows& rows, int opacity, Group group)
{
    if (opacity <= 0) return;  // every weight is 0
    constexpr int B = Fmt::kBytes;
    const __m128i j8 = _mm_set1_epi8(static_cast<char>(255 - opacity));
    const int groups = rows.width & ~15;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        BYTE* da = rows.dstAlpha + y * rows.dstAlphaPitch;
        const BYTE* sa = rows.srcAlpha + y * rows.srcAlphaPitch;
        for (int x = 0; x < groups; x += 16) group(d + B * x, s + B * x, da + x, sa + x, j8);
        AlphaOverAlphaRest<Fmt>(d, s, da, sa, groups, rows.width, opacity);
    }
}

}  // namespace

ZT_AVX2 void PlainMmx15Avx2(const Rows& rows, int opacity) { PlainWord<Layout555>(rows, opacity); }
ZT_AVX2 void PlainMmx16Avx2(const Rows& rows, int opacity) { PlainWord<Layout565>(rows, opacity); }

// Every byte blends alike, so the row is treated as plain bytes without regard to pixels. The
// whole groups of 8 go from source to destination by j, and the last 0 to 7 through Lerp256 by
// opacity. With width 5, 8 of the 15 bytes go the first way, so the boundary falls inside the
// third pixel.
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

// All four bytes of a pixel are blended, the fourth included. Pixels go in pairs of 8 bytes; an
// odd last one takes BlendPixel32.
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
    // Byte n of the 48 takes weight n / 3, so pixel 5 straddles the first two registers and pixel
    // 10 the last two; each table starts with the weight the previous one broke off at.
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
            // Here the test is on the weight after the opacity is taken off, so pixels too faint
            // to show are skipped as well.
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

// Weights are alpha - j without the step up to 256 that AlphaWord makes, so even 255 isn't a pure
// copy: from 0 to 255 it gives 65025 >> 8 = 254. The fourth byte is blended like the colours,
// unlike in the kernels that keep an alpha plane.
ZT_AVX2 void AlphaMmx32Avx2(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const __m256i jv = _mm256_set1_epi32(j);
    const __m256i opaqueWeight = _mm256_set1_epi16(static_cast<short>(255 - j));
    const __m256i zero = _mm256_setzero_si256();
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        for (int x = 0; x < groups; x += 8) {
            // Each word holds four alpha bytes, so one OR finds eight transparent pixels and one
            // AND finds eight opaque ones.
            const DWORD lo = LoadPixel32(a + x), hi = LoadPixel32(a + x + 4);
            if ((lo | hi) == 0) continue;
            BYTE* dp = d + 4 * x;
            if ((lo & hi) == 0xFFFFFFFFu) {
                // Eight opaque pixels share one weight, the opacity.
                Store256(dp, LerpBytes32(Load256(dp), Load256(s + 4 * x), opaqueWeight, opaqueWeight));
                continue;
            }
            const __m128i alpha = Load64(a + x);
            __m256i w = _mm256_max_epi32(_mm256_sub_epi32(_mm256_cvtepu8_epi32(alpha), jv), zero);
            // Each weight is copied into both halves of its lane, and the unpacks then double it
            // to four 16-bit weights per pixel. They yield pixels 0, 1, 4, 5 and 2, 3, 6, 7, the
            // same order in which LerpBytes32 unpacks the bytes.
            w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
            Store256(dp, LerpBytes32(Load256(dp), Load256(s + 4 * x), _mm256_unpacklo_epi32(w, w), _mm256_unpackhi_epi32(w, w)));
        }
        AlphaRest<blit_detail::Format32>(d, s, a, groups, rows.width, j);
    }
}

ZT_AVX2 void AlphaToAlpha15Avx2(const Rows& rows, int opacity)
{
    AlphaOverAlphaRows16<blit_detail::Format15>(rows, opacity, AlphaOverAlphaWords16<Layout555>);
}
ZT_AVX2 void AlphaToAlpha16Avx2(const Rows& rows, int opacity)
{
    AlphaOverAlphaRows16<blit_detail::Format16>(rows, opacity, AlphaOverAlphaWords16<Layout565>);
}
ZT_AVX2 void AlphaToAlpha24Avx2(const Rows& rows, int opacity)
{
    // The 24- and 32-bit forms share one kernel and differ in how pixels are loaded and stored; it
    // also handles the end of the row itself, through its padded group.
    AlphaOverAlphaRowsEight<Triples, blit_detail::Format24>(rows, opacity);
}
ZT_AVX2 void AlphaToAlpha32Avx2(const Rows& rows, int opacity)
{
    AlphaOverAlphaRowsEight<Quads, blit_detail::Format32>(rows, opacity);
}

}  // namespace blit

#endif
