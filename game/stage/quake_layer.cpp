/*
 * Shakes a child drawable by drawing it into an off-screen picture and copying that to the target
 * at a changing offset. Start makes the picture, Update moves the offset at every second call, and
 * Draw or DrawAll refreshes the picture at most once per Update. While no quake is active, drawing
 * and dirty rectangles pass straight to the child. Stop frees the picture, so the active flag and
 * the picture go together.
 */
#include "game/stage/quake_layer.h"

#include <algorithm>

#include "runtime/sin_table.h"

CQuakeLayer::CQuakeLayer() = default;

CQuakeLayer::~CQuakeLayer()
{
    if (m_Picture) m_Picture->Release();
}

// A picture already made keeps its old size until Start or InvalidateAll makes a new one.
void CQuakeLayer::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

// Answers false only without a child, after the old picture has been freed; the result of Create
// does not count.
bool CQuakeLayer::_MakePicture()
{
    if (m_Picture) m_Picture->Release();
    m_Picture.reset();
    if (m_Child == nullptr) return false;
    m_Picture = std::make_unique<CSurface>();
    // A picture that cannot be made leaves the quake showing black.
    m_Picture->Create(m_Width, m_Height, 0, false);
    return true;
}

void CQuakeLayer::_RenderChild()
{
    m_Child->Invalidate();
    m_Child->Draw(m_Picture.get(), 0, 0, m_Width, m_Height);
}

void CQuakeLayer::Start(int kind)
{
    if (!_MakePicture()) {
        Stop();
        return;
    }
    _RenderChild();
    m_Kind = kind;
    m_Phase = 0;
    m_Active = true;
    m_StopAtCycleEnd = false;
    // Update flips this before testing it, so the first Update after Start does not move and the
    // second takes the first step. Until then the whole area counts as dirty.
    m_StepToggle = true;
    m_OffsetX = m_OffsetY = 0;
}

void CQuakeLayer::Stop()
{
    if (m_Active && m_Child != nullptr) {
        // The child was last shown shifted, so it has to be drawn again in its proper place.
        m_Child->Invalidate();
        m_Active = false;
    }
    m_Active = false;
    if (m_Picture) m_Picture->Release();
    m_Picture.reset();
    m_StopAtCycleEnd = false;
    m_OffsetX = m_OffsetY = 0;
}

void CQuakeLayer::_Step()
{
    switch (m_Kind) {
    case 0:
    case 1: {
        // Phase 0 gives +2 and phase 1 gives -2, so a cycle is two steps, or four Updates.
        const int offset = m_Phase == 0 ? 2 : -2;
        (m_Kind == 0 ? m_OffsetX : m_OffsetY) = offset;
        m_Phase = m_Phase == 0 ? 1 : 0;
        break;
    }
    case 2:
    case 3: {
        // An arithmetic shift: the negative half reaches one pixel further.
        const int offset = (FixedSin(m_Phase) * 32) >> 16;
        (m_Kind == 2 ? m_OffsetX : m_OffsetY) = offset;
        // 512 phases make a full wave, so a cycle is 16 steps: 480 + 32 = 512, which the mask
        // turns back to 0.
        m_Phase = (m_Phase + 32) & 511;
        break;
    }
    default:
        break;
    }
}

void CQuakeLayer::Update()
{
    if (m_Active) {
        m_StepToggle = !m_StepToggle;
        if (m_StepToggle) {
            if (m_Child != nullptr) m_Child->Invalidate();
            _Step();
        }
        // Phase 0 marks the end of a cycle but also a quake that has not stepped yet; a stop
        // requested that early takes effect at once.
        if (m_StopAtCycleEnd && m_Phase == 0) Stop();
    }
    if (m_Child != nullptr) m_Child->Update();
    m_RedrawNeeded = true;
}

void CQuakeLayer::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (m_Child == nullptr) return;
    if (!m_Active) {
        m_Child->Draw(target, left, top, right, bottom);
        return;
    }
    if (target == nullptr) return;
    if (m_RedrawNeeded) {
        m_RedrawNeeded = false;
        m_Child->Draw(m_Picture.get(), 0, 0, m_Width, m_Height);
    }
    // The shifted picture leaves a strip of the target uncovered, at offset 2 the first two
    // columns or rows, which would keep old pixels without the fill.
    target->FillAll(0);
    target->Blt(m_Picture.get(), m_OffsetX, m_OffsetY, 256);
}

void CQuakeLayer::DrawAll(CSurface* target)
{
    if (m_Child == nullptr) return;
    if (!m_Active) {
        m_Child->DrawAll(target);
        return;
    }
    if (target == nullptr) return;
    // Between steps the quake itself reports nothing, so just the child's own changes are redrawn;
    // on a step the whole area is added.
    m_Collected.Clear();
    for (IDrawable* source : {static_cast<IDrawable*>(this), static_cast<IDrawable*>(m_Child)}) {
        const int count = source->GetDirtyRectCount();
        for (int i = 0; i < count; ++i) {
            RECT r;
            source->GetDirtyRect(&r, i);
            m_Collected.AddRect(r.left, r.top, r.right, r.bottom);
        }
    }
    if (m_RedrawNeeded) {
        m_RedrawNeeded = false;
        m_Child->Draw(m_Picture.get(), 0, 0, m_Width, m_Height);
    }
    int width = 0, height = 0;
    target->GetDimensions(&width, &height);
    const RECT whole{0, 0, m_Width, m_Height};
    for (int i = 0; i < m_Collected.GetCount(); ++i) {
        RECT r;
        m_Collected.GetRect(&r, i);
        // Cut to the target: left 810, right 900 on a width of 800 becomes 810 to 800, which is
        // empty and skipped.
        r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width), std::min<LONG>(r.bottom, height)};
        if (r.right <= r.left || r.bottom <= r.top) continue;
        target->Fill(0, r.left, r.top, r.right, r.bottom);
        target->BltRectClip(m_Picture.get(), m_OffsetX, m_OffsetY, whole, r, 256);
    }
    m_Collected.Clear();
}

void CQuakeLayer::Invalidate()
{
    if (m_Child != nullptr) m_Child->Invalidate();
}

void CQuakeLayer::InvalidateAll()
{
    if (m_Child == nullptr) {
        Stop();
        return;
    }
    m_Child->InvalidateAll();
    if (!m_Active) return;
    // Kind, phase and offset are kept, so the quake goes on where it was with a new picture.
    _MakePicture();
    _RenderChild();
}

int CQuakeLayer::GetDirtyRectCount()
{
    // The toggle is true just after a step, when the whole picture has moved.
    if (m_Active) return m_StepToggle ? 1 : 0;
    return m_Child != nullptr ? m_Child->GetDirtyRectCount() : 0;
}

RECT* CQuakeLayer::GetDirtyRect(RECT* out, int index)
{
    if (m_Active) {
        *out = RECT{0, 0, m_Width, m_Height};
        return out;
    }
    if (m_Child == nullptr) {
        *out = RECT{0, 0, 0, 0};
        return out;
    }
    return m_Child->GetDirtyRect(out, index);
}

RECT* CQuakeLayer::GetClip(RECT* out)
{
    *out = RECT{0, 0, 0, 0};
    return out;
}
