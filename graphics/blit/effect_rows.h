// The pixel work of the dissolve, mosaic, scatter and streak effects on raw memory. Each takes the
// clipped destination point and source rectangle (ClipBltRect's result) and, where the pattern is
// anchored at it, the point as passed.
#pragma once

#include "platform/types.h"
#include "runtime/random.h"

namespace blit {

struct EffectArgs {
    BYTE* dst = nullptr;          // top row of the destination
    int dstPitch = 0;
    const BYTE* src = nullptr;    // top row of the source
    int srcPitch = 0;
    POINT point{};                // clipped destination point
    RECT srcRect{};               // clipped source rectangle (not empty)
    POINT anchor{};               // the destination point as passed
    RECT clip{};                  // destination clip (scatter and streak)
    int dstWidth = 0, dstHeight = 0;
    int srcWidth = 0, srcHeight = 0;
    int opacity = 255;            // 0..255
};

// The two ordered-dissolve threshold tables, row by row, and their pattern offsets.
extern const int DissolveThresholdA[16];
extern const int DissolveThresholdB[16];
inline constexpr int kDissolveOffsetA = 64;
inline constexpr int kDissolveOffsetB = 32;
// Bit r * 4 + c is set for the entries on at the progress (0..1024).
DWORD DissolvePatternMask(const int thresholds[16], int offset, int progress);

// Ordered dissolve: the pattern column carries on from row to row (it is not reset at a row start).
void DissolvePattern(int depth, const EffectArgs& a, DWORD mask);
void DissolveBlitPatternA15(const EffectArgs& a, int progress);
void DissolveBlitPatternA16(const EffectArgs& a, int progress);
void DissolveBlitPatternA24(const EffectArgs& a, int progress);
void DissolveBlitPatternA32(const EffectArgs& a, int progress);
void DissolveBlitPatternB15(const EffectArgs& a, int progress);
void DissolveBlitPatternB16(const EffectArgs& a, int progress);
void DissolveBlitPatternB24(const EffectArgs& a, int progress);
void DissolveBlitPatternB32(const EffectArgs& a, int progress);

// Random dissolve in 2x2 blocks, one Rand(1024) per block.
void DissolveBlitRandom15(const EffectArgs& a, int progress, CRandom& random);
void DissolveBlitRandom16(const EffectArgs& a, int progress, CRandom& random);
void DissolveBlitRandom24(const EffectArgs& a, int progress, CRandom& random);
void DissolveBlitRandom32(const EffectArgs& a, int progress, CRandom& random);

// Mosaic of blocks of size c (> 0) on a grid anchored half a block before the anchor. On the vector
// path (GetSimdLevel) the opaque mosaic between planes that do not overlap fills each block row's
// first line and copies it down; the pixels are the reference's.
void MosaicOpaque16(const EffectArgs& a, int c);
void MosaicOpaque24(const EffectArgs& a, int c);
void MosaicOpaque32(const EffectArgs& a, int c);
void MosaicBlend15(const EffectArgs& a, int c);
void MosaicBlend16(const EffectArgs& a, int c);
void MosaicBlend24(const EffectArgs& a, int c);
void MosaicBlend32(const EffectArgs& a, int c);

// Rows shaken sideways by random steps of up to the amplitude (> 0).
void ScatterBlit15(const EffectArgs& a, int amplitude, CRandom& random);
void ScatterBlit16(const EffectArgs& a, int amplitude, CRandom& random);
void ScatterBlit24(const EffectArgs& a, int amplitude, CRandom& random);
void ScatterBlit32(const EffectArgs& a, int amplitude, CRandom& random);
void StreakBlit15(const EffectArgs& a, int amplitude, CRandom& random);
void StreakBlit16(const EffectArgs& a, int amplitude, CRandom& random);
void StreakBlit24(const EffectArgs& a, int amplitude, CRandom& random);
void StreakBlit32(const EffectArgs& a, int amplitude, CRandom& random);

// The generator of a random effect: seeded with the millisecond clock, or with the seed a test
// has set.
void SetEffectRandomSeed(DWORD seed);
void ClearEffectRandomSeed();
void SeedEffectRandom(CRandom& random);

}  // namespace blit
