// A mouse cursor the game draws itself: a picture of one or more frames stacked vertically, drawn
// into the screen image at the pointer just before the dirty rectangles go to the window, and
// taken out again from a save-under copy just after. While it holds a picture it hides the system
// cursor over the active window's client area, and shows it again over the frame, when the window
// is deactivated and when the picture is released. The presenters each hold one.
#pragma once

#include <utility>

#include "graphics/compose/surface_facade.h"
#include "runtime/app_interfaces.h"

class ICursor {
public:
    // Loads the picture (at the desktop's depth) with its frame count; false for 0 frames or a
    // picture that cannot be loaded, and any earlier picture is released in every case.
    virtual bool Load(const char* fileName, int frames) = 0;
    virtual void Release() = 0;
    virtual void SetFrame(int frame) = 0;
    // No frame: nothing is drawn.
    virtual void Hide() = 0;
    // The size of one frame; (0, 0) while nothing can be drawn.
    virtual std::pair<int, int> GetSize() = 0;
    virtual void GetSize(int* width, int* height) = 0;
    virtual bool IsLoaded() = 0;
    // Remembers (x, y); when it can be drawn, saves the target's block under it and draws the
    // current frame there.
    virtual void Draw(CSurface* target, int x, int y) = 0;
    // Puts the saved block back at the remembered position.
    virtual void Restore(CSurface* target) = 0;
    virtual ~ICursor() = default;
};

class CSoftCursor : public ICursor, public IMessageListener {
public:
    CSoftCursor();
    ~CSoftCursor() override;

    CSoftCursor(const CSoftCursor&) = delete;
    CSoftCursor& operator=(const CSoftCursor&) = delete;

    bool Load(const char* fileName, int frames) override;
    void Release() override;
    void SetFrame(int frame) override { m_Frame = frame; }
    void Hide() override { m_Frame = -1; }
    std::pair<int, int> GetSize() override;
    void GetSize(int* width, int* height) override;
    bool IsLoaded() override { return m_Picture.IsCreated(); }
    void Draw(CSurface* target, int x, int y) override;
    void Restore(CSurface* target) override;

    // Always 0: the messages go on to the other listeners.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsSystemCursorShown() const { return m_SystemCursorShown; }

private:
    bool _CanDraw();
    void _ShowSystemCursor();
    void _HideSystemCursor();

    CSurface m_Picture;
    CSurface m_SaveUnder;
    int m_LastX = 0;
    int m_LastY = 0;
    int m_FrameCount = 0;
    int m_Frame = -1;
    bool m_SystemCursorShown = true;
    bool m_WindowActive = true;
    bool m_SaveValid = false;
};
