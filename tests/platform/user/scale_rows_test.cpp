// The full-screen scaling's row loop: the AVX2 form picks the reference's pixels for every scale,
// enlarging or shrinking, and is the form chosen while the flags allow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/blit/cpu_path.h"
#include "platform/kernel/cpu.h"
#include "platform/user/scale_rows.h"
#include "runtime/cpu_info.h"

namespace {

using namespace platform::user;

static_assert(kScaleCpuSse2 == CPU_SSE2);
static_assert(kScaleCpuAvx2 == blit::kBlitCpuAvx2);

bool ProcessorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The columns of surface pixels first.. first+count of a row `shown` wide showing `width` pixels.
std::vector<int> Columns(int width, int shown, int first, int count)
{
    std::vector<int> columns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        columns[static_cast<size_t>(i)] = std::min(width - 1, static_cast<int>(static_cast<long long>(first + i) * width / shown));
    return columns;
}

TEST(ScaleRows, TheAvx2FormPicksTheReferencePixels)
{
    if (!ProcessorHasAvx2() || GetScaleRowAvx2() == nullptr) GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(5);
    const struct {
        int width, shown;
    } scales[] = {{800, 1024}, {640, 1024}, {800, 801}, {800, 800}, {3, 33}, {1, 40}, {800, 640}, {900, 1024}, {33, 8}, {1024, 100}};
    for (const auto& scale : scales) {
        // The source holds exactly one row, so a read past it shows under the address sanitizer.
        std::vector<std::uint32_t> from(static_cast<size_t>(scale.width));
        for (std::uint32_t& p : from) p = static_cast<std::uint32_t>(rng());
        std::vector<std::pair<int, int>> spans;  // first, count
        for (int count = 1; count <= 33; ++count)
            for (int first : {0, 1, 7, scale.shown - count}) spans.push_back({std::max(0, first), count});
        spans.push_back({0, scale.shown});
        for (const auto& [first, wanted] : spans) {
            const int count = std::min(wanted, scale.shown - first);
            if (count <= 0) continue;
            const std::vector<int> columns = Columns(scale.width, scale.shown, first, count);
            std::vector<std::uint32_t> expected(static_cast<size_t>(count) + 2, 0xDEADBEEF), got = expected;
            ScaleRowReference(from.data(), scale.width, columns.data(), expected.data() + 1, static_cast<size_t>(count));
            GetScaleRowAvx2()(from.data(), scale.width, columns.data(), got.data() + 1, static_cast<size_t>(count));
            ASSERT_EQ(got, expected) << scale.width << " shown " << scale.shown << " from " << first << " count " << count;
        }
    }
}

TEST(ScaleRows, TheFlagsInForceChooseTheForm)
{
    platform::SetTestCpuFlags(0);
    EXPECT_EQ(ChooseScaleRow(), &ScaleRowReference);
    platform::SetTestCpuFlags(kScaleCpuSse2);  // AVX2 held back
    EXPECT_EQ(ChooseScaleRow(), &ScaleRowReference);
    platform::SetTestCpuFlags(kScaleCpuSse2 | kScaleCpuAvx2);
    const ScaleRow best = ProcessorHasAvx2() && GetScaleRowAvx2() != nullptr ? GetScaleRowAvx2() : &ScaleRowReference;
    EXPECT_EQ(ChooseScaleRow(), best);
    platform::ClearTestCpuFlags();
    EXPECT_EQ(ChooseScaleRow(), best);
}

}  // namespace
