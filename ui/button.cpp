/*
 * Turns each frame's pointer and press edge into a button state and brings the sprite into line
 * with it. OnPointer picks the next state; ChangeState ends what is still running, calls the begin
 * hook and takes a first step, and Update takes the remaining ones until StepTransition finds the
 * state finished. SetState and SetStateQuiet skip begin and step and go straight to the end hook.
 * m_State already holds the new state while a transition runs; m_Changing and m_TargetState say
 * whose end hook is still owed. Create and Load reset listener, position, cells and alpha, so
 * owners set those afterwards.
 */
#include "ui/button.h"

#include <cstdint>

#include "platform/user/input.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {

// The right and bottom edges are outside, so two rectangles that touch never share a pixel: with
// left 100 and right 260, x 259 is in and 260 is not.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A source extent mapped onto a destination extent in 16.16; a destination of one pixel maps to
// the source's first pixel (the ratio would divide by zero).
int ScaleFactor(int sourceExtent, int destExtent)
{
    if (destExtent <= 1) return 0;
    // Counting the steps between pixels maps the last pixel to the last: 11 source pixels on 6
    // give 10 / 5 x 65536 = 131072, and offset 5 lands on 10. The cast cuts downwards, so the
    // result cannot pass the source's last pixel.
    return static_cast<int>(static_cast<double>(sourceExtent - 1) / static_cast<double>(destExtent - 1) * 65536.0);
}

// The product needs 64 bits: a factor of 131072 reaches 2^31 at offset 16384.
int Scaled(int factor, int offset) { return static_cast<int>((static_cast<std::int64_t>(factor) * offset) >> 16); }

}  // namespace

CButton::~CButton() { CButton::Release(); }

// ---- IDrawable ----------------------------------------------------------------------------------

void CButton::Update()
{
    // A delay of 3 makes OnPointer ignore the pointer until three updates have run; a negative
    // delay is not counted and holds until it is replaced or cleared.
    if (m_InputDelay > 0) --m_InputDelay;
    StepTransition();
    m_Sprite.Update();
}

void CButton::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_Sprite.Draw(target, left, top, right, bottom);
}

void CButton::Invalidate() { m_Sprite.Invalidate(); }
void CButton::InvalidateAll() { m_Sprite.InvalidateAll(); }
int CButton::GetDirtyRectCount() { return m_Sprite.GetDirtyRectCount(); }
RECT* CButton::GetDirtyRect(RECT* out, int index) { return m_Sprite.GetDirtyRect(out, index); }
void CButton::SetClip(int left, int top, int right, int bottom) { m_Sprite.SetClip(left, top, right, bottom); }
RECT* CButton::GetClip(RECT* out) { return m_Sprite.GetClip(out); }
bool CButton::HasClip() { return m_Sprite.HasClip(); }
bool CButton::IsValid() { return m_Sprite.IsValid(); }

// ---- geometry -----------------------------------------------------------------------------------

void CButton::SetPosition(int x, int y) { _SetPosition(x, y); }

void CButton::_SetPosition(int x, int y)
{
    // m_X and m_Y keep the owner's position without the sprite rectangle. At (100, 340) with a
    // rectangle of (8, 0, 488, 72) the sprite goes to (108, 340, 588, 412), and since HitTest
    // reads that destination, the area answering the pointer moves along.
    m_X = x;
    m_Y = y;
    m_Sprite.SetDestRect(x + m_SpriteRect.left, y + m_SpriteRect.top, x + m_SpriteRect.right, y + m_SpriteRect.bottom);
}

void CButton::_ApplyAlpha() { m_Sprite.SetAlpha(m_Alpha * m_BaseAlpha / 256); }

void CButton::SetAlpha(int alpha)
{
    // 255 is raised to 256 because only 256 leaves the other factor unchanged in _ApplyAlpha: 256
    // x 256 / 256 stays 256, while 128 x 128 / 256 gives 64.
    m_Alpha = alpha < 0 ? 0 : alpha >= 255 ? 256 : alpha;
    _ApplyAlpha();
}

SIZE CButton::GetSize() { return m_Sprite.GetSize(); }

void CButton::GetSize(int* width, int* height)
{
    const SIZE size = GetSize();
    if (width != nullptr) *width = size.cx;
    if (height != nullptr) *height = size.cy;
}

