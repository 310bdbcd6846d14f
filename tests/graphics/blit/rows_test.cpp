// The vector forms of the same-size blends against their scalar references: random pixels, every
// opacity, widths 1 to 33, odd offsets, whole buffers compared.
#include "graphics/blit/rows.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/pixel.h"
#include "graphics/blit/rows_mmx.h"
#include "graphics/surface/tables/blend_tables.h"
#include "planes.h"
#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"

namespace {

using blit::KernelSet;
using blit::Rows;
using blit::SimdLevel;
using blit_test::Plane;

// Checks the pixel kernels against one another and against fixed results. The equality tests fill
// padded planes with seeded random pixels, run a set's scalar reference and then the form that
// Choose picks for each SIMD level on equal copies, and compare whole buffers, padding included. A
// further test holds the table kernels to within a few steps of those references, which ties the
// vector forms to the tables as well. The last two tests pin exact results of the formulas and the
// path chosen from forced CPU flags, which are global state and must be cleared again.
class RowsTest : public ::testing::Test {
protected:
    // The test framework calls this once before the suite's first test, so no kernel here runs
    // before the tables are built.
    static void SetUpTestSuite() { BuildBlendTables(); }
};

struct NamedSet {
    const char* name;
    const KernelSet* set;
    int depth;
    bool alpha;
};

// The depth beside each set must match its kernels: BytesOf turns it into the planes' bytes per
// pixel, and FillRandom treats 15 specially.
const NamedSet kSets[] = {
    {"PlainMmx15", &blit::kPlainMmx15, 15, false}, {"PlainMmx16", &blit::kPlainMmx16, 16, false},
    {"PlainMmx24", &blit::kPlainMmx24, 24, false}, {"PlainMmx32", &blit::kPlainMmx32, 32, false},
    {"AlphaMmx15", &blit::kAlphaMmx15, 15, true},  {"AlphaMmx16", &blit::kAlphaMmx16, 16, true},
    {"AlphaMmx24", &blit::kAlphaMmx24, 24, true},  {"AlphaMmx32", &blit::kAlphaMmx32, 32, true},
};

// A 15-bit pixel fills a 16-bit word, but 15 / 8 would give 1, so that depth needs its own case;
// 16, 24 and 32 divide to 2, 3 and 4.
int BytesOf(int depth) { return depth == 15 ? 2 : depth / 8; }

// Stays empty when built for a processor other than x86, and the equality tests then skip instead
// of passing with nothing compared. AVX2 is asked of the running processor, because executing its
// instructions without support would end the test program.
std::vector<SimdLevel> AvailableLevels()
{
    std::vector<SimdLevel> levels;
#if defined(__x86_64__) || defined(__i386__)
    levels.push_back(SimdLevel::kSse2);
    if (__builtin_cpu_supports("avx2")) levels.push_back(SimdLevel::kAvx2);
#endif
    return levels;
}

// Runs kernel on copies of the planes with the rectangle at the given offsets.
Plane RunKernel(blit::RowsKernel kernel, Plane dst, const Plane& src, const Plane& alpha, int dx, int sx, int width,
                int opacity)
{
    // dst came by value, so the kernel writes into this call's own copy and the caller's plane
    // remains the common starting point for the next form.
    Rows rows;
    // Three rows from row 1 of a five-row destination leave rows 0 and 4 as guards that must come
    // back unchanged. The source starts one row lower than the destination, so the two positions
    // cannot be confused unnoticed.
    rows.dst = dst.At(dx, 1);
    rows.dstPitch = dst.pitch;
    rows.src = src.At(sx, 2);
    rows.srcPitch = src.pitch;
    rows.srcAlpha = alpha.At(sx, 2);
    rows.srcAlphaPitch = alpha.pitch;
    rows.width = width;
    rows.height = 3;
    kernel(rows, opacity);
    return dst;
}

TEST_F(RowsTest, VectorFormsEqualTheirReferences)
{
    // The fixed seed yields the same pixels on every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    const auto levels = AvailableLevels();
    if (levels.empty()) GTEST_SKIP() << "no vector forms on this processor";
    for (const NamedSet& named : kSets) {
        SCOPED_TRACE(named.name);
        const int bytes = BytesOf(named.depth);
        // Small widths exercise the handling of rows shorter than a vector group; the larger ones
        // combine whole groups with every size of remainder, for groups of up to 16 pixels.
        for (int width = 1; width <= 33; ++width) {
            // With five spare columns and offsets from 1 to 3, at least one column to the left of
            // the rectangle and two to its right stay outside it.
            Plane src(width + 5, 6, bytes), dst(width + 5, 5, bytes), alpha(width + 5, 6, 1);
            for (int opacity = 0; opacity <= 255; ++opacity) {
                // Bit 15 of 555 words at random too: the vector path clears it, and must do so alike.
                blit_test::FillRandom(src, rng, named.depth, (opacity & 1) != 0);
                // Bits 0 and 1 of the opacity decide separately for source and destination, so any
                // four consecutive opacities cover all four combinations of top bits.
                blit_test::FillRandom(dst, rng, named.depth, (opacity & 2) != 0);
                blit_test::ShareSomePixels(dst, src, rng);
                blit_test::FillAlpha(alpha, rng);
                // dx changes with each opacity and sx with every third, so nine consecutive
                // opacities cover all nine pairs of offsets. Opacity 5, for example, gives dx 3
                // and sx 2.
                const int dx = 1 + opacity % 3, sx = 1 + (opacity / 3) % 3;
                const Plane want = RunKernel(named.set->reference, dst, src, alpha, dx, sx, width, opacity);
                for (SimdLevel level : levels) {
                    const Plane got = RunKernel(blit::Choose(*named.set, level), dst, src, alpha, dx, sx, width, opacity);
                    // ASSERT leaves the test at the first mismatch, so a broken kernel gives one
                    // message instead of thousands.
                    ASSERT_TRUE(got == want) << "width " << width << " opacity " << opacity << " level "
                                             << static_cast<int>(level);
                }
            }
        }
    }
}

// Runs kernel on copies of the planes and both alpha planes, the rectangle at the given offsets.
struct AlphaPlanes {
    // Held by value, so that passing the struct copies both planes and the caller's pair survives
    // each run.
    Plane dst, dstAlpha;
};
// Works as RunKernel does, for kernels that also write destination alpha. Both destination planes
// use the same offset, and the height is a parameter because one test draws 256 rows.
AlphaPlanes RunOntoAlpha(blit::RowsKernel kernel, AlphaPlanes planes, const Plane& src, const Plane& srcAlpha, int dx,
                         int sx, int width, int height, int opacity)
{
    Rows rows;
    rows.dst = planes.dst.At(dx, 1);
    rows.dstPitch = planes.dst.pitch;
    rows.dstAlpha = planes.dstAlpha.At(dx, 1);
    // Colour and alpha rows have different pitches: at width 1 and 16 bits the planes are 6
    // columns wide, with a colour pitch of 16 and an alpha pitch of 12. A kernel that steps one
    // plane by the other's pitch ends up on the wrong bytes.
    rows.dstAlphaPitch = planes.dstAlpha.pitch;
    rows.src = src.At(sx, 2);
    rows.srcPitch = src.pitch;
    rows.srcAlpha = srcAlpha.At(sx, 2);
    rows.srcAlphaPitch = srcAlpha.pitch;
    rows.width = width;
    rows.height = height;
    kernel(rows, opacity);
    return planes;
}

const NamedSet kOntoAlphaSets[] = {
    {"AlphaToAlpha15", &blit::kAlphaToAlpha15, 15, true},
    {"AlphaToAlpha16", &blit::kAlphaToAlpha16, 16, true},
    {"AlphaToAlpha24", &blit::kAlphaToAlpha24, 24, true},
    {"AlphaToAlpha32", &blit::kAlphaToAlpha32, 32, true},
};

TEST_F(RowsTest, AlphaOntoAlphaFormsEqualTheirReferences)
{
    std::mt19937 rng(20240612);
    const auto levels = AvailableLevels();
    if (levels.empty()) GTEST_SKIP() << "no vector forms on this processor";
    for (const NamedSet& named : kOntoAlphaSets) {
        SCOPED_TRACE(named.name);
        const int bytes = BytesOf(named.depth);
        for (int width = 1; width <= 33; ++width) {
            Plane src(width + 5, 6, bytes), srcAlpha(width + 5, 6, 1);
            AlphaPlanes planes{Plane(width + 5, 5, bytes), Plane(width + 5, 5, 1)};
            for (int opacity = 0; opacity <= 255; ++opacity) {
                blit_test::FillRandom(src, rng, named.depth, (opacity & 1) != 0);
                blit_test::FillRandom(planes.dst, rng, named.depth, (opacity & 2) != 0);
                blit_test::FillAlpha(srcAlpha, rng);
                blit_test::FillAlpha(planes.dstAlpha, rng);
                const int dx = 1 + opacity % 3, sx = 1 + (opacity / 3) % 3;
                const AlphaPlanes want =
                    RunOntoAlpha(named.set->reference, planes, src, srcAlpha, dx, sx, width, 3, opacity);
                for (SimdLevel level : levels) {
                    const AlphaPlanes got =
                        RunOntoAlpha(blit::Choose(*named.set, level), planes, src, srcAlpha, dx, sx, width, 3, opacity);
                    // Both planes must match, since a kernel could blend the colours correctly and
                    // still store a wrong alpha.
                    ASSERT_TRUE(got.dst == want.dst && got.dstAlpha == want.dstAlpha)
                        << "width " << width << " opacity " << opacity << " level " << static_cast<int>(level);
                }
            }
        }
    }
}

// Every pair of source weight and destination alpha, with bit 15 of 555 words at random: row y of
// the destination alpha is y, column x of the source alpha x.
TEST_F(RowsTest, AlphaOntoAlphaFormsEqualTheirReferencesForEveryPairOfAlphas)
{
    std::mt19937 rng(5);
    const auto levels = AvailableLevels();
    if (levels.empty()) GTEST_SKIP() << "no vector forms on this processor";
    for (const NamedSet& named : kOntoAlphaSets) {
        SCOPED_TRACE(named.name);
        const int bytes = BytesOf(named.depth);
        // The 256 by 256 rectangle starts at column 1, source row 2 and destination row 1. It
        // therefore ends at column 256, source row 257 and destination row 256, which just fits
        // these sizes and leaves a border to compare.
        Plane src(260, 259, bytes), srcAlpha(260, 259, 1);
        AlphaPlanes planes{Plane(260, 258, bytes), Plane(260, 258, 1)};
        blit_test::FillRandom(src, rng, named.depth, true);
        blit_test::FillRandom(planes.dst, rng, named.depth, true);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) *srcAlpha.At(1 + x, 2 + y) = static_cast<BYTE>(x), *planes.dstAlpha.At(1 + x, 1 + y) = static_cast<BYTE>(y);
        // The pixels are filled once for all four opacities; this works because RunOntoAlpha only
        // changes its copy.
        for (int opacity : {255, 254, 128, 1}) {
            const AlphaPlanes want = RunOntoAlpha(named.set->reference, planes, src, srcAlpha, 1, 1, 256, 256, opacity);
            for (SimdLevel level : levels) {
                const AlphaPlanes got =
                    RunOntoAlpha(blit::Choose(*named.set, level), planes, src, srcAlpha, 1, 1, 256, 256, opacity);
                ASSERT_TRUE(got.dst == want.dst && got.dstAlpha == want.dstAlpha)
                    << "opacity " << opacity << " level " << static_cast<int>(level);
            }
        }
    }
}

