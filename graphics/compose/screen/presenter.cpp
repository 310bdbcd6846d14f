/*
 * Brings the changed parts of the back buffer to the window, with the cursor drawn into the image
 * just before a copy and taken out just after. One presenter copies inside Present; the other
 * turns the dirty rectangles into invalid window areas and copies when WM_PAINT arrives, keeping
 * the result for the next Present. After a failed copy the back buffer is made again and Present's
 * result tells the caller to redraw. Both receive messages from construction to destruction.
 */
#include "graphics/compose/screen/presenter.h"

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {
IWindow* WindowObject()
{
    IApp* app = CAppManager::GetApp(nullptr);
    return app != nullptr ? app->GetWindow() : nullptr;
}
}  // namespace

CPresenterBase::CPresenterBase() : m_Owner(CAppManager::GetHWnd()), m_Window(WindowObject())
{
    CAppManager::AddMessageListener(this, nullptr);
}

CPresenterBase::~CPresenterBase() { CAppManager::RemoveMessageListener(this, nullptr); }

POINT CPresenterBase::_GetCursorPosition(bool convertAnyway)
{
    POINT position{0, 0};
    GetCursorPos(&position);
    // Without a window object the window counts as not full screen, so the position is converted.
    if (convertAnyway || m_Window == nullptr || !m_Window->IsFullScreen()) ScreenToClient(m_Owner, &position);
    return position;
}

void CPresenterBase::_AddCursorRect(const POINT& position)
{
    int width = 0, height = 0;
    m_Cursor.GetSize(&width, &height);
    GetDirtyRectList()->AddRectSize(position.x, position.y, width, height);
}

// ---- immediate presenter ---------------------------------------------------------------------

CImmediatePresenter::CImmediatePresenter() = default;

CImmediatePresenter::~CImmediatePresenter() = default;

int CImmediatePresenter::Present()
{
    if (m_Owner == nullptr) return 0;
    CDirtyRectList* list = GetDirtyRectList();
    if (list == nullptr) return 0;
    CDirtySurface* screen = GetSurface();
    // Copies nothing in this call: it marks the whole image dirty and answers -1, so the scenes
    // draw first and the next Present copies all of it.
    if (m_FullRedraw) {
        m_FullRedraw = false;
        const SIZE size = screen->GetSize();
        list->AddRectSize(0, 0, size.cx, size.cy);
        return -1;
    }
    // Read once and used for the dirty rectangle, the draw and the rectangle left for the next
    // frame, so all three agree even if the pointer moves meanwhile.
    const POINT position = _GetCursorPosition(false);
    const bool cursor = m_Cursor.IsLoaded();
    if (cursor) _AddCursorRect(position);  // the cursor's new place is copied

    int result = 1;
    // Counted after the cursor's rectangle went in, so that one is copied too.
    const int count = list->GetCount();
    HDC dc = GetDC(m_Owner);
    // Leaves before the cursor is drawn and before the list is cleared: the image stays without a
    // cursor and the dirty rectangles wait for the next call.
    if (dc == nullptr) return 0;
    m_Cursor.Draw(screen, position.x, position.y);
    for (int i = 0; i < count; ++i) {
        RECT r;
        list->GetRect(&r, i);
        const int copied = m_BackBuffer.BltToDC(dc, r.left, r.top, r.right, r.bottom);
        if (copied != 1) {
            result = copied;
            break;
        }
    }
    // The screen image never keeps the cursor.
    m_Cursor.Restore(screen);
    ReleaseDC(m_Owner, dc);
    list->Clear();
    // Next frame the old place is copied without the cursor, which erases it once it has moved.
    if (cursor) _AddCursorRect(position);
    if (result == 1) return 1;
    m_BackBuffer.Recreate();
    // Read after Recreate, because the new image may have another size than the one whose copy
    // failed.
    const SIZE size = screen->GetSize();
    list->AddRectSize(0, 0, size.cx, size.cy);
    return result;
}

LRESULT CImmediatePresenter::OnMessage(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message != WM_PAINT || m_FullRedraw) return 0;
    CDirtySurface* screen = GetSurface();
    const POINT position = _GetCursorPosition(window == nullptr);
    m_Cursor.Draw(screen, position.x, position.y);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    const int copied = m_BackBuffer.BltToDC(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    EndPaint(window, &paint);
    m_Cursor.Restore(screen);
    if (copied != 1) {
        // The next Present answers -1 and the whole screen is drawn again.
        m_BackBuffer.Recreate();
        m_FullRedraw = true;
    }
    return 1;
}

// ---- paint presenter -------------------------------------------------------------------------

CPaintPresenter::CPaintPresenter() = default;

CPaintPresenter::~CPaintPresenter() = default;

int CPaintPresenter::Present()
{
    // Reports a failure that happened in WM_PAINT since the last call. If that paint got -1, this
    // call makes the image again, invalidates the whole window, sets the result back to 1 and
    // returns -1; the following call takes the normal path.
    if (m_LastCopyResult != 1) {
        m_BackBuffer.Recreate();
        InvalidateRect(m_Owner, nullptr, FALSE);
        const int last = m_LastCopyResult;
        m_LastCopyResult = 1;
        return last;
    }
    CDirtyRectList* list = GetDirtyRectList();
    if (list == nullptr) return 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        RECT r;
        list->GetRect(&r, i);
        // FALSE keeps the background from being erased before the paint. On a failure the list is
        // not cleared, so the next call invalidates the same rectangles again.
        if (!InvalidateRect(m_Owner, &r, FALSE)) return 0;
    }
    list->Clear();
    return 1;
}

LRESULT CPaintPresenter::OnMessage(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    CDirtySurface* screen = GetSurface();
    if (message == WM_PAINT) {
        const POINT position = _GetCursorPosition(m_Owner == nullptr);
        m_Cursor.Draw(screen, position.x, position.y);
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        m_LastCopyResult =
            m_BackBuffer.BltToDC(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
        EndPaint(window, &paint);
        m_Cursor.Restore(screen);
        return 1;
    }
    if (message == WM_MOUSEMOVE) {
        // The message already carries client coordinates, so _GetCursorPosition is not needed
        // here.
        const int x = LOWORD(static_cast<DWORD_PTR>(lParam));
        const int y = HIWORD(static_cast<DWORD_PTR>(lParam));
        int width = 0, height = 0;
        m_Cursor.GetSize(&width, &height);
        m_Cursor.Draw(screen, x, y);
        HDC dc = GetDC(window);
        HDC source = screen->GetDC();
        BitBlt(dc, x, y, width, height, source, x, y, SRCCOPY);
        screen->ReleaseDC();
        ReleaseDC(window, dc);
        m_Cursor.Restore(screen);
        return 0;
    }
    return 0;
}
