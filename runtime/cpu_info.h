// The processor's SIMD features, read once with CPUID; the pixel code chooses its paths by them.
#pragma once

#include "platform/kernel/cpu.h"
#include "platform/types.h"

inline constexpr DWORD CPU_MMX = 1;       // CPUID leaf 1, EDX bit 23
inline constexpr DWORD CPU_SSE = 2;       // CPUID leaf 1, EDX bit 25
inline constexpr DWORD CPU_SSE2 = 4;      // CPUID leaf 1, EDX bit 26
inline constexpr DWORD CPU_3DNOW = 8;     // CPUID leaf 0x80000001, EDX bit 31
inline constexpr DWORD CPU_3DNOWEXT = 16; // CPUID leaf 0x80000001, EDX bit 30

class CCpuInfo {
public:
    CCpuInfo();
    virtual ~CCpuInfo() = default;

    // The process-wide object, built on first use.
    static CCpuInfo* GetInstance();
    DWORD GetFlags() const { return m_Flags; }

    // The flag word from a CPUID source (the real one, or a test's).
    using CpuidFunction = platform::CpuidRegisters (*)(DWORD leaf);
    static DWORD ReadFlags(bool hasCpuid, CpuidFunction cpuid);

private:
    DWORD m_Flags;
};

// The processor's flags, or the word forced by platform::SetTestCpuFlags (or ZANTORIE_CPU_FLAGS),
// which takes effect at once even after the flags were first read.
DWORD GetCpuFlags();
