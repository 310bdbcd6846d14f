/*
 * Cuts a same-size blit down to the part that the clip, the source and the destination have in
 * common; nothing is drawn here. Both ClipBltRect and CalcBltRect load their arguments into a Blit
 * and run Clip on it. They differ in what they hand back: the first the moved point and source
 * rectangle to draw with, the second the destination rectangle that would be touched.
 */
#include "graphics/surface/clip_rect.h"

#include "graphics/surface/surface.h"

namespace {

// The clipping steps on a point, a source rectangle and the destination's right and bottom; false
// when nothing is left. Arithmetic is 64-bit so that far-off points cannot wrap.
struct Blit {
    // Once Clip has computed right and bottom, right - x equals r - l and bottom - y equals b - t.
    // Every later step moves a source edge and its destination edge by the same amount to keep
    // this true.
    long long x, y, l, t, r, b, right, bottom;
};

bool Clip(ISurface* destination, ISurface* source, Blit& s, const RECT& clip)
{
    if (clip.right < 0 || clip.bottom < 0) return false;
    s.right = s.x + (s.r - s.l);
    s.bottom = s.y + (s.b - s.t);

    // Example: source columns 0 to 100 drawn at x = -20 with clip.left 0 give l = 20 and x = 0,
    // while right stays 80, so both sides are 80 wide.
    if (s.x < clip.left) { s.l += clip.left - s.x; s.x = clip.left; }
    if (s.y < clip.top) { s.t += clip.top - s.y; s.y = clip.top; }
    if (s.right > clip.right) { s.r -= s.right - clip.right; s.right = clip.right; }
    if (s.bottom > clip.bottom) { s.b -= s.bottom - clip.bottom; s.bottom = clip.bottom; }

    int sw = 0, sh = 0;
    source->GetDimensions(&sw, &sh);
    // A source rectangle may begin outside the source. With l = -5 at x = 10, x moves to 15, so
    // the missing columns are skipped and the picture stays in place.
    if (s.l < 0) { s.x -= s.l; s.l = 0; }
    if (s.t < 0) { s.y -= s.t; s.t = 0; }
    if (s.r > sw) { s.right -= s.r - sw; s.r = sw; }
    if (s.b > sh) { s.bottom -= s.b - sh; s.b = sh; }

    int dw = 0, dh = 0;
    destination->GetDimensions(&dw, &dh);
    // The clip may reach past the destination, so the surface's own edges are applied as well.
    if (s.x < 0) { s.l -= s.x; s.x = 0; }
    if (s.y < 0) { s.t -= s.y; s.y = 0; }
    if (s.right > dw) { s.r -= s.right - dw; s.right = dw; }
    if (s.bottom > dh) { s.b -= s.bottom - dh; s.bottom = dh; }

    // Equality passes, so a remainder of zero width or height still returns true.
    return s.r >= s.l && s.b >= s.t;
}

Blit FromArgs(const POINT& point, const RECT& rect)
{
    return Blit{point.x, point.y, rect.left, rect.top, rect.right, rect.bottom, 0, 0};
}

}  // namespace

void ClipBltRect(ISurface* destination, ISurface* source, POINT* point, RECT* srcRect, const RECT* clip)
{
    if (point == nullptr || srcRect == nullptr) return;
    Blit s = FromArgs(*point, *srcRect);
    if (destination == nullptr || source == nullptr || clip == nullptr || !Clip(destination, source, s, *clip)) {
        *srcRect = RECT{0, 0, 0, 0};
        return;
    }
    // Every clipped value lies between an input and a surface or clip edge, so it fits again.
    *point = POINT{static_cast<LONG>(s.x), static_cast<LONG>(s.y)};
    *srcRect = RECT{static_cast<LONG>(s.l), static_cast<LONG>(s.t), static_cast<LONG>(s.r), static_cast<LONG>(s.b)};
}

void CalcBltRect(RECT* out, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                 const RECT* clip, int, int)
{
    if (out == nullptr) return;
    *out = RECT{0, 0, 0, 0};
    if (destination == nullptr || source == nullptr || point == nullptr || srcRect == nullptr || clip == nullptr) return;
    Blit s = FromArgs(*point, *srcRect);
    if (!Clip(destination, source, s, *clip)) return;
    // Drops the remainders without area that Clip lets through, so a result other than (0, 0, 0,
    // 0) covers at least one pixel.
    if (s.r - s.l <= 0 || s.b - s.t <= 0 || s.right - s.x <= 0 || s.bottom - s.y <= 0) return;
    *out = RECT{static_cast<LONG>(s.x), static_cast<LONG>(s.y), static_cast<LONG>(s.right), static_cast<LONG>(s.bottom)};
}

RECT GetBltDestRect(ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip,
                    int opacity, int parameter)
{
    RECT out;
    CalcBltRect(&out, destination, source, point, srcRect, clip, opacity, parameter);
    return out;
}
