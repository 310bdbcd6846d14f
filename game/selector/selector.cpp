/*
 * Turns one pointer position a frame into a hovered cell, a moving highlight and at last a frozen
 * choice. The pointer Update does the hit test and sets the place and alpha of two pulse sprites;
 * the drawable methods pass on to the render list that holds them. The hit area takes its size
 * from the hover picture, so CreateImages has to come before pointer input. The subclasses differ
 * in their pictures and in the Motion they hand to the base.
 */
#include "game/selector/selector.h"

#include <algorithm>

namespace {

// The ResetSelection settling: enough frames for any glide and for the strength to reach its top.
constexpr int kSettleFrames = 100;

void PlaceHighlight(CPulseSprite& highlight, int x, int y, int alpha)
{
    highlight.SetPosition(x, y);
    highlight.SetAlpha(alpha);
}

}  // namespace

CCellSelector::CCellSelector(const Motion& motion) : m_Motion(motion)
{
    m_RenderList.AddOnTop(&m_Hover);
    m_RenderList.AddOnTop(&m_Chosen);
    // The chosen place should stand still, barely breathing.
    m_Chosen.SetAmplitude(1);
    ClearCells();
}

CCellSelector::~CCellSelector()
{
    // The list holds pointers to the two member sprites, so it is emptied before they go.
    m_RenderList.RemoveAll();
    m_Hover.Release();
    m_Chosen.Release();
}

void CCellSelector::Update() { m_RenderList.Update(); }
void CCellSelector::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_RenderList.Draw(target, left, top, right, bottom);
}
void CCellSelector::Invalidate() { m_RenderList.Invalidate(); }
void CCellSelector::InvalidateAll() { m_RenderList.InvalidateAll(); }
int CCellSelector::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CCellSelector::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }
void CCellSelector::SetClip(int left, int top, int right, int bottom) { m_RenderList.SetClip(left, top, right, bottom); }
RECT* CCellSelector::GetClip(RECT* out) { return m_RenderList.GetClip(out); }
bool CCellSelector::HasClip() { return m_RenderList.HasClip(); }
bool CCellSelector::IsValid() { return m_RenderList.IsValid(); }

void CCellSelector::ReleaseImages()
{
    m_Hover.Release();
    m_Chosen.Release();
}

void CCellSelector::Update(int x, int y, bool clicked)
{
    if (m_Selected) return;

    int width = 0, height = 0;
    m_Hover.GetSize(&width, &height);
    int hit = -1;
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        const POINT at = _Place(m_Cells[i]);
        // Only y carries the offset. With -7 and a picture 120 high, a cell at y 79 is hit from 72
        // to 191. Where cells overlap, the first in the list wins.
        if (x >= m_Cells[i].x && x < m_Cells[i].x + width && y >= at.y && y < at.y + height) {
            hit = static_cast<int>(i);
            break;
        }
    }

    if (hit >= 0 && clicked) {
        const POINT at = _Place(m_Cells[static_cast<size_t>(hit)]);
        m_Chosen.SetPosition(at.x, at.y);
        m_Hover.SetAlpha(0);
        m_Chosen.SetAlpha(256);
        m_SelectedIndex = hit;
        // With no hovered cell and no strength left, the first hover after the choice is taken
        // back places the highlight directly instead of gliding from an old spot.
        m_HoveredIndex = -1;
        m_HoverStrength = 0;
        m_Selected = true;
        return;
    }

    if (hit != m_HoveredIndex) {
        m_HoveredIndex = hit;
        if (hit >= 0) {
            const POINT to = _Place(m_Cells[static_cast<size_t>(hit)]);
            // A highlight that still shows, even while fading, glides over; an invisible one
            // jumps, and both tweens are set to the new place so that no earlier glide can pull it
            // away.
            if (m_HoverStrength > 0) {
                // From wherever the highlight stands now, which may be halfway along another glide.
                const POINT from = m_Hover.GetPosition();
                m_GlideX.Set(from.x, to.x, -m_Motion.glideSteps);
                m_GlideY.Set(from.y, to.y, -m_Motion.glideSteps);
            } else {
                m_Hover.SetPosition(to.x, to.y);
                m_GlideX.Set(to.x, to.x, 0);
                m_GlideY.Set(to.y, to.y, 0);
            }
        }
    }

    // Without glideAcross the x tween is never stepped, so waiting for its end could keep the
    // glide going forever.
    const bool gliding = m_Motion.glideAcross ? !m_GlideX.IsEnd() || !m_GlideY.IsEnd() : !m_GlideY.IsEnd();
    if (gliding) {
        if (m_Motion.glideAcross) m_GlideX.Next();
        m_GlideY.Next();
        // A first placement uses the cell's own x but a vertical glide uses m_FixedLeft, so a
        // list's cells need that same x or the bar shifts sideways.
        m_Hover.SetPosition(m_Motion.glideAcross ? m_GlideX.GetValue() : m_FixedLeft, m_GlideY.GetValue());
    }

    // The list gains 32 a frame: full alpha after 8 frames, the top of 384 after 12. Leaving then
    // costs 16 frames at full alpha before 32 frames of fading.
    if (hit >= 0)
        m_HoverStrength = std::min(kMaxStrength, m_HoverStrength + m_Motion.strengthGain);
    else
        m_HoverStrength = std::max(0, m_HoverStrength - kStrengthLoss);
    m_Hover.SetAlpha(std::min(256, m_HoverStrength));
}

