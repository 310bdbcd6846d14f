/*
 * Checks how processor flags are derived from CPUID answers and how a test can override them.
 * ReadFlags takes the CPUID function as a parameter, so FakeCpuid can describe a processor through
 * three globals, while GetCpuFlags answers for the real one unless flags are forced.
 */
#include "runtime/cpu_info.h"

#include <gtest/gtest.h>

namespace {

// A processor described by its CPUID answers.
DWORD g_standardEdx = 0;
DWORD g_highestExtended = 0;
DWORD g_extendedEdx = 0;

// Leaf 0x80000000 tells the highest extended leaf in the first register; the feature bits of the
// other two leaves are in the last.
platform::CpuidRegisters FakeCpuid(DWORD leaf)
{
    if (leaf == 1) return {0, 0, 0, g_standardEdx};
    if (leaf == 0x80000000u) return {g_highestExtended, 0, 0, 0};
    if (leaf == 0x80000001u) return {0, 0, 0, g_extendedEdx};
    return {0, 0, 0, 0};
}

TEST(CpuFlags, ComeFromTheCpuidBits)
{
    // The first row sets all feature bits but has no CPUID, so the answer must still be 0.
    const struct {
        bool hasCpuid;
        DWORD standardEdx, highestExtended, extendedEdx;
        DWORD flags;
    } cases[] = {
        {false, ~0u, 0x80000008u, ~0u, 0},
        {true, 0, 0, 0, 0},
        {true, 1u << 23, 0, 0, CPU_MMX},
        {true, (1u << 23) | (1u << 25) | (1u << 26), 0, 0, CPU_MMX | CPU_SSE | CPU_SSE2},
        {true, 1u << 25, 0x80000001u, 1u << 31, CPU_SSE | CPU_3DNOW},
        {true, 0, 0x80000008u, (1u << 30) | (1u << 31), CPU_3DNOW | CPU_3DNOWEXT},
        // Without leaf 0x80000001 its bits are not read.
        {true, 0, 0x80000000u, (1u << 30) | (1u << 31), 0},
    };
    for (const auto& c : cases) {
        g_standardEdx = c.standardEdx;
        g_highestExtended = c.highestExtended;
        g_extendedEdx = c.extendedEdx;
        EXPECT_EQ(CCpuInfo::ReadFlags(c.hasCpuid, &FakeCpuid), c.flags);
    }
}

TEST(CpuFlags, ForcedFlagsWinEvenAfterTheFirstRead)
{
    const DWORD real = GetCpuFlags();
#if defined(__x86_64__)
    // These three belong to the x86-64 baseline.
    EXPECT_EQ(real & (CPU_MMX | CPU_SSE | CPU_SSE2), CPU_MMX | CPU_SSE | CPU_SSE2);
#endif
    EXPECT_EQ(CCpuInfo::GetInstance(), CCpuInfo::GetInstance());
    // Forcing 0 differs from forcing nothing: the real flags return after ClearTestCpuFlags.
    platform::SetTestCpuFlags(0);
    EXPECT_EQ(GetCpuFlags(), 0u);
    platform::SetTestCpuFlags(CPU_MMX);
    EXPECT_EQ(GetCpuFlags(), CPU_MMX);
    platform::ClearTestCpuFlags();
    EXPECT_EQ(GetCpuFlags(), real);
}

}  // namespace
