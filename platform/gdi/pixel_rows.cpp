// The row conversions' references, and the choice of form on every copy.
#include "platform/gdi/pixel_rows.h"

#include "platform/kernel/cpu.h"

namespace platform::gdi {

namespace {

// Turns a pair of pixel formats into one conversion routine. The pair becomes two indices into a 4
// x 4 table, built on first use, whose entries hold the scalar, SSE2 and AVX2 routines side by
// side. ChooseConvertRow picks from an entry by the processor's abilities, detected once, and by
// the forced flag word, asked for again on each call. The order of kFormats defines the indices,
// so the templates and the table depend on it alike.
constexpr PixelFormat kFormats[] = {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888, PixelFormat::Xrgb8888};

int IndexOf(PixelFormat format)
{
    for (int i = 0; i < 4; ++i)
        if (kFormats[i] == format) return i;
    return -1;
}

template <int From, int To>
constexpr ConvertRow ReferenceOf()
{
    // The discarded branch is not instantiated, so no routine is generated for a format onto
    // itself.
    if constexpr (From == To) {
        return nullptr;
    } else {
        return &ConvertRowReference<kFormats[From], kFormats[To]>;
    }
}

template <int From>
constexpr ConvertRow ReferenceFrom(int to)
{
    switch (to) {
    case 0: return ReferenceOf<From, 0>();
    case 1: return ReferenceOf<From, 1>();
    case 2: return ReferenceOf<From, 2>();
    // Stands for index 3; the table's loops pass only 0 to 3.
    default: return ReferenceOf<From, 3>();
    }
}

ConvertRow Reference(int from, int to)
{
    switch (from) {
    case 0: return ReferenceFrom<0>(to);
    case 1: return ReferenceFrom<1>(to);
    case 2: return ReferenceFrom<2>(to);
    default: return ReferenceFrom<3>(to);
    }
}

struct ProcessorSimd {
    bool sse2 = false;
    bool avx2 = false;
};

const ProcessorSimd& Processor()
{
    static const ProcessorSimd simd = [] {
        ProcessorSimd s;
#if defined(__x86_64__) || defined(__i386__)
        s.sse2 = ((platform::Cpuid(1).edx >> 26) & 1u) != 0;
        s.avx2 = s.sse2 && __builtin_cpu_supports("avx2");
#endif
        return s;
    }();
    return simd;
}

// Every conversion's forms, filled once.
struct Table {
    ConvertRowSet sets[4][4];
    Table()
    {
        for (int from = 0; from < 4; ++from) {
            for (int to = 0; to < 4; ++to) {
                // Leaves all three pointers null, so a caller must handle equal formats itself, as
                // CopyPixels does.
                if (from == to) continue;
                sets[from][to].reference = Reference(from, to);
                sets[from][to].sse2 = GetSse2ConvertRow(kFormats[from], kFormats[to]);
                sets[from][to].avx2 = GetAvx2ConvertRow(kFormats[from], kFormats[to]);
            }
        }
    }
};

const Table& Rows()
{
    static const Table table;
    return table;
}

}  // namespace

ConvertRowSet GetConvertRows(PixelFormat from, PixelFormat to)
{
    const int f = IndexOf(from), t = IndexOf(to);
    if (f < 0 || t < 0) return ConvertRowSet{};
    return Rows().sets[f][t];
}

SimdLevel GetConversionLevel()
{
    const ProcessorSimd& simd = Processor();
    DWORD forced = 0;
    const bool isForced = platform::GetForcedCpuFlags(forced);
    // Losing SSE2 rules out AVX2 too: a forced 0x100 alone gives None, while a forced 0x4 gives
    // Sse2 even on an AVX2 processor.
    if (!simd.sse2 || (isForced && (forced & kCpuFlagSse2) == 0)) return SimdLevel::None;
    if (simd.avx2 && (!isForced || (forced & kCpuFlagAvx2) != 0)) return SimdLevel::Avx2;
    return SimdLevel::Sse2;
}

ConvertRow ChooseConvertRow(PixelFormat from, PixelFormat to)
{
    const ConvertRowSet set = GetConvertRows(from, to);
    switch (GetConversionLevel()) {
    case SimdLevel::Avx2:
        if (set.avx2 != nullptr) return set.avx2;
        [[fallthrough]];
    case SimdLevel::Sse2:
        if (set.sse2 != nullptr) return set.sse2;
        [[fallthrough]];
    case SimdLevel::None: break;
    }
    return set.reference;
}

}  // namespace platform::gdi
