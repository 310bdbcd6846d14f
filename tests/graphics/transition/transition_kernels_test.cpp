/*
 * Checks the row kernels that cross-fade, mix and dissolve pixels, one function per pixel format.
 * SIMD forms run beside the reference form on the same random rows, and both outputs must be equal
 * byte for byte. The reference itself is pinned by hand-worked pixels, by exact results at both
 * ends of the progress, and by a bound on how far its table path and its lane formula may drift
 * apart. Blend tables have to be built before the first mix, and weights have to pass through
 * PrepareMixWeights. The last test sets the CPU flags and checks which kernel set is selected.
 */
#include "graphics/transition/transition_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blit/cpu_path.h"
#include "graphics/transition/rule/rule_blend.h"
#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"

namespace {

// The blend tables are global and are read by the table path, so they are built once before the
// first test of the suite rather than once per test.
class TransitionKernelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }

    // The SIMD forms present on this machine, by name.
    static std::vector<const TransitionKernels*> FastForms()
    {
        // A getter returns null when its form is not available here, and such a form is left out.
        // On an empty list the loops over the forms make no pass.
        std::vector<const TransitionKernels*> forms;
        if (const TransitionKernels* k = GetSse2TransitionKernels()) forms.push_back(k);
        if (const TransitionKernels* k = GetAvx2TransitionKernels()) forms.push_back(k);
        return forms;
    }

    // Random pixels with runs where old and new are equal, so the "equal pixels stay" branch is hit.
    static void FillRows(std::mt19937& rng, std::vector<BYTE>& old, std::vector<BYTE>& neu, std::vector<BYTE>& dst, int bpp)
    {
        // The destination gets random bytes too, so a byte that a kernel leaves alone, or touches
        // by mistake, shows up when whole vectors are compared.
        for (auto* v : {&old, &neu, &dst}) {
            for (BYTE& b : *v) b = static_cast<BYTE>(rng());
        }
        // About one pixel-sized block in five is copied from old to new. The bound i + bpp <= size
        // keeps the copy inside the vector when the length is no multiple of bpp.
        for (size_t i = 0; i + bpp <= old.size(); i += bpp) {
            if (rng() % 5 == 0) std::memcpy(&neu[i], &old[i], bpp);
        }
    }
};

// Widths 1 to 33 give every remainder that blocks of 2, 4, 8, 16 or 32 pixels can leave, and at
// least one row that holds a full block of each size.
constexpr int kMaxWidth = 33;
// The three bytes in front of the row belong to the compared vectors as well, so a write before
// the row start is noticed.
constexpr int kOffset = 3;  // rows start at odd addresses

// The lane weight w has 257 values: 0 is all old and 256 all new, so the loop has to include 256.
TEST_F(TransitionKernelsTest, CrossFadeFastFormsEqualTheReference)
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    std::mt19937 rng(1);
    for (const TransitionKernels* fast : FastForms()) {
        for (int format = 0; format < 4; ++format) {
            const int bpp = BytesPerPixelOfFormat(format);
            for (int width = 1; width <= kMaxWidth; ++width) {
                for (int w = 0; w <= 256; ++w) {
                    // The three vectors are initialised from left to right, so old already has its
                    // size when the other two take it.
                    std::vector<BYTE> old(kOffset + width * bpp), neu(old.size()), dst(old.size());
                    FillRows(rng, old, neu, dst, bpp);
                    // The copy is made after the random fill and before either kernel runs, so
                    // both start from the same destination bytes.
                    std::vector<BYTE> expected = dst;
                    ref.crossFade[format](expected.data() + kOffset, old.data() + kOffset, neu.data() + kOffset, width, w);
                    fast->crossFade[format](dst.data() + kOffset, old.data() + kOffset, neu.data() + kOffset, width, w);
                    ASSERT_EQ(dst, expected) << fast->name << " format " << format << " width " << width << " w " << w;
                }
            }
        }
    }
}

