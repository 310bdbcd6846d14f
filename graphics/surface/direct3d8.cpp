/*
 * Creates an IDirect3D8 for a window, tries to make a device on it, and keeps such objects in a
 * process-wide list searched by window handle. CreateDevice and Reset share _BuildParameters,
 * which turns a size and depth into present parameters. The manager accepts an object once its
 * IDirect3D8 exists, so a listed object may have no device and GetDevice may answer null. The
 * manager owns the listed objects, and its static calls hold one lock while they use the list.
 */
#include "graphics/surface/direct3d8.h"

#include "graphics/surface/surface_owner.h"
#include "platform/kernel/log.h"

CDirect3D8::CDirect3D8(HWND window) : m_Window(window)
{
    m_Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (m_Direct3D == nullptr) LogDiagnostic("CDirect3D8::CDirect3D8() Direct3D作成に失敗しました");
    // A failed device does not undo the construction; m_Device just stays null.
    CreateDevice(0, 0, 0);
    RegisterDirect3D(this);
}

CDirect3D8::~CDirect3D8()
{
    UnregisterDirect3D(this);
    if (m_Device != nullptr) m_Device->Release();
    if (m_Direct3D != nullptr) m_Direct3D->Release();
}

bool CDirect3D8::Initialize()
{
    if (m_Device != nullptr) m_Device->Release();
    m_Device = nullptr;
    if (m_Direct3D != nullptr) m_Direct3D->Release();
    m_Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    CreateDevice(0, 0, 0);
    // When the IDirect3D8 could not be made again, CreateDevice has returned at once and both
    // pointers are null.
    return m_Direct3D != nullptr;
}

bool CDirect3D8::_BuildParameters(int width, int height, int bpp, D3DPRESENT_PARAMETERS* p)
{
    D3DDISPLAYMODE mode{};
    if (FAILED(m_Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
    *p = D3DPRESENT_PARAMETERS{};
    // A windowed back buffer takes the desktop's format. Width and height are not read here: the
    // zero sizes left in the structure make Direct3D use the window's client area.
    if (bpp == 0) {
        p->BackBufferFormat = mode.Format;
        p->Windowed = TRUE;
    } else {
        if (width == 0 && height == 0) {
            GetWindowClientSize(m_Window, &width, &height);
        }
        p->BackBufferWidth = static_cast<UINT>(width);
        p->BackBufferHeight = static_cast<UINT>(height);
        // Only 15, 16 and 32 have a format here; 24, for example, becomes D3DFMT_UNKNOWN.
        p->BackBufferFormat = bpp == 15 ? D3DFMT_X1R5G5B5 : bpp == 16 ? D3DFMT_R5G6B5 : bpp == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
        p->Windowed = FALSE;
        p->FullScreen_RefreshRateInHz = mode.RefreshRate;
    }
    p->BackBufferCount = 1;
    p->SwapEffect = D3DSWAPEFFECT_DISCARD;
    p->EnableAutoDepthStencil = TRUE;
    p->AutoDepthStencilFormat = D3DFMT_D16;
    return true;
}

bool CDirect3D8::CreateDevice(int width, int height, int bpp)
{
    if (m_Direct3D == nullptr) return false;
    D3DPRESENT_PARAMETERS p;
    // Done before the old device is released, so a failure to read the display mode leaves that
    // device in place. A failure further down leaves none.
    if (!_BuildParameters(width, height, bpp, &p)) return false;
    if (m_Device != nullptr) m_Device->Release();
    m_Device = nullptr;
    // The hardware device is tried first, then a software one with the same parameters; vertices
    // are processed in software both times.
    if (SUCCEEDED(m_Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                           &m_Device)))
        return true;
    m_Device = nullptr;
    if (SUCCEEDED(m_Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_SW, m_Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                           &m_Device)))
        return true;
    m_Device = nullptr;
    LogDiagnostic("CDirect3D8::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗");
    return false;
}

// Keeps the same device object, unlike CreateDevice, so pointers from GetDevice stay valid.
// Direct3D 8 requires resources in the default pool to be released before a reset.
bool CDirect3D8::Reset(int width, int height, int bpp)
{
    if (m_Device == nullptr) return false;
    D3DPRESENT_PARAMETERS p;
    if (!_BuildParameters(width, height, bpp, &p)) return false;
    return SUCCEEDED(m_Device->Reset(&p));
}

CDirect3D8Manager::~CDirect3D8Manager()
{
    if (!m_List.empty()) LogDiagnostic("CDirect3D8Manager::~CDirect3D8Manager() Direct3Dが解放されずにいるものがあります");
    for (CDirect3D8* d : m_List) delete d;
    m_List.clear();
}

CDirect3D8Manager* CDirect3D8Manager::GetInstance() { return CLazySingleton<CDirect3D8Manager>::GetInstance(); }

bool CDirect3D8Manager::Initialize(HWND window)
{
    CDirect3D8Manager* self = GetInstance();
    // Held from the search to the push_back, so two threads cannot both add a device for one
    // window.
    CCriticalLock lock(&self->m_Lock);
    for (CDirect3D8* d : self->m_List) {
        if (d->GetHWnd() == window) {
            LogDiagnostic("CDirect3DManager::Initialize() hWndにDirect3Dが複数作成されようとしました");
            return false;
        }
    }
    auto* d = new CDirect3D8(window);
    if (d->GetDirect3D() == nullptr) {
        delete d;
        return false;
    }
    self->m_List.push_back(d);
    return true;
}

// The object stays the manager's; the pointer is good until Finalize for that window.
CDirect3D8* CDirect3D8Manager::GetDirect3D(HWND window)
{
    CDirect3D8Manager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (CDirect3D8* d : self->m_List)
        if (d->GetHWnd() == window) return d;
    return nullptr;
}

void CDirect3D8Manager::Finalize(HWND window)
{
    CDirect3D8Manager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (auto it = self->m_List.begin(); it != self->m_List.end(); ++it) {
        if ((*it)->GetHWnd() == window) {
            CDirect3D8* d = *it;
            // Erasing invalidates the iterator, hence the copy in d and the return right after the
            // delete.
            self->m_List.erase(it);
            delete d;
            return;
        }
    }
}
