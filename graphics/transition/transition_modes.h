// The routines behind the transition modes (see transition.h for the shared arguments). They are
// reached through TransitionBlit; tests call them directly.
#pragma once

#include "graphics/transition/transition.h"

class CRandom;

// Mode -1: the whole destination white (no test of the pictures).
void FillWhiteTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);

// Mode 1: per pixel the old and the new picture mixed at the progress; the table path when
// GetCpuFlags() & 3 is 0, else the lane formula.
void CrossFadeBlit(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint, const POINT* oldPoint,
                   const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);

// The 4 x 4 threshold tables of the ordered dissolves, indexed by 4 * row + column, and the offset
// below its threshold at which a cell turns new.
struct DissolvePattern {
    int thresholds[16];
    int offset;
};
extern const DissolvePattern kDissolvePatternA;
extern const DissolvePattern kDissolvePatternB;

// Modes 15 and 16: each pixel old or new by its cell, anchored at the destination point as passed.
void DissolvePatternTransition(const DissolvePattern& pattern, ISurface* destination, ISurface* old, ISurface* neu,
                               const POINT* destPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,
                               const RECT* clip, int progress);
// Mode 17: 2 x 2 blocks, each new when the progress reaches a random number below 1024. The
// generator is made for the call (seeded from the time, or the effect blits' test seed) unless one
// is given.
void DissolveRandomTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                              const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                              int progress, CRandom* random = nullptr);

// Modes 18 to 20: the old picture opaque, then the new one through the dissolve effect blit of
// effectMode (7, 8 or 9) at opacity p >> 2; reports the new area.
void DissolveFadeTransition(int effectMode, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                            const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                            int progress);

// Modes 3 and 9: 32-line bands showing their top p >> 5 lines from the new picture.
void BlindsDownTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                          const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);
void BlindsDownFadeTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                              const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                              int progress);
// Modes 4 and 10: 32-column bands showing their first p >> 5 columns from the new picture.
void BlindsRightTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                           const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);
void BlindsRightFadeTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                               const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                               int progress);

enum class BandWipeDirection { Down, Up, Right, Left };
// The new picture in staggered bands growing from their leading edges; reports the whole source
// rectangle's destination rectangle.
void BandWipeBlit(BandWipeDirection direction, ISurface* destination, ISurface* source, const POINT* point,
                  const RECT* srcRect, const RECT* clip, int opacity, int progress);
// Modes 5 to 8 (opaque) and 11 to 14 (fade): the old picture, then the band wipe of the new one.
void BandWipeTransition(BandWipeDirection direction, bool fade, ISurface* destination, ISurface* old, ISurface* neu,
                        const POINT* destPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,
                        const RECT* clip, int progress);

// Modes 23 to 30: one picture stretched into a rectangle growing or shrinking about the centre.
void ZoomTransition(int mode, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                    const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);
// The size of the zoomed picture along an extent of the area (width or height) at a progress, for
// the zoom modes 23 to 30 (the fading forms use the curves of their opaque forms).
int ZoomExtent(int mode, int extent, int progress);

// Modes 21, 22 and 31 to 34: the mosaic, scatter and streak effect blits with strengths that follow
// the progress.
void DistortTransition(int mode, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                       const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);

class CRuleImage;
// Mode 2: per pixel old and new mixed at the weight of the mask byte (anchored at the destination
// point as passed) and the rule image's softness. Nothing without a mask, for unequal depths, or
// for a destination with a colour key or alpha plane.
void RuleTransition(const CRuleImage* rule, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                    const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);