// A mix takes either one weight for the whole row, with a null mask row, or a table of 256 weights
// that is indexed by a mask byte per pixel. Trials 0 to 255 test the first way, trials 256 to 315
// the second.
TEST_F(TransitionKernelsTest, MixFastFormsEqualTheReference)
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    std::mt19937 rng(2);
    // Widths 1 to 33, and wider rows whose masks hold runs that the fast forms copy.
    std::vector<int> widths;
    for (int w = 1; w <= kMaxWidth; ++w) widths.push_back(w);
    for (int w : {64, 97, 800}) widths.push_back(w);
    for (const TransitionKernels* fast : FastForms()) {
        for (int format = 0; format < 4; ++format) {
            const int bpp = BytesPerPixelOfFormat(format);
            for (int width : widths) {
                // Every uniform weight; random weight tables; rule tables over smooth masks.
                for (int trial = 0; trial <= 255 + 60; ++trial) {
                    // Wide rows are slow, so they take only the uniform weights 0, 17, 34 up to
                    // 255, which are 16 of the 256. The 60 table trials still run at each width.
                    if (width > kMaxWidth && trial <= 255 && trial % 17 != 0) continue;
                    std::vector<BYTE> old(kOffset + width * bpp), neu(old.size()), dst(old.size());
                    FillRows(rng, old, neu, dst, bpp);
                    MixWeights weights;
                    std::vector<BYTE> mask;
                    const BYTE* maskRow = nullptr;
                    if (trial <= 255) {
                        PrepareMixWeights(weights, trial);
                    } else {
                        BYTE table[256];
                        // One spare byte lets the mask row start at index 1, so the mask is read
                        // from an odd address just like the pixel rows.
                        mask.resize(width + 1);
                        if (trial % 2 == 0) {
                            // Three entries in four are random and the fourth is 0 or 255. Exact
                            // end weights therefore turn up scattered through the table and not
                            // just as runs at its ends.
                            for (BYTE& v : table) v = static_cast<BYTE>(rng() % 4 == 0 ? (rng() % 2) * 255 : rng());
                            for (BYTE& m : mask) m = static_cast<BYTE>(rng());
                        } else {
                            // The second argument runs from 0 to 1099, past the end of the
                            // progress at 1024, and the third from 0 to 255.
                            BuildRuleWeights(table, static_cast<int>(rng() % 1100), static_cast<int>(rng() % 256), 0, false);
                            const int start = static_cast<int>(rng() % 256);
                            // The mask rises by one every three bytes and wraps: from 254 it goes
                            // 254, 254, 254, 255, 255, 255, 0. In a row of 800 it passes through
                            // all 256 values, which gives long stretches of equal end weights.
                            for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<BYTE>((start + i / 3) & 255);
                        }
                        PrepareMixWeights(weights, table);
                        maskRow = mask.data() + 1;
                    }
                    std::vector<BYTE> expected = dst;
                    ref.mix[format](expected.data() + kOffset, old.data() + kOffset, neu.data() + kOffset, width, maskRow, weights);
                    fast->mix[format](dst.data() + kOffset, old.data() + kOffset, neu.data() + kOffset, width, maskRow, weights);
                    ASSERT_EQ(dst, expected) << fast->name << " format " << format << " width " << width << " trial " << trial;
                }
            }
        }
    }
}

