/*
 * Keeps a sprite's position, local rectangle and two alphas apart and pushes their combination
 * into the base sprite whenever one changes. StartIn and StartOut set a phase, Update steps it
 * once per call through the variant's hook, and Stop ends it through the matching end hook. The
 * variants differ only in how these hooks drive the effect alpha, at once or by a tween.
 */
#include "ui/fade_sprite.h"

#include <new>

CFadeSprite::~CFadeSprite() { CFadeSprite::Stop(); }

void CFadeSprite::Update()
{
    bool ended = false;
    if (m_Phase == kAppearing) ended = StepIn();
    else if (m_Phase == kDisappearing) ended = StepOut();
    // Ended before the base update, so the final effect alpha is already in place when that runs.
    if (ended) Stop();
    CSprite::Update();
}

void CFadeSprite::_PushRect()
{
    CSprite::SetDestRect(m_X + m_Local.left, m_Y + m_Local.top, m_X + m_Local.right, m_Y + m_Local.bottom);
}

// 256 is the neutral factor: 128 and 128 give 64, while 256 leaves the other alpha unchanged.
void CFadeSprite::_PushAlpha() { CSprite::SetAlpha(m_EffectAlpha * m_UserAlpha / 256); }

void CFadeSprite::SetPosition(int x, int y) { _SetPosition(x, y); }

void CFadeSprite::_SetPosition(int x, int y)
{
    m_X = x;
    m_Y = y;
    _PushRect();
}

void CFadeSprite::SetAlpha(int alpha)
{
    m_UserAlpha = alpha;
    _PushAlpha();
}

void CFadeSprite::SetDestRect(int left, int top, int, int) { _SetPosition(left, top); }

// The base's image operations reset the geometry through the overridden position and alpha
// setters, which push the old local rectangle and effect alpha; the new ones are stored after
// without pushing and reach the base at the next position, rectangle or alpha change.
void CFadeSprite::_AfterImage()
{
    const SIZE size = CSprite::GetSize();
    m_Local = RECT{0, 0, size.cx, size.cy};
    m_EffectAlpha = 256;
}

bool CFadeSprite::SetImage(ISurface* image)
{
    const bool valid = CSprite::SetImage(image);
    // Runs even when the base call failed, so the local rectangle follows whatever size the base
    // now reports.
    _AfterImage();
    return valid;
}

bool CFadeSprite::CreateImage(int width, int height, int bpp, bool needDC)
{
    const bool valid = CSprite::CreateImage(width, height, bpp, needDC);
    // Unlike SetImage and LoadImage, a newly created image also resets the position and the user
    // alpha.
    m_X = 0;
    m_Y = 0;
    m_UserAlpha = 256;
    _AfterImage();
    return valid;
}

bool CFadeSprite::LoadImage(const char* name, int bpp, bool needDC)
{
    const bool valid = CSprite::LoadImage(name, bpp, needDC);
    _AfterImage();
    return valid;
}

void CFadeSprite::Release() { CSprite::Release(); }

void CFadeSprite::StartIn()
{
    // A phase still running gets its end hook before the new start hook sets its own starting
    // state.
    Stop();
    OnStartIn();
    m_Phase = kAppearing;
}

void CFadeSprite::StartOut()
{
    Stop();
    OnStartOut();
    m_Phase = kDisappearing;
}

void CFadeSprite::Stop()
{
    // The phase goes idle only after the hook, which therefore still sees it as running and must
    // not call Stop itself.
    if (m_Phase == kAppearing) OnEndIn();
    else if (m_Phase == kDisappearing) OnEndOut();
    m_Phase = kIdle;
}

void CFadeSprite::SetSpeed(int frames) { m_Speed = frames; }
bool CFadeSprite::IsActive() { return m_Phase != kIdle; }
bool CFadeSprite::IsAppearing() { return m_Phase == kAppearing; }
bool CFadeSprite::IsDisappearing() { return m_Phase == kDisappearing; }
int CFadeSprite::GetSpeed() { return m_Speed; }

void CFadeSprite::SetLocalRect(int left, int top, int right, int bottom)
{
    m_Local = RECT{left, top, right, bottom};
    _PushRect();
}

void CFadeSprite::SetLocalPosition(int x, int y) { _SetLocalPosition(x, y); }

void CFadeSprite::_SetLocalPosition(int x, int y)
{
    const SIZE size = CSprite::GetSize();
    // Takes the size from the image, so a size given earlier through SetLocalRect is lost.
    m_Local = RECT{x, y, x + size.cx, y + size.cy};
    _PushRect();
}

void CFadeSprite::SetEffectAlpha(int alpha)
{
    // 255 is raised to 256 so that a full byte alpha leaves the user alpha whole: 256 * 255 / 256
    // would give 255.
    m_EffectAlpha = alpha < 0 ? 0 : alpha >= 255 ? 256 : alpha;
    _PushAlpha();
}

// Each variant stops in its own destructor, because by the time the base destructor runs its end
// hooks can no longer be reached.
CInstantFadeSprite::~CInstantFadeSprite() { CInstantFadeSprite::Stop(); }
void CInstantFadeSprite::OnEndIn() { SetEffectAlpha(256); }
void CInstantFadeSprite::OnEndOut() { SetEffectAlpha(0); }

CAlphaFadeSprite::~CAlphaFadeSprite() { CAlphaFadeSprite::Stop(); }

void CAlphaFadeSprite::OnStartIn()
{
    // The speed is read only here, so SetSpeed during a fade takes effect from the next phase.
    m_Tween.Set(0, 256, GetSpeed());
    SetEffectAlpha(0);
}

void CAlphaFadeSprite::OnStartOut()
{
    m_Tween.Set(256, 0, GetSpeed());
    SetEffectAlpha(256);
}

bool CAlphaFadeSprite::_Step()
{
    // Advances before reading, so the first Update already shows a changed alpha.
    m_Tween.Next();
    SetEffectAlpha(m_Tween.GetValue());
    return m_Tween.IsEnd();
}

bool CAlphaFadeSprite::StepIn() { return _Step(); }
bool CAlphaFadeSprite::StepOut() { return _Step(); }
// Also reached when Stop cuts a fade short, which then jumps to its final alpha.
void CAlphaFadeSprite::OnEndIn() { SetEffectAlpha(256); }
void CAlphaFadeSprite::OnEndOut() { SetEffectAlpha(0); }

CFadeSprite* CreateFadeSprite(int type)
{
    if (type == 1) return new (std::nothrow) CAlphaFadeSprite;
    return new (std::nothrow) CInstantFadeSprite;
}
