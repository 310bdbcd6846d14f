// Scalar references of the vector path's formulas (rows_mmx.h) and the kernel sets that pair them
// with their vector forms.
#include "graphics/blit/rows_mmx.h"

#include "graphics/blit/rows.h"
#include "graphics/blit/rows_simd.h"

namespace blit {

using namespace blit_mmx;

namespace {

// Blends source rows onto destination rows one pixel or byte at a time, then pairs these scalar
// routines with their vector forms in kernel sets. Each routine splits a row into a front of whole
// steps or groups and a tail. The two parts round differently, so the split point is part of the
// result and the SSE2 forms use the same one. Rows are independent: each starts from its own pitch
// offset and no state carries over.
template <class L>
void PlainWord(const Rows& rows, int opacity)
{
    const int k = PlainWordWeight(opacity);
    const int steps = rows.width & ~3;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        PlainWordSteps<L>(d, s, 0, steps, k);
        // The tail takes the raw opacity, not k: 255 becomes 256 only for the step formula, where
        // (s - d) * 256 / 256 lands exactly on s.
        for (int x = steps; x < rows.width; ++x) L::Blend(d + 2 * x, s + 2 * x, opacity);
    }
}

// The split counts bytes, not pixels, so it can fall inside a pixel. Width 5 gives 15 bytes and 8
// in steps, so pixel 2 (bytes 6 to 8) has its last byte in the tail.
void PlainTriple(const Rows& rows, int opacity)
{
    const int j = PlainByteWeight(opacity);
    const int bytes = 3 * rows.width;
    const int steps = bytes & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        PlainByteSteps(d, s, 0, steps, j);
        // The tail rounds from d, the steps from s. With d = 0, s = 255 and opacity 128 a step
        // gives 255 - 127 = 128, the tail 127.
        for (int i = steps; i < bytes; ++i) d[i] = static_cast<BYTE>(Lerp256(d[i], s[i], opacity));
    }
}

void PlainQuad(const Rows& rows, int opacity)
{
    const int j = PlainByteWeight(opacity);
    const int steps = rows.width & ~1;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        PlainByteSteps(d, s, 0, 4 * steps, j);
        // Rounding the width down to even leaves at most one pixel, so no loop is needed.
        if (steps < rows.width) BlendPixel32(d + 4 * steps, s + 4 * steps, opacity);
    }
}

template <class L, class Fmt>
void AlphaWord(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        // The half-group skip tests raw alpha, not the weight. At opacity 200 (j = 55) an alpha of
        // 30 has weight 0, yet its word is still rebuilt.
        AlphaWordGroups<L>(d, s, a, 0, groups, j);
        AlphaRest<Fmt>(d, s, a, groups, rows.width, j);
    }
}

void AlphaTriple(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        AlphaTripleGroups(d, s, a, 0, groups, j);
        AlphaTripleRest(d, s, a, groups, rows.width, j);
    }
}

void AlphaQuad(const Rows& rows, int opacity)
{
    const int j = 255 - opacity;
    const int groups = rows.width & ~7;
    for (int y = 0; y < rows.height; ++y) {
        BYTE* d = rows.dst + y * rows.dstPitch;
        const BYTE* s = rows.src + y * rows.srcPitch;
        const BYTE* a = rows.srcAlpha + y * rows.srcAlphaPitch;
        AlphaQuadGroups(d, s, a, 0, groups, j);
        // The tail copies at weight 255 where the groups still blend over 256, so moving the bound
        // changes pixels.
        AlphaRest<blit_detail::Format32>(d, s, a, groups, rows.width, j);
    }
}

void PlainMmx15(const Rows& rows, int opacity) { PlainWord<Layout555>(rows, opacity); }
void PlainMmx16(const Rows& rows, int opacity) { PlainWord<Layout565>(rows, opacity); }
void AlphaMmx15(const Rows& rows, int opacity) { AlphaWord<Layout555, blit_detail::Format15>(rows, opacity); }
void AlphaMmx16(const Rows& rows, int opacity) { AlphaWord<Layout565, blit_detail::Format16>(rows, opacity); }

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// Pastes the suffixes onto a name stem and fills two slots, SSE2 first and AVX2 second, after the
// scalar reference.
#define ZT_VECTOR(name) name##Sse2, name##Avx2
#define ZT_AVX2_ONLY(name) nullptr, name##Avx2
#else
// The SSE2 forms are compiled only for x86, so other targets get null slots instead of names that
// would not link.
#define ZT_VECTOR(name) nullptr, nullptr
#define ZT_AVX2_ONLY(name) nullptr, nullptr
#endif

const KernelSet kPlainMmx15 = {PlainMmx15, ZT_VECTOR(PlainMmx15)};
const KernelSet kPlainMmx16 = {PlainMmx16, ZT_VECTOR(PlainMmx16)};
const KernelSet kPlainMmx24 = {PlainTriple, ZT_VECTOR(PlainMmx24)};
const KernelSet kPlainMmx32 = {PlainQuad, ZT_VECTOR(PlainMmx32)};
const KernelSet kAlphaMmx15 = {AlphaMmx15, ZT_VECTOR(AlphaMmx15)};
const KernelSet kAlphaMmx16 = {AlphaMmx16, ZT_VECTOR(AlphaMmx16)};
const KernelSet kAlphaMmx24 = {AlphaTriple, ZT_VECTOR(AlphaMmx24)};
const KernelSet kAlphaMmx32 = {AlphaQuad, ZT_VECTOR(AlphaMmx32)};
const KernelSet kAlphaToAlpha15 = {AlphaToAlpha15, ZT_VECTOR(AlphaToAlpha15)};
const KernelSet kAlphaToAlpha16 = {AlphaToAlpha16, ZT_VECTOR(AlphaToAlpha16)};
// Without AVX2 the 24-bit form runs the reference.
const KernelSet kAlphaToAlpha24 = {AlphaToAlpha24, ZT_AVX2_ONLY(AlphaToAlpha24)};
const KernelSet kAlphaToAlpha32 = {AlphaToAlpha32, ZT_VECTOR(AlphaToAlpha32)};

#undef ZT_VECTOR

}  // namespace blit
