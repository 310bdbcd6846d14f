// Inside platform/user only: the row loop of the full-screen scaling, which picks a framebuffer
// pixel for every surface pixel through a table of columns. The scalar reference and an AVX2 form
// that gives the same pixels; the form is chosen on every present, so a forced CPU flag word
// (platform::SetTestCpuFlags, ZANTORIE_CPU_FLAGS) takes effect at once: AVX2 runs when the
// processor has it, unless a forced word lacks kScaleCpuSse2 or kScaleCpuAvx2 (the bits of the
// system's CPU flag word, as the pixel loops of the GDI layer read them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace platform::user {

inline constexpr DWORD kScaleCpuSse2 = 0x4;
inline constexpr DWORD kScaleCpuAvx2 = 0x100;

// out[i] = from[columns[i]] for i < count. The columns do not decrease and lie below fromWidth;
// nothing at or past from + fromWidth is read.
using ScaleRow = void (*)(const std::uint32_t* from, int fromWidth, const int* columns, std::uint32_t* out,
                          std::size_t count);

void ScaleRowReference(const std::uint32_t* from, int fromWidth, const int* columns, std::uint32_t* out,
                       std::size_t count);
// Null where this build has no AVX2 form.
ScaleRow GetScaleRowAvx2();
// The form the processor and the flags in force allow.
ScaleRow ChooseScaleRow();

}  // namespace platform::user