// newThrough is the last index of the run of 255 weights at the start of the table, or -1 without
// such a run. oldFrom is the first index of the run of 0 weights at the end, or 256 without one.
TEST_F(TransitionKernelsTest, PreparedWeightsFindTheEndRuns)
{
    BYTE table[256];
    BuildRuleWeights(table, 512, 0, 0, false);  // P = 128: 0..127 new, 128..255 old
    MixWeights w;
    PrepareMixWeights(w, table);
    EXPECT_EQ(w.newThrough, 127);
    EXPECT_EQ(w.oldFrom, 128);
    // Mask value 5 lies in the run 0 to 127 that shows the new picture, so its widened weight is
    // 255.
    EXPECT_EQ(w.wide[5], 255);
    // The same object is prepared again, so each call has to replace the limits left by the one
    // before. A uniform 100 is neither end weight, hence no run on either side.
    PrepareMixWeights(w, 100);
    EXPECT_EQ(w.newThrough, -1);
    EXPECT_EQ(w.oldFrom, 256);
    // With the uniform weight 0 the old run covers the whole table and starts at index 0; with 255
    // the new run reaches index 255.
    PrepareMixWeights(w, 0);
    EXPECT_EQ(w.oldFrom, 0);
    PrepareMixWeights(w, 255);
    EXPECT_EQ(w.newThrough, 255);
}

// cells goes through every value of four bits and phase through four values, so each pairing of
// the two is compared at each width.
TEST_F(TransitionKernelsTest, DissolveFastFormsEqualTheReference)
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    std::mt19937 rng(5);
    for (const TransitionKernels* fast : FastForms()) {
        for (int format = 0; format < 4; ++format) {
            const int bpp = BytesPerPixelOfFormat(format);
            for (int width = 1; width <= kMaxWidth; ++width) {
                for (int cells = 0; cells < 16; ++cells) {
                    for (int phase = 0; phase < 4; ++phase) {
                        std::vector<BYTE> old(kOffset + width * bpp), neu(old.size()), dst(old.size());
                        FillRows(rng, old, neu, dst, bpp);
                        std::vector<BYTE> expected = dst;
                        ref.dissolve[format](expected.data() + kOffset, old.data() + kOffset, neu.data() + kOffset, width, cells, phase);
                        fast->dissolve[format](dst.data() + kOffset, old.data() + kOffset, neu.data() + kOffset, width, cells, phase);
                        ASSERT_EQ(dst, expected) << fast->name << " format " << format << " width " << width;
                    }
                }
            }
        }
    }
}

TEST_F(TransitionKernelsTest, ReferenceMatchesTheWorkedExamples)
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    // 555 at p = 512: the table path gives T555[15][red]; the lane formula floor(31 * 128 / 256) = 15.
    std::uint16_t old[4] = {0x7C00, 0x7C00, 0x7C00, 0x7C00}, neu[4] = {0, 0, 0, 0}, out[4];
    MixWeights weight;
    PrepareMixWeights(weight, 128);
    ref.mix[kFormat555](reinterpret_cast<BYTE*>(out), reinterpret_cast<const BYTE*>(old), reinterpret_cast<const BYTE*>(neu), 1,
                        nullptr, weight);
    EXPECT_EQ(out[0], BlendTable555[15 * 65536 + 0x7C00]);
    // Width 4 makes one full block of 16-bit pixels, which takes the lane formula. The single
    // pixel above went through the table instead.
    ref.crossFade[kFormat555](reinterpret_cast<BYTE*>(out), reinterpret_cast<const BYTE*>(old), reinterpret_cast<const BYTE*>(neu), 4,
                              128);
    EXPECT_EQ(out[0], 15 << 10);

    // 16-bit width 7: four pixels by the lane formula, three by the table.
    std::uint16_t o7[7], n7[7], d7[7];
    for (int i = 0; i < 7; ++i) {
        o7[i] = 0xFFFF;
        n7[i] = 0x0000;
    }
    ref.crossFade[kFormat565](reinterpret_cast<BYTE*>(d7), reinterpret_cast<const BYTE*>(o7), reinterpret_cast<const BYTE*>(n7), 7, 100);
    // With weight 100 the old picture keeps 256 - 100 = 156 parts: 31 * 156 = 4836 gives 18, and
    // 63 * 156 = 9828 gives 38. The black new picture adds nothing.
    const int lane = (31 * 156) >> 8, laneGreen = (63 * 156) >> 8;
    EXPECT_EQ(d7[3], lane << 11 | laneGreen << 5 | lane);
    EXPECT_EQ(d7[4], MixPixel565(0xFFFF, 0, 100));
    // The two formulas give different values for this input, which proves that the change from
    // block to remainder lies between pixels 3 and 4.
    EXPECT_NE(d7[3], d7[4]);

    // 24-bit width 3: eight bytes by the lane formula, the ninth by the remainder formula.
    BYTE o24[9], n24[9], d24[9];
    std::memset(o24, 200, 9);
    std::memset(n24, 7, 9);
    ref.crossFade[kFormat24](d24, o24, n24, 3, 77);
    // 193 * 179 = 34547, shifted down to 134, so the byte becomes 141.
    EXPECT_EQ(d24[7], 7 + ((193 * (256 - 77)) >> 8));
    // The shift of a negative product rounds down: -14861 / 256 is about -58.05 and becomes -59,
    // which gives 141. Division towards zero would give 142.
    EXPECT_EQ(d24[8], 200 + ((-193 * 77) >> 8));
}

