// The cross-fade and the dissolves: modes 1 and 15 to 17, which work on the locked pixels.
#include <cstring>

#include "graphics/blit/cpu_path.h"
#include "graphics/surface/surface.h"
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

namespace {

// The three surfaces of a pixel routine, locked, with the clipped area and its first rows.
class CLockedArea {
public:
    // Answers through IsReady: surfaces present with one known depth, the area clipped and not
    // empty, all three locked with their bits, and the old picture plain.
    CLockedArea(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint, const POINT* oldPoint,
                const POINT* newPoint, const SIZE* size, const RECT* clip)
    {
        if (destination == nullptr || old == nullptr || neu == nullptr) return;
        const int bpp = destination->GetBpp();
        if (old->GetBpp() != bpp || neu->GetBpp() != bpp) return;
        m_Format = TransitionFormatOfBpp(bpp);
        if (m_Format < 0) return;
        m_Dest = *destPoint, m_Old = *oldPoint, m_New = *newPoint, m_Size = *size;
        ClipTransitionRect(destination, old, neu, &m_Dest, &m_Old, &m_New, &m_Size, clip);
        if (m_Size.cx <= 0 || m_Size.cy <= 0) return;
        m_Locks[0] = destination->Lock() ? destination : nullptr;
        if (m_Locks[0] == nullptr) return;
        m_Locks[1] = old->Lock() ? old : nullptr;
        if (m_Locks[1] == nullptr) return;
        m_Locks[2] = neu->Lock() ? neu : nullptr;
        if (m_Locks[2] == nullptr) return;
        if (BlitKindMode(old->GetBlitKind()) != kBlitModePlain) return;
        const int bytes = BytesPerPixelOfFormat(m_Format);
        BYTE* d = destination->GetBits();
        BYTE* o = old->GetBits();
        BYTE* n = neu->GetBits();
        if (d == nullptr || o == nullptr || n == nullptr) return;
        m_DestPitch = destination->GetPitch(), m_OldPitch = old->GetPitch(), m_NewPitch = neu->GetPitch();
        m_DestRow = d + static_cast<std::ptrdiff_t>(m_Dest.y) * m_DestPitch + m_Dest.x * bytes;
        m_OldRow = o + static_cast<std::ptrdiff_t>(m_Old.y) * m_OldPitch + m_Old.x * bytes;
        m_NewRow = n + static_cast<std::ptrdiff_t>(m_New.y) * m_NewPitch + m_New.x * bytes;
        m_Ready = true;
    }
    // Unlocked in the reverse order: the new picture, the old one, the destination.
    ~CLockedArea()
    {
        for (int i = 2; i >= 0; --i) {
            if (m_Locks[i] != nullptr) m_Locks[i]->Unlock();
        }
    }
    CLockedArea(const CLockedArea&) = delete;
    CLockedArea& operator=(const CLockedArea&) = delete;

    bool IsReady() const { return m_Ready; }
    int Format() const { return m_Format; }
    const POINT& Dest() const { return m_Dest; }
    int Width() const { return m_Size.cx; }
    int Height() const { return m_Size.cy; }
    BYTE* DestRow(int y) const { return m_DestRow + static_cast<std::ptrdiff_t>(y) * m_DestPitch; }
    const BYTE* OldRow(int y) const { return m_OldRow + static_cast<std::ptrdiff_t>(y) * m_OldPitch; }
    const BYTE* NewRow(int y) const { return m_NewRow + static_cast<std::ptrdiff_t>(y) * m_NewPitch; }

private:
    ISurface* m_Locks[3] = {nullptr, nullptr, nullptr};
    bool m_Ready = false;
    int m_Format = -1;
    POINT m_Dest{}, m_Old{}, m_New{};
    SIZE m_Size{};
    BYTE* m_DestRow = nullptr;
    const BYTE* m_OldRow = nullptr;
    const BYTE* m_NewRow = nullptr;
    int m_DestPitch = 0, m_OldPitch = 0, m_NewPitch = 0;
};

}  // namespace

void FillWhiteTransition(ISurface* destination, ISurface*, ISurface*, const POINT*, const POINT*, const POINT*,
                         const SIZE*, const RECT*, int)
{
    if (destination != nullptr) destination->FillAll(0xFFFFFF);
}

void CrossFadeBlit(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint, const POINT* oldPoint,
                   const POINT* newPoint, const SIZE* size, const RECT* clip, int progress)
{
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, size, clip);
    if (!area.IsReady()) return;
    const TransitionKernels& kernels = SelectTransitionKernels();
    if (blit::GetBlitPath() == 0) {
        // The table path: weights over 255 through the level and product tables.
        const BYTE weight[1] = {static_cast<BYTE>(progress < 0 ? 0 : progress < 1020 ? progress >> 2 : 255)};
        const MixRowFn mix = kernels.mix[area.Format()];
        for (int y = 0; y < area.Height(); ++y) mix(area.DestRow(y), area.OldRow(y), area.NewRow(y), area.Width(), nullptr, weight);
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
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, size, clip);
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
    CLockedArea area(destination, old, neu, destPoint, oldPoint, newPoint, size, clip);
    if (!area.IsReady()) return;
    const int p = ClampTransitionProgress(progress);
    CRandom own;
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
