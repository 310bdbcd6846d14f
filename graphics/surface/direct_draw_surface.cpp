/*
 * Wraps one DirectDraw surface from creation through colour key, device context, lock and blits to
 * recovery after a loss. _Create serves both off-screen and primary surfaces and reads the
 * finished surface's description back, so the depth reported is the one DirectDraw gave. A device
 * context and a lock exclude each other, and Release ends both before it drops the interface. A
 * list pairs each surface with its device from construction until destruction or detachment, so
 * that a device can release or restore its surfaces in one sweep.
 */
#include "graphics/surface/direct_draw_surface.h"

#include <cstring>

#include "graphics/surface/direct_draw.h"
#include "graphics/surface/surface.h"
#include "platform/kernel/log.h"

IDirectDrawSurfaceBase::~IDirectDrawSurfaceBase() = default;

CDirectDrawSurface::CDirectDrawSurface(CDirectDraw* directDraw) : m_DirectDraw(directDraw)
{
    // Listed from construction, before any Create, so a surface that is still empty also gets
    // detached when its device goes away.
    CDirectDrawSurfaceList::Register(this, directDraw);
}

CDirectDrawSurface::~CDirectDrawSurface()
{
    // Leaving the list first means a sweep on another thread can no longer pick up this object
    // while it is being torn down. For a detached surface there is no record left and the call
    // does nothing.
    CDirectDrawSurfaceList::Unregister(this);
    Release();
}

// Called by ReleaseAll when the device goes away. With m_DirectDraw null, a later Create fails
// inside _Create instead of reaching a deleted device.
void CDirectDrawSurface::_Detach()
{
    Release();
    m_DirectDraw = nullptr;
}

