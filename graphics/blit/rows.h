// The row kernels of the same-size blits, on raw memory: pointers to the top-left pixel of each
// rectangle and the pitches of the planes. The surface routines (blend_blit.h) lock, clip and
// choose; these only walk rows.
//
// Each blend that runs on the vector path has one scalar reference of its formula and SSE2 and
// AVX2 forms equal to it bit for bit; the path in force follows GetCpuFlags (cpu_path.h).
#pragma once

#include "platform/types.h"

namespace blit {

struct Rows {
    BYTE* dst = nullptr;
    int dstPitch = 0;
    const BYTE* src = nullptr;
    int srcPitch = 0;
    const BYTE* srcAlpha = nullptr;  // sources drawn through their alpha plane
    int srcAlphaPitch = 0;
    BYTE* dstAlpha = nullptr;        // destinations that keep an alpha plane
    int dstAlphaPitch = 0;
    int width = 0;
    int height = 0;
    DWORD key = 0;                   // colour key in the source's own pixel form
};

using RowsKernel = void (*)(const Rows& rows, int opacity);

// A blend that has vector forms; a null form falls back to the reference.
struct KernelSet {
    RowsKernel reference;
    RowsKernel sse2;
    RowsKernel avx2;
};

// Copies width pixels of bytesPerPixel bytes per row.
void CopyRows(const Rows& rows, int bytesPerPixel);

// The table path: every pixel through BlendPixel15..32.
void PlainTable15(const Rows& rows, int opacity);
void PlainTable16(const Rows& rows, int opacity);
void PlainTable24(const Rows& rows, int opacity);
void PlainTable32(const Rows& rows, int opacity);
// The source alpha minus (255 - opacity) as weight, through BlendPixel15..32.
void AlphaTable15(const Rows& rows, int opacity);
void AlphaTable16(const Rows& rows, int opacity);
void AlphaTable24(const Rows& rows, int opacity);
void AlphaTable32(const Rows& rows, int opacity);

// Colour-keyed blends; one formula on every path. The key tests differ by depth: 15 bits compare
// the low 15 bits when copying and the whole word when blending, 16 bits the word, 24 and 32 bits
// the three colour bytes.
void Key15(const Rows& rows, int opacity);
void Key16(const Rows& rows, int opacity);
void Key24(const Rows& rows, int opacity);
void Key32(const Rows& rows, int opacity);

// Onto a destination with an alpha plane (plain, keyed and alpha sources). The keyed rows compare
// the whole word (15, 16), the three bytes (24) or the whole 32-bit pixel (32) with the key.
void PlainToAlpha15(const Rows& rows, int opacity);
void PlainToAlpha16(const Rows& rows, int opacity);
void PlainToAlpha24(const Rows& rows, int opacity);
void PlainToAlpha32(const Rows& rows, int opacity);
void KeyToAlpha15(const Rows& rows, int opacity);
void KeyToAlpha16(const Rows& rows, int opacity);
void KeyToAlpha24(const Rows& rows, int opacity);
void KeyToAlpha32(const Rows& rows, int opacity);
void AlphaToAlpha15(const Rows& rows, int opacity);
void AlphaToAlpha16(const Rows& rows, int opacity);
void AlphaToAlpha24(const Rows& rows, int opacity);
void AlphaToAlpha32(const Rows& rows, int opacity);

// The vector path's formulas (weights over 256; see rows_mmx.cpp), references and vector forms.
extern const KernelSet kPlainMmx15;
extern const KernelSet kPlainMmx16;
extern const KernelSet kPlainMmx24;
extern const KernelSet kPlainMmx32;
extern const KernelSet kAlphaMmx15;
extern const KernelSet kAlphaMmx16;
extern const KernelSet kAlphaMmx24;
extern const KernelSet kAlphaMmx32;
// Onto an alpha plane (every path): the references above with vector forms at 15, 16 and 32 bits.
extern const KernelSet kAlphaToAlpha15;
extern const KernelSet kAlphaToAlpha16;
extern const KernelSet kAlphaToAlpha24;
extern const KernelSet kAlphaToAlpha32;

}  // namespace blit
