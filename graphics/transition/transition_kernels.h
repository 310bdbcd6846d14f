// The per-row pixel loops of the transitions that touch pixels themselves, on raw memory: a row of
// the destination, the old and the new picture, all of one pixel format. Each loop has one scalar
// reference; the SSE2 and AVX2 forms give exactly the reference's bytes and are chosen at run time.
//
// Formats are indexed as in the blit kinds: 0 RGB555, 1 RGB565, 2 24-bit BGR, 3 32-bit BGRX.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/types.h"

enum TransitionFormat { kFormat555 = 0, kFormat565 = 1, kFormat24 = 2, kFormat32 = 3 };

// The format index of a depth (15, 16, 24, 32), -1 for any other.
inline int TransitionFormatOfBpp(int bpp)
{
    switch (bpp) {
    case 15: return kFormat555;
    case 16: return kFormat565;
    case 24: return kFormat24;
    case 32: return kFormat32;
    default: return -1;
    }
}
inline int BytesPerPixelOfFormat(int format) { return format == kFormat24 ? 3 : format == kFormat32 ? 4 : 2; }

// Unaligned reads and writes of one 16- or 32-bit pixel of a row.
namespace transition_pixels {
inline std::uint16_t Load16(const BYTE* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(BYTE* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
inline std::uint32_t Load32(const BYTE* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(BYTE* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
}  // namespace transition_pixels

// ---------------------------------------------------------------------------------------------
// The table mix of two pixels at a weight w (0..255) of the new one: w = 0 gives the old pixel,
// 255 the new one, equal pixels stay; otherwise 16-bit pixels sum two level-table entries and the
// colour bytes of 24- and 32-bit pixels sum two product-table entries. The fourth byte of a 32-bit
// pixel then keeps the destination's value.

inline std::uint16_t MixPixel555(std::uint16_t old, std::uint16_t neu, int w)
{
    if (w == 0) return old;
    if (w == 255 || old == neu) return w == 255 ? neu : old;
    return static_cast<std::uint16_t>(BlendTable555[((255 - w) >> 3) * 65536 + old] + BlendTable555[(w >> 3) * 65536 + neu]);
}

inline std::uint16_t MixPixel565(std::uint16_t old, std::uint16_t neu, int w)
{
    if (w == 0) return old;
    if (w == 255 || old == neu) return w == 255 ? neu : old;
    return static_cast<std::uint16_t>(BlendTable565[((255 - w) >> 3) * 65536 + old] + BlendTable565[(w >> 3) * 65536 + neu]);
}

// 24-bit: three bytes at dst, old and neu.
inline void MixPixel24(BYTE* dst, const BYTE* old, const BYTE* neu, int w)
{
    const BYTE* pick = nullptr;
    if (w == 0 || (old[0] == neu[0] && old[1] == neu[1] && old[2] == neu[2])) pick = old;
    if (w == 255) pick = neu;
    if (pick != nullptr) {
        dst[0] = pick[0];
        dst[1] = pick[1];
        dst[2] = pick[2];
        return;
    }
    for (int i = 0; i < 3; ++i) {
        dst[i] = static_cast<BYTE>(MultiplyTable[(255 - w) * 256 + old[i]] + MultiplyTable[w * 256 + neu[i]]);
    }
}

inline std::uint32_t MixPixel32(std::uint32_t dst, std::uint32_t old, std::uint32_t neu, int w)
{
    if (w == 0) return old;
    if (w == 255 || old == neu) return w == 255 ? neu : old;
    std::uint32_t out = dst & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned o = (old >> shift) & 0xFF;
        const unsigned n = (neu >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(MultiplyTable[(255 - w) * 256 + o] + MultiplyTable[w * 256 + n]) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Row loops. Rows may not overlap except that the destination may be one of the two sources.

// The weights of a table mix, prepared once a call: the table itself, the same widened to 32 bits
// (for the vector gathers) and the runs of mask values at either end whose weights are 255 or 0,
// over which the fast forms copy instead of mixing.
struct MixWeights {
    BYTE weights[256];
    alignas(32) std::int32_t wide[256];
    int newThrough;  // mask values 0 .. newThrough weigh 255 (-1: none)
    int oldFrom;     // mask values oldFrom .. 255 weigh 0 (256: none)
};
void PrepareMixWeights(MixWeights& out, const BYTE weights[256]);
// Every mask value with the one weight (the cross-fade's table path).
void PrepareMixWeights(MixWeights& out, int weight);

// Table mix of a row: the weight of pixel x is weights[mask[x]], or weights[0] for every pixel when
// mask is null (the cross-fade's table path).
using MixRowFn = void (*)(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& weights);

// The cross-fade's lane formula at weight w (0..256) of the new picture: each channel becomes
// new + floor((old - new) * (256 - w) / 256). 16-bit rows take it for all but the last width mod 4
// pixels, 32-bit rows (all four bytes) for all but an odd last pixel; those go through the table mix
// at min(w, 255). A 24-bit row is 3 * width bytes: all but the last (3 * width) mod 8 bytes take the
// formula, those become old + floor((new - old) * w / 256).
using CrossFadeRowFn = void (*)(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w);

// The ordered dissolve of a row: pixel x is copied from the new row when bit ((phase + x) & 3) of
// newCells is set, else from the old row. No pixel is blended.
using DissolveRowFn = void (*)(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int newCells, int phase);

struct TransitionKernels {
    const char* name;
    MixRowFn mix[4];  // by format
    CrossFadeRowFn crossFade[4];
    DissolveRowFn dissolve[4];
};

// The scalar reference.
const TransitionKernels& GetReferenceTransitionKernels();
// The SIMD forms, null when not built for this processor architecture or (AVX2) not supported
// by the processor. Forms may reuse the reference for a format they do not speed up.
const TransitionKernels* GetSse2TransitionKernels();
const TransitionKernels* GetAvx2TransitionKernels();
// The forms the transitions use, by the blitters' register-width choice (blit::GetSimdLevel): SIMD
// only while GetCpuFlags reports SSE2, so forcing the flags to 0 or 3 selects the reference; AVX2
// where the processor has it (a forced word must carry blit::kBlitCpuAvx2).
const TransitionKernels& SelectTransitionKernels();
