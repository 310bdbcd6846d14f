// The transitions composed of blits and effect blits: blinds and band wipes (modes 3 to 14), the
// fading dissolves (18 to 20) and the mosaic, scatter and streak (21, 22, 31 to 34).
#include <algorithm>

#include "graphics/blit/blend_blit.h"
#include "graphics/blit/effect_blit.h"
#include "graphics/surface/clip_rect.h"
#include "graphics/surface/surface.h"
#include "graphics/transition/transition_modes.h"

namespace {

// Guards the transitions below: the null tests come first, so no depth is asked of a missing
// surface, and a false answer makes the caller return without drawing.
bool SameDepths(ISurface* d, ISurface* o, ISurface* n)
{
    return d != nullptr && o != nullptr && n != nullptr && o->GetBpp() == d->GetBpp() && n->GetBpp() == d->GetBpp();
}

RECT AreaOf(const POINT* p, const SIZE* size) { return RECT{p->x, p->y, p->x + size->cx, p->y + size->cy}; }

// A same-size blit at opacity with its report.
void Blit(ISurface* d, ISurface* s, int x, int y, RECT rect, const RECT* clip, int opacity)
{
    const POINT point{x, y};
    _Blt(d, s, &point, &rect, clip, opacity, 0);
}

void ReportDrawn(ISurface* d, ISurface* s, const POINT* point, const RECT* rect, const RECT* clip, int opacity, int parameter)
{
    RECT changed;
    CalcBltRect(&changed, d, s, point, rect, clip, opacity, parameter);
    d->OnDrawn(s, point, rect, clip, opacity, parameter, changed);
}

using EffectRoutine = void (*)(ISurface*, ISurface*, const POINT*, const RECT*, const RECT*, int, int);

// The old area opaque, then the new area through an effect routine; reports the new area.
void OldThenEffect(EffectRoutine effect, ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op,
                   const POINT* np, const SIZE* size, const RECT* clip, int opacity, int progress)
{
    // The whole old area is redrawn on each call, so the effect works over the old picture and not
    // over the previous step's result.
    Blit(d, o, dp->x, dp->y, AreaOf(op, size), clip, 256);
    const RECT rect = AreaOf(np, size);
    effect(d, n, dp, &rect, clip, opacity, progress);
    ReportDrawn(d, n, dp, &rect, clip, opacity, progress);
}

}  // namespace

void DissolveFadeTransition(int effectMode, ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op,
                            const POINT* np, const SIZE* size, const RECT* clip, int progress)
{
    if (!SameDepths(d, o, n)) return;
    const int p = ClampTransitionProgress(progress);
    // Modes 7 and 8 pick the fixed patterns and any other value the random one. Progress drives
    // both the pattern and the opacity, so at 512 the new pixels go on at 128 of 256.
    const EffectRoutine effect = effectMode == 7 ? DissolveBlitPatternA : effectMode == 8 ? DissolveBlitPatternB : DissolveBlitRandom;
    OldThenEffect(effect, d, o, n, dp, op, np, size, clip, p >> 2, p);
}

// Splits the area into bands of 32 lines and shows the new picture from the top of each band, the
// old one in the rest. At progress 512 lines is 16, so a band holds 16 new lines above 16 old
// ones. The two strips of a band do not overlap and are opaque, so no pass of the old picture is
// needed first.
void BlindsDownTransition(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np,
                          const SIZE* size, const RECT* clip, int progress)
{
    if (!SameDepths(d, o, n)) return;
    const int p = ClampTransitionProgress(progress);
    const int lines = p >> 5;
    const int w = size->cx;
    // The last band is not cut to the area's height; the clip and the surfaces limit it.
    for (int k = 0; dp->y + 32 * k < dp->y + size->cy; ++k) {
        const int top = dp->y + 32 * k;
        Blit(d, n, dp->x, top, RECT{np->x, np->y + 32 * k, np->x + w, np->y + 32 * k + lines}, clip, 256);
        Blit(d, o, dp->x, top + lines, RECT{op->x, op->y + 32 * k + lines, op->x + w, op->y + 32 * k + 32}, clip, 256);
    }
}

// The new lines are translucent here, so the old picture has to lie under the whole area first,
// unlike in BlindsDownTransition.
void BlindsDownFadeTransition(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np,
                              const SIZE* size, const RECT* clip, int progress)
{
    if (!SameDepths(d, o, n)) return;
    const int p = ClampTransitionProgress(progress);
    OldThenEffect(BlindsBlitHorizontal, d, o, n, dp, op, np, size, clip, p >> 2, p);
}

// Shares the path of the fading form and differs only in the opacity, fixed at 256.
void BlindsRightTransition(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np,
                           const SIZE* size, const RECT* clip, int progress)
{
    if (!SameDepths(d, o, n)) return;
    const int p = ClampTransitionProgress(progress);
    OldThenEffect(BlindsBlitVertical, d, o, n, dp, op, np, size, clip, 256, p);
}

void BlindsRightFadeTransition(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np,
                               const SIZE* size, const RECT* clip, int progress)
{
    if (!SameDepths(d, o, n)) return;
    const int p = ClampTransitionProgress(progress);
    OldThenEffect(BlindsBlitVertical, d, o, n, dp, op, np, size, clip, p >> 2, p);
}

