// A Direct3D 8 device for one window, and the process-wide manager keeping at most one per window.
// Nothing in the game draws through it; on this platform no device can be made, so a CDirect3D8
// holds its IDirect3D8 without a device.
#pragma once

#include <list>

#include "platform/d3d8/d3d8.h"
#include "runtime/lock.h"

class CDirect3D8 {
public:
    explicit CDirect3D8(HWND window);
    virtual ~CDirect3D8();

    // bpp 0: windowed at the window's size; else full screen at width x height (0, 0: the client size).
    bool CreateDevice(int width, int height, int bpp);
    bool Reset(int width, int height, int bpp);
    // Makes the IDirect3D8 again and a windowed device; answers whether the IDirect3D8 exists.
    bool Initialize();
    IDirect3D8* GetDirect3D() { return m_Direct3D; }
    IDirect3DDevice8* GetDevice() { return m_Device; }
    HWND GetHWnd() { return m_Window; }

    CDirect3D8(const CDirect3D8&) = delete;
    CDirect3D8& operator=(const CDirect3D8&) = delete;

private:
    bool _BuildParameters(int width, int height, int bpp, D3DPRESENT_PARAMETERS* parameters);

    HWND m_Window;
    IDirect3D8* m_Direct3D = nullptr;
    IDirect3DDevice8* m_Device = nullptr;
};

class CDirect3D8Manager {
public:
    virtual ~CDirect3D8Manager();
    static CDirect3D8Manager* GetInstance();
    static bool Initialize(HWND window);
    static CDirect3D8* GetDirect3D(HWND window);
    static void Finalize(HWND window);

private:
    std::list<CDirect3D8*> m_List;
    CCriticalSection m_Lock;
};