POINT CButton::GetPosition() { return POINT{m_X, m_Y}; }

void CButton::GetPosition(int* x, int* y)
{
    if (x != nullptr) *x = m_X;
    if (y != nullptr) *y = m_Y;
}

int CButton::GetAlpha() { return m_Alpha; }

void CButton::SetSpriteRect(int left, int top, int right, int bottom)
{
    m_SpriteRect = RECT{left, top, right, bottom};
    // Applies the rectangle at the current position. The call is virtual, so a fading button moves
    // its overlay too.
    _SetPosition(m_X, m_Y);
}

void CButton::SetSpriteOffset(int x, int y)
{
    const SIZE cell = m_Sprite.GetSize();
    // The rectangle takes the cell's size, so setting an offset also undoes any stretching set
    // through SetSpriteRect.
    SetSpriteRect(x, y, x + cell.cx, y + cell.cy);
}

void CButton::SetSourceRect(int left, int top, int right, int bottom) { m_Sprite.SetSourceRect(left, top, right, bottom); }

void CButton::SetBaseAlpha(int alpha)
{
    m_BaseAlpha = alpha < 0 ? 0 : alpha > 254 ? 256 : alpha;
    // Goes through the virtual SetAlpha so that overrides take part; m_Alpha is already in range
    // and comes out the same.
    SetAlpha(m_Alpha);
}

void CButton::SetBlend(int mode, int parameter) { m_Sprite.SetBlend(mode, parameter); }
void CButton::ClearBlend() { m_Sprite.ClearBlend(); }
bool CButton::IsBlended() { return m_Sprite.IsBlended(); }
CPatternSprite* CButton::GetSprite() { return &m_Sprite; }

// ---- image --------------------------------------------------------------------------------------

void CButton::_AfterImage()
{
    _SetPosition(0, 0);
    SetAlpha(256);
    SetSpriteOffset(0, 0);
    SetBaseAlpha(256);
    SetListener(nullptr);
    // The cells must be filled before SetStateQuiet, whose end hook reads the one for normal.
    for (int state = 0; state <= kDisabled; ++state) m_StateCells[state] = POINT{0, state};
    SetStateQuiet(kNormal);
    // The flag is set on the image itself, so it also holds for other users of a borrowed image.
    if (ISurface* image = m_Sprite.GetImage()) image->SetColorKeyEnabled(true);
}

bool CButton::Create(ISurface* image, int columns, int rows)
{
    // Releasing first means that a failed call leaves the button empty instead of showing its old
    // image.
    Release();
    if (!m_Sprite.SetImage(image)) return false;
    // _AfterImage sizes the sprite rectangle from the cell, so the grid has to be known before it
    // runs.
    m_Sprite.SetCellCount(columns, rows);
    _AfterImage();
    return true;
}

bool CButton::Load(const char* name, int columns, int rows, int bpp, bool needDC)
{
    Release();
    if (!m_Sprite.LoadImage(name, bpp, needDC)) return false;
    m_Sprite.SetCellCount(columns, rows);
    _AfterImage();
    return true;
}

void CButton::Release()
{
    m_Sprite.Release();
    m_Listener = nullptr;
    m_Alpha = 0;
    m_BaseAlpha = 0;
    m_State = kNormal;
    // A running transition is dropped without its end hook, as the image it would show has just
    // been released.
    m_Changing = false;
    m_TargetState = 0;
    m_InputDelay = 0;
    m_X = 0;
    m_Y = 0;
    m_SpriteRect = RECT{0, 0, 0, 0};
    for (POINT& cell : m_StateCells) cell = POINT{0, 0};
}

// ---- configuration ------------------------------------------------------------------------------

void CButton::SetListener(IButtonListener* listener) { m_Listener = listener; }
IButtonListener* CButton::GetListener() { return m_Listener; }

void CButton::SetStateCell(int state, int column, int row)
{
    if (state >= 0 && state < kStateCells) m_StateCells[state] = POINT{column, row};
}

POINT CButton::GetStateCell(int state) { return state >= 0 && state < kStateCells ? m_StateCells[state] : POINT{0, 0}; }

void CButton::SetPixelHitTest(bool on) { m_PixelHitTest = on; }