// The table path and the vector path differ by at most 2 steps in a 5-bit channel, 3 in the 6-bit
// green of 565 and 2 in a byte.
TEST_F(RowsTest, TableAndVectorPathsAgreeWithinTheirBounds)
{
    // The table kernel is compared with the set's scalar reference alone; the equality test above
    // carries the result over to the vector forms.
    struct Case {
        blit::RowsKernel table;
        const KernelSet* vector;
        int depth;
    };
    const Case cases[] = {{blit::PlainTable15, &blit::kPlainMmx15, 15}, {blit::PlainTable16, &blit::kPlainMmx16, 16},
                          {blit::PlainTable24, &blit::kPlainMmx24, 24}, {blit::PlainTable32, &blit::kPlainMmx32, 32},
                          {blit::AlphaTable15, &blit::kAlphaMmx15, 15}, {blit::AlphaTable16, &blit::kAlphaMmx16, 16},
                          {blit::AlphaTable24, &blit::kAlphaMmx24, 24}, {blit::AlphaTable32, &blit::kAlphaMmx32, 32}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        const int bytes = BytesOf(c.depth);
        Plane src(40, 6, bytes), dst(40, 5, bytes), alpha(40, 6, 1);
        for (int opacity = 0; opacity <= 255; ++opacity) {
            blit_test::FillRandom(src, rng, c.depth);
            blit_test::FillRandom(dst, rng, c.depth);
            blit_test::FillAlpha(alpha, rng);
            const Plane a = RunKernel(c.table, dst, src, alpha, 1, 1, 33, opacity);
            const Plane b = RunKernel(c.vector->reference, dst, src, alpha, 1, 1, 33, opacity);
            // The walk covers the whole plane. Outside the 33 drawn columns and three drawn rows
            // both results still hold the same original pixels, so the difference there is 0
            // unless a kernel wrote too far.
            for (int y = 0; y < dst.height; ++y) {
                for (int x = 0; x < dst.width; ++x) {
                    if (c.depth == 24 || c.depth == 32) {
                        // The fourth byte of a 32-bit pixel is no colour channel and is left out.
                        for (int i = 0; i < 3; ++i)
                            ASSERT_LE(std::abs(a.At(x, y)[i] - b.At(x, y)[i]), 2)
                                << "depth " << c.depth << " opacity " << opacity << " x " << x;
                    } else {
                        const WORD pa = LoadPixel16(a.At(x, y)), pb = LoadPixel16(b.At(x, y));
                        // 565 has six bits of green and red from bit 11; 555 has five bits of
                        // green and red from bit 10. Blue is the low five bits in both, and bit 15
                        // of a 555 word is not compared.
                        const int gBits = c.depth == 16 ? 6 : 5, rShift = c.depth == 16 ? 11 : 10;
                        ASSERT_LE(std::abs((pa & 31) - (pb & 31)), 2);
                        ASSERT_LE(std::abs(((pa >> 5) & ((1 << gBits) - 1)) - ((pb >> 5) & ((1 << gBits) - 1))),
                                  gBits == 6 ? 3 : 2);
                        ASSERT_LE(std::abs(((pa >> rShift) & 31) - ((pb >> rShift) & 31)), 2)
                            << "depth " << c.depth << " opacity " << opacity << " x " << x;
                    }
                }
            }
        }
    }
}

