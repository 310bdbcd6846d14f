// The presenters copy the screen image's dirty rectangles to the window and tell the main loop
// whether the window now shows the frame: 1 done; anything else means every scene must draw the
// whole screen again. The game uses the immediate presenter, which copies at once; the paint
// presenter copies through WM_PAINT. Both draw the software cursor into the screen image only for
// the moment of the copy.
#pragma once

#include "graphics/compose/screen/back_buffer.h"
#include "runtime/app_interfaces.h"
#include "ui/soft_cursor.h"

class IPresenter {
public:
    // 1 done, -1 a full redraw is needed, 0 a failure.
    virtual int Present() = 0;
    virtual CBackBuffer* GetBackBuffer() = 0;
    virtual CDirtySurface* GetSurface() = 0;
    virtual CDirtyRectList* GetDirtyRectList() = 0;
    virtual ICursor* GetCursor() = 0;
    virtual ~IPresenter() = default;
};

// The shared part: the owner window, the window object, the back buffer, the cursor.
class CPresenterBase : public IPresenter, public IMessageListener {
public:
    CPresenterBase();
    ~CPresenterBase() override;

    CPresenterBase(const CPresenterBase&) = delete;
    CPresenterBase& operator=(const CPresenterBase&) = delete;

    CBackBuffer* GetBackBuffer() override { return &m_BackBuffer; }
    CDirtySurface* GetSurface() override { return m_BackBuffer.GetSurface(); }
    CDirtyRectList* GetDirtyRectList() override { return m_BackBuffer.GetDirtyRectList(); }
    ICursor* GetCursor() override { return &m_Cursor; }

protected:
    // The pointer in client coordinates of the owner window: unchanged in full screen, unless
    // convertAnyway (the paint handlers' cases) asks for the conversion all the same.
    POINT _GetCursorPosition(bool convertAnyway);
    // The cursor's rectangle at a position, added to the dirty list.
    void _AddCursorRect(const POINT& position);

    HWND m_Owner;
    IWindow* m_Window;
    CBackBuffer m_BackBuffer;
    CSoftCursor m_Cursor;
};

class CImmediatePresenter : public CPresenterBase {
public:
    CImmediatePresenter();
    ~CImmediatePresenter() override;

    int Present() override;
    // WM_PAINT while no full redraw is pending; everything else goes on.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsFullRedraw() const { return m_FullRedraw; }

private:
    bool m_FullRedraw = false;
};

class CPaintPresenter : public CPresenterBase {
public:
    CPaintPresenter();
    ~CPaintPresenter() override;

    int Present() override;
    // WM_PAINT (copies) and WM_MOUSEMOVE (moves the cursor at once, then goes on).
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_LastCopyResult = 1;
};
