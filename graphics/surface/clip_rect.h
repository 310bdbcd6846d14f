// Clipping of a same-size blit: a source rectangle drawn at a point, cut by a clip rectangle, the
// source surface and the destination surface, the point and the rectangle's edges moving together
// so that the picture never shifts.
#pragma once

#include "platform/types.h"

class ISurface;

// Clips in place. A clip whose right or bottom is negative, or a blit that misses, leaves the
// rectangle empty (0, 0, 0, 0); the point is then meaningless.
void ClipBltRect(ISurface* destination, ISurface* source, POINT* point, RECT* srcRect, const RECT* clip);

// The destination rectangle the same blit touches after clipping, or (0, 0, 0, 0) when it touches
// nothing (also for a null surface or argument). Opacity and parameter do not change it.
void CalcBltRect(RECT* out, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                 const RECT* clip, int opacity, int parameter);

// The same query in the argument form of the effect routines.
RECT GetBltDestRect(ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip,
                    int opacity, int parameter);
