// The forms of the pixel loops by forced CPU flags: the scalar reference first, then SSE2 and, where
// the processor has it, AVX2. Every fast form is compared with the reference under these words.
#pragma once

#include <vector>

#include "graphics/blit/cpu_path.h"
#include "platform/kernel/cpu.h"
#include "runtime/cpu_info.h"

namespace blit_test {

struct ForcedLevel {
    const char* name;
    DWORD flags;
};

// The vector path without SSE2 runs the references of every loop.
inline std::vector<ForcedLevel> ForcedLevels()
{
    std::vector<ForcedLevel> levels{{"reference", CPU_MMX | CPU_SSE}};
#if defined(__x86_64__) || defined(__i386__)
    levels.push_back({"sse2", CPU_MMX | CPU_SSE | CPU_SSE2});
    if (__builtin_cpu_supports("avx2")) levels.push_back({"avx2", CPU_MMX | CPU_SSE | CPU_SSE2 | blit::kBlitCpuAvx2});
#endif
    return levels;
}

// Runs draw() under each forced level and returns its results, the reference's first.
template <class Draw>
auto UnderEachLevel(Draw&& draw)
{
    std::vector<decltype(draw())> results;
    for (const ForcedLevel& level : ForcedLevels()) {
        platform::SetTestCpuFlags(level.flags);
        results.push_back(draw());
    }
    platform::ClearTestCpuFlags();
    return results;
}

}  // namespace blit_test
