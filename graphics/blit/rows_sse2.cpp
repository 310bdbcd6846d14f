// SSE2 forms of the vector path, equal bit for bit to the references of rows_mmx.cpp.
#if defined(__x86_64__) || defined(__i386__)

#include "graphics/blit/rows_simd.h"
#include "graphics/blit/rows_x86.h"

namespace blit {

using namespace blit_mmx;
using namespace blit_x86;

namespace {

// Blends rows with SSE2 registers and must give the same bytes as the scalar references. Each
// kernel keeps the reference's split of a row: registers cover as much of the front part as they
// can, shared scalar helpers finish that part with the same formula, and the tail then uses its
// own rounding. The weights are set up once per call, except in the 24-bit alpha kernel, which
// builds them per block of 16 pixels.
template <class L>
void PlainWord(const Rows& rows, int opacity)
{
    const int k = PlainWordWeight(opacity);
    // The weight can be 256, which does not fit a byte, so it is held in 16-bit lanes.
    const __m128i kv = _mm_set1_epi16(static_cast<short>(k));
    const int steps = rows.width & ~3;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        int x = 0;
        for (; x + 8 <= steps; x += 8) Store128(d + 2 * x, MixWords<L>(Load128(d + 2 * x), Load128(s + 2 * x), kv));
        // The steps end at a multiple of 4 but a register holds 8 pixels, so four may be left
        // over. They still need the step formula: at width 15 registers cover 0 to 7, this call 8
        // to 11 and Blend 12 to 14.
        PlainWordSteps<L>(d, s, x, steps, k);
        for (x = steps; x < rows.width; ++x) L::Blend(d + 2 * x, s + 2 * x, opacity);
    }
}

// The byte formula over [0, bytes) of a row, 16 bytes per step.
inline void PlainBytes(BYTE* d, const BYTE* s, int bytes, int j)
{
    const __m128i jv = _mm_set1_epi16(static_cast<short>(j));
    int i = 0;
    // The source is passed first because j weighs the destination: j = 0 gives s and j = 256 gives
    // d. Swapping the two would also change the rounding.
    for (; i + 16 <= bytes; i += 16) Store128(d + i, LerpBytes(Load128(s + i), Load128(d + i), jv, jv));
    // Both callers pass a multiple of 8, so either nothing or one 8-byte step remains here.
    PlainByteSteps(d, s, i, bytes, j);
}

template <class L, class Fmt>
void AlphaWord(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const __m128i jv = _mm_set1_epi16(static_cast<short>(j));
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        // One call covers 8 pixels, a whole group, so no scalar group helper is needed before the
        // tail.
        for (int x = 0; x < groups; x += 8) AlphaWordGroup<L>(d + 2 * x, s + 2 * x, a + x, jv);
        AlphaRest<Fmt>(d, s, a, groups, rows.width, j);
    }
}

}  // namespace

void PlainMmx15Sse2(const Rows& rows, int opacity) { PlainWord<Layout555>(rows, opacity); }
void PlainMmx16Sse2(const Rows& rows, int opacity) { PlainWord<Layout565>(rows, opacity); }

void PlainMmx24Sse2(const Rows& rows, int opacity)
{
    const int j = PlainByteWeight(opacity);
    const int bytes = 3 * rows.width;
    // Whole 8-byte steps, as in the reference, although registers take 16. Width 7 has 21 bytes:
    // 16 go through PlainBytes and 5 through the tail formula.
    const int steps = bytes & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        PlainBytes(d, s, steps, j);
        for (int i = steps; i < bytes; ++i) d[i] = static_cast<BYTE>(Lerp256(d[i], s[i], opacity));
    }
}

void PlainMmx32Sse2(const Rows& rows, int opacity)
{
    const int j = PlainByteWeight(opacity);
    const int steps = rows.width & ~1;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        // The even pixel count makes this a multiple of 8 bytes, as PlainBytes expects from the
        // step formula.
        PlainBytes(d, s, 4 * steps, j);
        if (steps < rows.width) BlendPixel32(d + 4 * steps, s + 4 * steps, opacity);
    }
}

void AlphaMmx15Sse2(const Rows& rows, int opacity) { AlphaWord<Layout555, blit_detail::Format15>(rows, opacity); }
void AlphaMmx16Sse2(const Rows& rows, int opacity) { AlphaWord<Layout565, blit_detail::Format16>(rows, opacity); }

