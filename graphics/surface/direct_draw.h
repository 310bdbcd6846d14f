// The DirectDraw device of a window, its clipper, the primary surface and the process-wide
// manager that keeps at most one device per window.
#pragma once

#include <list>

#include "graphics/surface/direct_draw_surface.h"
#include "platform/ddraw/ddraw.h"
#include "runtime/lock.h"

class CDirectDraw;

class CDirectDrawClipper {
public:
    explicit CDirectDrawClipper(CDirectDraw* directDraw);
    virtual ~CDirectDrawClipper();
    IDirectDrawClipper* GetInterface() { return m_Interface; }

    CDirectDrawClipper(const CDirectDrawClipper&) = delete;
    CDirectDrawClipper& operator=(const CDirectDrawClipper&) = delete;

private:
    IDirectDrawClipper* m_Interface = nullptr;
};

class CDirectDraw {
public:
    explicit CDirectDraw(HWND owner);
    virtual ~CDirectDraw();

    bool SetCooperativeLevel(DWORD flags);
    bool SetDisplayMode(int width, int height, int bpp, int refresh);
    bool RestoreDisplayMode();
    IDirectDraw7* GetInterface() { return m_Interface; }
    HWND GetHWnd() { return m_Owner; }
    IDirectDrawClipper* GetClipper();
    bool IsExclusive() { return m_Exclusive; }

    // True while the object at that address is a CDirectDraw that has not been destroyed.
    static bool IsAlive(const CDirectDraw* directDraw);

    CDirectDraw(const CDirectDraw&) = delete;
    CDirectDraw& operator=(const CDirectDraw&) = delete;

private:
    bool _Initialize();
    bool _CreateClipper();
    void _Finalize();

    HWND m_Owner;
    IDirectDraw7* m_Interface = nullptr;
    CDirectDrawClipper* m_Clipper = nullptr;
    bool m_Exclusive = false;
};

class CDirectDrawManager {
public:
    CDirectDrawManager();
    virtual ~CDirectDrawManager();

    static CDirectDrawManager* GetInstance();
    // Makes the window's device; false when it has one or it cannot be made.
    static bool Initialize(HWND window);
    static CDirectDraw* GetDirectDraw(HWND window);
    static void Finalize(HWND window);

private:
    std::list<CDirectDraw*> m_List;
    CCriticalSection m_Lock;
};

class CDirectDrawPrimarySurface : public CDirectDrawSurface {
public:
    explicit CDirectDrawPrimarySurface(CDirectDraw* directDraw);
    ~CDirectDrawPrimarySurface() override;
    // The arguments are ignored: the primary surface has the display's size and depth.
    bool Create(int width, int height, int bpp, bool systemMemory) override;
};
