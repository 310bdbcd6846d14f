// Direct3D 8 without a 3D device: the object answers the desktop's display mode and refuses
// devices unless a test grants them.
#include <atomic>
#include <mutex>
#include <new>

#include "platform/d3d8/d3d8.h"
#include "platform/gdi/gdi.h"

namespace {

std::atomic<bool> s_Hal{false}, s_Software{false}, s_CreateFails{false};
std::atomic<int> s_Live{0};
// Guards s_LastParameters and s_LastType as a pair, so a reader doesn't get the parameters of one
// call with the device type of another.
std::mutex s_Lock;
D3DPRESENT_PARAMETERS s_LastParameters{};
D3DDEVTYPE s_LastType = static_cast<D3DDEVTYPE>(0);

void Record(const D3DPRESENT_PARAMETERS& p, D3DDEVTYPE type)
{
    std::lock_guard lock(s_Lock);
    s_LastParameters = p;
    s_LastType = type;
}

class CDevice : public platform::CComObject<IDirect3DDevice8> {
public:
    // s_Live counts devices and CDirect3D objects together, and falls when the last Release
    // deletes one.
    explicit CDevice(D3DDEVTYPE type) : m_Type(type) { ++s_Live; }
    ~CDevice() override { --s_Live; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override
    {
        if (parameters == nullptr) return D3DERR_INVALIDCALL;
        // The parameters carry no device type, so the one given at creation is recorded again.
        Record(*parameters, m_Type);
        return D3D_OK;
    }

private:
    D3DDEVTYPE m_Type;
};

class CDirect3D : public platform::CComObject<IDirect3D8> {
public:
    CDirect3D() { ++s_Live; }
    ~CDirect3D() override { --s_Live; }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) return D3DERR_INVALIDCALL;
        HDC screen = ::GetDC(nullptr);
        mode->Width = static_cast<UINT>(GetDeviceCaps(screen, HORZRES));
        mode->Height = static_cast<UINT>(GetDeviceCaps(screen, VERTRES));
        mode->RefreshRate = static_cast<UINT>(GetDeviceCaps(screen, VREFRESH));
        const int bpp = GetDeviceCaps(screen, BITSPIXEL);
        ::ReleaseDC(nullptr, screen);
        // A depth of 16 gives D3DFMT_R5G6B5; one without a case here, such as 8, gives
        // D3DFMT_UNKNOWN and the call still succeeds.
        mode->Format = bpp == 15 ? D3DFMT_X1R5G5B5 : bpp == 16 ? D3DFMT_R5G6B5 : bpp == 24 ? D3DFMT_R8G8B8 : bpp == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice8** device) override
    {
        if (device == nullptr) return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (adapter != D3DADAPTER_DEFAULT || parameters == nullptr) return D3DERR_INVALIDCALL;
        // With only s_Hal set, a D3DDEVTYPE_HAL request passes and a D3DDEVTYPE_SW one is refused;
        // D3DDEVTYPE_REF has no switch and is refused in either case.
        const bool granted = (type == D3DDEVTYPE_HAL && s_Hal) || (type == D3DDEVTYPE_SW && s_Software);
        if (!granted) return D3DERR_NOTAVAILABLE;
        *device = new (std::nothrow) CDevice(type);
        if (*device == nullptr) return E_OUTOFMEMORY;
        // Recorded only once the device exists, so a failed creation leaves the last record as it
        // was.
        Record(*parameters, type);
        return D3D_OK;
    }
};

}  // namespace

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || s_CreateFails) return nullptr;
    // The caller owns the one reference the object starts with; a failed allocation also answers
    // null.
    return new (std::nothrow) CDirect3D;
}

namespace platform::test {

// The switches are read only in CreateDevice, so devices already granted keep working after one
// goes off.
void SetDirect3DDevices(bool hal, bool software)
{
    s_Hal = hal;
    s_Software = software;
}

void SetDirect3DCreateFailure(bool fail) { s_CreateFails = fail; }

D3DPRESENT_PARAMETERS GetLastDirect3DParameters(D3DDEVTYPE* type)
{
    std::lock_guard lock(s_Lock);
    if (type != nullptr) *type = s_LastType;
    return s_LastParameters;
}

int GetLiveDirect3DObjects() { return s_Live.load(); }

}  // namespace platform::test
