// The rule blend: a source blended onto a destination with a per-pixel weight looked up from the
// rule image's mask byte at the pixel's offset from the destination point as passed.
#pragma once

#include "graphics/surface/surface.h"
#include "graphics/transition/rule/rule_image.h"
#include "platform/types.h"

// The 256 weights of the mask values for a progress (clamped: below 0 is 0, 1023 and above 1024)
// and softness: P = p (s + 256) / 1024, v = 256 (P - i) / (s + 1). The transition takes v clamped
// to 0..255; the blend (blend = true) takes v + opacity - 255, clamped.
void BuildRuleWeights(BYTE weights[256], int progress, int softness, int opacity, bool blend);

// (destination, source, clipped destination point, clipped source rectangle, the destination
// point as passed, opacity 0..255, progress 0..1024) with the rule image that drives them. They
// lock both surfaces and draw by the source's depth (15, 16, 24, 32; two depths draw nothing).
void RuleBlendPlain(const CRuleImage* rule, ISurface* destination, ISurface* source, const POINT* point,
                    const RECT* srcRect, const POINT* anchor, int opacity, int progress);
void RuleBlendKey(const CRuleImage* rule, ISurface* destination, ISurface* source, const POINT* point,
                  const RECT* srcRect, const POINT* anchor, int opacity, int progress);
void RuleBlendAlpha(const CRuleImage* rule, ISurface* destination, ISurface* source, const POINT* point,
                    const RECT* srcRect, const POINT* anchor, int opacity, int progress);

class CRuleBlender {
public:
    explicit CRuleBlender(CRuleImage* image) : m_Image(image) {}

    // Effect-blit mode 4: cuts the source rectangle to the mask's size, clips, clamps and blends by
    // the source's mode. Reports nothing.
    void Blit(ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip,
              int opacity, int progress) const;

private:
    CRuleImage* m_Image;
};
