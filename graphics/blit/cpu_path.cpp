/*
 * Turns the CPU flag word into a path number and a register width, and picks the kernel a blitter
 * runs at that width. Only the processor's own AVX2 answer is kept between calls, so a changed
 * flag word takes effect at the next call.
 */
#include "graphics/blit/cpu_path.h"

#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"

namespace blit {

namespace {
bool ProcessorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}
}  // namespace

int GetBlitPath() { return static_cast<int>(GetCpuFlags() & 3u); }

SimdLevel GetSimdLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    const DWORD flags = GetCpuFlags();
    if ((flags & CPU_SSE2) == 0) return SimdLevel::kNone;
    DWORD forced = 0;
    const bool avx2 = ProcessorHasAvx2() && (!platform::GetForcedCpuFlags(forced) || (forced & kBlitCpuAvx2) != 0);
    return avx2 ? SimdLevel::kAvx2 : SimdLevel::kSse2;
#else
    return SimdLevel::kNone;
#endif
}

RowsKernel Choose(const KernelSet& set, SimdLevel level)
{
    // A set without an AVX2 form falls through to its SSE2 one.
    if (level == SimdLevel::kAvx2 && set.avx2) return set.avx2;
    if (level != SimdLevel::kNone && set.sse2) return set.sse2;
    return set.reference;
}

RowsKernel Choose(const KernelSet& set) { return Choose(set, GetSimdLevel()); }

}  // namespace blit
