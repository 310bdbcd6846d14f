// Rotated blits between surfaces (rotate_blit.h).
#include "graphics/blit/rotate_blit.h"

#include <algorithm>
#include <cmath>

#include "graphics/blit/rotate_rows.h"
#include "graphics/blit/surface_access.h"

using namespace blit;

namespace {

// Draws one surface onto another rotated, in a plain, colour-keyed or alpha form. RotateBlit gets
// the rotated picture's bounding box from CalcRotatedBltRect, cuts it with ClipStretchRects to the
// area to walk, and picks one of four entry functions by the surfaces' blit modes. Each entry
// hands Dispatch its mode and four pixel loops, and Dispatch locks the surfaces, fills a
// RotateArgs and runs the loop for the depth. The box and the drawing must use the same clamped
// progress and the same offsets, or the walked area would not match the picture.
int ClampRotation(int progress) { return progress < 0 ? 0 : progress > 1023 ? 1023 : progress; }

// Decides which optional inputs Dispatch fetches: the source's key, the source's alpha plane, or
// both alpha planes.
enum class Mode { kPlain, kKey, kAlpha, kAlphaToAlpha };

// Progress goes into the geometry as given, so callers clamp it first. Any unmet condition returns
// without drawing.
void Dispatch(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* walk, int opacity,
              int progress, int ox, int oy, Mode mode, RotateLoop l15, RotateLoop l16, RotateLoop l24, RotateLoop l32)
{
    if (d == nullptr || s == nullptr || !SameDepth(d, s)) return;
    CLockedPair lock(d, s);
    if (!lock.Locked()) return;
    RotateArgs a;
    a.geometry = MakeRotateGeometry(*point, *srcRect, ox, oy, progress);
    // The box is worked out again from the geometry, so a walk larger than the picture is cut back
    // to it.
    const RECT box = RotatedBounds(a.geometry, *srcRect);
    a.walk = RECT{std::max(box.left, walk->left), std::max(box.top, walk->top), std::min(box.right, walk->right),
                  std::min(box.bottom, walk->bottom)};
    const int depth = s->GetBpp();
    // SameDepth has already passed, so the source's depth selects the loop for both surfaces.
    // Other depths draw nothing.
    RotateLoop loop = depth == 15 ? l15 : depth == 16 ? l16 : depth == 24 ? l24 : depth == 32 ? l32 : nullptr;
    if (loop == nullptr) return;
    a.dst = d->GetBits();
    a.src = s->GetBits();
    a.dstPitch = d->GetPitch();
    a.srcPitch = s->GetPitch();
    if (a.dst == nullptr || a.src == nullptr) return;
    // The key is converted once per blit, not once per pixel.
    if (mode == Mode::kKey) a.key = KeyInPixelForm(s->GetColorKey(), depth, true);
    if (mode == Mode::kAlpha || mode == Mode::kAlphaToAlpha) {
        a.srcAlpha = s->GetAlphaBits();
        a.srcAlphaPitch = s->GetAlphaPitch();
        if (a.srcAlpha == nullptr) return;
    }
    if (mode == Mode::kAlphaToAlpha) {
        a.dstAlpha = d->GetAlphaBits();
        a.dstAlphaPitch = d->GetAlphaPitch();
        if (a.dstAlpha == nullptr) return;
    }
    // The walk never leaves the destination: ClipStretchRects kept it inside.
    int dw = 0, dh = 0;
    d->GetDimensions(&dw, &dh);
    // The entry functions can be called with any walk, so the limit is applied here again before a
    // loop writes to the destination.
    a.walk.left = std::max<LONG>(a.walk.left, 0), a.walk.top = std::max<LONG>(a.walk.top, 0);
    a.walk.right = std::min<LONG>(a.walk.right, dw), a.walk.bottom = std::min<LONG>(a.walk.bottom, dh);
    // This is the rectangle as passed, not cut to the surface, so the source's real size goes
    // along with it.
    a.srcRect = *srcRect;
    s->GetDimensions(&a.srcWidth, &a.srcHeight);
    a.opacity = opacity;
    loop(a);
}

}  // namespace

