// Which path the pixel blitters take, read on every call so that a forced flag word (the test hook
// platform::SetTestCpuFlags, or ZANTORIE_CPU_FLAGS) reaches every path at once.
//
//   GetCpuFlags() & 3 == 0            the table path: 32-level tables and products over 255
//   GetCpuFlags() & 3 != 0            the vector path: weights over 256, in 16-bit lanes
//     with CPU_SSE2                   ... on SSE2 registers
//     with CPU_SSE2 and AVX2          ... on AVX2 registers
//     without CPU_SSE2                ... by the scalar reference of the same formula
// The vector path gives the same bits on every register width. AVX2 is looked up on the processor;
// a forced flag word allows it only when it carries kBlitCpuAvx2. The stretch, rotation and mosaic
// loops and the blends onto alpha planes take their fast forms at any level but kNone, so a flag
// word without CPU_SSE2 runs the scalar reference of every loop.
#pragma once

#include "graphics/blit/rows.h"
#include "platform/types.h"

namespace blit {

// A bit of a forced flag word (never set by the processor's own word): AVX2 may be used.
inline constexpr DWORD kBlitCpuAvx2 = 0x100;

enum class SimdLevel { kNone, kSse2, kAvx2 };

// GetCpuFlags() & 3, the path selector of the same-size blends.
int GetBlitPath();
SimdLevel GetSimdLevel();
// The form of a kernel set for the current level (the reference where a form is missing).
RowsKernel Choose(const KernelSet& set);
RowsKernel Choose(const KernelSet& set, SimdLevel level);

}  // namespace blit