TEST_F(TransitionKernelsTest, CrossFadeEndsAreExactOnEveryPath)
{
    // Progress 0 to 3 is the old picture and 1020 and above the new one, on the table path
    // (weights 0 and 255) and the lane formula (weights 0 and 256), for every width.
    std::vector<const TransitionKernels*> forms = FastForms();
    forms.push_back(&GetReferenceTransitionKernels());
    std::mt19937 rng(3);
    for (const TransitionKernels* k : forms) {
        for (int format = 0; format < 4; ++format) {
            const int bpp = BytesPerPixelOfFormat(format);
            for (int width = 1; width <= kMaxWidth; ++width) {
                std::vector<BYTE> old(width * bpp), neu(old.size()), dst(old.size());
                FillRows(rng, old, neu, dst, bpp);
                // Bit 15 is no part of a 555 colour. It is cleared in the high byte of each pixel
                // so that the result can be compared with the source bit for bit.
                if (format == kFormat555) {
                    for (size_t i = 1; i < old.size(); i += 2) {
                        old[i] &= 0x7F;
                        neu[i] &= 0x7F;
                    }
                }
                k->crossFade[format](dst.data(), old.data(), neu.data(), width, 0);
                EXPECT_EQ(dst, old) << k->name << " format " << format;
                k->crossFade[format](dst.data(), old.data(), neu.data(), width, 256);
                EXPECT_EQ(dst, neu) << k->name << " format " << format;
                MixWeights zero, full;
                PrepareMixWeights(zero, 0);
                PrepareMixWeights(full, 255);
                // The destination holds the new picture at this point, so the mix with weight 0
                // has to write the old one back in full to pass; the mix after it has to do the
                // reverse.
                k->mix[format](dst.data(), old.data(), neu.data(), width, nullptr, zero);
                EXPECT_EQ(dst, old);
                k->mix[format](dst.data(), old.data(), neu.data(), width, nullptr, full);
                EXPECT_EQ(dst, neu);
            }
        }
    }
}