bool CDirectDrawSurface::Create(int width, int height, int bpp, bool systemMemory)
{
    Release();
    // Depth 0 leaves the pixel format out, so DirectDraw picks the display's, and _Create learns
    // the depth from the description.
    const DWORD flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | (bpp != 0 ? DDSD_PIXELFORMAT : 0);
    const DWORD caps = DDSCAPS_OFFSCREENPLAIN | (systemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
    if (_Create(width, height, bpp, systemMemory, flags, caps)) return true;
    // Video memory may be full or unavailable, so the same surface is then tried in system memory.
    // m_SystemMemory becomes true in that case although the caller passed false, and IsLost relies
    // on it.
    if (!systemMemory && _Create(width, height, bpp, true, flags, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)) return true;
    Release();
    return false;
}

bool CDirectDrawSurface::_Create(int width, int height, int bpp, bool systemMemory, DWORD flags, DWORD caps)
{
    // Clears the fields as well, so the early returns below leave an empty surface and not the
    // previous one.
    Release();
    if (m_DirectDraw == nullptr || m_DirectDraw->GetInterface() == nullptr) return false;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = caps;
    if (bpp != 0) {
        DDPIXELFORMAT& f = desc.ddpfPixelFormat;
        f.dwSize = sizeof f;
        f.dwFlags = DDPF_RGB;
        switch (bpp) {
        // Depth 15 is requested as 16 bits per pixel with red in bits 10 to 14 (0x7C00); depth 16
        // has red in bits 11 to 15 (0xF800) and one more bit of green.
        case 15: f.dwRGBBitCount = 16, f.dwRBitMask = 0x7C00, f.dwGBitMask = 0x03E0, f.dwBBitMask = 0x001F; break;
        case 16: f.dwRGBBitCount = 16, f.dwRBitMask = 0xF800, f.dwGBitMask = 0x07E0, f.dwBBitMask = 0x001F; break;
        case 24: f.dwRGBBitCount = 24, f.dwRBitMask = 0xFF0000, f.dwGBitMask = 0x00FF00, f.dwBBitMask = 0x0000FF; break;
        case 32: f.dwRGBBitCount = 32, f.dwRBitMask = 0xFF0000, f.dwGBitMask = 0x00FF00, f.dwBBitMask = 0x0000FF; break;
        // Other depths, such as 8, are refused before DirectDraw is asked.
        default: return false;
        }
    }
    if (FAILED(m_DirectDraw->GetInterface()->CreateSurface(&desc, &m_Interface, nullptr))) {
        m_Interface = nullptr;
        Release();
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_SystemMemory = systemMemory;

    DDSURFACEDESC2 got{};
    got.dwSize = sizeof got;
    // The surface already exists, so an unreadable description is no failure: the requested depth
    // is taken as given, or the screen's when 0 was asked for.
    if (FAILED(m_Interface->GetSurfaceDesc(&got))) {
        LogDiagnostic("CDirectDrawSurface::Create() GetSurfaceDescに失敗しました");
        m_Bpp = bpp != 0 ? bpp : GetScreenBpp();
        return true;
    }
    if (width == 0 && height == 0) {
        // The primary surface: its size is the display's.
        m_Width = static_cast<int>(got.dwWidth);
        m_Height = static_cast<int>(got.dwHeight);
    }
    const DDPIXELFORMAT& f = got.ddpfPixelFormat;
    // Works from the masks DirectDraw returned. A 16-bit surface with red mask 0x7C00 is recorded
    // as 15, so a request for 15 reads back as 15; unfamiliar masks are logged and still counted
    // as 16.
    switch (f.dwRGBBitCount) {
    case 16:
        if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F) {
            m_Bpp = 15;
        } else {
            if (!(f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F))
                LogDiagnostic("CDirectDrawSurface::Create() 16bpp不明フォーマット[RGB:%x,%x,%x]", f.dwRBitMask, f.dwGBitMask,
                              f.dwBBitMask);
            m_Bpp = 16;
        }
        break;
    case 24:
    case 32:
        if (!(f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0x00FF00 && f.dwBBitMask == 0x0000FF))
            LogDiagnostic("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]",
                          static_cast<int>(f.dwRGBBitCount), f.dwRBitMask, f.dwGBitMask, f.dwBBitMask);
        m_Bpp = static_cast<int>(f.dwRGBBitCount);
        break;
    default:
        // Reached, for example, when depth 0 was asked for on an 8-bit display: the surface was
        // made, but it is given up again.
        LogDiagnostic("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]",
                      static_cast<int>(f.dwRGBBitCount), f.dwRBitMask, f.dwGBitMask, f.dwBBitMask);
        Release();
        return false;
    }
    return true;
}

void CDirectDrawSurface::Release()
{
    // Unlock and ReleaseDC go through the interface, so they must come before it is released. On
    // an empty surface both do nothing. The colour key is lost too and has to be set again after
    // the next Create.
    Unlock();
    ReleaseDC();
    if (m_Interface != nullptr) m_Interface->Release();
    m_Interface = nullptr;
    m_Bpp = m_Width = m_Height = 0;
    m_ColorKey = 0;
    m_DC = nullptr;
    m_Locked = false;
    m_SystemMemory = false;
    m_LockDesc = DDSURFACEDESC2{};
}

void CDirectDrawSurface::GetDimensions(int* width, int* height)
{
    if (width != nullptr) *width = m_Width;
    if (height != nullptr) *height = m_Height;
}

// Expects the colour in the surface's own pixel form; the masks below only cut unused bits and
// convert nothing. Pure green at depth 16 is 0x07E0, while 0x00FF00 would be cut to 0xFF00, which
// is yellow there.
bool CDirectDrawSurface::SetColorKey(DWORD colour)
{
    if (!IsCreated()) return false;
    m_ColorKey = colour;
    DWORD key;
    switch (m_Bpp) {
    case 15:
    case 16: key = colour & 0xFFFF; break;
    case 24: key = colour & 0xFFFFFF; break;
    case 32: key = colour; break;
    default: return false;
    }
    // Equal low and high values make the key a single colour. DDCKEY_SRCBLT applies it when this
    // surface is the source of a blit.
    DDCOLORKEY ck{key, key};
    m_Interface->SetColorKey(DDCKEY_SRCBLT, &ck);
    return true;
}

HDC CDirectDrawSurface::GetDC()
{
    if (!IsCreated()) return nullptr;
    // Repeated calls share one DC and are not counted, so the first ReleaseDC ends it for every
    // holder.
    if (m_DC != nullptr) return m_DC;
    HDC dc = nullptr;
    // There is no test of m_Locked here: DirectDraw itself refuses a DC while the surface is
    // locked.
    if (FAILED(m_Interface->GetDC(&dc))) {
        LogDiagnostic("CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません");
        return nullptr;
    }
    m_DC = dc;
    return m_DC;
}

bool CDirectDrawSurface::ReleaseDC()
{
    if (!IsCreated() || m_DC == nullptr) return false;
    const HRESULT hr = m_Interface->ReleaseDC(m_DC);
    // Forgotten even when DirectDraw reports an error, since a DC that stayed recorded would make
    // each later Lock fail.
    m_DC = nullptr;
    return SUCCEEDED(hr);
}

bool CDirectDrawSurface::Lock()
{
    if (!IsCreated()) return false;
    // Locks do not nest. A caller that gets false must not call Unlock, for that would end the
    // lock of whoever holds it.
    if (m_Locked) {
        LogDiagnostic("CDirectDrawSurface::Lock() Lock中に再度lockしようとしました");
        return false;
    }
    if (m_DC != nullptr) {
        LogDiagnostic("CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません");
        return false;
    }
    m_LockDesc = DDSURFACEDESC2{};
    m_LockDesc.dwSize = sizeof m_LockDesc;
    // The null rectangle locks the whole surface, and DDLOCK_WAIT waits for a running blit to
    // finish instead of failing as busy.
    if (FAILED(m_Interface->Lock(nullptr, &m_LockDesc, DDLOCK_WAIT, nullptr))) {
        m_LockDesc = DDSURFACEDESC2{};
        return false;
    }
    m_Locked = true;
    return true;
}

bool CDirectDrawSurface::Unlock()
{
    if (!IsCreated() || !m_Locked) return false;
    const HRESULT hr = m_Interface->Unlock(nullptr);
    m_Locked = false;
    m_LockDesc = DDSURFACEDESC2{};
    return SUCCEEDED(hr);
}

// The address holds only until Unlock; fetch it again after each Lock, as DirectDraw may return a
// different one.
BYTE* CDirectDrawSurface::GetBits() { return m_Locked ? static_cast<BYTE*>(m_LockDesc.lpSurface) : nullptr; }

// Counted in bytes and possibly larger than a row of pixels, so rows must be stepped by this value
// and not by the width.
int CDirectDrawSurface::GetPitch() { return m_Locked ? m_LockDesc.lPitch : 0; }

// Scales when the two rectangles differ in size; a null rectangle stands for the whole surface.
// With colourKey set, the key used is the source's, so SetColorKey must have been called on the
// source.
bool CDirectDrawSurface::Blt(IDirectDrawSurfaceBase* source, RECT* destRect, RECT* srcRect, bool colourKey)
{
    if (!IsCreated() || source == nullptr || !source->IsCreated()) return false;
    return SUCCEEDED(m_Interface->Blt(destRect, source->GetInterface(), srcRect, DDBLT_WAIT | (colourKey ? DDBLT_KEYSRC : 0), nullptr));
}

// Copies without scaling, with x and y as the top left corner and the size taken from srcRect.
// DirectDraw refuses it on a destination with a clipper, such as the primary surface of a device
// that is not exclusive.
bool CDirectDrawSurface::BltFast(IDirectDrawSurfaceBase* source, int x, int y, RECT* srcRect, bool colourKey)
{
    if (!IsCreated() || source == nullptr || !source->IsCreated()) return false;
    return SUCCEEDED(m_Interface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->GetInterface(), srcRect,
                                          DDBLTFAST_WAIT | (colourKey ? DDBLTFAST_SRCCOLORKEY : 0)));
}

