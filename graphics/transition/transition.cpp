/*
 * Maps a mode number to its drawing routine and works out the rectangle reported to the
 * destination afterwards. TransitionBlit filters the mode, finds the routine in a table, runs it
 * with the clamped progress and then passes the changed rectangle to OnEffectDrawn. Small adapters
 * fix the extra arguments of some routines, so that every table entry has the same signature.
 * ClipTransitionRect and CalcTransitionRect share the first clipping steps, but only the former
 * also limits the area to the destination's size.
 */
#include "graphics/transition/transition.h"

#include <algorithm>

#include "graphics/surface/surface.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/transition_modes.h"

namespace {

// Binds the process-wide transition rule image, so this mode draws nothing while that image has no
// mask.
void Mode2(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
           const RECT* c, int p)
{
    RuleTransition(&TransitionRuleImage, d, o, n, dp, op, np, s, c, p);
}

// The table holds plain function pointers, which cannot carry a direction or a fade flag; template
// arguments give each combination a function of its own.
template <BandWipeDirection kDirection, bool kFade>
void BandWipe(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
              const RECT* c, int p)
{
    BandWipeTransition(kDirection, kFade, d, o, n, dp, op, np, s, c, p);
}

// The argument is the number DissolveFadeTransition takes, 7 to 9 in the table, and not the
// transition mode, which is 18 to 20 there.
template <int kEffectMode>
void DissolveFade(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np,
                  const SIZE* s, const RECT* c, int p)
{
    DissolveFadeTransition(kEffectMode, d, o, n, dp, op, np, s, c, p);
}

// Here the template argument equals the transition mode, so a table entry must stand at the
// position of its own number.
template <int kMode>
void Zoom(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
          const RECT* c, int p)
{
    ZoomTransition(kMode, d, o, n, dp, op, np, s, c, p);
}

template <int kMode>
void Distort(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
             const RECT* c, int p)
{
    DistortTransition(kMode, d, o, n, dp, op, np, s, c, p);
}

void Mode15(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
            const RECT* c, int p)
{
    DissolvePatternTransition(kDissolvePatternA, d, o, n, dp, op, np, s, c, p);
}
void Mode16(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
            const RECT* c, int p)
{
    DissolvePatternTransition(kDissolvePatternB, d, o, n, dp, op, np, s, c, p);
}
void Mode17(ISurface* d, ISurface* o, ISurface* n, const POINT* dp, const POINT* op, const POINT* np, const SIZE* s,
            const RECT* c, int p)
{
    DissolveRandomTransition(d, o, n, dp, op, np, s, c, p);
}

// Indexed by mode + 1; null entries draw nothing.
const TransitionRoutine kRoutines[kTransitionModeLast - kTransitionModeFirst + 1] = {
    FillWhiteTransition,  // -1
    nullptr,              // 0
    CrossFadeBlit,        // 1
    Mode2,
    BlindsDownTransition,
    BlindsRightTransition,
    BandWipe<BandWipeDirection::Down, false>,  // 5
    BandWipe<BandWipeDirection::Up, false>,
    BandWipe<BandWipeDirection::Right, false>,
    BandWipe<BandWipeDirection::Left, false>,
    BlindsDownFadeTransition,  // 9
    BlindsRightFadeTransition,
    BandWipe<BandWipeDirection::Down, true>,  // 11
    BandWipe<BandWipeDirection::Up, true>,
    BandWipe<BandWipeDirection::Right, true>,
    BandWipe<BandWipeDirection::Left, true>,
    Mode15,
    Mode16,
    Mode17,
    DissolveFade<7>,  // 18
    DissolveFade<8>,
    DissolveFade<9>,
    Distort<21>,
    Distort<22>,
    Zoom<23>,
    Zoom<24>,
    Zoom<25>,
    Zoom<26>,
    Zoom<27>,
    Zoom<28>,
    Zoom<29>,
    Zoom<30>,
    Distort<31>,
    Distort<32>,
    Distort<33>,
    Distort<34>,
};

int Width(ISurface* s)
{
    int w = 0, h = 0;
    s->GetDimensions(&w, &h);
    return w;
}
int Height(ISurface* s)
{
    int w = 0, h = 0;
    s->GetDimensions(&w, &h);
    return h;
}

// Steps 1 and 2 of both clippings: the clip rectangle, then negative coordinates, x in the order
// destination, first, second, then y.
void ClipToRectAndOrigin(POINT& d, POINT& f, POINT& t, LONG& w, LONG& h, const RECT& clip)
{
    // Example: with clip.left 100, d.x 80 and w 50, the shift is 20, so d.x becomes 100, both
    // picture points move 20 to the right and w drops to 30.
    if (d.x < clip.left) {
        const LONG shift = clip.left - d.x;
        d.x += shift, f.x += shift, t.x += shift, w -= shift;
    }
    if (d.y < clip.top) {
        const LONG shift = clip.top - d.y;
        d.y += shift, f.y += shift, t.y += shift, h -= shift;
    }
    // The far edges come after the near ones because they rely on the moved point and the reduced
    // size.
    if (d.x + w > clip.right) w = clip.right - d.x;
    if (d.y + h > clip.bottom) h = clip.bottom - d.y;

    LONG* xs[3] = {&d.x, &f.x, &t.x};
    // A negative coordinate is raised to 0 and the other two by the same amount: f.x = -5 adds 5
    // to d.x and t.x and takes 5 off w. One pass is enough, since raising never makes a coordinate
    // negative. The right edge d.x + w stays where it was, so the clip above still holds.
    for (int i = 0; i < 3; ++i) {
        const LONG v = *xs[i];
        if (v >= 0) continue;
        for (int j = 0; j < 3; ++j) {
            if (j != i) *xs[j] -= v;
        }
        w += v;
        *xs[i] = 0;
    }
    LONG* ys[3] = {&d.y, &f.y, &t.y};
    for (int i = 0; i < 3; ++i) {
        const LONG v = *ys[i];
        if (v >= 0) continue;
        for (int j = 0; j < 3; ++j) {
            if (j != i) *ys[j] -= v;
        }
        h += v;
        *ys[i] = 0;
    }
}

}  // namespace

