// The effect-blit dispatcher and the effects drawn between surfaces (effect_blit.h).
#include "graphics/blit/effect_blit.h"

#include <algorithm>

#include "graphics/blit/blend_blit.h"
#include "graphics/blit/effect_rows.h"
#include "graphics/blit/rotate_blit.h"
#include "graphics/blit/surface_access.h"
#include "graphics/surface/clip_rect.h"
#include "graphics/transition/rule/rule_blend.h"

using namespace blit;

namespace {

// Saturates instead of wrapping: callers add their offsets in 64 bits, and an edge past the LONG
// range has to stay at that end rather than change sign.
LONG ClampLong(long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

// Clips copies of the point and the rectangle and fills the effect arguments of two locked
// surfaces of one depth; false when nothing is left to draw.
bool PrepareEffect(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                   EffectArgs& a)
{
    // ClipBltRect works on these copies, because the caller's point is needed again for the anchor
    // below and its rectangle for the report after the draw.
    POINT p = *point;
    RECT r = *srcRect;
    ClipBltRect(d, s, &p, &r, clip);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return false;
    a.dst = d->GetBits();
    a.src = s->GetBits();
    if (a.dst == nullptr || a.src == nullptr) return false;
    a.dstPitch = d->GetPitch();
    a.srcPitch = s->GetPitch();
    a.point = p;
    a.srcRect = r;
    // The point before clipping. The mosaic counts its grid lines from here, so a blit that loses
    // its left or top part to the clip keeps its block edges where the full blit has them.
    a.anchor = *point;
    // Scatter and streak write to columns beside the clipped rectangle, so they need the clip and
    // the destination width to bound each write, and the source width to bound each read.
    a.clip = *clip;
    d->GetDimensions(&a.dstWidth, &a.dstHeight);
    s->GetDimensions(&a.srcWidth, &a.srcHeight);
    a.opacity = ClampOpacity(opacity);
    return true;
}

// Runs work(args, depth) on a plain source of the destination's depth with both surfaces locked.
template <class Work>
void RunPlainEffect(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                    Work work)
{
    if (d == nullptr || s == nullptr || point == nullptr || srcRect == nullptr || clip == nullptr) return;
    // The work addresses both surfaces with one pixel size, hence the equal depth; a depth with no
    // pixel size stops here too. A source in another mode than plain draws nothing, but the
    // callers' reports still go out.
    if (BlitKindMode(s->GetBlitKind()) != kBlitModePlain || !SameDepth(d, s) || BytesPerPixel(s->GetBpp()) == 0) return;
    // PrepareEffect fetches the pixel pointers, so the lock has to be held before it runs, and it
    // stays in scope until the work has returned.
    CLockedPair lock(d, s);
    if (!lock.Locked()) return;
    EffectArgs a;
    if (PrepareEffect(d, s, point, srcRect, clip, opacity, a)) work(a, s->GetBpp());
}

void Report(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
            int parameter, const RECT& changed)
{
    d->OnDrawn(s, point, srcRect, clip, opacity, parameter, changed);
}

}  // namespace

void GetBlitDestRect(RECT* out, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                     int opacity, int parameter)
{
    CalcBltRect(out, d, s, point, srcRect, clip, opacity, parameter);
}

// With n = 5, a 20 wide source rectangle and the point at x = 10, the result runs from 8 to 33.
// BlurBlit's offsets -2 to 2 touch columns 8 up to 32, so the rectangle holds every draw with one
// column to spare.
void GetBlurDestRect(RECT* out, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                     int, int n)
{
    if (out == nullptr) return;
    *out = RECT{0, 0, 0, 0};
    if (d == nullptr || s == nullptr || point == nullptr || srcRect == nullptr || clip == nullptr) return;
    if (clip->right < 0 || clip->bottom < 0) return;
    // The source rectangle is cut to the source surface first and spread afterwards, so that a
    // rectangle reaching the source's edge still reports the columns and rows the offsets add.
    long long x = point->x, y = point->y, l = srcRect->left, t = srcRect->top, r = srcRect->right, b = srcRect->bottom;
    int sw = 0, sh = 0, dw = 0, dh = 0;
    s->GetDimensions(&sw, &sh);
    d->GetDimensions(&dw, &dh);
    // Cutting the source's left edge moves the point by the same amount: with l = -3, x grows by 3
    // and the remaining pixels keep their place.
    if (l < 0) x -= l, l = 0;
    if (t < 0) y -= t, t = 0;
    r = std::min<long long>(r, sw), b = std::min<long long>(b, sh);
    if (r <= l || b <= t) return;
    const long long spread = std::max(n, 0);
    // The halving matches the h = n / 2 start offset in BlurBlit. If one changes, the other must
    // follow, or the first column and row of the blur fall outside the report.
    x -= spread / 2, y -= spread / 2;
    // The comparisons are made in 64 bits, so a point near the LONG limit cannot wrap. When
    // nothing remains, the output keeps the zeros written at the start.
    const long long left = std::max<long long>({x, clip->left, 0}), top = std::max<long long>({y, clip->top, 0});
    const long long right = std::min<long long>({x + (r - l) + spread, clip->right, dw});
    const long long bottom = std::min<long long>({y + (b - t) + spread, clip->bottom, dh});
    if (right <= left || bottom <= top) return;
    *out = RECT{ClampLong(left), ClampLong(top), ClampLong(right), ClampLong(bottom)};
}

// Cuts the picture into bands 32 rows apart and draws the top part of each as a blit of its own,
// so the bands open together as the progress grows.
void BlindsBlitHorizontal(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                          int opacity, int progress)
{
    if (d == nullptr || s == nullptr) return;
    // Progress 0 to 1024 becomes 0 to 32 rows per band: 512 gives 16 rows drawn and 16 left as
    // they were, and 1024 leaves no gap between bands. Below 32 the length is 0 and the bands are
    // empty.
    const int length = ClampProgress(progress) >> 5;
    const long long height = srcRect->bottom - static_cast<long long>(srcRect->top);
    for (long long k = 0; 32 * k < height; ++k) {
        // Point and source rectangle advance by the same 32 * k, so a band lands where the
        // undivided blit would put it.
        const POINT p{point->x, ClampLong(point->y + 32 * k)};
        const RECT r{srcRect->left, ClampLong(srcRect->top + 32 * k), srcRect->right, ClampLong(srcRect->top + 32 * k + length)};
        // _Blt also reports, so the destination hears of each band here and, when called through
        // EffectBlit, once more of the whole rectangle.
        _Blt(d, s, &p, &r, clip, opacity, 0);
    }
}

// The horizontal form turned onto columns: at progress 256 the first 8 columns of each 32 are
// drawn, over the full height of the source rectangle.
void BlindsBlitVertical(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                        int opacity, int progress)
{
    if (d == nullptr || s == nullptr) return;
    const int length = ClampProgress(progress) >> 5;
    const long long width = srcRect->right - static_cast<long long>(srcRect->left);
    for (long long k = 0; 32 * k < width; ++k) {
        const POINT p{ClampLong(point->x + 32 * k), point->y};
        const RECT r{ClampLong(srcRect->left + 32 * k), srcRect->top, ClampLong(srcRect->left + 32 * k + length), srcRect->bottom};
        _Blt(d, s, &p, &r, clip, opacity, 0);
    }
}

// Blurs by laying n * n weak copies over each other, each moved by one offset of an n by n square.
// With n = 3 and opacity 255 that is nine draws at opacity 28, at offsets -1 to 1 on both axes. It
// uses BlendBlt, which reports nothing, and leaves the report to the caller.
void BlurBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int n)
{
    if (d == nullptr || s == nullptr) return;
    // A single copy needs no offset and keeps the full opacity. This also keeps zero and negative
    // sizes away from the division below.
    if (n <= 1) {
        BlendBlt(d, s, point, srcRect, clip, opacity, 0);
        return;
    }
    // Each draw gets opacity / n^2; past n = 15 that is 0 and the n^2 draws would change nothing.
    const long long each = opacity / (static_cast<long long>(n) * n);
    if (each <= 0) return;
    const int h = n / 2;
    // For an even n the square leans up and left: n = 4 runs from -2 to 1.
    for (int j = -h; j < n - h; ++j) {
        for (int i = -h; i < n - h; ++i) {
            const POINT p{point->x + i, point->y + j};
            BlendBlt(d, s, &p, srcRect, clip, static_cast<int>(each), 0);
        }
    }
}

