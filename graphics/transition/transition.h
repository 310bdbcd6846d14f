// Two-picture transitions: one frame of the change from an old to a new picture of the same size,
// drawn into a destination at a progress from 0 (all old) to 1024 (all new). Every mode counts a
// progress below 0 as 0 and one of 1023 or more as 1024.
//
// Arguments of every transition: the destination, the old and the new picture, the point where
// the area lands in the destination, its corner in the old and in the new picture, the size of the
// area, a clip rectangle of the destination (right and bottom exclusive) and the progress.
#pragma once

#include "platform/types.h"

class ISurface;

// The codes a transition is asked for by (signed 32-bit; callers pass the number).
enum class TransitionMode : int {
    FillWhite = -1,  // the whole destination white
    None = 0,        // nothing, and nothing reported
    CrossFade = 1,
    Rule = 2,
    BlindsDown = 3,
    BlindsRight = 4,
    BandWipeDown = 5,
    BandWipeUp = 6,
    BandWipeRight = 7,
    BandWipeLeft = 8,
    BlindsDownFade = 9,
    BlindsRightFade = 10,
    BandWipeDownFade = 11,
    BandWipeUpFade = 12,
    BandWipeRightFade = 13,
    BandWipeLeftFade = 14,
    DissolvePatternA = 15,
    DissolvePatternB = 16,
    DissolveRandom = 17,
    DissolvePatternAFade = 18,
    DissolvePatternBFade = 19,
    DissolveRandomFade = 20,
    MosaicSwap = 21,
    MosaicFade = 22,
    ZoomInNew = 23,
    ZoomOutOld = 24,
    ZoomUpOld = 25,
    ZoomDownNew = 26,
    ZoomInNewFade = 27,
    ZoomOutOldFade = 28,
    ZoomUpOldFade = 29,
    ZoomDownNewFade = 30,
    ScatterSwap = 31,
    ScatterFade = 32,
    StreakSwap = 33,
    StreakFade = 34,
};

inline constexpr int kTransitionModeFirst = -1;
inline constexpr int kTransitionModeLast = 34;

// Draws one frame of mode (a code outside -1..34 draws nothing) and, for every mode but 0, reports
// the rectangle of GetTransitionDestRect through the destination's OnEffectDrawn. The points, the
// size and the clip are read, never changed. Mode -1 fills the whole destination but reports only
// the clipped area.
void TransitionBlit(int mode, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                    const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress);

// Clips a transition area in place: to the clip rectangle, to non-negative coordinates in all three
// surfaces and to their sizes. When nothing remains, the three points and the size become 0.
void ClipTransitionRect(ISurface* destination, ISurface* old, ISurface* neu, POINT* destPoint, POINT* oldPoint,
                        POINT* newPoint, SIZE* size, const RECT* clip);

// The destination rectangle a transition covers: the area clipped to the clip rectangle, to
// non-negative coordinates and to the two pictures (the destination's own size does not enter);
// (0, 0, 0, 0) when nothing remains or a surface is missing. The progress does not change it.
RECT* CalcTransitionRect(RECT* out, ISurface* destination, ISurface* from, ISurface* to, const POINT* destPoint,
                         const POINT* fromPoint, const POINT* toPoint, const SIZE* size, const RECT* clip, int progress);
// The rectangle TransitionBlit reports: the same as CalcTransitionRect.
RECT* GetTransitionDestRect(RECT* out, ISurface* destination, ISurface* from, ISurface* to, const POINT* destPoint,
                            const POINT* fromPoint, const POINT* toPoint, const SIZE* size, const RECT* clip,
                            int progress);

// The progress as every mode counts it: below 0 is 0, 1023 and more is 1024.
constexpr int ClampTransitionProgress(int progress) { return progress < 0 ? 0 : progress >= 1023 ? 1024 : progress; }

// ---------------------------------------------------------------------------------------------
// The routines of the modes, each with the arguments of TransitionBlit and no report of its own
// beyond what the blits it composes report.
using TransitionRoutine = void (*)(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                                   const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                                   int progress);

// The routine of a mode, null for 0 and for codes outside -1..34.
TransitionRoutine GetTransitionRoutine(int mode);