// Golden rows of the vector path's formulas.
TEST_F(RowsTest, VectorFormulaEdgeCases)
{
    // 16-bit plain of width 7: four pixels by the lane formula, three by the table formula.
    Plane src(7, 1, 2), dst(7, 1, 2);
    for (int x = 0; x < 7; ++x) StorePixel16(src.At(x, 0), 0xFFFF), StorePixel16(dst.At(x, 0), 0x0000);
    // The brace list depends on the order of the first members of Rows: destination and its pitch,
    // source and its pitch, then source alpha and its pitch, as used further down.
    Rows rows{dst.At(0, 0), dst.pitch, src.At(0, 0), src.pitch};
    rows.width = 7;
    rows.height = 1;
    blit::kPlainMmx16.reference(rows, 128);
    // The lane formula rounds 15.5 down to 15 and 31.5 down to 31, which packs as 0x7BEF. The last
    // three pixels come out one step higher, at 16, 32 and 16, which packs as 0x8410.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(LoadPixel16(dst.At(x, 0)), 0x7BEF) << x;  // 31*128/256 = 15, 63 -> 31
    for (int x = 4; x < 7; ++x) EXPECT_EQ(LoadPixel16(dst.At(x, 0)), 0x8410) << x;  // levels 15 and 16

    // 24-bit plain of width 3: eight bytes by the step formula, the ninth by the remainder formula.
    Plane s24(3, 1, 3), d24(3, 1, 3);
    for (int i = 0; i < 9; ++i) s24.data[i] = 200, d24.data[i] = 100;
    Rows r24{d24.At(0, 0), d24.pitch, s24.At(0, 0), s24.pitch};
    r24.width = 3;
    r24.height = 1;
    blit::kPlainMmx24.reference(r24, 100);
    // j is 255 - 100 = 155. -100 * 155 is -15500, which the shift rounds down to -61, so the byte
    // becomes 139. The ninth byte adds 10000 >> 8 = 39 to 100 and also reaches 139.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d24.data[i], 200 + ((-100 * 155) >> 8)) << i;  // s + floor((d-s)*j/256)
    EXPECT_EQ(d24.data[8], 100 + ((100 * 100) >> 8));

    // Opacity 0 rewrites every pixel with its own value on the vector path.
    Plane s32(8, 1, 4), d32(8, 1, 4);
    std::mt19937 rng(3);
    blit_test::FillRandom(s32, rng, 32);
    blit_test::FillRandom(d32, rng, 32);
    // The kernel is called directly on d32, without RunKernel's copy, so the old pixels have to be
    // saved first.
    Plane before = d32;
    Rows r32{d32.At(0, 0), d32.pitch, s32.At(0, 0), s32.pitch};
    r32.width = 8;
    r32.height = 1;
    blit::kPlainMmx32.reference(r32, 0);
    EXPECT_TRUE(d32 == before);

    // Alpha 255 at opacity 255: 16-bit copies; 32-bit moves to d + floor((s - d) * 255 / 256) in the groups of 8
    // and copies in the rest of the row.
    Plane a(9, 1, 1);
    for (int x = 0; x < 9; ++x) *a.At(x, 0) = 255;
    Plane s16(9, 1, 2), d16(9, 1, 2);
    // The two colours share no bits: 0xF81F is full red and blue, 0x07E0 full green. Every channel
    // must go from one end of its range to the other.
    for (int x = 0; x < 9; ++x) StorePixel16(s16.At(x, 0), 0xF81F), StorePixel16(d16.At(x, 0), 0x07E0);
    Rows ra{d16.At(0, 0), d16.pitch, s16.At(0, 0), s16.pitch, a.At(0, 0), a.pitch};
    ra.width = 9;
    ra.height = 1;
    blit::kAlphaMmx16.reference(ra, 255);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(LoadPixel16(d16.At(x, 0)), 0xF81F) << x;
    Plane sq(9, 1, 4), dq(9, 1, 4);
    for (int x = 0; x < 9; ++x) StorePixel32(sq.At(x, 0), 0x00FFFFFF), StorePixel32(dq.At(x, 0), 0);
    Rows rq{dq.At(0, 0), dq.pitch, sq.At(0, 0), sq.pitch, a.At(0, 0), a.pitch};
    rq.width = 9;
    rq.height = 1;
    blit::kAlphaMmx32.reference(rq, 255);
    // 255 * 255 / 256 rounds down to 254, so the group of eight stops at 0xFE per channel, while
    // the ninth pixel is a plain copy and reaches 0xFF.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(LoadPixel32(dq.At(x, 0)), 0x00FEFEFEu) << x;
    EXPECT_EQ(LoadPixel32(dq.At(8, 0)), 0x00FFFFFFu);
}

