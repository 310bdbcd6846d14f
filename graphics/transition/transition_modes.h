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
// generator is made for the call (seeded from the time) unless one is given.
void DissolveRandomTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                              const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                              int progress, CRandom* random = nullptr);
