// The cross-fade and the dissolves: modes 1 and 15 to 17, which work on the locked pixels.
#include <cstring>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/effect_rows.h"
#include "graphics/surface/surface.h"
#include "graphics/transition/locked_area.h"
#include "graphics/transition/transition_kernels.h"
#include "graphics/transition/transition_modes.h"
#include "runtime/random.h"

const DissolvePattern kDissolvePatternA{
    {256, 640, 128, 768, 896, 512, 1024, 384, 128, 768, 256, 640, 1024, 384, 896, 512},
    64,
};
// A spiral: clockwise from the top-left corner, one cell every 64 steps of progress.
const DissolvePattern kDissolvePatternB{
    {64, 128, 192, 256, 768, 832, 896, 320, 704, 1024, 960, 384, 640, 576, 512, 448},
    32,
};


void FillWhiteTransition(ISurface* destination, ISurface*, ISurface*, const POINT*, const POINT*, const POINT*,
                         const SIZE*, const RECT*, int)
{
    if (destination != nullptr) destination->FillAll(0xFFFFFF);
}

void CrossFadeBlit(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint, const POINT* oldPoint,
                   const POINT* newPoint, const SIZE* size, const RECT* clip, int progress)
{
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, size, clip, old);
    if (!area.IsReady()) return;
    const TransitionKernels& kernels = SelectTransitionKernels();
    if (blit::GetBlitPath() == 0) {
        // The table path: weights over 255 through the level and product tables.
        MixWeights weights;
        PrepareMixWeights(weights, progress < 0 ? 0 : progress < 1020 ? progress >> 2 : 255);
        const MixRowFn mix = kernels.mix[area.Format()];
        for (int y = 0; y < area.Height(); ++y) mix(area.DestRow(y), area.OldRow(y), area.NewRow(y), area.Width(), nullptr, weights);
        return;
    }
    // The lane formula: weights over 256, 256 itself once progress >> 2 reaches 255.
    int w = progress >> 2;
    if (w < 0) w = 0;
    if (w >= 255) w = 256;
    const CrossFadeRowFn fade = kernels.crossFade[area.Format()];
    for (int y = 0; y < area.Height(); ++y) fade(area.DestRow(y), area.OldRow(y), area.NewRow(y), area.Width(), w);
}

void DissolvePatternTransition(const DissolvePattern& pattern, ISurface* destination, ISurface* old, ISurface* neu,
                               const POINT* destPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,
                               const RECT* clip, int progress)
{
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, size, clip, old);
    if (!area.IsReady()) return;
    const int p = ClampTransitionProgress(progress);
    // The cells are anchored at the destination point as passed, not at the clipped corner.
    const int phaseX = (area.Dest().x - destPoint->x) & 3;
    const int phaseY = (area.Dest().y - destPoint->y) & 3;
    int newCells[4];
    for (int row = 0; row < 4; ++row) {
        newCells[row] = 0;
        for (int column = 0; column < 4; ++column) {
            if (p >= pattern.thresholds[4 * row + column] - pattern.offset) newCells[row] |= 1 << column;
        }
    }
    const DissolveRowFn dissolve = SelectTransitionKernels().dissolve[area.Format()];
    for (int y = 0; y < area.Height(); ++y) {
        dissolve(area.DestRow(y), area.OldRow(y), area.NewRow(y), area.Width(), newCells[(phaseY + y) & 3], phaseX);
    }
}

void DissolveRandomTransition(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                              const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip,
                              int progress, CRandom* random)
{
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, size, clip, old);
    if (!area.IsReady()) return;
    const int p = ClampTransitionProgress(progress);
    // Seeded from the time, as the random effect blits are (a test's seed steers both).
    CRandom own;
    blit::SeedEffectRandom(own);
    CRandom& rng = random != nullptr ? *random : own;
    const int bytes = BytesPerPixelOfFormat(area.Format());
    const int width = area.Width(), height = area.Height();
    // One block: old pixels while p is below the block's number, else new ones.
    auto block = [&](int x, int y, int w, int h) {
        const bool takeNew = p >= static_cast<int>(rng.Rand(1024));
        for (int row = y; row < y + h; ++row) {
            const BYTE* from = takeNew ? area.NewRow(row) : area.OldRow(row);
            std::memcpy(area.DestRow(row) + x * bytes, from + x * bytes, static_cast<size_t>(w) * bytes);
        }
    };
    const int pairs = height & ~1, evenWidth = width & ~1;
    for (int y = 0; y < pairs; y += 2) {
        for (int x = 0; x < evenWidth; x += 2) block(x, y, 2, 2);
        if (width & 1) block(evenWidth, y, 1, 2);
    }
    if (height & 1) {
        for (int x = 0; x < evenWidth; x += 2) block(x, pairs, 2, 1);
        if (width & 1) block(evenWidth, pairs, 1, 1);
    }
}
