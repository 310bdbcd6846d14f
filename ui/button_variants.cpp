/*
 * Builds click, toggle, fading and sliding buttons on the base button's state machine. The click
 * button arms a countdown when it becomes pressed, and its Update lets go once the count is over
 * and the pressed picture has been drawn. The toggle replaces only the choice of the next state.
 * The fading template wraps any of these: a begin hook lays an overlay with the new state's cell
 * over the sprite, the steps move a tween that sets the blend, and the end hook drops the overlay.
 * The save slot instead uses its tween as a horizontal offset.
 */
#include "ui/button_variants.h"

// ---- CClickButton -------------------------------------------------------------------------------

void CClickButton::_Arm(bool wasPressed)
{
    // Only the change from not pressed to pressed arms the countdown. Every other change disarms
    // it, including one from one pressed state to another.
    if (!wasPressed && IsPressed()) {
        m_Drawn = false;
        m_Pending = true;
        m_Countdown = m_PressFrames;
    } else {
        m_Pending = false;
        m_Countdown = 0;
        m_Drawn = false;
    }
}

void CClickButton::SetStateQuiet(int state)
{
    // Has to be read before the base call, which overwrites m_State.
    const bool wasPressed = IsPressed();
    CButton::SetStateQuiet(state);
    _Arm(wasPressed);
}

void CClickButton::ChangeState(int state)
{
    const bool wasPressed = IsPressed();
    CButton::ChangeState(state);
    _Arm(wasPressed);
}

void CClickButton::SetPressFrames(int frames) { m_PressFrames = frames; }

void CClickButton::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    CButton::Draw(target, left, top, right, bottom);
    // While a fade is showing, TFadeButton's Draw does not come here, so those frames do not count
    // as showing the pressed picture.
    m_Drawn = true;
}

void CClickButton::Update()
{
    if (m_Countdown > 0) --m_Countdown;
    // With m_PressFrames at 2, the first update leaves 1 and the second 0, and the second releases
    // if a draw came in between. With 0, the first update only invalidates and the release waits
    // for an update after the draw.
    if (m_Countdown <= 0 && m_Pending) {
        if (m_Drawn) {
            // Leaving the pressed state disarms; a listener that presses the button again from
            // its OnRelease arms it anew.
            SetState(HitTest(m_PointerX, m_PointerY) ? kHover : kNormal);
        } else {
            // The pressed picture is shown before the release.
            Invalidate();
        }
    }
    CButton::Update();
}

// ---- CToggleButton ------------------------------------------------------------------------------

void CToggleButton::OnPointer(int x, int y, bool down)
{
    m_PointerX = x;
    m_PointerY = y;
    if (m_State == kDisabled || m_InputDelay != 0) return;
    const int previous = m_State;
    int next = previous;
    if (HitTest(x, y)) {
        if (down) {
            // A press flips the button and always ends in a state under the pointer. Entering,
            // pressing, leaving, returning and pressing again gives hover, pressed-hover, pressed,
            // pressed-hover, hover, with the events hover, press, none, hover, release.
            next = IsPressed() ? kHover : kPressedHover;
        } else if (previous == kNormal) {
            next = kHover;
        } else if (previous == kPressed) {
            next = kPressedHover;
        }
    } else if (previous == kHover) {
        next = kNormal;
    } else if (previous == kPressedHover) {
        next = kPressed;
    }
    // Without this the transition would be started afresh on every frame in which the pointer
    // changes nothing.
    if (next == previous) return;
    ChangeState(next);
    NotifyStateChange(next, previous);
}

// ---- the fading buttons -------------------------------------------------------------------------

template <class Base>
void TFadeButton<Base>::Update()
{
    Base::Update();
    m_Overlay.Update();
}

template <class Base>
void TFadeButton<Base>::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (m_Fading) {
        // The overlay stands in for the sprite: it holds the new cell and is linked to the sprite,
        // which keeps the old cell until the end hook.
        m_Overlay.Draw(target, left, top, right, bottom);
    } else {
        Base::Draw(target, left, top, right, bottom);
    }
}

