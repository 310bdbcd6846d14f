// One DirectDraw surface made from a window's CDirectDraw: off-screen (video memory when possible)
// or the primary surface. Every CDirectDrawSurface is listed with the CDirectDraw it was made from,
// so that destroying that CDirectDraw first releases the surface and detaches it: afterwards the
// surface reports not created and cannot be created again.
#pragma once

#include <list>

#include "platform/ddraw/ddraw.h"
#include "runtime/lock.h"

class CDirectDraw;

class IDirectDrawSurfaceBase {
public:
    virtual bool Create(int width, int height, int bpp, bool systemMemory) = 0;
    virtual void Release() = 0;
    virtual SIZE GetSize() = 0;
    virtual void GetDimensions(int* width, int* height) = 0;
    virtual int GetBpp() = 0;
    virtual bool SetColorKey(DWORD colour) = 0;  // in the surface's own pixel form
    virtual DWORD GetColorKey() = 0;
    virtual HDC GetDC() = 0;
    virtual bool ReleaseDC() = 0;
    virtual bool Lock() = 0;
    virtual bool Unlock() = 0;
    virtual BYTE* GetBits() = 0;
    virtual int GetPitch() = 0;
    virtual bool Blt(IDirectDrawSurfaceBase* source, RECT* destRect, RECT* srcRect, bool colourKey) = 0;
    virtual bool BltFast(IDirectDrawSurfaceBase* source, int x, int y, RECT* srcRect, bool colourKey) = 0;
    virtual bool IsCreated() = 0;
    virtual bool IsLost() = 0;
    virtual bool Restore() = 0;
    virtual bool IsSystemMemory() = 0;
    virtual IDirectDrawSurface7* GetInterface() = 0;
    virtual ~IDirectDrawSurfaceBase();
    virtual bool _Create(int width, int height, int bpp, bool systemMemory, DWORD flags, DWORD caps) = 0;
};

class CDirectDrawSurface : public IDirectDrawSurfaceBase {
public:
    explicit CDirectDrawSurface(CDirectDraw* directDraw);
    ~CDirectDrawSurface() override;

    bool Create(int width, int height, int bpp, bool systemMemory) override;
    void Release() override;
    SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
    void GetDimensions(int* width, int* height) override;
    int GetBpp() override { return m_Bpp; }
    bool SetColorKey(DWORD colour) override;
    DWORD GetColorKey() override { return m_ColorKey; }
    HDC GetDC() override;
    bool ReleaseDC() override;
    bool Lock() override;
    bool Unlock() override;
    BYTE* GetBits() override;
    int GetPitch() override;
    bool Blt(IDirectDrawSurfaceBase* source, RECT* destRect, RECT* srcRect, bool colourKey) override;
    bool BltFast(IDirectDrawSurfaceBase* source, int x, int y, RECT* srcRect, bool colourKey) override;
    bool IsCreated() override { return m_Interface != nullptr; }
    bool IsLost() override;
    bool Restore() override;
    bool IsSystemMemory() override { return m_SystemMemory; }
    IDirectDrawSurface7* GetInterface() override { return m_Interface; }
    bool _Create(int width, int height, int bpp, bool systemMemory, DWORD flags, DWORD caps) override;

    CDirectDraw* GetDirectDraw() { return m_DirectDraw; }
    // Called when the owning CDirectDraw goes away: released, and never created on it again.
    void _Detach();

    CDirectDrawSurface(const CDirectDrawSurface&) = delete;
    CDirectDrawSurface& operator=(const CDirectDrawSurface&) = delete;

protected:
    CDirectDraw* m_DirectDraw;
    IDirectDrawSurface7* m_Interface = nullptr;
    bool m_SystemMemory = false;
    int m_Bpp = 0;
    int m_Width = 0;
    int m_Height = 0;
    DWORD m_ColorKey = 0;
    DDSURFACEDESC2 m_LockDesc{};
    bool m_Locked = false;
    HDC m_DC = nullptr;
};

// Every CDirectDrawSurface with the CDirectDraw it was made from.
class CDirectDrawSurfaceList {
public:
    static CDirectDrawSurfaceList* GetInstance();
    static void Register(CDirectDrawSurface* surface, CDirectDraw* directDraw);
    static void Unregister(CDirectDrawSurface* surface);
    // Releases (and detaches, when detach is true) every surface of the CDirectDraw.
    static void ReleaseAll(CDirectDraw* directDraw, bool detach = false);
    static void RestoreAll(CDirectDraw* directDraw);
    virtual ~CDirectDrawSurfaceList();

private:
    struct Record {
        CDirectDrawSurface* surface;
        CDirectDraw* directDraw;
    };
    std::list<Record> m_Records;
    CCriticalSection m_Lock;
};
