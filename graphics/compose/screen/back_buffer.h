// The back buffer: the window-sized screen image every frame is drawn into, a DIB section of the
// desktop's depth that records its dirty rectangles, and the copies of its rectangles to the
// window with GDI.
#pragma once

#include "graphics/compose/surface_facade.h"
#include "runtime/lock.h"

class IBackBuffer {
public:
    // 1 copied; -1 the desktop's depth differs from the image's or there is no image; 0 a GDI failure.
    virtual int BltToWindow(int left, int top, int right, int bottom) = 0;
    virtual int BltAllToWindow() = 0;
    virtual int BltToDC(HDC dc, int left, int top, int right, int bottom) = 0;
    virtual int BltAllToDC(HDC dc) = 0;
    // Restores every registered surface of the window and makes the image again at the current
    // client size and desktop depth; true when it exists again.
    virtual bool Recreate() = 0;
    virtual CDirtySurface* GetSurface() = 0;
    virtual CDirtyRectList* GetDirtyRectList() = 0;
    virtual ~IBackBuffer() = default;
};

class CBackBuffer : public IBackBuffer {
public:
    // Made for the calling thread's application window and registered as its back buffer.
    CBackBuffer();
    ~CBackBuffer() override;

    CBackBuffer(const CBackBuffer&) = delete;
    CBackBuffer& operator=(const CBackBuffer&) = delete;

    int BltToWindow(int left, int top, int right, int bottom) override;
    int BltAllToWindow() override;
    int BltToDC(HDC dc, int left, int top, int right, int bottom) override;
    int BltAllToDC(HDC dc) override;
    bool Recreate() override;
    CDirtySurface* GetSurface() override { return &m_Surface; }
    CDirtyRectList* GetDirtyRectList() override { return m_Surface.GetDirtyRectList(); }

    void Release();
    HWND GetOwner() const { return m_Owner; }

private:
    void _CreateScreenImage();

    HWND m_Owner;
    CDirtySurface m_Surface;
    CCriticalSection m_Lock;
};

// The desktop's depth as the copies read it (GetDeviceCaps BITSPIXEL of the screen).
int GetDesktopBpp();