template <class Base>
void TFadeButton<Base>::Invalidate()
{
    Base::Invalidate();
    m_Overlay.Invalidate();
}

template <class Base>
void TFadeButton<Base>::InvalidateAll()
{
    Base::InvalidateAll();
    m_Overlay.InvalidateAll();
}

template <class Base>
void TFadeButton<Base>::_SetPosition(int x, int y)
{
    Base::_SetPosition(x, y);
    // An idle overlay needs no moving, as _StartFade places it from m_X and m_Y.
    if (!m_Fading) return;
    m_Overlay.SetPosition(x, y);
    m_Overlay.CreateScratch(0, 0);
}

template <class Base>
void TFadeButton<Base>::SetAlpha(int alpha)
{
    Base::SetAlpha(alpha);
    // Passes on the member and not the argument, because the base has brought it into range.
    if (m_Fading) m_Overlay.SetAlpha(this->m_Alpha);
}

template <class Base>
void TFadeButton<Base>::_SetCells()
{
    this->SetStateCell(CButton::kNormal, 0, 0);
    this->SetStateCell(CButton::kHover, 0, 1);
    this->SetStateCell(CButton::kPressed, 0, 2);
    this->SetStateCell(CButton::kPressedHover, 0, 2);
    this->SetStateCell(CButton::kDisabled, 0, 4);
}

template <class Base>
bool TFadeButton<Base>::Create(ISurface* image, int columns, int rows)
{
    if (!Base::Create(image, columns, rows)) return false;
    // Must follow the base call, which gives each state its own row. Here pressed-hover shares row
    // 2 with pressed, so an owner wanting row 3 sets that cell after Create.
    _SetCells();
    return true;
}

template <class Base>
bool TFadeButton<Base>::Load(const char* name, int columns, int rows, int bpp, bool needDC)
{
    if (!Base::Load(name, columns, rows, bpp, needDC)) return false;
    _SetCells();
    return true;
}

template <class Base>
void TFadeButton<Base>::Release()
{
    // The overlay borrows the sprite's image and is linked to the sprite, so it goes first.
    _EndFade();
    Base::Release();
}

template <class Base>
void TFadeButton<Base>::_StartFade(int state)
{
    m_Fading = true;
    CPatternSprite& sprite = this->m_Sprite;
    m_Overlay.SetImage(sprite.GetImage());
    const SIZE counts = sprite.GetCellCount();
    m_Overlay.SetCellCount(counts.cx, counts.cy);
    const POINT cell = this->GetStateCell(state);
    m_Overlay.SetCell(cell.x, cell.y);
    m_Overlay.SetPosition(this->m_X, this->m_Y);
    m_Overlay.SetAlpha(this->m_Alpha);
    m_Overlay.CreateScratch(0, 0);
}

template <class Base>
void TFadeButton<Base>::_EndFade()
{
    m_Overlay.Release();
    m_Fading = false;
}

// Towards normal or pressed: the tween runs back, the progress forward from the hover picture.
template <class Base>
bool TFadeButton<Base>::_StepBack()
{
    if (!m_Fading) return true;
    m_Tween.Prev();
    // One tween serves both directions, so its value is turned round: with an end of 256, a value
    // of 192 gives a progress of 64.
    m_Overlay.SetLink(&this->m_Sprite, m_Tween.GetEnd() - m_Tween.GetValue());
    Invalidate();
    return m_Tween.IsStart();
}

template <class Base>
bool TFadeButton<Base>::_StepOn()
{
    if (!m_Fading) return true;
    m_Tween.Next();
    m_Overlay.SetLink(&this->m_Sprite, m_Tween.GetValue());
    Invalidate();
    return m_Tween.IsEnd();
}