void RotateBlitPlain(ISurface* d, ISurface* s, const POINT* p, const RECT* sr, const RECT* walk, int o, int pr, int ox, int oy)
{
    Dispatch(d, s, p, sr, walk, o, pr, ox, oy, Mode::kPlain, RotateBlitPlain15, RotateBlitPlain16, RotateBlitPlain24,
             RotateBlitPlain32);
}
void RotateBlitKey(ISurface* d, ISurface* s, const POINT* p, const RECT* sr, const RECT* walk, int o, int pr, int ox, int oy)
{
    Dispatch(d, s, p, sr, walk, o, pr, ox, oy, Mode::kKey, RotateBlitKey15, RotateBlitKey16, RotateBlitKey24, RotateBlitKey32);
}
void RotateBlitAlpha(ISurface* d, ISurface* s, const POINT* p, const RECT* sr, const RECT* walk, int o, int pr, int ox, int oy)
{
    Dispatch(d, s, p, sr, walk, o, pr, ox, oy, Mode::kAlpha, RotateBlitAlpha15, RotateBlitAlpha16, RotateBlitAlpha24,
             RotateBlitAlpha32);
}
// Needs an alpha plane on both surfaces; if either is missing, nothing is drawn.
void RotateBlitAlphaToAlpha(ISurface* d, ISurface* s, const POINT* p, const RECT* sr, const RECT* walk, int o, int pr,
                            int ox, int oy)
{
    Dispatch(d, s, p, sr, walk, o, pr, ox, oy, Mode::kAlphaToAlpha, RotateBlitAlphaToAlpha15, RotateBlitAlphaToAlpha16,
             RotateBlitAlphaToAlpha24, RotateBlitAlphaToAlpha32);
}

// Cuts D to the clip and the destination, moves S in proportion, then cuts S to the source and
// moves D back in proportion. Both rectangles are changed in place.
void ClipStretchRects(ISurface* destination, ISurface* source, RECT* D, RECT* S, const RECT* clip)
{
    const RECT D0 = *D, S0 = *S;
    // Widths are taken in 64 bits because the difference of two extreme 32-bit edges can overflow.
    const long long d0w = D0.right - static_cast<long long>(D0.left), d0h = D0.bottom - static_cast<long long>(D0.top);
    const long long s0w = S0.right - static_cast<long long>(S0.left), s0h = S0.bottom - static_cast<long long>(S0.top);
    if (d0w <= 1 || d0h <= 1 || s0w <= 1 || s0h <= 1) {
        // Nothing maps: the scales below would divide by zero.
        *D = RECT{0, 0, 0, 0};
        *S = RECT{0, 0, 0, 0};
        return;
    }
    // Only D is emptied here and S keeps its input, so callers must test D.
    if (clip->right < 0 || clip->bottom < 0) {
        *D = RECT{0, 0, 0, 0};
        return;
    }
    int dw = 0, dh = 0, sw = 0, sh = 0;
    destination->GetDimensions(&dw, &dh);
    source->GetDimensions(&sw, &sh);
    // The scale maps first pixel to first and last to last, hence the minus one: 101 wide onto 51
    // wide gives 50 / 100 = 0.5.
    const double kx = static_cast<double>(s0w - 1) / static_cast<double>(d0w - 1);
    const double ky = static_cast<double>(s0h - 1) / static_cast<double>(d0h - 1);
    // Rounds toward zero and limits the value first, since converting an out-of-range double to an
    // integer is undefined.
    auto trunc = [](double v) { return static_cast<LONG>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); };
    D->left = std::max({D0.left, clip->left, 0});
    D->top = std::max({D0.top, clip->top, 0});
    D->right = std::min({D0.right, clip->right, static_cast<LONG>(dw)});
    D->bottom = std::min({D0.bottom, clip->bottom, static_cast<LONG>(dh)});
    // Each cut edge moves its source edge from that edge's own start. At scale 0.5, cutting 20 off
    // the left of D moves S's left by 10.
    if (D->left != D0.left) S->left = trunc((static_cast<double>(D->left) - D0.left) * kx + S0.left);
    if (D->top != D0.top) S->top = trunc((static_cast<double>(D->top) - D0.top) * ky + S0.top);
    if (D->right != D0.right) S->right = trunc((static_cast<double>(D->right) - D0.right) * kx + S0.right);
    if (D->bottom != D0.bottom) S->bottom = trunc((static_cast<double>(D->bottom) - D0.bottom) * ky + S0.bottom);
    const RECT S1 = *S;
    const double kxi = static_cast<double>(d0w - 1) / static_cast<double>(s0w - 1);
    const double kyi = static_cast<double>(d0h - 1) / static_cast<double>(s0h - 1);
    // The inverse scale carries source overhang back to D: at 2.0, a source left of -10 moves D's
    // left 20 to the right. These steps only move edges inward, so D stays within the clip.
    if (S1.left < 0) D->left = trunc(D->left - S1.left * kxi), S->left = 0;
    if (S1.top < 0) D->top = trunc(D->top - S1.top * kyi), S->top = 0;
    if (S1.right > sw) D->right = trunc((static_cast<double>(sw) - S1.right) * kxi + D->right), S->right = sw;
    if (S1.bottom > sh) D->bottom = trunc((static_cast<double>(sh) - S1.bottom) * kyi + D->bottom), S->bottom = sh;
    // Only crossed edges are reset; a rectangle of zero width or height passes through.
    if (S->left > S->right || S->top > S->bottom || D->left > D->right || D->top > D->bottom) {
        *D = RECT{0, 0, 0, 0};
        *S = RECT{0, 0, 0, 0};
    }
}

