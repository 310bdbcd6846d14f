// Same-size blits between surfaces: the opaque copy, opacity blends, colour keys and alpha planes,
// onto destinations with or without an alpha plane of their own.
//
// BlendBlt clips and picks one routine by the source's mode, the destination's mode, the opacity,
// the source's depth and the CPU path (GetCpuFlags() & 3: 0 the table path, 1 the Mmx members,
// 2 and 3 the Sse members; the Mmx and Sse members run the same vector kernels, see cpu_path.h).
// Where the two rectangles share bytes (a blit within one surface) the vector path runs its scalar
// references, which read each pixel after drawing the ones before it. Source and destination must
// share one depth: a blit between two depths draws nothing, since the routines address both
// surfaces with the source's pixel size.
//
// Every routine below BlendBlt takes (destination, source, destination rectangle, source
// rectangle, opacity, parameter): already clipped, width and height from the destination
// rectangle, only left and top of the source rectangle read, the parameter read by none. Each locks
// the destination, then the source, and unlocks them in the other order; a failed lock, a missing
// pixel pointer or a rectangle outside a surface draws nothing.
#pragma once

#include "graphics/surface/surface.h"
#include "platform/types.h"

// Clips copies of the point and rectangle with ClipBltRect and draws; reports nothing.
void BlendBlt(ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip,
              int opacity, int parameter);
// BlendBlt, then the destination's OnDrawn with the rectangle CalcBltRect gives (also when empty).
void _Blt(ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip,
          int opacity, int parameter);

using BlendBlitRoutine = void (*)(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                                  int opacity, int parameter);

// The routine BlendBlt calls for these surfaces at this opacity (already clamped) and CPU path;
// null when it draws nothing.
BlendBlitRoutine ChooseBlendBlit(ISurface* destination, ISurface* source, int opacity);

void BlendBlitCopy(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);

void BlendBlitPlain15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain15Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain16Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain24Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain32Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain15Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain16Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain24Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitPlain32Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);

void BlendBlitKey15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitKey16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitKey24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitKey32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);

void BlendBlitAlpha15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha15Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha16Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha24Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha32Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha15Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha16Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha24Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlpha32Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);

// Onto a destination with an alpha plane.
void BlendBlitPlainToAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitKeyToAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlphaToAlpha15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlphaToAlpha16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlphaToAlpha24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);
void BlendBlitAlphaToAlpha32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, int parameter);

// The per-depth rows of BlendBlitPlainToAlpha and BlendBlitKeyToAlpha on raw planes (first rows of
// the surfaces, rectangles in surface coordinates).
void PlainToAlphaRect15(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const RECT* dr, const RECT* sr, int dstPitch,
                        int srcPitch, int dstAlphaPitch, int opacity);
void PlainToAlphaRect16(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const RECT* dr, const RECT* sr, int dstPitch,
                        int srcPitch, int dstAlphaPitch, int opacity);
void PlainToAlphaRect24(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const RECT* dr, const RECT* sr, int dstPitch,
                        int srcPitch, int dstAlphaPitch, int opacity);
void PlainToAlphaRect32(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const RECT* dr, const RECT* sr, int dstPitch,
                        int srcPitch, int dstAlphaPitch, int opacity);
// The key in the depth's form: Rgb888To555/565 for 15/16, the low 24 bits for 24, the whole
// 0x00RRGGBB value (compared with the whole pixel) for 32.
void KeyToAlphaRect15(BYTE* dst, const BYTE* src, BYTE* dstAlpha, DWORD key, const RECT* dr, const RECT* sr,
                      int dstPitch, int srcPitch, int dstAlphaPitch, int opacity);
void KeyToAlphaRect16(BYTE* dst, const BYTE* src, BYTE* dstAlpha, DWORD key, const RECT* dr, const RECT* sr,
                      int dstPitch, int srcPitch, int dstAlphaPitch, int opacity);
void KeyToAlphaRect24(BYTE* dst, const BYTE* src, BYTE* dstAlpha, DWORD key, const RECT* dr, const RECT* sr,
                      int dstPitch, int srcPitch, int dstAlphaPitch, int opacity);
void KeyToAlphaRect32(BYTE* dst, const BYTE* src, BYTE* dstAlpha, DWORD key, const RECT* dr, const RECT* sr,
                      int dstPitch, int srcPitch, int dstAlphaPitch, int opacity);
