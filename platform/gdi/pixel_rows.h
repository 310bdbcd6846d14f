// Inside the platform layer only: the row conversions of BitBlt between stored formats. Each
// conversion has a scalar reference (the colour rules of pixels.cpp applied pixel by pixel) and
// SSE2 and AVX2 forms that give the same bytes; the form is chosen on every copy, so a forced CPU
// flag word (platform::SetTestCpuFlags, ZANTORIE_CPU_FLAGS) takes effect at once:
//   a forced word without kCpuFlagSse2   the references
//   otherwise, with SSE2                 the SSE2 forms
//     and AVX2 on the processor          the AVX2 forms, unless a forced word lacks kCpuFlagAvx2
// The bits are those of the system's CPU flag word (CPU_SSE2 of runtime/cpu_info.h, and the bit that
// lets the pixel blitters use AVX2), which this layer cannot include.
#pragma once

#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/types.h"

namespace platform::gdi {

// The colour rules, one pixel at a time: 0x00RRGGBB from and to each stored format. Widening
// leaves the freed low bits 0 (565 red 0x1F is 0xF8), narrowing drops them; the top bit of a 555
// word and the fourth byte of 32 bits are read as nothing, and 32 bits are written with it 0.
template <PixelFormat F>
inline DWORD ReadAs(const BYTE* p)
{
    if constexpr (F == PixelFormat::Rgb555) {
        WORD w;
        std::memcpy(&w, p, 2);
        return ((w >> 7) & 0xF8u) << 16 | ((w >> 2) & 0xF8u) << 8 | ((w << 3) & 0xFFu);
    } else if constexpr (F == PixelFormat::Rgb565) {
        WORD w;
        std::memcpy(&w, p, 2);
        return ((w >> 8) & 0xF8u) << 16 | ((w >> 3) & 0xFCu) << 8 | ((w << 3) & 0xFFu);
    } else if constexpr (F == PixelFormat::Rgb888) {
        return static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
    } else {
        DWORD d;
        std::memcpy(&d, p, 4);
        return d & 0xFFFFFF;
    }
}

template <PixelFormat F>
inline void WriteAs(BYTE* p, DWORD c)
{
    if constexpr (F == PixelFormat::Rgb555) {
        const WORD w = static_cast<WORD>(((c >> 16) & 0xF8) << 7 | ((c >> 8) & 0xF8) << 2 | (c & 0xFF) >> 3);
        std::memcpy(p, &w, 2);
    } else if constexpr (F == PixelFormat::Rgb565) {
        const WORD w = static_cast<WORD>(((c >> 16) & 0xF8) << 8 | ((c >> 8) & 0xFC) << 3 | (c & 0xFF) >> 3);
        std::memcpy(p, &w, 2);
    } else if constexpr (F == PixelFormat::Rgb888) {
        p[0] = static_cast<BYTE>(c);
        p[1] = static_cast<BYTE>(c >> 8);
        p[2] = static_cast<BYTE>(c >> 16);
    } else {
        const DWORD d = c & 0xFFFFFF;
        std::memcpy(p, &d, 4);
    }
}

template <PixelFormat F>
inline constexpr int kStoredBytes = F == PixelFormat::Rgb888 ? 3 : F == PixelFormat::Xrgb8888 ? 4 : 2;

// The scalar reference of a conversion (also the tail of every fast form).
template <PixelFormat From, PixelFormat To>
void ConvertRowReference(const BYTE* src, BYTE* dst, int width)
{
    for (int i = 0; i < width; ++i, src += kStoredBytes<From>, dst += kStoredBytes<To>)
        WriteAs<To>(dst, ReadAs<From>(src));
}

inline constexpr DWORD kCpuFlagSse2 = 0x4;
inline constexpr DWORD kCpuFlagAvx2 = 0x100;

// Converts `width` pixels from src (in one format) to dst (in another). The rows may sit at any
// address; nothing outside [dst, dst + width * stored size) is written and nothing outside
// [src, src + width * stored size) is read.
using ConvertRow = void (*)(const BYTE* src, BYTE* dst, int width);

struct ConvertRowSet {
    ConvertRow reference = nullptr;
    ConvertRow sse2 = nullptr;  // null where this build has no such form
    ConvertRow avx2 = nullptr;
};

enum class SimdLevel { None, Sse2, Avx2 };

// The forms of the conversion from one format to another; all null for equal formats or None.
ConvertRowSet GetConvertRows(PixelFormat from, PixelFormat to);
// The level the processor and a forced flag word allow now.
SimdLevel GetConversionLevel();
// The form for that level (the reference where a form is missing); null as GetConvertRows.
ConvertRow ChooseConvertRow(PixelFormat from, PixelFormat to);

// The fast forms, by file (null for a pair that has none).
ConvertRow GetSse2ConvertRow(PixelFormat from, PixelFormat to);
ConvertRow GetAvx2ConvertRow(PixelFormat from, PixelFormat to);

}  // namespace platform::gdi