TEST_F(RowsTest, ForcedFlagsChooseThePath)
{
    // The checks that follow are EXPECTs, which carry on after a failure, so the call that clears
    // the flags at the end is still reached.
    platform::SetTestCpuFlags(0);
    EXPECT_EQ(blit::GetBlitPath(), 0);
    EXPECT_EQ(blit::GetSimdLevel(), SimdLevel::kNone);
    platform::SetTestCpuFlags(CPU_MMX);
    EXPECT_EQ(blit::GetBlitPath(), 1);
    // Choose without a level goes by the forced flags. MMX without SSE2 must yield the scalar
    // reference, which is what ForcedLevels relies on for its first entry.
    EXPECT_EQ(blit::Choose(blit::kPlainMmx16), blit::kPlainMmx16.reference);
#if defined(__x86_64__) || defined(__i386__)
    platform::SetTestCpuFlags(CPU_MMX | CPU_SSE | CPU_SSE2);
    EXPECT_EQ(blit::GetBlitPath(), 3);
    EXPECT_EQ(blit::GetSimdLevel(), SimdLevel::kSse2);
    if (__builtin_cpu_supports("avx2")) {
        platform::SetTestCpuFlags(CPU_MMX | CPU_SSE | CPU_SSE2 | blit::kBlitCpuAvx2);
        EXPECT_EQ(blit::GetSimdLevel(), SimdLevel::kAvx2);
    }
#endif
    // The forced flags outlive this test, and any later test in the same process would otherwise
    // run on them.
    platform::ClearTestCpuFlags();
}

}  // namespace
