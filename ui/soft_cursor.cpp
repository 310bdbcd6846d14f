/*
 * Draws a picture as the mouse pointer and trades places with the system cursor. Load hides the
 * system cursor and prepares a save-under surface of one frame; window messages then switch
 * between the two cursors until Release. Each Draw that paints should be followed by Restore
 * before the next one, because there is a single saved block and a single remembered position.
 */
#include "ui/soft_cursor.h"

#include "platform/user/input.h"
#include "platform/user/message.h"
#include "runtime/app_manager.h"

CSoftCursor::CSoftCursor() { CAppManager::AddMessageListener(this, nullptr); }

CSoftCursor::~CSoftCursor()
{
    CAppManager::RemoveMessageListener(this, nullptr);
    Release();
}

// Showing and hiding go through the recorded flag, so this object never moves the system's
// display counter by more than one.
void CSoftCursor::_ShowSystemCursor()
{
    if (m_SystemCursorShown) return;
    ShowCursor(TRUE);
    m_SystemCursorShown = true;
}

void CSoftCursor::_HideSystemCursor()
{
    if (!m_SystemCursorShown) return;
    ShowCursor(FALSE);
    m_SystemCursorShown = false;
}

bool CSoftCursor::Load(const char* fileName, int frames)
{
    Release();
    if (frames == 0) return false;
    // Hidden before the picture is loaded; the failure paths below go through Release, which shows
    // it again.
    _HideSystemCursor();
    if (!m_Picture.Load(fileName, 0, false)) {
        Release();
        return false;
    }
    m_Picture.SetColorKeyEnabled(true);
    const SIZE size = m_Picture.GetSize();
    // The save-under holds one frame, not the whole strip: a 32 by 96 picture of 3 frames needs 32
    // by 32.
    if (!m_SaveUnder.Create(size.cx, size.cy / frames, 0, false)) {
        Release();
        return false;
    }
    m_SaveUnder.FillAll(0);
    m_FrameCount = frames;
    SetFrame(0);
    return true;
}

void CSoftCursor::Release()
{
    m_Picture.Release();
    m_SaveUnder.Release();
    m_SaveValid = false;
    _ShowSystemCursor();
}

// Requiring the system cursor to be hidden keeps two pointers from showing at once, for example
// over the window's frame.
bool CSoftCursor::_CanDraw() { return m_Picture.IsCreated() && m_Frame != -1 && !m_SystemCursorShown && m_FrameCount != 0; }

std::pair<int, int> CSoftCursor::GetSize()
{
    if (!_CanDraw()) return {0, 0};
    const SIZE size = m_Picture.GetSize();
    return {size.cx, size.cy / m_FrameCount};
}

void CSoftCursor::GetSize(int* width, int* height)
{
    const auto [w, h] = GetSize();
    *width = w;
    *height = h;
}

void CSoftCursor::Draw(CSurface* target, int x, int y)
{
    m_LastX = x;
    m_LastY = y;
    if (!_CanDraw() || target == nullptr) return;
    const SIZE size = m_Picture.GetSize();
    const int frameHeight = size.cy / m_FrameCount;
    // The background has to be copied before the frame is painted over it, or Restore would put
    // the cursor's own pixels back.
    m_SaveUnder.BltRect(target, 0, 0, RECT{x, y, x + size.cx, y + frameHeight}, 256);
    // Frame 2 of 3 in a picture 96 high takes the rows from 64 to 96.
    const int top = m_Frame * size.cy / m_FrameCount;
    const int bottom = (m_Frame + 1) * size.cy / m_FrameCount;
    target->BltRect(&m_Picture, x, y, RECT{0, top, size.cx, bottom}, 256);
    m_SaveValid = true;
}

void CSoftCursor::Restore(CSurface* target)
{
    if (!m_SaveValid) return;
    // The saved block is good for one use, so a second Restore without a Draw changes nothing.
    m_SaveValid = false;
    if (target != nullptr) target->Blt(&m_SaveUnder, m_LastX, m_LastY, 256);
}

LRESULT CSoftCursor::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (!m_Picture.IsCreated()) return 0;
    switch (message) {
    case WM_ACTIVATE:
        // The low word is 0 (WA_INACTIVE) when the window loses activation, and nonzero for
        // activation by click or otherwise.
        m_WindowActive = LOWORD(wParam) != 0;
        if (m_WindowActive) {
            _HideSystemCursor();
        } else {
            _ShowSystemCursor();
        }
        break;
    case WM_NCMOUSEMOVE:
        _ShowSystemCursor();
        break;
    case WM_MOUSEMOVE:
        if (m_WindowActive) _HideSystemCursor();
        break;
    default:
        break;
    }
    return 0;
}
