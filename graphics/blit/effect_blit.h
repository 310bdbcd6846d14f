// The effect blits: fourteen draw modes of a source rectangle at a point, at the same size, each
// followed by a report of the changed rectangle to the destination (ISurface::OnDrawn).
//
// Every routine takes (destination, source, point, source rectangle, clip rectangle, opacity,
// effect parameter); the parameter is the progress 0..1024 (modes 2-9), the blur size (10), the
// block size (11) or the amplitude (12, 13). Random effects seed their generator from the
// millisecond clock, or from SetEffectRandomSeed (effect_rows.h) in tests.
#pragma once

#include "graphics/surface/surface.h"
#include "platform/types.h"

enum EffectBlitMode : int {
    Blend = 0,
    Blend2 = 1,
    Rotate = 2,
    Rotate2 = 3,
    RuleBlend = 4,
    BlindsHorizontal = 5,
    BlindsVertical = 6,
    DissolvePatternA = 7,
    DissolvePatternB = 8,
    DissolveRandom = 9,
    Blur = 10,
    Mosaic = 11,
    Scatter = 12,
    Streak = 13,
};

// Draws in the mode and reports; a mode outside 0..13 draws and reports nothing. The caller
// passes non-null surfaces and pointers.
void EffectBlit(int mode, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                const RECT* clip, int opacity, int parameter);

// The rectangle a plain same-size blit of these arguments touches (CalcBltRect).
void GetBlitDestRect(RECT* out, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                     const RECT* clip, int opacity, int parameter);
// The blit's rectangle cut to the source surface, then moved by -n/2 and made n wider and higher
// (n taken as 0 when negative), then clipped by the clip and the destination: it covers every
// draw of the blur.
void GetBlurDestRect(RECT* out, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                     const RECT* clip, int opacity, int n);

void BlindsBlitHorizontal(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                          int opacity, int progress);
void BlindsBlitVertical(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                        int opacity, int progress);
void BlurBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int n);

void DissolveBlitPatternA(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                          int opacity, int progress);
void DissolveBlitPatternB(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                          int opacity, int progress);
void DissolveBlitRandom(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                        int opacity, int progress);

// These three report on their own.
void MosaicBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                int blockSize);
void ScatterBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                 int amplitude);
void StreakBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                int amplitude);