// -1 is not 0, so the pointer is refused, and Update does not count it, so the delay has no end of
// its own.
void CButton::SetInputDelay(int frames) { m_InputDelay = frames == 0 ? -1 : frames; }
void CButton::ClearInputDelay() { m_InputDelay = 0; }
bool CButton::IsInputReady() { return m_InputDelay == 0; }

// ---- pointer and state --------------------------------------------------------------------------

void CButton::Input(int x, int y, bool down) { OnPointer(x, y, down); }

void CButton::OnPointer(int x, int y, bool down)
{
    // Stored ahead of the guard, so a click button that springs back later tests the newest
    // pointer even if this call was otherwise ignored.
    m_PointerX = x;
    m_PointerY = y;
    if (m_State == kDisabled || m_InputDelay != 0) return;
    const int previous = m_State;
    if (HitTest(x, y)) {
        if (down) {
            // A pressed button stays pressed here wherever the pointer goes; SetState or a variant
            // has to release it.
            if (IsPressed()) return;
            ChangeState(kPressed);
            // The listener hears last, when state and picture have already changed, so a SetState
            // made in its callback stands. In the other order ChangeState would overwrite it.
            NotifyStateChange(kPressed, previous);
        } else if (m_State == kNormal) {
            ChangeState(kHover);
            NotifyStateChange(kHover, kNormal);
        }
    } else if (m_State == kHover) {
        ChangeState(kNormal);
        NotifyStateChange(kNormal, kHover);
    }
}

int CButton::GetState() { return m_State; }
bool CButton::IsChanging() { return m_Changing; }
bool CButton::IsPressed() { return m_State == kPressed || m_State == kPressedHover; }

bool CButton::IsCursorOver()
{
    POINT p{0, 0};
    ::GetCursorPos(&p);
    // In full screen the screen's coordinates are the picture's.
    if (IApp* app = CAppManager::GetApp()) {
        IWindow* window = app->GetWindow();
        const HWND hWnd = app->GetHWnd();
        if (window != nullptr && hWnd != nullptr && !window->IsFullScreen()) ScreenToClient(hWnd, &p);
    }
    return HitTest(p.x, p.y);
}

bool CButton::HitTest(int x, int y)
{
    if (!m_Sprite.IsValid()) return false;
    if (!Inside(m_Sprite.GetDestRect(), x, y)) return false;
    if (m_Sprite.HasClip()) {
        RECT clip;
        if (!Inside(*m_Sprite.GetClip(&clip), x, y)) return false;
    }
    // The pixel test comes last because it relies on the point lying within the destination; it
    // does no range check of its own.
    return !m_PixelHitTest || HitTestPixel(x, y);
}

bool CButton::HitTestPixel(int x, int y)
{
    ISurface* image = m_Sprite.GetImage();
    if (image == nullptr) return false;
    const bool alpha = image->IsAlphaEnabled();
    if (!alpha && !image->IsColorKeyEnabled()) return true;
    const RECT dest = m_Sprite.GetDestRect();
    const RECT src = m_Sprite.GetFullSourceRect();
    const int destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
    const int srcWidth = src.right - src.left, srcHeight = src.bottom - src.top;
    int px, py;
    if (destWidth == srcWidth && destHeight == srcHeight) {
        // At equal size the offset carries over unchanged: with the source at (0, 64) and the
        // destination at (100, 120), the pointer (110, 130) reads pixel (10, 74).
        px = src.left + x - dest.left;
        py = src.top + y - dest.top;
    } else {
        px = src.left + Scaled(ScaleFactor(srcWidth, destWidth), x - dest.left);
        py = src.top + Scaled(ScaleFactor(srcHeight, destHeight), y - dest.top);
    }
    if (alpha) return image->GetAlpha(px, py) != 0;
    // The mask drops the top byte, so only the three colour bytes are compared.
    return (image->GetPixel(px, py) & 0xFFFFFF) != (image->GetColorKey() & 0xFFFFFF);
}

void CButton::SetStateQuiet(int state)
{
    // The first call finishes whatever was running, under its own target. Setting m_Changing
    // afterwards is what makes the second call run the new state's end hook; without it
    // EndTransition would do nothing and the old picture would stay.
    EndTransition();
    m_State = state;
    m_TargetState = state;
    m_Changing = true;
    EndTransition();
    m_Changing = false;
}