// Surfaces, clip and opacity are ignored, so the box is unclipped.
void CRotateBlitter::CalcRotatedBltRect(RECT* out, ISurface*, ISurface*, const POINT* point, const RECT* srcRect,
                                        const RECT*, int, int progress) const
{
    // The box of the picture as drawn: the progress clamped as the drawing clamps it.
    *out = RotatedBounds(MakeRotateGeometry(*point, *srcRect, m_OffsetX, m_OffsetY, ClampRotation(progress)), *srcRect);
}

void CRotateBlitter::RotateBlit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip,
                                int opacity, int progress) const
{
    if (d == nullptr || s == nullptr || point == nullptr || srcRect == nullptr || clip == nullptr) return;
    RECT box;
    CalcRotatedBltRect(&box, d, s, point, srcRect, clip, opacity, progress);
    // Only the cut walk is used afterwards. The drawing gets the original source rectangle, so
    // clipping does not change the rotation's geometry.
    RECT walk = box, sourceSide = *srcRect;
    ClipStretchRects(d, s, &walk, &sourceSide, clip);
    if (walk.right <= walk.left || walk.bottom <= walk.top) return;
    opacity = ClampOpacity(opacity);
    progress = ClampRotation(progress);
    const int dstMode = BlitKindMode(d->GetBlitKind()), srcMode = BlitKindMode(s->GetBlitKind());
    if (dstMode == 3 || srcMode == 3) return;
    // The source's mode chooses first; the destination's matters only when the source is neither
    // plain nor keyed.
    if (srcMode == kBlitModePlain)
        RotateBlitPlain(d, s, point, srcRect, &walk, opacity, progress, m_OffsetX, m_OffsetY);
    else if (srcMode == kBlitModeColorKey)
        RotateBlitKey(d, s, point, srcRect, &walk, opacity, progress, m_OffsetX, m_OffsetY);
    else if (dstMode == kBlitModeAlpha)
        RotateBlitAlphaToAlpha(d, s, point, srcRect, &walk, opacity, progress, m_OffsetX, m_OffsetY);
    else
        RotateBlitAlpha(d, s, point, srcRect, &walk, opacity, progress, m_OffsetX, m_OffsetY);
}
