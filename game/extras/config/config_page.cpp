/*
 * Carries a settings page through opening, open, closing and closed. Open and Close build a
 * snapshot picture when none is left, set the state and start the effect, which scales and fades
 * that picture by one step per update. CConfigPage::Update notices when the effect has gone idle,
 * moves to the final state and drops the snapshot, so the next animation composes a fresh one.
 * Button events come in through the holders and go to virtual handlers of the page. The compose
 * helpers paint the live background, buttons and sprites into the snapshot and put their positions
 * and opacity back afterwards.
 */
#include "game/extras/config/config_page.h"

#include "game/extras/config/config_scene.h"
#include "game/game_main.h"

// ---- the open effect ----

void CConfigPageEffect::Init()
{
    if (m_Drawable == nullptr)
        return;
    const SIZE size = m_Drawable->GetSize();
    const POINT at = m_Drawable->GetPosition();
    // Growing out of a point: the width decelerates into its end, the height accelerates.
    m_Horizontal.Set(-(size.cx >> 1), 0, -kSteps);
    // Both tweens hold how far each edge lies outside the full picture, from minus half the size
    // up to 0. A picture 200 wide at x = 100 starts at -100, which puts its left and right edges
    // both at 200, the centre.
    m_Vertical.Set(-(size.cy >> 1), 0, kSteps);
    m_Alpha.Set(0, 256, kSteps);
    m_X = at.x;
    m_Y = at.y;
}

// A change of direction keeps the tweens where they are, so a page closed halfway through its
// opening shrinks from its current size instead of jumping.
void CConfigPageEffect::_Start(int mode)
{
    if (!IsValid() || m_Mode == mode)
        return;
    m_Mode = mode;
    m_Done = false;
    _Step();
}

void CConfigPageEffect::_Step()
{
    if (m_Mode == MODE_IDLE)
        return;
    // Idle is reached one step after the tweens end. The last scaled picture therefore stays up
    // for a frame before the page swaps it for the real buttons.
    if (m_Done) {
        m_Mode = MODE_IDLE;
        m_Done = false;
        return;
    }
    if (m_Mode == MODE_OPENING) {
        m_Horizontal.Next();
        m_Vertical.Next();
        m_Alpha.Next();
        m_Done = m_Horizontal.IsEnd() && m_Vertical.IsEnd() && m_Alpha.IsEnd();
    } else {
        m_Horizontal.Prev();
        m_Vertical.Prev();
        m_Alpha.Prev();
        m_Done = m_Horizontal.IsStart() && m_Vertical.IsStart() && m_Alpha.IsStart();
    }
    const int a = m_Horizontal.GetValue();
    const int b = m_Vertical.GetValue();
    const SIZE size = m_Drawable->GetSize();
    // The offsets are negative or 0 and move opposite edges equally. For a width of 200 at x = 100
    // and a = -50, the picture spans 150 to 250.
    m_Drawable->SetDestRect(m_X - a, m_Y - b, m_X + size.cx + a, m_Y + size.cy + b);
    m_Drawable->SetAlpha(m_Alpha.GetValue());
}

void CConfigPageEffect::Update()
{
    if (!IsValid())
        return;
    _Step();
    m_Drawable->Update();
}

void CConfigPageEffect::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (IsValid())
        m_Drawable->Draw(target, left, top, right, bottom);
}

void CConfigPageEffect::Invalidate()
{
    if (IsValid())
        m_Drawable->Invalidate();
}

void CConfigPageEffect::InvalidateAll()
{
    if (IsValid())
        m_Drawable->InvalidateAll();
}

int CConfigPageEffect::GetDirtyRectCount() { return IsValid() ? m_Drawable->GetDirtyRectCount() : 0; }

RECT* CConfigPageEffect::GetDirtyRect(RECT* out, int index)
{
    if (IsValid())
        return m_Drawable->GetDirtyRect(out, index);
    *out = RECT{0, 0, 0, 0};
    return out;
}

bool CConfigPageEffect::IsValid() { return m_Drawable != nullptr && m_Drawable->IsValid(); }

// ---- the holders ----

void CConfigPageListener::OnPress(CButton*)
{
    if (m_Page != nullptr)
        m_Page->OnButtonPress(this);
}

