/*
 * Brings up DirectDraw for a window through COM and keeps the devices in a locked list searched by
 * window handle. Separately, a set of live device addresses lets holders of a plain pointer ask
 * whether the device still exists. Teardown goes from clipper to display mode, surfaces, interface
 * and COM, since the earlier steps need the later ones. Surfaces are detached rather than deleted,
 * so they can outlive their device as empty objects. The primary surface reuses the common surface
 * creation and adds the window's clipper unless the device is exclusive.
 */
#include "graphics/surface/direct_draw.h"

#include <mutex>
#include <set>

#include "graphics/surface/change_display_ddraw.h"
#include "platform/kernel/log.h"
#include "runtime/com_apartment.h"

namespace {

// Allocated once and never deleted, like the set below, so devices destroyed or tested while the
// process exits still find both.
std::mutex& AliveLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
// Callers hold AliveLock() for as long as they use the set.
std::set<const CDirectDraw*>& Alive()
{
    static auto* set = new std::set<const CDirectDraw*>;
    return *set;
}

}  // namespace

CDirectDrawClipper::CDirectDrawClipper(CDirectDraw* directDraw)
{
    IDirectDraw7* dd = directDraw != nullptr ? directDraw->GetInterface() : nullptr;
    if (dd == nullptr || FAILED(dd->CreateClipper(0, &m_Interface, nullptr))) {
        m_Interface = nullptr;
        LogDiagnostic("CDirectDrawClipper::CDirectDrawClipper() DirectDrawClipper作成失敗");
        return;
    }
    // A clipper that could not be tied to the window is dropped, which leaves the same state as a
    // failed creation: an object with a null interface.
    if (FAILED(m_Interface->SetHWnd(0, directDraw->GetHWnd()))) {
        m_Interface->Release();
        m_Interface = nullptr;
        LogDiagnostic("CDirectDrawClipper::CDirectDrawClipper() SetHWnd()に失敗しました");
    }
}

CDirectDrawClipper::~CDirectDrawClipper()
{
    if (m_Interface != nullptr) m_Interface->Release();
}

CDirectDraw::CDirectDraw(HWND owner) : m_Owner(owner)
{
    {
        // The inner block gives the lock up before _Initialize, so the COM and driver calls run
        // without it. The object counts as alive even when _Initialize fails.
        std::lock_guard lock(AliveLock());
        Alive().insert(this);
    }
    if (!_Initialize()) LogDiagnostic("CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました");
}

CDirectDraw::~CDirectDraw()
{
    // Comes before the erase, so IsAlive still answers true while the surfaces are being detached.
    _Finalize();
    std::lock_guard lock(AliveLock());
    Alive().erase(this);
}

// Compares the address without reading through it, so a pointer to a destroyed device may be
// passed. The answer holds only for the moment of the call.
bool CDirectDraw::IsAlive(const CDirectDraw* directDraw)
{
    std::lock_guard lock(AliveLock());
    return directDraw != nullptr && Alive().count(directDraw) != 0;
}

// Each failure after ComInitialize has succeeded is paired with a ComUninitialize here; on success
// that call is left to _Finalize.
bool CDirectDraw::_Initialize()
{
    if (!ComInitialize()) return false;
    void* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &object))) {
        LogDiagnostic("CDirectDraw::_Initialize() CoCreateInstanceに失敗しました");
        ComUninitialize();
        return false;
    }
    m_Interface = static_cast<IDirectDraw7*>(object);
    // An object made with CoCreateInstance must be initialized before use. Null asks for the
    // active display driver; if that fails, the same object is tried again with software emulation
    // only.
    if (FAILED(m_Interface->Initialize(nullptr))) {
        LogDiagnostic("CDirectDraw::_Initialize() HALでのInitializeに失敗しました");
        if (FAILED(m_Interface->Initialize(DDCREATE_EMULATIONONLY))) {
            LogDiagnostic("CDirectDraw::_Initialize() HELでのInitializeに失敗しました");
            m_Interface->Release();
            m_Interface = nullptr;
            ComUninitialize();
            return false;
        }
    }
    SetCooperativeLevel(DDSCL_NORMAL | DDSCL_MULTITHREADED);
    // A missing clipper does not fail the device: GetClipper then answers null, and a primary
    // surface gets that null in SetClipper.
    _CreateClipper();
    return true;
}

bool CDirectDraw::_CreateClipper()
{
    delete m_Clipper;
    m_Clipper = new CDirectDrawClipper(this);
    return m_Clipper->GetInterface() != nullptr;
}

