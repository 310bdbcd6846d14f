// An 8-bit grey mask whose values give the order in which a picture changes (low values first),
// with a softness that spreads the change of one pixel over that many mask levels.
#pragma once

#include "graphics/surface/surface.h"
#include "platform/types.h"

class CRuleImage {
public:
    CRuleImage();
    virtual ~CRuleImage();

    // Loads an image file into a 24-bit surface and builds the mask from it; false (and an empty
    // mask) when the image cannot be loaded.
    bool Load(const char* fileName, int width, int height);
    // Builds the mask from the surface's blue channel, tiling a smaller surface over width x height
    // (0 = the surface's own); false when the surface is missing or empty or cannot be locked.
    bool _CreateFromSurface(ISurface* surface, int width, int height);
    // Frees the mask; the softness stays.
    void Release();

    void SetSoftness(int softness);
    BYTE GetSoftness() const { return m_Softness; }
    BYTE* GetBits() const { return m_Bits; }
    int GetStride() const { return m_Stride; }
    void GetSize(int* width, int* height) const
    {
        *width = m_Width;
        *height = m_Height;
    }
    SIZE GetSize() const { return SIZE{m_Width, m_Height}; }

    CRuleImage(const CRuleImage&) = delete;
    CRuleImage& operator=(const CRuleImage&) = delete;

private:
    BYTE* m_Bits;
    int m_Width;
    int m_Height;
    int m_Stride;
    BYTE m_Softness;
};

// The process-wide rule images: the one of the rule transitions and the one of the effect blits'
// rule blend.
extern CRuleImage TransitionRuleImage;
extern CRuleImage EffectRuleImage;
inline CRuleImage& g_EffectRuleImage = EffectRuleImage;

// Surfaces for CRuleImage::Load: a 24-bit surface loaded from the file, or null. The surfaces
// layer installs its own; without one, Load fails.
using RuleImageSurfaceLoader = ISurface* (*)(const char* fileName);
void SetRuleImageSurfaceLoader(RuleImageSurfaceLoader loader);
