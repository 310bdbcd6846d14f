#include "graphics/transition/transition_kernels.h"

#include "graphics/blit/cpu_path.h"

// The same register-width choice as the blitters, so one forced flag word steers both.
const TransitionKernels& SelectTransitionKernels()
{
    const blit::SimdLevel level = blit::GetSimdLevel();
    if (level == blit::SimdLevel::kAvx2) {
        if (const TransitionKernels* avx2 = GetAvx2TransitionKernels()) return *avx2;
    }
    if (level != blit::SimdLevel::kNone) {
        if (const TransitionKernels* sse2 = GetSse2TransitionKernels()) return *sse2;
    }
    return GetReferenceTransitionKernels();
}
