// Processor identification (CPUID) and the forced-flags test hook.
#pragma once

#include "platform/types.h"

namespace platform {

struct CpuidRegisters {
    DWORD eax;
    DWORD ebx;
    DWORD ecx;
    DWORD edx;
};

// True when bit 21 (ID) of EFLAGS can be toggled, i.e. the CPUID instruction exists. Always false
// on processors that are not x86.
bool HasCpuid();
// CPUID of the leaf (sub-leaf 0); all zero without CPUID.
CpuidRegisters Cpuid(DWORD leaf);

// A flag word that replaces the one read from the processor, so that tests and runs can force the
// plain paths of the pixel code. Read on every query, so it takes effect at once. Also set by the
// environment variable ZANTORIE_CPU_FLAGS (a number, e.g. 0 or 0x3) when no test has set one.
void SetTestCpuFlags(DWORD flags);
void ClearTestCpuFlags();
// True (and the word) while a forced word is in force.
bool GetForcedCpuFlags(DWORD& flags);

}  // namespace platform
