/*
 * Lets GDI allocate the pixels of a surface and then works on them through the fields and drawing
 * code inherited from the memory surface. Create describes the format with channel masks and keeps
 * both the bitmap handle and the address of its bits. GDI may batch its drawing, so the DC, lock
 * and load calls flush it where access passes between GDI and direct pixel work. Release ends a
 * lock, then a DC, then the bitmap, and runs before each new Create or Load.
 */
#include "graphics/surface/dib_surface.h"

#include "graphics/surface/pixel_rows.h"
#include "graphics/surface/surface_registry.h"
#include "platform/gdi/gdi.h"

namespace {

// GDI expects the three masks straight after the header when biCompression is BI_BITFIELDS; a
// plain BITMAPINFO has room for one colour entry only.
struct BitFieldsInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

}  // namespace

CDIBSurface::~CDIBSurface() { CDIBSurface::Release(); }

bool CDIBSurface::Create(int width, int height, int bpp, bool)
{
    if (bpp == 0) bpp = GetScreenBpp();
    Release();
    if (!SurfaceSizeFits(width, height, bpp)) return false;
    const int pitch = CalcSurfacePitch(width, bpp);
    BitFieldsInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;  // top-down
    info.header.biPlanes = 1;
    // Depth 15 is stored in 16-bit pixels, so only the masks tell 5-5-5 from 5-6-5.
    info.header.biBitCount = static_cast<WORD>(bpp == 15 ? 16 : bpp);
    info.header.biCompression = bpp == 24 ? BI_RGB : BI_BITFIELDS;
    info.header.biSizeImage = static_cast<DWORD>(pitch) * static_cast<DWORD>(height);
    switch (bpp) {
    case 15: info.masks[0] = 0x7C00, info.masks[1] = 0x03E0, info.masks[2] = 0x001F; break;
    case 16: info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F; break;
    case 32: info.masks[0] = 0x00FF0000, info.masks[1] = 0x0000FF00, info.masks[2] = 0x000000FF; break;
    default: break;  // 24 bits need none; any other depth gets zero masks, which GDI refuses
    }
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    m_Bitmap = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (m_Bitmap == nullptr) {
        Release();
        return false;
    }
    m_Pixels = static_cast<BYTE*>(bits);
    m_Width = width;
    m_Height = height;
    m_Bpp = bpp;
    m_Pitch = pitch;
    SetColorKey(0x00FF00);
    UpdateBlitKind();
    _Register();
    return true;
}

bool CDIBSurface::Load(const char* fileName, int bpp, bool needDC)
{
    Release();
    if (!_LoadImage(fileName, bpp, needDC)) return false;
    GdiFlush();
    return true;
}

HDC CDIBSurface::GetDC()
{
    if (!IsCreated()) return nullptr;
    ReleaseDC();
    GdiFlush();
    m_DC = CreateCompatibleDC(nullptr);
    if (m_DC == nullptr) return nullptr;
    m_PreviousBitmap = SelectObject(m_DC, m_Bitmap);
    return m_DC;
}

void CDIBSurface::ReleaseDC()
{
    if (IsCreated() && m_DC != nullptr) {
        SelectObject(m_DC, m_PreviousBitmap);
        DeleteDC(m_DC);
        GdiFlush();
    }
    m_DC = nullptr;
    m_PreviousBitmap = nullptr;
}

bool CDIBSurface::Lock()
{
    // Locks are not counted: a second Lock does not flush again, and one Unlock ends them all.
    if (!m_Locked) GdiFlush();
    m_Locked = true;
    return true;
}

void CDIBSurface::Unlock()
{
    if (m_Locked) GdiFlush();
    m_Locked = false;
}

void CDIBSurface::Release()
{
    _Unregister();
    Unlock();
    ReleaseDC();
    // A bitmap cannot be deleted while a DC has it selected, so ReleaseDC has to run first, while
    // m_Bitmap is still set.
    if (m_Bitmap != nullptr) DeleteObject(m_Bitmap);
    m_Bitmap = nullptr;
    _ResetFields();
    m_PreviousBitmap = nullptr;
    m_DC = nullptr;
    m_Locked = false;
}

void CDIBSurface::UpdateBlitKind()
{
    m_BlitKind = CalcBlitKind(kBlitBaseDIB, IsCreated(), m_Bpp, m_AlphaEnabled, HasAlphaPlane(), m_ColorKeyEnabled);
}
