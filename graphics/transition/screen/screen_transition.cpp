#include "graphics/transition/screen/screen_transition.h"

#include "graphics/compose/surface_facade.h"

CScreenTransition::CScreenTransition() = default;

CScreenTransition::~CScreenTransition() { _ReleaseSnapshots(); }

bool CScreenTransition::IsReady() const { return m_Screen != nullptr && m_OldImage != nullptr && m_NewImage != nullptr; }

CSurface* CScreenTransition::GetDrawTarget() { return m_Active && IsReady() ? m_NewImage.get() : m_Screen; }

void CScreenTransition::_ReleaseSnapshots()
{
    for (std::unique_ptr<CSurface>* snapshot : {&m_OldImage, &m_NewImage}) {
        if (*snapshot) (*snapshot)->Release();
        snapshot->reset();
    }
}

void CScreenTransition::_CreateSnapshots()
{
    _ReleaseSnapshots();
    if (m_Screen == nullptr) return;
    int width = 0, height = 0;
    m_Screen->GetDimensions(&width, &height);
    m_OldImage = std::make_unique<CSurface>();
    m_NewImage = std::make_unique<CSurface>();
    // At the desktop's depth, without a device context; a failed Create leaves the surface empty.
    if (!m_OldImage->Create(width, height, 0, false)) m_OldImage.reset();
    if (!m_NewImage->Create(width, height, 0, false)) m_NewImage.reset();
}

void CScreenTransition::Start(int mode, int frames)
{
    const int steps = mode == 0 ? 0 : frames;
    _CreateSnapshots();
    if (!IsReady()) {
        End();
        return;
    }
    m_OldImage->Blt(m_Screen, 0, 0, 256);
    m_NewImage->Blt(m_Screen, 0, 0, 256);
    m_Mode = mode;
    m_Tween.Set(0, 1024, steps);
    m_Active = true;
}

void CScreenTransition::Step()
{
    if (m_Active) m_Tween.Next();
}

void CScreenTransition::Draw() { DrawOn(m_Screen); }

void CScreenTransition::DrawOn(CSurface* target)
{
    if (target == nullptr) return;
    int width = 0, height = 0;
    target->GetDimensions(&width, &height);
    DrawTo(target, RECT{0, 0, width, height});
}

void CScreenTransition::DrawTo(CSurface* target, RECT clip)
{
    if (!m_Active || !IsReady() || target == nullptr) return;
    if (m_Tween.IsEnd()) {
        End();
        return;
    }
    int width = 0, height = 0;
    target->GetDimensions(&width, &height);
    target->TransitionBlt(m_Mode, m_OldImage.get(), m_NewImage.get(), 0, 0, 0, 0, 0, 0, width, height, clip, m_Tween.GetValue());
}

void CScreenTransition::End()
{
    if (m_Active && IsReady()) m_Screen->Blt(m_NewImage.get(), 0, 0, 256);
    // Cleared in every case: a Start that could not make its snapshots while another transition
    // ran must not leave the object active with nothing to show, or a scene waiting for the end
    // would wait for ever.
    m_Active = false;
    _ReleaseSnapshots();
}