void CConfigPageListener::OnRelease(CButton*)
{
    if (m_Page != nullptr)
        m_Page->OnButtonRelease(this);
}

void CConfigPageListener::OnHover(CButton*)
{
    if (m_Page != nullptr)
        m_Page->OnButtonHover(this);
}

// ---- the page ----

CConfigPage::CConfigPage(CConfigScene* screen) : m_Screen(screen) {}

// The render list and input group refer to objects they do not own, among them the effect, a
// member that is destroyed before the list, so they are emptied first. Inside a destructor the
// virtual ReleaseSnapshot call runs the base version.
CConfigPage::~CConfigPage()
{
    m_RenderList.RemoveAll();
    m_InputGroup.Clear();
    ReleaseSnapshot();
}

CGameMain* CConfigPage::_Game() const { return m_Screen != nullptr ? m_Screen->GetGameMain() : nullptr; }

void CConfigPage::Update()
{
    if (CGameMain* game = _Game()) {
        int x = 0, y = 0;
        game->GetMouse()->GetCursorPos(x, y);
        m_InputGroup.Dispatch(x, y, game->IsDecidePressed());
    }
    m_RenderList.Update();
    // An effect without a valid snapshot never starts and stays idle. The page then reaches its
    // final state here on its next update, just without an animation.
    if ((m_State == STATE_OPENING || m_State == STATE_CLOSING) && m_Effect.IsIdle()) {
        SetState(m_State == STATE_OPENING ? STATE_OPEN : STATE_CLOSED);
        m_RenderList.Remove(&m_Effect);
        ReleaseSnapshot();
    }
}

void CConfigPage::Draw(CSurface* target, int left, int top, int right, int bottom) { m_RenderList.Draw(target, left, top, right, bottom); }

void CConfigPage::Invalidate() { m_RenderList.Invalidate(); }

void CConfigPage::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    if (m_Snapshot.IsValid() && !m_Effect.IsIdle()) {
        Compose();
        // The rebuilt snapshot needs its opacity set again, which SetState does from the unchanged
        // state.
        SetState(m_State);
    }
}

int CConfigPage::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }

RECT* CConfigPage::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }

RECT* CConfigPage::GetClip(RECT* out)
{
    *out = RECT{0, 0, 0, 0};
    return out;
}

bool CConfigPage::IsValid() { return m_Snapshot.IsValid(); }

// The effect gets its drawable before SetState, because SetState only touches the snapshot when
// the effect is valid. It then makes the snapshot invisible until the first step of the effect.
void CConfigPage::_Prepare()
{
    Compose();
    m_Effect.SetDrawable(&m_Snapshot);
    m_RenderList.AddOnTop(&m_Effect);
    SetState(STATE_CLOSED);
}

// A snapshot left from a running close is reused, so the animation simply reverses. Opening an
// already open page composes nothing, and Update returns it to open.
void CConfigPage::Open()
{
    if (!m_Snapshot.IsValid() && m_State != STATE_OPENING && m_State != STATE_OPEN)
        _Prepare();
    if (m_FirstOpen) {
        // The sizes of the first opening are kept for every later one.
        m_Effect.SetDrawable(&m_Snapshot);
        // Init puts the tweens at their start only this once. Later openings rely on closing
        // having wound them back.
        m_Effect.Init();
        m_FirstOpen = false;
    }
    SetState(STATE_OPENING);
    m_Effect.StartOpening();
}

// Closing an open page composes a new snapshot first, so the shrinking picture shows the buttons
// as they now stand. For a closed page nothing is composed and Update sets it back to closed, so
// callers may close pages without checking.
void CConfigPage::Close()
{
    if (!m_Snapshot.IsValid() && m_State != STATE_CLOSING && m_State != STATE_CLOSED)
        _Prepare();
    SetState(STATE_CLOSING);
    m_Effect.StartClosing();
}

void CConfigPage::Compose()
{
    ReleaseSnapshot();
    m_RenderList.Invalidate();
}

void CConfigPage::ReleaseSnapshot()
{
    m_Snapshot.Release();
    m_SnapshotImage.Release();
}

