// The draw operations of the surface facade on plain ISurface pointers, so that the transitions,
// which sit below the facade, draw exactly as CSurface does. Rectangles are four ints passed by
// value; a rectangle whose right or bottom is negative, or not greater than its left or top, makes
// the draw do nothing. Opacity 256 and above draws opaque, 0 and below draws nothing.
#pragma once

#include "platform/types.h"

class ISurface;

// Right and bottom not negative and greater than left and top.
constexpr bool IsDrawRect(const RECT& r) { return r.right >= 0 && r.bottom >= 0 && r.right > r.left && r.bottom > r.top; }

// The whole surface (0, 0, width, height).
RECT WholeRect(ISurface* surface);
bool SameSize(const RECT& a, const RECT& b);

// CSurface::BltRectClip: the source rectangle at (x, y) within the clip rectangle, reported
// through OnDrawn.
void DrawBltRectClip(ISurface* destination, ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity);
// CSurface::BltRect: the same, clipped to the destination only.
void DrawBltRect(ISurface* destination, ISurface* source, int x, int y, RECT srcRect, int opacity);

// CSurface::StretchBlt: equal sizes draw unscaled; otherwise bilinear when the source's
// m_SmoothStretch is set, else nearest; the scaled draws report the intersection of the
// destination and clip rectangles through OnStretchDrawn.
void DrawStretchBlt(ISurface* destination, ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity);
// CSurface::StretchBltNoClip: the same with the whole destination as clip.
void DrawStretchBltNoClip(ISurface* destination, ISurface* source, RECT destRect, RECT srcRect, int opacity);

// CSurface::_StretchBltNearest / _StretchBltSmooth: the scaled draw, then its report.
void DrawStretchNearest(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                        const RECT* clip, int opacity, int parameter);
void DrawStretchSmooth(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                       const RECT* clip, int opacity, int parameter);