template <class Base>
void TFadeButton<Base>::BeginNormal(int previous)
{
    // The tween keeps its place when a fade is cut short, so the blend turns back without a jump.
    // On a linear tween of 8 steps to 256, leaving after 3 steps goes from 96 to 64: a quarter
    // hover, three quarters normal.
    if (previous == CButton::kHover) {
        _StartFade(CButton::kNormal);
    } else {
        m_Tween.SetTime(0);
    }
}

template <class Base>
void TFadeButton<Base>::BeginHover(int previous)
{
    if (previous == CButton::kNormal) {
        _StartFade(CButton::kHover);
    } else {
        // No fade on this path, but the tween is put at its end so that a later fade back has its
        // full length.
        m_Tween.SetTime(m_Tween.GetSteps());
    }
}

template <class Base>
void TFadeButton<Base>::BeginPressed(int previous)
{
    if (previous == CButton::kPressedHover) {
        _StartFade(CButton::kPressed);
    } else {
        m_Tween.SetTime(0);
    }
}

template <class Base>
void TFadeButton<Base>::BeginPressedHover(int previous)
{
    if (previous == CButton::kPressed) {
        _StartFade(CButton::kPressedHover);
    } else {
        m_Tween.SetTime(m_Tween.GetSteps());
    }
}

template <class Base>
void TFadeButton<Base>::EndNormal()
{
    // The sprite takes the new cell before the overlay goes, so Draw switches to the same picture.
    Base::EndNormal();
    _EndFade();
}

template <class Base>
void TFadeButton<Base>::EndHover()
{
    Base::EndHover();
    _EndFade();
}

template <class Base>
void TFadeButton<Base>::EndPressed()
{
    Base::EndPressed();
    _EndFade();
}

template <class Base>
void TFadeButton<Base>::EndPressedHover()
{
    Base::EndPressedHover();
    _EndFade();
}

template <class Base>
void TFadeButton<Base>::EndDisabled()
{
    Base::EndDisabled();
    _EndFade();
}

// The member bodies are in this source file, so each base in use needs its instantiation here.
template class TFadeButton<CButton>;
template class TFadeButton<CClickButton>;
template class TFadeButton<CToggleButton>;

// ---- CSaveSlotButton ----------------------------------------------------------------------------

void CSaveSlotButton::_ShowCell(int state)
{
    const POINT cell = GetStateCell(state);
    m_Sprite.SetCell(cell.x, cell.y);
}

// The picture changes at the start, so it is the new one that slides.
void CSaveSlotButton::BeginNormal(int) { _ShowCell(kNormal); }
void CSaveSlotButton::BeginHover(int) { _ShowCell(kHover); }
void CSaveSlotButton::BeginPressed(int) { _ShowCell(kPressed); }

bool CSaveSlotButton::StepNormal()
{
    m_Tween.Prev();
    // Only the sprite rectangle moves: at x 100 a tween value of 12 draws from 112, while
    // GetPosition still gives 100.
    SetSpriteOffset(m_Tween.GetValue(), 0);
    return m_Tween.IsStart();
}

bool CSaveSlotButton::_Slide()
{
    m_Tween.Next();
    SetSpriteOffset(m_Tween.GetValue(), 0);
    return m_Tween.IsEnd();
}

void CSaveSlotButton::EndNormal()
{
    CButton::EndNormal();
    // The base hook has put the offset back to 0, so the tween must return to its start too or the
    // next slide would begin part of the way along.
    m_Tween.SetTime(0);
}

void CSaveSlotButton::EndDisabled()
{
    CButton::EndDisabled();
    m_Tween.SetTime(0);
}

void CSaveSlotButton::_ShowSlid(int state)
{
    const SIZE cell = m_Sprite.GetSize();
    _ShowCell(state);
    // Differs from _ShowAtRest in keeping the tween's offset; an offset of 0 would make the slid
    // picture jump back.
    SetSpriteOffset(m_Tween.GetValue(), 0);
    SetSourceRect(0, 0, cell.cx, cell.cy);
    SetBaseAlpha(256);
}