void AlphaMmx24Sse2(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const int groups = rows.width & ~7;
    // Sixteen pixels of three bytes fill exactly three registers. The alignment is required by
    // _mm_load_si128 below.
    alignas(16) BYTE weights[48];
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        int x = 0;
        for (; x + 16 <= groups; x += 16) {
            // Each load reads four alpha bytes. Skipping only saves work here, since weight 0
            // leaves a byte as it is.
            if ((LoadPixel32(a + x) | LoadPixel32(a + x + 4) | LoadPixel32(a + x + 8) | LoadPixel32(a + x + 12)) == 0) continue;
            // SSE2 has no byte shuffle: spread each pixel's weight over its three bytes by hand.
            for (int p = 0; p < 16; ++p) {
                // Comparing before subtracting clamps the weight at 0. With alpha 30 and j = 55
                // the difference of -25 would otherwise wrap to 231 as a byte.
                const BYTE w = a[x + p] > j ? static_cast<BYTE>(a[x + p] - j) : 0;
                weights[3 * p] = weights[3 * p + 1] = weights[3 * p + 2] = w;
            }
            const __m128i zero = _mm_setzero_si128();
            for (int i = 0; i < 48; i += 16) {
                const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(weights + i));
                BYTE* dp = d + 3 * x + i;
                // Interleaving with zero widens the 16 byte weights to 16-bit lanes, the low eight
                // bytes in one register and the high eight in the other.
                Store128(dp, LerpBytes(Load128(dp), Load128(s + 3 * x + i), _mm_unpacklo_epi8(w, zero),
                                       _mm_unpackhi_epi8(w, zero)));
            }
        }
        // A last group of 8 pixels is 24 bytes, not a whole number of registers, so it is done in
        // scalar code with the group formula before the tail begins.
        AlphaTripleGroups(d, s, a, x, groups, j);
        AlphaTripleRest(d, s, a, groups, rows.width, j);
    }
}

void AlphaMmx32Sse2(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const __m128i jv = _mm_set1_epi16(static_cast<short>(j));
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        // Two steps of 4 pixels make up a group, and because groups is a multiple of 8 nothing is
        // left between the steps and the tail.
        for (int x = 0; x < groups; x += 4) AlphaQuadStep(d + 4 * x, s + 4 * x, a + x, jv);
        AlphaRest<blit_detail::Format32>(d, s, a, groups, rows.width, j);
    }
}

namespace {
// Rows onto an alpha plane in groups of eight pixels; the rest of each row as the reference.
template <class Fmt, class Group>
void AlphaOverAlphaRows(const Rows& rows, int opacity, Group group)
{
    if (opacity <= 0) return;  // every weight is 0
    constexpr int B = Fmt::kBytes;
    // After the early return opacity is at least 1, so for values up to 255 this lies in 0 to 254
    // and fits the unsigned byte lanes.
    const __m128i j8 = _mm_set1_epi8(static_cast<char>(255 - opacity));
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        BYTE* da = rows.dstAlpha + y * rows.dstAlphaPitch;
        const BYTE* sa = rows.srcAlpha + y * rows.srcAlphaPitch;
        // The group function gets both alpha planes at one byte per pixel, so they advance by x
        // while the colour rows advance by B * x.
        for (int x = 0; x < groups; x += 8) group(d + B * x, s + B * x, da + x, sa + x, j8);
        AlphaOverAlphaRest<Fmt>(d, s, da, sa, groups, rows.width, opacity);
    }
}
}  // namespace

void AlphaToAlpha15Sse2(const Rows& rows, int opacity)
{
    // Format and layout must describe the same pixel type: the format sets the byte stride and the
    // tail, the layout the channel masks of the groups.
    AlphaOverAlphaRows<blit_detail::Format15>(rows, opacity, AlphaOverAlphaWords<Layout555>);
}
void AlphaToAlpha16Sse2(const Rows& rows, int opacity)
{
    AlphaOverAlphaRows<blit_detail::Format16>(rows, opacity, AlphaOverAlphaWords<Layout565>);
}
void AlphaToAlpha32Sse2(const Rows& rows, int opacity)
{
    AlphaOverAlphaRows<blit_detail::Format32>(rows, opacity, AlphaOverAlphaQuads);
}

}  // namespace blit

#endif