TransitionRoutine GetTransitionRoutine(int mode)
{
    if (mode < kTransitionModeFirst || mode > kTransitionModeLast) return nullptr;
    // Mode -1 lands on index 0 and mode 34 on index 35, so an entry added or moved in the table
    // shifts the modes after it.
    return kRoutines[mode - kTransitionModeFirst];
}

void ClipTransitionRect(ISurface* destination, ISurface* old, ISurface* neu, POINT* destPoint, POINT* oldPoint,
                        POINT* newPoint, SIZE* size, const RECT* clip)
{
    if (clip->right < 0 || clip->bottom < 0) {
        *size = SIZE{0, 0};
        return;
    }
    // The work is done on copies, so the caller's points and size are replaced together once the
    // result is known.
    POINT d = *destPoint, f = *oldPoint, t = *newPoint;
    LONG w = size->cx, h = size->cy;
    ClipToRectAndOrigin(d, f, t, w, h, *clip);
    // The points are final by now; the surface sizes can only shorten the area. A destination 640
    // wide with d.x at 600 leaves at most 40 columns.
    w = std::min<LONG>(w, Width(destination) - d.x);
    w = std::min<LONG>(w, Width(old) - f.x);
    w = std::min<LONG>(w, Width(neu) - t.x);
    h = std::min<LONG>(h, Height(destination) - d.y);
    h = std::min<LONG>(h, Height(old) - f.y);
    h = std::min<LONG>(h, Height(neu) - t.y);
    if (w <= 0 || h <= 0) {
        *destPoint = *oldPoint = *newPoint = POINT{0, 0};
        *size = SIZE{0, 0};
        return;
    }
    *destPoint = d, *oldPoint = f, *newPoint = t;
    *size = SIZE{w, h};
}

// The result is set to empty first, so a missing surface or an area with nothing left returns (0,
// 0, 0, 0). The destination is only tested for null: with d.x at 600 and w at 100, the right edge
// may be 700 on a surface 640 wide if the clip allows it.
RECT* CalcTransitionRect(RECT* out, ISurface* destination, ISurface* from, ISurface* to, const POINT* destPoint,
                         const POINT* fromPoint, const POINT* toPoint, const SIZE* size, const RECT* clip, int)
{
    *out = RECT{0, 0, 0, 0};
    if (destination == nullptr || from == nullptr || to == nullptr) return out;
    POINT d = *destPoint, f = *fromPoint, t = *toPoint;
    LONG w = size->cx, h = size->cy;
    ClipToRectAndOrigin(d, f, t, w, h, *clip);
    w = std::min({w, Width(from) - f.x, Width(to) - t.x});
    h = std::min({h, Height(from) - f.y, Height(to) - t.y});
    if (w > 0 && h > 0) *out = RECT{d.x, d.y, d.x + w, d.y + h};
    return out;
}

RECT* GetTransitionDestRect(RECT* out, ISurface* destination, ISurface* from, ISurface* to, const POINT* destPoint,
                            const POINT* fromPoint, const POINT* toPoint, const SIZE* size, const RECT* clip, int progress)
{
    return CalcTransitionRect(out, destination, from, to, destPoint, fromPoint, toPoint, size, clip, progress);
}

void TransitionBlit(int mode, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                    const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress)
{
    if (mode < kTransitionModeFirst || mode > kTransitionModeLast) return;
    // Mode 0 must leave before the report below; its null table entry alone would only skip the
    // drawing.
    if (mode == static_cast<int>(TransitionMode::None)) return;
    if (TransitionRoutine routine = GetTransitionRoutine(mode)) {
        // The routine runs before the destination is tested, so each routine has to cope with a
        // null surface itself.
        routine(destination, old, neu, destPoint, oldPoint, newPoint, size, clip, ClampTransitionProgress(progress));
    }
    if (destination == nullptr) return;
    RECT changed;
    // The report carries the progress as passed, not the clamped one given to the routine. It is
    // also sent when the rectangle is empty, for instance when a picture is missing.
    GetTransitionDestRect(&changed, destination, old, neu, destPoint, oldPoint, newPoint, size, clip, progress);
    destination->OnEffectDrawn(old, neu, destPoint, oldPoint, newPoint, size, clip, progress, changed);
}
