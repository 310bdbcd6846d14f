/*
 * Checks the CPUID wrapper on x86-64 and the forced flag word, which a test override or the
 * ZANTORIE_CPU_FLAGS variable can supply. GetForcedCpuFlags returns whether a value is forced and
 * passes the value out through its argument. The first forced-flags test clears its override at
 * the end.
 */
#include "platform/kernel/cpu.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

#if defined(__x86_64__)
TEST(Cpuid, IsPresentOnX86_64)
{
    ASSERT_TRUE(platform::HasCpuid());
    const platform::CpuidRegisters leaf0 = platform::Cpuid(0);
    EXPECT_GE(leaf0.eax, 1u);  // highest standard leaf
    // Every x86-64 processor has MMX, SSE and SSE2 (leaf 1, EDX bits 23, 25, 26).
    const DWORD edx = platform::Cpuid(1).edx;
    EXPECT_EQ(edx & ((1u << 23) | (1u << 25) | (1u << 26)), (1u << 23) | (1u << 25) | (1u << 26));
    EXPECT_GE(platform::Cpuid(0x80000000u).eax, 0x80000001u);
}
#endif

TEST(ForcedCpuFlags, TakeEffectAtOnceAndCanBeCleared)
{
    DWORD flags = 0xFFFF;
    EXPECT_FALSE(platform::GetForcedCpuFlags(flags));
    // Zero is a forced value in its own right, and the 0xFFFF start value shows that flags is
    // really overwritten.
    platform::SetTestCpuFlags(0);
    ASSERT_TRUE(platform::GetForcedCpuFlags(flags));
    EXPECT_EQ(flags, 0u);
    platform::SetTestCpuFlags(3);
    ASSERT_TRUE(platform::GetForcedCpuFlags(flags));
    EXPECT_EQ(flags, 3u);
    platform::ClearTestCpuFlags();
    EXPECT_FALSE(platform::GetForcedCpuFlags(flags));
}

TEST(ForcedCpuFlags, ComeFromTheEnvironment)
{
    setenv("ZANTORIE_CPU_FLAGS", "0x1", 1);
    DWORD flags = 0;
    ASSERT_TRUE(platform::GetForcedCpuFlags(flags));
    EXPECT_EQ(flags, 1u);
}

TEST(ForcedCpuFlags, IgnoreAnEnvironmentValueThatIsNotANumber)
{
    setenv("ZANTORIE_CPU_FLAGS", "fast", 1);
    DWORD flags = 0;
    EXPECT_FALSE(platform::GetForcedCpuFlags(flags));
}

}  // namespace