void CCellSelector::_ClearChoice()
{
    m_Selected = false;
    // 0 is also a valid cell, so the index means something only while IsSelected is true.
    m_SelectedIndex = 0;
    m_HoverStrength = 0;
    m_Hover.SetAlpha(0);
    m_Chosen.SetAlpha(0);
}

void CCellSelector::ResetSelection(int x, int y)
{
    if (!m_Selected) return;
    _ClearChoice();
    // Update is virtual, so a derived pointer Update runs this many times within one call.
    for (int i = 0; i < kSettleFrames; ++i) Update(x, y, false);
}

void CCellSelector::Deselect()
{
    if (m_Selected) _ClearChoice();
}

void CCellSelector::ClearCells()
{
    m_Cells.clear();
    // The old index would point into the removed cells and could hide a hover on a new cell with
    // the same number.
    m_HoveredIndex = -1;
    _ClearChoice();
}

void CCellSelector::AddCell(int x, int y) { m_Cells.push_back(POINT{x, y}); }

// ---- grid ----

CGridSelector::CGridSelector() : CCellSelector(Motion{0, 12, 12, true}) {}

bool CGridSelector::CreateImages()
{
    bool made = true;
    for (auto [highlight, colour] : {std::pair{&m_Hover, kHoverColor}, std::pair{&m_Chosen, kChosenColor}}) {
        if (!highlight->Create(kWidth, kHeight, colour, 0, false)) {
            made = false;
            // The other highlight is still made when one fails.
            continue;
        }
        ISurface* image = highlight->GetImage();
        image->SetAlphaEnabled(true);
        image->FillAlpha(kHighlightAlpha);
        PlaceHighlight(*highlight, 0, 0, 0);
    }
    return made;
}

void CGridSelector::InvalidateAll()
{
    if (m_Hover.IsValid()) {
        // CreateImages puts both highlights back to the origin with alpha 0, so place and alpha
        // are read before it and set again after it.
        const POINT hoverAt = m_Hover.GetPosition(), chosenAt = m_Chosen.GetPosition();
        const int hoverAlpha = m_Hover.GetAlpha(), chosenAlpha = m_Chosen.GetAlpha();
        CreateImages();
        PlaceHighlight(m_Hover, hoverAt.x, hoverAt.y, hoverAlpha);
        PlaceHighlight(m_Chosen, chosenAt.x, chosenAt.y, chosenAlpha);
    }
    CCellSelector::InvalidateAll();
}

// ---- list ----

CListSelector::CListSelector() : CCellSelector(Motion{-7, 15, 32, false}) { m_FixedLeft = kLeft; }

bool CListSelector::CreateImages()
{
    // Both loads run before the results are joined, so a missing hover picture does not keep the
    // chosen one from loading.
    const bool hover = m_Hover.Load(kHoverPicture, 0, false);
    const bool chosen = m_Chosen.Load(kChosenPicture, 0, false);
    PlaceHighlight(m_Hover, kLeft, 0, 0);
    PlaceHighlight(m_Chosen, kLeft, 0, 0);
    m_FixedLeft = kLeft;
    return hover && chosen;
}
