// What every surface routine of the blitters does before it walks pixels: lock the pair in order,
// check depths and rectangles, and put the colour key into the source's pixel form.
#pragma once

#include <optional>

#include "graphics/surface/surface.h"
#include "platform/types.h"

namespace blit {

// Locks the destination, then the source; unlocks in the other order. Locked() is false when
// either failed (the one that succeeded is unlocked again).
class CLockedPair {
public:
    CLockedPair(ISurface* destination, ISurface* source) : m_Destination(destination)
    {
        if (m_Destination.IsLocked()) m_Source.emplace(source);
    }
    bool Locked() const { return m_Destination.IsLocked() && m_Source && m_Source->IsLocked(); }

    CLockedPair(const CLockedPair&) = delete;
    CLockedPair& operator=(const CLockedPair&) = delete;

private:
    CSurfaceLock m_Destination;           // destroyed last: the destination is unlocked after the source
    std::optional<CSurfaceLock> m_Source;
};

inline bool SameDepth(ISurface* a, ISurface* b) { return a->GetBpp() == b->GetBpp(); }

// The rectangle (left, top) + (width, height) lies inside the surface.
inline bool FitsIn(ISurface* surface, long long left, long long top, long long width, long long height)
{
    int w = 0, h = 0;
    surface->GetDimensions(&w, &h);
    return left >= 0 && top >= 0 && width >= 0 && height >= 0 && left + width <= w && top + height <= h;
}

// The source's colour key in its pixel form: Rgb888To555/565 for 15 and 16 bits; for 24 and 32
// the low 24 bits, or for 32 the whole value where the whole pixel is compared.
inline DWORD KeyInPixelForm(DWORD key, int depth, bool whole32)
{
    switch (depth) {
    case 15: return Rgb888To555(key);
    case 16: return Rgb888To565(key);
    case 32: return whole32 ? key : key & 0xFFFFFF;
    default: return key & 0xFFFFFF;
    }
}

inline int ClampOpacity(int opacity) { return opacity < 0 ? 0 : opacity > 255 ? 255 : opacity; }
inline int ClampProgress(int progress) { return progress < 0 ? 0 : progress >= 1023 ? 1024 : progress; }

}  // namespace blit
