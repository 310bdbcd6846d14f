// The rule transition, mode 2: per pixel the weight of the new picture comes from the transition
// rule image's mask and softness.
#include "graphics/transition/locked_area.h"
#include "graphics/transition/rule/rule_blend.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/transition_modes.h"

void RuleTransition(const CRuleImage* rule, ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint,
                    const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clip, int progress)
{
    if (rule == nullptr || rule->GetBits() == nullptr) return;
    if (destination == nullptr || old == nullptr || neu == nullptr) return;
    int maskWidth = 0, maskHeight = 0;
    rule->GetSize(&maskWidth, &maskHeight);
    const SIZE cut{std::min<LONG>(size->cx, maskWidth), std::min<LONG>(size->cy, maskHeight)};
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, &cut, clip, destination);
    if (!area.IsReady()) return;
    BYTE table[256];
    BuildRuleWeights(table, ClampTransitionProgress(progress), rule->GetSoftness(), 0, false);
    MixWeights weights;
    PrepareMixWeights(weights, table);
    // The mask is anchored at the area's corner as passed, whatever the clipping removed.
    const int stride = rule->GetStride();
    const BYTE* mask = rule->GetBits() + static_cast<std::ptrdiff_t>(area.Dest().y - destPoint->y) * stride +
                       (area.Dest().x - destPoint->x);
    const MixRowFn mix = SelectTransitionKernels().mix[area.Format()];
    for (int y = 0; y < area.Height(); ++y) {
        mix(area.DestRow(y), area.OldRow(y), area.NewRow(y), area.Width(), mask + static_cast<std::ptrdiff_t>(y) * stride, weights);
    }
}