bool CDirectDrawSurface::IsLost()
{
    // Surfaces in system memory are not lost when the display mode changes, so DirectDraw is not
    // asked about them.
    if (!IsCreated() || m_SystemMemory) return false;
    return FAILED(m_Interface->IsLost());
}

// Brings back the memory of a lost surface but not its pixels, which have to be drawn again.
bool CDirectDrawSurface::Restore() { return IsCreated() && SUCCEEDED(m_Interface->Restore()); }

CDirectDrawSurfaceList* CDirectDrawSurfaceList::GetInstance() { return CLazySingleton<CDirectDrawSurfaceList>::GetInstance(); }

// The list does not own the surfaces; only the records go.
CDirectDrawSurfaceList::~CDirectDrawSurfaceList() { m_Records.clear(); }

void CDirectDrawSurfaceList::Register(CDirectDrawSurface* surface, CDirectDraw* directDraw)
{
    CDirectDrawSurfaceList* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    self->m_Records.push_back(Record{surface, directDraw});
}

void CDirectDrawSurfaceList::Unregister(CDirectDrawSurface* surface)
{
    CDirectDrawSurfaceList* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (auto it = self->m_Records.begin(); it != self->m_Records.end(); ++it) {
        if (it->surface == surface) {
            self->m_Records.erase(it);
            return;
        }
    }
}

// With detach false the records stay, so the surfaces can be created again on the same device and
// a later sweep still finds them. With detach true the device is going away and both links are
// cut, the record here and the pointer in the surface.
void CDirectDrawSurfaceList::ReleaseAll(CDirectDraw* directDraw, bool detach)
{
    CDirectDrawSurfaceList* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (auto it = self->m_Records.begin(); it != self->m_Records.end();) {
        if (it->directDraw != directDraw) {
            ++it;
            continue;
        }
        CDirectDrawSurface* surface = it->surface;
        if (!detach) {
            surface->Release();
            ++it;
            continue;
        }
        // A detached surface belongs to no device any more.
        it = self->m_Records.erase(it);
        // The iterator has already moved to the next record, and _Detach does not touch the list,
        // so the loop goes on undisturbed.
        surface->_Detach();
    }
}

// Goes through all the device's surfaces even if one fails, and reports no result; surfaces that
// are not created are passed over by their own Restore.
void CDirectDrawSurfaceList::RestoreAll(CDirectDraw* directDraw)
{
    CDirectDrawSurfaceList* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (const Record& r : self->m_Records)
        if (r.directDraw == directDraw) r.surface->Restore();
}