void CButton::SetState(int state)
{
    const int previous = m_State;
    SetStateQuiet(state);
    // Setting the state the button is already in shows its picture again but raises no event,
    // since no branch matches two equal states.
    NotifyStateChange(state, previous);
}

void CButton::ChangeState(int state)
{
    // The old transition's end hook leaves its picture at rest, which gives the begin hook a
    // settled picture to start from. The begin hook still sees the old m_State.
    EndTransition();
    const int previous = m_State;
    switch (state) {
    case kNormal: BeginNormal(previous); break;
    case kHover: BeginHover(previous); break;
    case kPressed: BeginPressed(previous); break;
    case kPressedHover: BeginPressedHover(previous); break;
    case kDisabled: BeginDisabled(previous); break;
    default: break;
    }
    m_Changing = true;
    m_TargetState = state;
    m_State = state;
    // The first step is taken at once, so a button whose step hook answers true is at rest before
    // this returns; an animated one goes on in Update.
    StepTransition();
}

void CButton::StepTransition()
{
    if (!m_Changing) return;
    // A target without a hook counts as finished, so it cannot keep the button changing for ever.
    bool done = true;
    switch (m_TargetState) {
    case kNormal: done = StepNormal(); break;
    case kHover: done = StepHover(); break;
    case kPressed: done = StepPressed(); break;
    case kPressedHover: done = StepPressedHover(); break;
    case kDisabled: done = StepDisabled(); break;
    default: break;
    }
    if (done) EndTransition();
}

void CButton::EndTransition()
{
    if (m_Changing) {
        // The end hook runs while m_Changing is still set, so a hook must not call EndTransition
        // itself or it would recurse. Called early, this jumps to the resting picture; called
        // again, it does nothing.
        switch (m_TargetState) {
        case kNormal: EndNormal(); break;
        case kHover: EndHover(); break;
        case kPressed: EndPressed(); break;
        case kPressedHover: EndPressedHover(); break;
        case kDisabled: EndDisabled(); break;
        default: break;
        }
    }
    m_Changing = false;
    m_TargetState = 0;
}

void CButton::NotifyStateChange(int newState, int oldState)
{
    if (m_Listener == nullptr) return;
    if (oldState < kNormal || oldState > kPressedHover || newState < kNormal || newState > kPressedHover) return;
    const bool wasPressed = oldState == kPressed || oldState == kPressedHover;
    const bool isPressed = newState == kPressed || newState == kPressedHover;
    // The pressed tests come first, so leaving pressed-hover for hover is a release and not a
    // hover. Going from hover back to normal matches no branch and stays silent.
    if (!wasPressed && isPressed) {
        m_Listener->OnPress(this);
    } else if (wasPressed && !isPressed) {
        m_Listener->OnRelease(this);
    } else if (oldState == kNormal && newState == kHover) {
        m_Listener->OnHover(this);
    } else if (oldState == kPressed && newState == kPressedHover) {
        m_Listener->OnHover(this);
    }
}

// ---- the button's own hooks ---------------------------------------------------------------------

void CButton::_ShowAtRest(int state)
{
    // Puts back everything an animation may have moved, so an interrupted one leaves no offset,
    // cropping or faded alpha behind.
    const SIZE cell = m_Sprite.GetSize();
    const POINT c = GetStateCell(state);
    m_Sprite.SetCell(c.x, c.y);
    SetSpriteOffset(0, 0);
    SetSourceRect(0, 0, cell.cx, cell.cy);
    SetBaseAlpha(256);
}

void CButton::BeginNormal(int) {}
void CButton::BeginHover(int) {}
void CButton::BeginPressed(int) {}
void CButton::BeginPressedHover(int) {}
void CButton::BeginDisabled(int) {}
void CButton::EndNormal() { _ShowAtRest(kNormal); }
void CButton::EndHover() { _ShowAtRest(kHover); }
void CButton::EndPressed() { _ShowAtRest(kPressed); }
void CButton::EndPressedHover() { _ShowAtRest(kPressedHover); }
void CButton::EndDisabled() { _ShowAtRest(kDisabled); }
bool CButton::StepNormal() { return true; }
bool CButton::StepHover() { return true; }
bool CButton::StepPressed() { return true; }
bool CButton::StepPressedHover() { return true; }
bool CButton::StepDisabled() { return true; }