void CDirectDraw::_Finalize()
{
    delete m_Clipper;
    m_Clipper = nullptr;
    // Without an interface _Initialize failed and has already balanced its COM call, so
    // ComUninitialize must not run again.
    if (m_Interface == nullptr) return;
    // The display mode and the window's normal level can only be put back while the interface
    // exists.
    if (m_Exclusive) {
        m_Interface->RestoreDisplayMode();
        if (SUCCEEDED(m_Interface->SetCooperativeLevel(m_Owner, DDSCL_NORMAL | DDSCL_MULTITHREADED))) m_Exclusive = false;
    }
    // Surfaces made from this object are left released, and can no longer reach it.
    CDirectDrawSurfaceList::ReleaseAll(this, true);
    m_Interface->Release();
    m_Interface = nullptr;
    ComUninitialize();
}

bool CDirectDraw::SetCooperativeLevel(DWORD flags)
{
    if (m_Interface == nullptr || FAILED(m_Interface->SetCooperativeLevel(m_Owner, flags))) return false;
    // Follows the last successful call; a refused change leaves the flag as it was.
    m_Exclusive = (flags & DDSCL_FULLSCREEN) != 0;
    return true;
}

// A refresh of 0 leaves the rate to the driver.
bool CDirectDraw::SetDisplayMode(int width, int height, int bpp, int refresh)
{
    return m_Interface != nullptr &&
           SUCCEEDED(m_Interface->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                 static_cast<DWORD>(bpp), static_cast<DWORD>(refresh), 0));
}

bool CDirectDraw::RestoreDisplayMode() { return m_Interface != nullptr && SUCCEEDED(m_Interface->RestoreDisplayMode()); }

IDirectDrawClipper* CDirectDraw::GetClipper() { return m_Clipper != nullptr ? m_Clipper->GetInterface() : nullptr; }

CDirectDrawManager::CDirectDrawManager()
{
    // The surface list must outlive the manager, whose destructor releases surfaces through it.
    CDirectDrawSurfaceList::GetInstance();
    // Windows that ask for the DirectDraw display changer from now on get the one over a device.
    InstallDirectDrawDisplayChanger();
}

CDirectDrawManager::~CDirectDrawManager()
{
    if (!m_List.empty()) LogDiagnostic("CDirectDrawManager::~CDirectDrawManager() DirectDrawが解放されずにいるものがあります");
    for (CDirectDraw* dd : m_List) delete dd;
    m_List.clear();
}

CDirectDrawManager* CDirectDrawManager::GetInstance() { return CLazySingleton<CDirectDrawManager>::GetInstance(); }

bool CDirectDrawManager::Initialize(HWND window)
{
    CDirectDrawManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (CDirectDraw* dd : self->m_List) {
        if (dd->GetHWnd() == window) {
            LogDiagnostic("CDirectDrawManager::Initialize() hWndにDirectDrawが複数作成されようとしました");
            return false;
        }
    }
    auto* dd = new CDirectDraw(window);
    // A device without an interface is not listed, so what GetDirectDraw finds was initialized
    // successfully.
    if (dd->GetInterface() == nullptr) {
        delete dd;
        return false;
    }
    self->m_List.push_back(dd);
    return true;
}

// The device stays the manager's. Code that stores the pointer can test it later with
// CDirectDraw::IsAlive, since Finalize may delete it in between.
CDirectDraw* CDirectDrawManager::GetDirectDraw(HWND window)
{
    CDirectDrawManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (CDirectDraw* dd : self->m_List)
        if (dd->GetHWnd() == window) return dd;
    return nullptr;
}

void CDirectDrawManager::Finalize(HWND window)
{
    CDirectDrawManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (auto it = self->m_List.begin(); it != self->m_List.end(); ++it) {
        if ((*it)->GetHWnd() == window) {
            CDirectDraw* dd = *it;
            self->m_List.erase(it);
            delete dd;
            return;
        }
    }
}

CDirectDrawPrimarySurface::CDirectDrawPrimarySurface(CDirectDraw* directDraw) : CDirectDrawSurface(directDraw) {}

CDirectDrawPrimarySurface::~CDirectDrawPrimarySurface() { Release(); }

bool CDirectDrawPrimarySurface::Create(int, int, int, bool)
{
    Release();
    // Only the caps are marked valid, because DirectDraw takes no size for a primary surface. The
    // zero width and height make _Create read the size back from the display.
    if (!_Create(0, 0, 0, false, DDSD_CAPS, DDSCAPS_PRIMARYSURFACE)) {
        Release();
        return false;
    }
    // A full-screen device has the display to itself and needs no clipping; otherwise the clipper
    // keeps blits inside the window's visible area. m_DirectDraw cannot be null here, since
    // _Create fails without a device.
    if (m_DirectDraw->IsExclusive()) return true;
    if (FAILED(m_Interface->SetClipper(m_DirectDraw->GetClipper()))) {
        LogDiagnostic("CDirectDrawPrimarySurface::Create() SetClipperに失敗");
        Release();
        return false;
    }
    return true;
}
