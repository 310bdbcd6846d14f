#include "graphics/transition/transition_kernels.h"

#include "runtime/cpu_info.h"

const TransitionKernels& SelectTransitionKernels()
{
    if ((GetCpuFlags() & CPU_SSE2) == 0) return GetReferenceTransitionKernels();
    if (const TransitionKernels* avx2 = GetAvx2TransitionKernels()) return *avx2;
    if (const TransitionKernels* sse2 = GetSse2TransitionKernels()) return *sse2;
    return GetReferenceTransitionKernels();
}
