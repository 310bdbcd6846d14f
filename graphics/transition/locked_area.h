// The three locked surfaces of a transition that works on the pixels, with its clipped area.
#pragma once

#include <algorithm>
#include <cstddef>

#include "graphics/surface/surface.h"
#include "graphics/transition/transition.h"
#include "graphics/transition/transition_kernels.h"

// The three surfaces of a pixel routine, locked, with the clipped area and its first rows.
class CLockedArea {
public:
    // Answers through IsReady: surfaces present with one known depth, the area clipped and not
    // empty, all three locked with their bits, and mustBePlain (the old picture or the
    // destination, by mode) without colour key or alpha plane.
    CLockedArea(ISurface* destination, ISurface* old, ISurface* neu, const POINT* destPoint, const POINT* oldPoint,
                const POINT* newPoint, const SIZE* size, const RECT* clip, ISurface* mustBePlain)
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
        if (BlitKindMode(mustBePlain->GetBlitKind()) != kBlitModePlain) return;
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
    const SIZE& Size() const { return m_Size; }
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