// The table path and the lane formula agree within the bounds of the blend blits: 2 steps in a
// 5-bit channel, 3 in the 6-bit green of 565 and 2 in a byte (not within one level).
TEST_F(TransitionKernelsTest, TablePathStaysWithinTheBoundsOfTheLaneFormula)
{
    const TransitionKernels& ref = GetReferenceTransitionKernels();
    std::mt19937 rng(4);
    // Largest difference seen so far, by format and channel, gathered over all progress values and
    // checked once at the end.
    int worst[4][3] = {};
    for (int p = 0; p <= 1024; ++p) {
        // The table weight ends at 255 and the lane weight at 256. Progress 1019 gives 254 on both
        // scales, while 1020 gives 255 and 256, so both reach the pure new picture at the same
        // progress.
        const int tableWeight = p < 1020 ? p >> 2 : 255;
        const int laneWeight = (p >> 2) >= 255 ? 256 : p >> 2;
        for (int format = 0; format < 4; ++format) {
            const int bpp = BytesPerPixelOfFormat(format);
            const int width = 64;  // a multiple of 8: every pixel takes the lane formula
            std::vector<BYTE> old(width * bpp), neu(old.size()), byTable(old.size()), byLanes(old.size());
            FillRows(rng, old, neu, byTable, bpp);
            if (format == kFormat555) {  // real 555 pixels: bit 15 clear
                for (size_t i = 1; i < old.size(); i += 2) {
                    old[i] &= 0x7F;
                    neu[i] &= 0x7F;
                }
            }
            MixWeights weight;
            PrepareMixWeights(weight, tableWeight);
            ref.mix[format](byTable.data(), old.data(), neu.data(), width, nullptr, weight);
            ref.crossFade[format](byLanes.data(), old.data(), neu.data(), width, laneWeight);
            for (int x = 0; x < width; ++x) {
                if (format <= kFormat565) {
                    unsigned a, b;
                    std::memcpy(&a, &byTable[2 * x], 2);
                    std::memcpy(&b, &byLanes[2 * x], 2);
                    a &= 0xFFFF;
                    b &= 0xFFFF;
                    // Red starts at bit 10 in 555 and at bit 11 in 565, because green has five
                    // bits in the first and six in the second.
                    const int redShift = format == kFormat555 ? 10 : 11;
                    const unsigned greenMask = format == kFormat555 ? 31 : 63;
                    const int channels[3][2] = {{int(a >> redShift & 31), int(b >> redShift & 31)},
                                                {int(a >> 5 & greenMask), int(b >> 5 & greenMask)},
                                                {int(a & 31), int(b & 31)}};
                    for (int c = 0; c < 3; ++c) worst[format][c] = std::max(worst[format][c], std::abs(channels[c][0] - channels[c][1]));
                } else {
                    // Three colour bytes are compared per pixel; the fourth byte of a 32-bit pixel
                    // is left out.
                    for (int c = 0; c < 3; ++c) {
                        const int i = x * bpp + c;
                        worst[format][c] = std::max(worst[format][c], std::abs(byTable[i] - byLanes[i]));
                    }
                }
            }
        }
    }
    for (int format = 0; format < 4; ++format) {
        EXPECT_LE(worst[format][0], 2) << format;
        EXPECT_LE(worst[format][1], format == kFormat565 ? 3 : 2) << format;
        EXPECT_LE(worst[format][2], 2) << format;
    }
    // The bounds are reached: "within one level" would be wrong.
    EXPECT_EQ(worst[kFormat32][0], 2);
}

// Kernel sets are compared by address, so the selection has to return the very object that the
// getter returns.
TEST_F(TransitionKernelsTest, SelectionFollowsTheCpuFlags)
{
    platform::SetTestCpuFlags(0);
    EXPECT_EQ(&SelectTransitionKernels(), &GetReferenceTransitionKernels());
    // MMX and SSE alone are not enough: without the SSE2 flag the reference stays selected.
    platform::SetTestCpuFlags(CPU_MMX | CPU_SSE);
    EXPECT_EQ(&SelectTransitionKernels(), &GetReferenceTransitionKernels());
    platform::SetTestCpuFlags(CPU_MMX | CPU_SSE | CPU_SSE2);
    EXPECT_EQ(&SelectTransitionKernels(), GetSse2TransitionKernels());
    platform::SetTestCpuFlags(CPU_MMX | CPU_SSE | CPU_SSE2 | blit::kBlitCpuAvx2);
    // The AVX2 getter can return null even though the flag is set, and then the SSE2 form is the
    // one expected.
    const TransitionKernels* expected = GetAvx2TransitionKernels() ? GetAvx2TransitionKernels() : GetSse2TransitionKernels();
    EXPECT_EQ(&SelectTransitionKernels(), expected);
    // The override outlives the test, so it is removed here to let later tests see the real CPU
    // again.
    platform::ClearTestCpuFlags();
}

}  // namespace
