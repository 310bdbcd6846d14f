/*
 * Answers CPUID queries and keeps an optional flag word that overrides them. The override is a
 * small state machine in two atomics: the first query settles it from the environment unless a
 * test call has already done so, and later queries only read it. On other processors the CPUID
 * part compiles to false and zeros, while the override still works.
 */
#include "platform/kernel/cpu.h"

#include <atomic>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZT_CPU_X86 1
#endif

namespace platform {
namespace {

// 0: not decided yet; 1: nothing forced; 2: forced, the word in g_forcedFlags.
std::atomic<int> g_forcedState{0};
std::atomic<DWORD> g_forcedFlags{0};

void ReadEnvironmentOnce()
{
    int expected = 0;
    if (g_forcedState.load(std::memory_order_acquire) != 0) return;
    const char* v = std::getenv("ZANTORIE_CPU_FLAGS");
    int decided = 1;
    if (v != nullptr && *v != '\0') {
        char* end = nullptr;
        const unsigned long flags = std::strtoul(v, &end, 0);
        // The whole value must be a number: "0x3" gives 3 and, with base 0, "010" gives 8, but
        // "3x" leaves nothing forced.
        if (end != v && *end == '\0') {
            g_forcedFlags.store(static_cast<DWORD>(flags), std::memory_order_relaxed);
            decided = 2;
        }
    }
    g_forcedState.compare_exchange_strong(expected, decided, std::memory_order_acq_rel);
}

}  // namespace

bool HasCpuid()
{
#if defined(ZT_CPU_X86) && defined(__x86_64__)
    constexpr unsigned long long kId = 1ull << 21;
    const unsigned long long before = __builtin_ia32_readeflags_u64();
    __builtin_ia32_writeeflags_u64(before ^ kId);
    const unsigned long long after = __builtin_ia32_readeflags_u64();
    __builtin_ia32_writeeflags_u64(before);
    return ((before ^ after) & kId) != 0;
#elif defined(ZT_CPU_X86)
    constexpr unsigned int kId = 1u << 21;
    const unsigned int before = __builtin_ia32_readeflags_u32();
    __builtin_ia32_writeeflags_u32(before ^ kId);
    const unsigned int after = __builtin_ia32_readeflags_u32();
    __builtin_ia32_writeeflags_u32(before);
    return ((before ^ after) & kId) != 0;
#else
    return false;
#endif
}

CpuidRegisters Cpuid(DWORD leaf)
{
    CpuidRegisters r{0, 0, 0, 0};
#if defined(ZT_CPU_X86)
    if (!HasCpuid()) return r;
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    r = {a, b, c, d};
#else
    (void)leaf;
#endif
    return r;
}

void SetTestCpuFlags(DWORD flags)
{
    g_forcedFlags.store(flags, std::memory_order_relaxed);
    // The word is stored before this release store, so a thread that reads state 2 with acquire
    // also sees the word.
    g_forcedState.store(2, std::memory_order_release);
}

// State 1 rather than 0 means that the environment is not consulted after a clear, even if no
// query had read it yet.
void ClearTestCpuFlags() { g_forcedState.store(1, std::memory_order_release); }

bool GetForcedCpuFlags(DWORD& flags)
{
    ReadEnvironmentOnce();
    if (g_forcedState.load(std::memory_order_acquire) != 2) return false;
    flags = g_forcedFlags.load(std::memory_order_relaxed);
    return true;
}

}  // namespace platform
