/*
 * Turns CPUID feature bits into the program's own flag word, held by a singleton; GetCpuFlags
 * prefers a forced word over it.
 */
#include "runtime/cpu_info.h"

#include "runtime/lock.h"

namespace {
bool Bit(DWORD word, int bit) { return ((word >> bit) & 1u) != 0; }
}  // namespace

CCpuInfo::CCpuInfo() : m_Flags(ReadFlags(platform::HasCpuid(), &platform::Cpuid)) {}

CCpuInfo* CCpuInfo::GetInstance() { return CLazySingleton<CCpuInfo>::GetInstance(); }

DWORD CCpuInfo::ReadFlags(bool hasCpuid, CpuidFunction cpuid)
{
    DWORD flags = 0;
    if (!hasCpuid) return flags;
    const DWORD features = cpuid(1).edx;
    if (Bit(features, 23)) flags |= CPU_MMX;
    if (Bit(features, 25)) flags |= CPU_SSE;
    if (Bit(features, 26)) flags |= CPU_SSE2;
    // Leaf 0x80000000 reports the highest extended leaf in EAX. Without this check, a processor
    // lacking leaf 0x80000001 could return unrelated bits that would be taken for 3DNow! support.
    if (cpuid(0x80000000u).eax >= 0x80000001u) {
        const DWORD extended = cpuid(0x80000001u).edx;
        if (Bit(extended, 31)) flags |= CPU_3DNOW;
        if (Bit(extended, 30)) flags |= CPU_3DNOWEXT;
    }
    return flags;
}

DWORD GetCpuFlags()
{
    DWORD forced = 0;
    if (platform::GetForcedCpuFlags(forced)) return forced;
    return CCpuInfo::GetInstance()->GetFlags();
}
