/*
 * Copies rectangles of an off-screen image to a device context, with source and destination at the
 * same coordinates. The window variants fetch the owner's DC and end in BltToDC, where the depth
 * test and the BitBlt are. The copies and Recreate hold m_Lock and call one another, so a thread
 * takes the lock again while it already has it.
 */
#include "graphics/compose/screen/back_buffer.h"

#include "graphics/surface/surface_registry.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {
// 15-bit images live in 16-bit words: a 555 and a 565 desktop both count as 16 bits.
int CopyDepth(int bpp) { return bpp == 15 ? 16 : bpp; }
}  // namespace

int GetDesktopBpp()
{
    HDC screen = GetDC(nullptr);
    const int bpp = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bpp;
}

CBackBuffer::CBackBuffer() : m_Owner(CAppManager::GetHWnd())
{
    _CreateScreenImage();
    CAppManager::SetBackBuffer(this, nullptr);
}

CBackBuffer::~CBackBuffer()
{
    CAppManager::RemoveBackBuffer(this);
    m_Surface.Release();
}

void CBackBuffer::Release() { m_Surface.Release(); }

void CBackBuffer::_CreateScreenImage()
{
    m_Surface.Release();
    RECT client{0, 0, 0, 0};
    GetClientRect(m_Owner, &client);
    // Set before Create, which picks the back end from this flag and the DC request: here a DIB
    // section. The colour key and alpha switches come after, since they do nothing before a back
    // end exists.
    m_Surface.SetUseDirectDraw(false);
    m_Surface.SetOwner(m_Owner);
    m_Surface.Create(client.right - client.left, client.bottom - client.top, 0, true);
    m_Surface.SetColorKeyEnabled(false);
    m_Surface.SetAlphaEnabled(false);
}

int CBackBuffer::BltToDC(HDC dc, int left, int top, int right, int bottom)
{
    CCriticalLock lock(&m_Lock);
    // A 15-bit image on a 16-bit desktop passes, as both count as 16; a 16-bit image on a 32-bit
    // desktop gives -1.
    if (!m_Surface.IsCreated() || CopyDepth(GetDesktopBpp()) != CopyDepth(m_Surface.GetBpp())) return -1;
    HDC source = m_Surface.GetDC();
    if (source == nullptr) return 0;
    const BOOL copied = BitBlt(dc, left, top, right - left, bottom - top, source, left, top, SRCCOPY);
    m_Surface.ReleaseDC();
    return copied ? 1 : 0;
}

int CBackBuffer::BltAllToDC(HDC dc)
{
    CCriticalLock lock(&m_Lock);
    // Read under the lock, so Recreate cannot swap the image between the size and the copy.
    const SIZE size = m_Surface.GetSize();
    return BltToDC(dc, 0, 0, size.cx, size.cy);
}

int CBackBuffer::BltToWindow(int left, int top, int right, int bottom)
{
    CCriticalLock lock(&m_Lock);
    HDC dc = GetDC(m_Owner);
    const int result = BltToDC(dc, left, top, right, bottom);
    ReleaseDC(m_Owner, dc);
    return result;
}

int CBackBuffer::BltAllToWindow()
{
    CCriticalLock lock(&m_Lock);
    const SIZE size = m_Surface.GetSize();
    return BltToWindow(0, 0, size.cx, size.cy);
}

bool CBackBuffer::Recreate()
{
    CCriticalLock lock(&m_Lock);
    m_Surface.Release();
    CSurfaceRegistry::RestoreAll(m_Owner);
    _CreateScreenImage();
    return m_Surface.IsCreated();
}