// The snapshot and the live buttons take turns: the picture is opaque only during the animations,
// and the input group is enabled only when fully open. Update, Open and Close all rely on m_State
// being set here.
void CConfigPage::SetState(int state)
{
    if (m_Effect.IsValid())
        m_Snapshot.SetAlpha(state == STATE_OPENING || state == STATE_CLOSING ? 256 : 0);
    if (state == STATE_OPEN)
        m_InputGroup.EnableAll();
    else
        m_InputGroup.DisableAll();
    m_State = state;
}

void CConfigPage::OnButtonPress(CConfigPageListener*) {}

void CConfigPage::OnButtonRelease(CConfigPageListener*) {}

void CConfigPage::OnButtonHover(CConfigPageListener*)
{
    if (CGameMain* game = _Game())
        game->PlayHoverSound();
}

// The screen's CloseAll disables only the tabs, so its whole input group is disabled as well. The
// page's own buttons are turned off by Close.
void CConfigPage::_LeaveScreen()
{
    if (m_Screen != nullptr)
        m_Screen->CloseAll();
    Close();
    if (m_Screen != nullptr)
        m_Screen->GetInputGroup()->DisableAll();
}

bool CConfigPage::_ComposeBegin(CSprite* background)
{
    // The qualified call drops the old snapshot without entering a page's own Compose override,
    // which may be the caller.
    CConfigPage::Compose();
    ISurface* picture = background->GetImage();
    if (picture == nullptr || !background->IsValid())
        return false;
    const SIZE size = background->GetSize();
    const POINT at = background->GetPosition();
    if (!m_SnapshotImage.Create(size.cx, size.cy, 0, false))
        return false;
    m_ComposeOrigin = at;
    m_ComposeSize = size;
    // The background's own pixels, then its alpha plane as the snapshot's, so that the page's soft
    // edges stay soft while it grows.
    const bool alpha = picture->IsAlphaEnabled();
    picture->SetAlphaEnabled(false);
    m_SnapshotImage.Blt(picture, 0, 0, 256);
    // The flag is put back because the live background goes on using this same picture.
    picture->SetAlphaEnabled(alpha);
    if (picture->HasAlphaPlane()) {
        m_SnapshotImage.CopyAlpha(picture, 0, 0, size.cx, size.cy, 0, 0, size.cx, size.cy);
        m_SnapshotImage.SetAlphaEnabled(true);
    }
    m_Snapshot.SetImage(&m_SnapshotImage);
    m_Snapshot.SetPosition(at.x, at.y);
    return true;
}

// Moves the button into the snapshot's coordinates for one draw. A button at (285, 184) on a
// background at (255, 128) is painted at (30, 56). Full opacity is forced because the live button
// may be hidden at that moment, and both values are restored at the end.
void CConfigPage::_ComposeButton(CButton* button)
{
    if (!m_SnapshotImage.IsCreated())
        return;
    const POINT at = button->GetPosition();
    const int alpha = button->GetAlpha();
    button->SetPosition(at.x - m_ComposeOrigin.x, at.y - m_ComposeOrigin.y);
    button->SetAlpha(256);
    button->Invalidate();
    button->Draw(&m_SnapshotImage, 0, 0, m_ComposeSize.cx, m_ComposeSize.cy);
    button->SetPosition(at.x, at.y);
    button->SetAlpha(alpha);
}

void CConfigPage::_ComposeSprite(CSprite* sprite)
{
    // Unlike a button, a sprite is also checked for validity, so one without a usable picture is
    // left out of the snapshot.
    if (!m_SnapshotImage.IsCreated() || !sprite->IsValid())
        return;
    const POINT at = sprite->GetPosition();
    const int alpha = sprite->GetAlpha();
    sprite->SetPosition(at.x - m_ComposeOrigin.x, at.y - m_ComposeOrigin.y);
    sprite->SetAlpha(256);
    sprite->Invalidate();
    sprite->Draw(&m_SnapshotImage, 0, 0, m_ComposeSize.cx, m_ComposeSize.cy);
    sprite->SetPosition(at.x, at.y);
    sprite->SetAlpha(alpha);
}

void CConfigPage::_ComposeEnd() { m_RenderList.Invalidate(); }
