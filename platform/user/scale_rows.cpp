// The full-screen scaling's row loop: the reference, and the choice of form.
#include "platform/user/scale_rows.h"

#include "platform/kernel/cpu.h"

namespace platform::user {

void ScaleRowReference(const std::uint32_t* from, int, const int* columns, std::uint32_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) out[i] = from[columns[i]];
}

ScaleRow ChooseScaleRow()
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked once, since the processor stays the same; the forced flags below are read on every
    // call.
    static const bool avx2 = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("avx2");
    DWORD forced = 0;
    const bool isForced = platform::GetForcedCpuFlags(forced);
    // A forced word needs both bits: 0x104 allows AVX2, while 0x4 or 0x100 alone leads to the
    // reference.
    const bool allowed = !isForced || ((forced & kScaleCpuSse2) != 0 && (forced & kScaleCpuAvx2) != 0);
    if (avx2 && allowed) {
        if (const ScaleRow row = GetScaleRowAvx2()) return row;
    }
#endif
    return &ScaleRowReference;
}

}  // namespace platform::user
