/*
 * Passes a render list through unchanged until a transition starts, then mixes two pictures of it
 * by a tween that runs from 0 to 1024. Start takes the pictures, Update moves the tween one step
 * and ends the run, and Draw brings the new picture up to date before mixing. The content is
 * borrowed and is not released here. SetSize has to come before Start, because the work surfaces
 * take their size then.
 */
#include "graphics/compose/screen/transition_drawable.h"

#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"

CTransitionDrawable::CTransitionDrawable() = default;

CTransitionDrawable::~CTransitionDrawable() { _ReleaseWorkSurfaces(); }

void CTransitionDrawable::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void CTransitionDrawable::_ReleaseWorkSurfaces()
{
    for (std::unique_ptr<CSurface>* image : {&m_OldImage, &m_NewImage}) {
        if (*image) (*image)->Release();
        image->reset();
    }
}

bool CTransitionDrawable::_MakeWorkSurfaces()
{
    _ReleaseWorkSurfaces();
    if (m_Content == nullptr) return false;
    m_OldImage = std::make_unique<CSurface>();
    m_NewImage = std::make_unique<CSurface>();
    // A failed Create does not stop the transition: its draws then draw nothing.
    m_OldImage->Create(m_Width, m_Height, 0, false);
    m_NewImage->Create(m_Width, m_Height, 0, false);
    return true;
}

// Invalidate comes first because DrawAll draws the dirty rectangles; without it the old picture
// could have gaps. The new picture begins as a copy, since Draw later adds just what changed.
void CTransitionDrawable::_CaptureContent()
{
    m_Content->Invalidate();
    m_Content->DrawAll(m_OldImage.get());
    m_NewImage->Blt(m_OldImage.get(), 0, 0, 256);
}

void CTransitionDrawable::_Stop()
{
    if (m_Playing) {
        // The target still shows a mix of the two pictures, so the content must be drawn again in
        // full.
        if (m_Content != nullptr) m_Content->Invalidate();
        m_Playing = false;
    }
    _ReleaseWorkSurfaces();
}

void CTransitionDrawable::Start(int mode, int frames)
{
    if (mode == 0) frames = 0;
    if (!_MakeWorkSurfaces() || m_Content == nullptr) {
        _Stop();
        return;
    }
    _CaptureContent();
    m_Mode = mode;
    m_Tween.Set(0, 1024, frames);
    m_Playing = true;
    // Takes the first step at once; if the tween is then at its end, playing is already over when
    // Start returns.
    Update();
}

void CTransitionDrawable::Update()
{
    if (m_Playing) {
        m_Tween.Next();
        if (m_Tween.IsEnd()) _Stop();
    }
    if (m_Content != nullptr) m_Content->Update();
    // Set once per update and cleared by the first Draw during a transition, so further Draw calls
    // for other rectangles in that frame reuse the refreshed picture.
    m_RefreshNew = true;
}

void CTransitionDrawable::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (m_Content == nullptr) return;
    if (!m_Playing) {
        m_Content->Draw(target, left, top, right, bottom);
        return;
    }
    if (m_RefreshNew) {
        // The new image keeps its pixels from frame to frame: only the content's dirty rectangles
        // are drawn into it again.
        m_RefreshNew = false;
        m_Content->DrawAll(m_NewImage.get());
    }
    // The new picture is refreshed even when nothing is mixed, so the content's changes still
    // reach it.
    if (m_Tween.IsEnd() || target == nullptr) return;
    int width = 0, height = 0;
    target->GetDimensions(&width, &height);
    target->TransitionBlt(m_Mode, m_OldImage.get(), m_NewImage.get(), 0, 0, 0, 0, 0, 0, width, height,
                          RECT{left, top, right, bottom}, m_Tween.GetValue());
}

void CTransitionDrawable::Invalidate()
{
    if (m_Content != nullptr) m_Content->Invalidate();
}

void CTransitionDrawable::InvalidateAll()
{
    if (m_Content == nullptr) return;
    m_Content->InvalidateAll();
    if (!m_Playing) return;
    // Both pictures become the current one while the progress runs on.
    if (!_MakeWorkSurfaces()) {
        _Stop();
        return;
    }
    _CaptureContent();
}

int CTransitionDrawable::GetDirtyRectCount()
{
    // The mix can change any pixel of the work area, so the content's own rectangles are not
    // enough while playing.
    if (m_Playing) return 1;
    return m_Content != nullptr ? m_Content->GetDirtyRectCount() : 0;
}

RECT* CTransitionDrawable::GetDirtyRect(RECT* out, int index)
{
    if (m_Playing) {
        *out = RECT{0, 0, m_Width, m_Height};
        return out;
    }
    if (m_Content == nullptr) {
        *out = RECT{0, 0, 0, 0};
        return out;
    }
    return m_Content->GetDirtyRect(out, index);
}
