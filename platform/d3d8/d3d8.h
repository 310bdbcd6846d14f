// The Direct3D 8 subset: Direct3DCreate8, the adapter's display mode, and device creation, which
// fails with D3DERR_NOTAVAILABLE because no 3D device exists here. A test hook provides a device
// that only records its presentation parameters.
#pragma once

#include "platform/com/com.h"
#include "platform/types.h"

inline constexpr UINT D3D_SDK_VERSION = 220;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_D16 = 80,
};

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

class IDirect3DDevice8 : public IUnknown {
public:
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
};

class IDirect3D8 : public IUnknown {
public:
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

// Null for an SDK version other than D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

namespace platform::test {
// Which device types CreateDevice grants (none by default); a granted device records the
// parameters of its creation and of every Reset.
void SetDirect3DDevices(bool hal, bool software);
// While set, Direct3DCreate8 answers null.
void SetDirect3DCreateFailure(bool fail);
// The parameters of the last successful CreateDevice or Reset, and its device type (0: none yet).
D3DPRESENT_PARAMETERS GetLastDirect3DParameters(D3DDEVTYPE* type);
int GetLiveDirect3DObjects();
}  // namespace platform::test