void DissolveBlitPatternA(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                          int opacity, int progress)
{
    // The progress is turned into sixteen bits once, one for each cell of a 4 by 4 tile, so the
    // pixel loop only tests a bit.
    const DWORD mask = DissolvePatternMask(DissolveThresholdA, kDissolveOffsetA, ClampProgress(progress));
    RunPlainEffect(d, s, point, srcRect, clip, opacity, [mask](const EffectArgs& a, int depth) { DissolvePattern(depth, a, mask); });
}

void DissolveBlitPatternB(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                          int opacity, int progress)
{
    const DWORD mask = DissolvePatternMask(DissolveThresholdB, kDissolveOffsetB, ClampProgress(progress));
    RunPlainEffect(d, s, point, srcRect, clip, opacity, [mask](const EffectArgs& a, int depth) { DissolvePattern(depth, a, mask); });
}

void DissolveBlitRandom(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                        int opacity, int progress)
{
    const int p = ClampProgress(progress);
    RunPlainEffect(d, s, point, srcRect, clip, opacity, [p](const EffectArgs& a, int depth) {
        // The generator is created and seeded anew for each blit, so two calls share no sequence.
        // Under a forced seed, the same rectangle and progress pick the same blocks again.
        CRandom random;
        SeedEffectRandom(random);
        switch (depth) {
        case 15: DissolveBlitRandom15(a, p, random); break;
        case 16: DissolveBlitRandom16(a, p, random); break;
        case 24: DissolveBlitRandom24(a, p, random); break;
        case 32: DissolveBlitRandom32(a, p, random); break;
        default: break;
        }
    });
}

