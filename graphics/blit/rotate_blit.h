// Rotated blits: a source rectangle turned about its centre by progress / 1024 of a turn, nearest
// pixel, onto a destination.
#pragma once

#include "graphics/surface/surface.h"
#include "platform/types.h"

class CRotateBlitter {
public:
    CRotateBlitter(int offsetX = 0, int offsetY = 0) : m_OffsetX(offsetX), m_OffsetY(offsetY) {}

    // The seven arguments of the effect routines; the progress is clamped to 0..1023. Reports nothing.
    void RotateBlit(ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                    const RECT* clip, int opacity, int progress) const;
    // The rectangle that holds every pixel RotateBlit draws for these arguments, with a margin of
    // 2 left and above and 3 right and below; not clipped.
    void CalcRotatedBltRect(RECT* out, ISurface* destination, ISurface* source, const POINT* point,
                            const RECT* srcRect, const RECT* clip, int opacity, int progress) const;

private:
    int m_OffsetX;
    int m_OffsetY;
};

// Clips a destination rectangle and the source rectangle that maps onto it proportionally,
// against the clip rectangle and both surfaces. Rectangles of 1 pixel or less across become
// empty and the call ends there.
void ClipStretchRects(ISurface* destination, ISurface* source, RECT* destRect, RECT* srcRect, const RECT* clip);

// The mode dispatchers; walk is the bounding box cut by ClipStretchRects.
void RotateBlitPlain(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* walk, int opacity,
                     int progress, int offsetX = 0, int offsetY = 0);
void RotateBlitKey(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* walk, int opacity,
                   int progress, int offsetX = 0, int offsetY = 0);
void RotateBlitAlpha(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* walk, int opacity,
                     int progress, int offsetX = 0, int offsetY = 0);
void RotateBlitAlphaToAlpha(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* walk,
                            int opacity, int progress, int offsetX = 0, int offsetY = 0);
