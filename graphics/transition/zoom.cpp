// The zoom transitions, modes 23 to 30: one picture stretched into a rectangle that grows or
// shrinks about the centre of the area, the other drawn in place.
#include <cmath>

#include "graphics/compose/draw/surface_draw.h"
#include "graphics/transition/transition_modes.h"

namespace {

// The tween curves the zooms move along, over 1024 steps, computed as the counters compute them:
// exact at both ends, truncated toward zero between.
constexpr int kSteps = 1024;

// Square of t: accelerating from start, or (mirrored) decelerating into end.
int QuadCurve(int start, int end, bool mirrored, int t)
{
    if (t <= 0) return start;
    if (t >= kSteps) return end;
    const double factor = mirrored ? static_cast<double>(start - end) / (kSteps * kSteps)
                                   : static_cast<double>(end - start) / (kSteps * kSteps);
    const int base = mirrored ? end : start;
    const int u = mirrored ? kSteps - t : t;
    return static_cast<int>(static_cast<double>(u * u) * factor + base);
}

// Quarter sine: decelerating into end, or (mirrored) accelerating from start.
int SineCurve(int start, int end, bool mirrored, int t)
{
    if (t <= 0) return start;
    if (t >= kSteps) return end;
    const int u = mirrored ? kSteps - t : t;
    const double x = std::sin(u * 90.0 / kSteps * 0.017453292519943295);
    return mirrored ? static_cast<int>(x * (start - end) + end) : static_cast<int>(x * (end - start) + start);
}

}  // namespace

int ZoomExtent(int mode, int extent, int progress)
{
    const int p = ClampTransitionProgress(progress);
    switch (mode) {
    case 23:
    case 27: return QuadCurve(0, extent, true, p);               // 0 -> W, decelerating
    case 24:
    case 28: return SineCurve(extent, 0, true, p);               // W cos(90 p / 1024)
    case 25:
    case 29: return QuadCurve(extent, 2 * extent, false, p);     // W -> 2W, accelerating
    case 26:
    case 30: return QuadCurve(2 * extent, extent, true, p);      // 2W -> W, decelerating
    default: return extent;
    }
}

void ZoomTransition(int mode, ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np,
                    const SIZE* size, const RECT* clip, int progress)
{
    const int p = ClampTransitionProgress(progress);
    const int W = size->cx, H = size->cy;
    const int cw = ZoomExtent(mode, W, p), ch = ZoomExtent(mode, H, p);
    const int left = dp->x + (W - cw) / 2, top = dp->y + (H - ch) / 2;
    const RECT centred{left, top, left + cw, top + ch};
    const RECT oldRect{op->x, op->y, op->x + W, op->y + H};
    const RECT newRect{np->x, np->y, np->x + W, np->y + H};
    auto full = [&](ISurface* picture, const RECT& rect) { DrawBltRectClip(d, picture, dp->x, dp->y, rect, *clip, 256); };
    auto stretched = [&](ISurface* picture, const RECT& rect, int opacity) { DrawStretchBlt(d, picture, centred, rect, *clip, opacity); };

    switch (mode) {
    case 23:
        full(o, oldRect);
        stretched(n, newRect, 256);
        break;
    case 24:
        full(n, newRect);
        stretched(o, oldRect, 256);
        break;
    case 25:
        if (p == 1024) {
            full(n, newRect);
        } else {
            stretched(o, oldRect, 256);
        }
        break;
    case 26:
        if (p == 0) {
            full(o, oldRect);
        } else {
            stretched(n, newRect, 256);
        }
        break;
    case 27:
        full(o, oldRect);
        stretched(n, newRect, (p >> 3) + (p >> 2));
        break;
    case 28:
        full(n, newRect);
        stretched(o, oldRect, 384 - (p >> 3) - (p >> 2));
        break;
    case 29:
        // The new picture is limited by the destination only, not by the clip.
        stretched(o, oldRect, 256);
        DrawBltRect(d, n, dp->x, dp->y, newRect, p >> 2);
        break;
    case 30:
        full(o, oldRect);
        DrawStretchBltNoClip(d, n, centred, newRect, p >> 2);
        break;
    default:
        break;
    }
}