// Draws blocks of about c pixels, or a plain blit when c is not positive, and then reports by
// itself. EffectBlit therefore returns straight after it instead of falling into the shared
// report.
void MosaicBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int c)
{
    opacity = ClampOpacity(opacity);
    if (s != nullptr) {
        // The pixel loops take the remainder by c, so a size of zero must not reach them. _Blt
        // sends its own report, and the one at the end of this function follows it.
        if (c <= 0) {
            _Blt(d, s, point, srcRect, clip, opacity, 0);
        } else {
            RunPlainEffect(d, s, point, srcRect, clip, opacity, [c](const EffectArgs& a, int depth) {
                // An opaque block only moves whole pixels, so depths 15 and 16 share the two-byte
                // routine. Blending mixes the colour channels and needs the exact layout, hence a
                // separate routine for 15.
                if (a.opacity == 255) {
                    if (depth == 24) MosaicOpaque24(a, c);
                    else if (depth == 32) MosaicOpaque32(a, c);
                    else MosaicOpaque16(a, c);
                } else {
                    if (depth == 15) MosaicBlend15(a, c);
                    else if (depth == 16) MosaicBlend16(a, c);
                    else if (depth == 24) MosaicBlend24(a, c);
                    else MosaicBlend32(a, c);
                }
            });
        }
    }
    // Reached whether or not the effect drew: a refused source mode or an empty clip still leads
    // to a report, with the rectangle CalcBltRect gives.
    RECT changed;
    CalcBltRect(&changed, d, s, point, srcRect, clip, opacity, c);
    Report(d, s, point, srcRect, clip, opacity, c, changed);
}

namespace {
// The frame around scatter and streak: it clamps the arguments, takes the plain blit when there is
// no amplitude, otherwise seeds a generator and hands the locked surfaces to the worker, and
// reports at the end.
template <class Worker>
void Shaken(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
            int amplitude, Worker worker)
{
    // A negative amplitude counts as none. The workers pass it to Rand as an unsigned number,
    // where a negative value would turn into a huge range.
    if (amplitude < 0) amplitude = 0;
    opacity = ClampOpacity(opacity);
    if (s != nullptr) {
        if (amplitude == 0) {
            _Blt(d, s, point, srcRect, clip, opacity, 0);
        } else {
            // Capturing by reference holds because RunPlainEffect calls the work before it returns
            // and does not keep it.
            RunPlainEffect(d, s, point, srcRect, clip, opacity, [&](const EffectArgs& a, int depth) {
                CRandom random;
                SeedEffectRandom(random);
                worker(a, depth, amplitude, random);
            });
        }
    }
    RECT changed;
    CalcBltRect(&changed, d, s, point, srcRect, clip, opacity, amplitude);
    Report(d, s, point, srcRect, clip, opacity, amplitude, changed);
}
}  // namespace

void ScatterBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                 int amplitude)
{
    // Only picks the pixel format. The amplitude arriving here is at least 1, since Shaken has
    // dealt with zero.
    Shaken(d, s, point, srcRect, clip, opacity, amplitude, [](const EffectArgs& a, int depth, int amp, CRandom& r) {
        if (depth == 15) ScatterBlit15(a, amp, r);
        else if (depth == 16) ScatterBlit16(a, amp, r);
        else if (depth == 24) ScatterBlit24(a, amp, r);
        else ScatterBlit32(a, amp, r);
    });
}

void StreakBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                int amplitude)
{
    Shaken(d, s, point, srcRect, clip, opacity, amplitude, [](const EffectArgs& a, int depth, int amp, CRandom& r) {
        if (depth == 15) StreakBlit15(a, amp, r);
        else if (depth == 16) StreakBlit16(a, amp, r);
        else if (depth == 24) StreakBlit24(a, amp, r);
        else StreakBlit32(a, amp, r);
    });
}

// Two kinds of case meet here. Those that return have sent their report themselves; those that
// break have only drawn and filled the changed rectangle, and the single OnDrawn at the end
// reports for them. A new mode must pick one of the two, or it reports twice or not at all.
void EffectBlit(int mode, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                int opacity, int parameter)
{
    RECT changed{0, 0, 0, 0};
    switch (mode) {
    case Blend:
    case Blend2:
        _Blt(d, s, point, srcRect, clip, opacity, parameter);
        return;
    case Rotate:
    case Rotate2: {
        // Turning moves pixels outside the upright rectangle, so the changed area comes from the
        // rotator and not from the plain blit's calculation.
        const CRotateBlitter rotator(0, 0);
        rotator.RotateBlit(d, s, point, srcRect, clip, opacity, parameter);
        rotator.CalcRotatedBltRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
        break;
    }
    case RuleBlend:
        CRuleBlender(&EffectRuleImage).Blit(d, s, point, srcRect, clip, opacity, parameter);
        changed = GetBltDestRect(d, s, point, srcRect, clip, opacity, parameter);
        break;
    case BlindsHorizontal:
        BlindsBlitHorizontal(d, s, point, srcRect, clip, opacity, parameter);
        changed = GetBltDestRect(d, s, point, srcRect, clip, opacity, parameter);
        break;
    case BlindsVertical:
        BlindsBlitVertical(d, s, point, srcRect, clip, opacity, parameter);
        GetBlitDestRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
        break;
    case DissolvePatternA:
        DissolveBlitPatternA(d, s, point, srcRect, clip, opacity, parameter);
        GetBlitDestRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
        break;
    case DissolvePatternB:
        DissolveBlitPatternB(d, s, point, srcRect, clip, opacity, parameter);
        GetBlitDestRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
        break;
    case DissolveRandom:
        DissolveBlitRandom(d, s, point, srcRect, clip, opacity, parameter);
        GetBlitDestRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
        break;
    case Blur:
        BlurBlit(d, s, point, srcRect, clip, opacity, parameter);
        // The offset copies reach past the plain rectangle, so the blur needs its own wider one.
        GetBlurDestRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
        break;
    case Mosaic:
        MosaicBlit(d, s, point, srcRect, clip, opacity, parameter);
        return;
    case Scatter:
        ScatterBlit(d, s, point, srcRect, clip, opacity, parameter);
        return;
    case Streak:
        StreakBlit(d, s, point, srcRect, clip, opacity, parameter);
        return;
    default:
        return;
    }
    d->OnDrawn(s, point, srcRect, clip, opacity, parameter, changed);
}