// Uncovers the source in strips, one per band, beginning at the edge the direction starts from.
// Source and destination get the same offset, so the picture stays in place while it is uncovered.
void BandWipeBlit(BandWipeDirection direction, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect,
                  const RECT* clip, int opacity, int progress)
{
    const bool vertical = direction == BandWipeDirection::Down || direction == BandWipeDirection::Up;
    const int extent = vertical ? srcRect->bottom - srcRect->top : srcRect->right - srcRect->left;
    // A shorter extent would make the band 0 and the division below impossible; it draws no strip
    // and goes straight to the report.
    if (extent > 15) {
        const int band = extent >> 4;
        // Each later band lags by 4, and the second term makes up for that, so at 1024 the last
        // band is full too. For extent 160 the band is 10 and the full reach 74; at 512 it is 37,
        // so seven bands are full, the next three show 9, 5 and 1 lines or columns, and the rest
        // nothing.
        int reach = progress * (band + (4 * extent) / band) / 1024;
        for (int start = 0; start < extent; start += band) {
            if (reach <= 0) break;
            const int n = std::min(band, reach);
            RECT rect = *srcRect;
            int x = point->x, y = point->y;
            switch (direction) {
            case BandWipeDirection::Down:
                y = point->y + start;
                rect.top = srcRect->top + start;
                rect.bottom = rect.top + n;
                break;
            case BandWipeDirection::Up:
                // The strip grows from the far edge: with extent 160, start 10 and n 4 it covers
                // offsets 146 to 149 in both the source and the destination.
                y = point->y + extent - n - start;
                rect.top = srcRect->bottom - start - n;
                rect.bottom = srcRect->bottom - start;
                break;
            case BandWipeDirection::Right:
                x = point->x + start;
                rect.left = srcRect->left + start;
                rect.right = rect.left + n;
                break;
            case BandWipeDirection::Left:
                x = point->x + extent - n - start;
                rect.left = srcRect->right - start - n;
                rect.right = srcRect->right - start;
                break;
            }
            Blit(d, s, x, y, rect, clip, opacity);
            reach -= 4;
        }
    }
    ReportDrawn(d, s, point, srcRect, clip, opacity, progress);
}

void BandWipeTransition(BandWipeDirection direction, bool fade, ISurface* d, ISurface* o, ISurface* n,
                        const POINT* dp, const POINT* op, const POINT* np, const SIZE* size, const RECT* clip,
                        int progress)
{
    if (!SameDepths(d, o, n)) return;
    const int p = ClampTransitionProgress(progress);
    // Strips that are not yet uncovered rely on this pass to show the old picture, and fading
    // strips blend over it.
    Blit(d, o, dp->x, dp->y, AreaOf(op, size), clip, 256);
    const RECT rect = AreaOf(np, size);
    BandWipeBlit(direction, d, n, dp, &rect, clip, fade ? p >> 2 : 256, p);
}

void DistortTransition(int mode, ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op,
                       const POINT* np, const SIZE* size, const RECT* clip, int progress)
{
    if (!SameDepths(d, o, n)) return;
    const EffectRoutine effect = mode == 21 || mode == 22 ? MosaicBlit : mode == 31 || mode == 32 ? ScatterBlit : StreakBlit;
    const RECT oldRect = AreaOf(op, size), newRect = AreaOf(np, size);
    if (mode == 21 || mode == 31 || mode == 33) {
        // Swap: the old picture more and more distorted, the new one from half-way, settling.
        const int p = progress;
        // Strength climbs up to the swap and falls after it, so the picture changes at the
        // strongest distortion: mode 21 has 63 at progress 511 and 64 at 512. Progress is taken
        // unclamped, as the branches below cover values outside the range.
        auto strength = [mode](int q) { return mode == 21 ? q >> 3 : mode == 31 ? q / 4 : q / 2; };
        if (p < 0) {
            effect(d, o, dp, &oldRect, clip, 256, 0);
        } else if (p < 512) {
            effect(d, o, dp, &oldRect, clip, 256, strength(p));
        } else if (p < 1023) {
            effect(d, n, dp, &newRect, clip, 256, strength(1024 - p));
        } else {
            effect(d, n, dp, &newRect, clip, 256, 0);
        }
        return;
    }
    // Fade: the old picture distorted more and more, the new one fading in over it and settling.
    const int p = ClampTransitionProgress(progress);
    int oldStrength, newOpacity, newStrength;
    if (mode == 22) {
        // This opacity climbs three times as steeply as in the other fades: -256 at 0, 128 at 512
        // and 512 at 1024, handed on as computed.
        oldStrength = p >> 3, newOpacity = (p >> 2) + (p >> 1) - 256, newStrength = (1024 - p) >> 3;
    } else if (mode == 32) {
        oldStrength = p / 8, newOpacity = p >> 2, newStrength = (1024 - p) / 8;
    } else {
        oldStrength = p / 4, newOpacity = p >> 2, newStrength = (1024 - p) / 4;
    }
    // The old picture must go first and opaque, since the new one is blended over it at
    // newOpacity.
    effect(d, o, dp, &oldRect, clip, 256, oldStrength);
    effect(d, n, dp, &newRect, clip, newOpacity, newStrength);
}
