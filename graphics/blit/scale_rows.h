// The pixel loops of the scaled draws on raw memory: nearest-neighbour and bilinear, for every
// source mode and depth. The surface routines (stretch_blit.h) lock and choose; these walk.
//
// Both walk the source in 16.16 fixed point from the unclipped destination rectangle's edge, so
// clipping never moves a sampling point. Positions and steps are 64-bit, so rectangles of any
// extent neither overflow nor wrap.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace blit {

struct ScaleArgs {
    BYTE* dst = nullptr;               // top row of the destination
    int dstPitch = 0;
    const BYTE* src = nullptr;         // top row of the source
    int srcPitch = 0;
    const BYTE* srcAlpha = nullptr;    // alpha sources
    int srcAlphaPitch = 0;
    BYTE* dstAlpha = nullptr;          // alpha destinations
    int dstAlphaPitch = 0;
    DWORD key = 0;                     // keyed sources, in the source's pixel form
    RECT dstRect{};
    RECT srcRect{};
    RECT clip{};
    int dstWidth = 0, dstHeight = 0;
    int srcWidth = 0, srcHeight = 0;
    int opacity = 255;
};

using ScaleLoop = void (*)(const ScaleArgs& args);

// The usable part of one axis of a scaled draw: destination positions first..last (inclusive)
// and the source position of the first, in 16.16.
struct ScaleAxis {
    int first = 0;
    int last = -1;
    std::int64_t pos = 0;
    std::int64_t step = 0;
};
// (source extent - 1) / (destination extent - 1) x 65536 in double precision, truncated.
std::int64_t ScaleStep(int srcLo, int srcHi, int dstLo, int dstHi);
// False when no position of the axis is usable.
bool ScanScaleAxis(int dstLo, int dstHi, int clipLo, int clipHi, int dstExtent, int srcLo, int srcHi, int srcExtent,
                   ScaleAxis& axis);

// Nearest neighbour. Plain16 and Key16 serve 15 and 16 bits; keys compare the whole word, the
// three bytes (24) or the whole 32-bit pixel (32).
void StretchBlitPlain16(const ScaleArgs& a);
void StretchBlitPlain24(const ScaleArgs& a);
void StretchBlitPlain32(const ScaleArgs& a);
void StretchBlitPlain15Translucent(const ScaleArgs& a);
void StretchBlitPlain16Translucent(const ScaleArgs& a);
void StretchBlitPlain24Translucent(const ScaleArgs& a);
void StretchBlitPlain32Translucent(const ScaleArgs& a);
void StretchBlitKey16(const ScaleArgs& a);
void StretchBlitKey24(const ScaleArgs& a);
void StretchBlitKey32(const ScaleArgs& a);
void StretchBlitKey15Translucent(const ScaleArgs& a);
void StretchBlitKey16Translucent(const ScaleArgs& a);
void StretchBlitKey24Translucent(const ScaleArgs& a);
void StretchBlitKey32Translucent(const ScaleArgs& a);
void StretchBlitAlpha15(const ScaleArgs& a);
void StretchBlitAlpha16(const ScaleArgs& a);
void StretchBlitAlpha24(const ScaleArgs& a);
void StretchBlitAlpha32(const ScaleArgs& a);
void StretchBlitAlpha15Translucent(const ScaleArgs& a);
void StretchBlitAlpha16Translucent(const ScaleArgs& a);
void StretchBlitAlpha24Translucent(const ScaleArgs& a);
void StretchBlitAlpha32Translucent(const ScaleArgs& a);
void StretchBlitAlphaToAlpha15(const ScaleArgs& a);
void StretchBlitAlphaToAlpha16(const ScaleArgs& a);
void StretchBlitAlphaToAlpha24(const ScaleArgs& a);
void StretchBlitAlphaToAlpha32(const ScaleArgs& a);
void StretchBlitAlphaToAlpha15Translucent(const ScaleArgs& a);
void StretchBlitAlphaToAlpha16Translucent(const ScaleArgs& a);
void StretchBlitAlphaToAlpha24Translucent(const ScaleArgs& a);
void StretchBlitAlphaToAlpha32Translucent(const ScaleArgs& a);

// Bilinear, with 16-bit fractions; the last usable source column and row are taken as single pixels.
void SmoothStretchBlitPlain15(const ScaleArgs& a);
void SmoothStretchBlitPlain16(const ScaleArgs& a);
void SmoothStretchBlitPlain24(const ScaleArgs& a);
void SmoothStretchBlitPlain32(const ScaleArgs& a);
void SmoothStretchBlitPlain15Translucent(const ScaleArgs& a);
void SmoothStretchBlitPlain16Translucent(const ScaleArgs& a);
void SmoothStretchBlitPlain24Translucent(const ScaleArgs& a);
void SmoothStretchBlitPlain32Translucent(const ScaleArgs& a);
void SmoothStretchBlitKey15(const ScaleArgs& a);
void SmoothStretchBlitKey16(const ScaleArgs& a);
void SmoothStretchBlitKey24(const ScaleArgs& a);
void SmoothStretchBlitKey32(const ScaleArgs& a);
void SmoothStretchBlitKey15Translucent(const ScaleArgs& a);
void SmoothStretchBlitKey16Translucent(const ScaleArgs& a);
void SmoothStretchBlitKey24Translucent(const ScaleArgs& a);
void SmoothStretchBlitKey32Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlpha15(const ScaleArgs& a);
void SmoothStretchBlitAlpha16(const ScaleArgs& a);
void SmoothStretchBlitAlpha24(const ScaleArgs& a);
void SmoothStretchBlitAlpha32(const ScaleArgs& a);
void SmoothStretchBlitAlpha15Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlpha16Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlpha24Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlpha32Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha15(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha16(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha24(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha32(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha15Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha16Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha24Translucent(const ScaleArgs& a);
void SmoothStretchBlitAlphaToAlpha32Translucent(const ScaleArgs& a);

// The bilinear loops' scalar references of the forms that have vector twins (for tests), and the
// scalar loop that every other form runs. On the vector path (GetSimdLevel) the opaque draws of
// 15, 16 and 32 bits between two planes interpolate each source row across once and mix rows
// (scale_simd.h), and the opaque nearest copy gathers rows through a column table; both give the
// references' pixels.
void SmoothStretchPlain16Reference(const ScaleArgs& a);
void SmoothStretchPlain32Reference(const ScaleArgs& a);

}  // namespace blit
