/*
 * Draws one surface onto another, unscaled through _Blt or scaled through the stretch blitters.
 * Null surfaces and unusable rectangles are turned away before any drawing in the Blt-named
 * functions, which take rectangles by value and pass on the addresses of their copies.
 * DrawStretchBltNoClip supplies a clip and goes through DrawStretchBlt, which picks the unscaled,
 * nearest or smooth path. The two scaled paths end in ReportStretch, so the destination hears of
 * the draw after its pixels are done.
 */
#include "graphics/compose/draw/surface_draw.h"

#include "graphics/blit/blend_blit.h"
#include "graphics/blit/stretch_blit.h"
#include "graphics/surface/surface.h"
#include "platform/user/rect.h"

// Dereferences the surface, so callers test it for null first.
RECT WholeRect(ISurface* surface)
{
    int width = 0, height = 0;
    surface->GetDimensions(&width, &height);
    return RECT{0, 0, width, height};
}

// Compares width and height only: (0, 0, 10, 10) and (5, 5, 15, 15) are the same size.
bool SameSize(const RECT& a, const RECT& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

void DrawBltRectClip(ISurface* destination, ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity)
{
    if (destination == nullptr || source == nullptr || !IsDrawRect(srcRect) || !IsDrawRect(clip)) return;
    const POINT point{x, y};
    _Blt(destination, source, &point, &srcRect, &clip, opacity, 0);
}

void DrawBltRect(ISurface* destination, ISurface* source, int x, int y, RECT srcRect, int opacity)
{
    if (destination == nullptr || source == nullptr || !IsDrawRect(srcRect)) return;
    const POINT point{x, y};
    const RECT clip = WholeRect(destination);
    _Blt(destination, source, &point, &srcRect, &clip, opacity, 0);
}

namespace {

// Passes on the part of the destination rectangle inside the clip: (0, 0, 100, 50) with clip (20,
// 10, 200, 40) gives (20, 10, 100, 40). The stretch blitters return no result, so the report does
// not depend on whether they drew.
void ReportStretch(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                   const RECT* clip, int opacity, int parameter)
{
    RECT changed;
    IntersectRect(&changed, destRect, clip);
    destination->OnStretchDrawn(source, destRect, srcRect, clip, opacity, parameter, changed);
}

}  // namespace

// Unlike StretchBlit, this needs a non-null destination, because the report is a call on it.
void DrawStretchNearest(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                        const RECT* clip, int opacity, int parameter)
{
    StretchBlit(destination, source, destRect, srcRect, clip, opacity, parameter);
    ReportStretch(destination, source, destRect, srcRect, clip, opacity, parameter);
}

void DrawStretchSmooth(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                       const RECT* clip, int opacity, int parameter)
{
    SmoothStretchBlit(destination, source, destRect, srcRect, clip, opacity, parameter);
    ReportStretch(destination, source, destRect, srcRect, clip, opacity, parameter);
}

void DrawStretchBlt(ISurface* destination, ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity)
{
    if (destination == nullptr || source == nullptr) return;
    if (!IsDrawRect(destRect) || !IsDrawRect(srcRect) || !IsDrawRect(clip)) return;
    // With equal sizes there is nothing to scale, and the top left corner is enough to place the
    // source.
    if (SameSize(destRect, srcRect)) {
        const POINT point{destRect.left, destRect.top};
        _Blt(destination, source, &point, &srcRect, &clip, opacity, 0);
        return;
    }
    // The choice of filter belongs to the source surface, not to the call.
    if (source->m_SmoothStretch) {
        DrawStretchSmooth(destination, source, &destRect, &srcRect, &clip, opacity, 0);
    } else {
        DrawStretchNearest(destination, source, &destRect, &srcRect, &clip, opacity, 0);
    }
}

void DrawStretchBltNoClip(ISurface* destination, ISurface* source, RECT destRect, RECT srcRect, int opacity)
{
    // Has to come before WholeRect, which reads the destination while the arguments are built,
    // ahead of DrawStretchBlt's own test.
    if (destination == nullptr || source == nullptr) return;
    DrawStretchBlt(destination, source, destRect, srcRect, WholeRect(destination), opacity);
}
