/*
 * Keeps a surface's pixels and optional alpha plane in two separate GlobalAlloc blocks, and its
 * blit kind in step with them. Pixels come from Create: Load reads an image and goes through
 * Create before converting the rows, and Restore goes through one or the other. Create and Load
 * first release the old contents, so switches, colour key and file name must be set after them,
 * and a failure leaves the surface empty.
 */
#include "graphics/surface/memory_surface.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface/image_reader.h"
#include "graphics/surface/pixel_rows.h"
#include "graphics/surface/surface_owner.h"
#include "graphics/surface/surface_registry.h"
#include "platform/kernel/memory.h"

namespace {

// GMEM_FIXED makes the returned handle the pointer itself, so no GlobalLock is needed and
// GlobalFree takes the same value. The memory is not zeroed.
BYTE* AllocBlock(long long bytes)
{
    return static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_NOCOMPACT, static_cast<SIZE_T>(bytes)));
}

}  // namespace

CMemorySurface::CMemorySurface() : m_Owner(GetDefaultSurfaceOwner()) {}

CMemorySurface::~CMemorySurface() { CMemorySurface::Release(); }

bool CMemorySurface::Create(int width, int height, int bpp, bool)
{
    if (bpp == 0) bpp = GetScreenBpp();
    Release();
    if (!SurfaceSizeFits(width, height, bpp)) return false;
    const int pitch = CalcSurfacePitch(width, bpp);
    BYTE* pixels = AllocBlock(static_cast<long long>(pitch) * height);
    if (pixels == nullptr) return false;
    m_Pixels = pixels;
    m_Width = width;
    m_Height = height;
    m_Bpp = bpp;
    m_Pitch = pitch;
    SetColorKey(0x00FF00);
    UpdateBlitKind();
    _Register();
    return true;
}

bool CMemorySurface::Load(const char* fileName, int bpp, bool needDC)
{
    Release();
    return _LoadImage(fileName, bpp, needDC);
}

bool CMemorySurface::_LoadImage(const char* fileName, int bpp, bool needDC)
{
    if (bpp == 0) bpp = GetScreenBpp();
    CImageReader image;
    if (fileName == nullptr || !image.Load(fileName)) {
        Release();
        return false;
    }
    int width = 0, height = 0;
    image.GetDimensions(&width, &height);
    if (!Create(width, height, bpp, needDC)) {
        Release();
        return false;
    }
    // Set only now, because the Release inside Create clears the name. Restore uses it to choose
    // between reloading and making blank pixels.
    m_FileName = fileName;
    Lock();
    ConvertImageRows(GetBits(), GetPitch(), m_Bpp, image.GetBits(), image.GetPitch(), image.GetBpp(), width, height);
    Unlock();
    if (image.GetAlphaBits() != nullptr) {
        // The reader's plane has rows of exactly width bytes, while _CreateAlphaPlane rounds up to
        // 4: a width of 5 gives 5 here and 8 there. Row offsets must therefore use m_AlphaPitch.
        // If the allocation fails, the load still succeeds, without a plane.
        const int alphaPitch = image.GetAlphaPitch();
        m_Alpha = AllocBlock(static_cast<long long>(alphaPitch) * height);
        if (m_Alpha != nullptr) {
            std::memcpy(m_Alpha, image.GetAlphaBits(), static_cast<size_t>(alphaPitch) * height);
            m_AlphaPitch = alphaPitch;
            SetAlphaEnabled(true);
        }
    }
    SetColorKey(0x00FF00);
    return true;
}

bool CMemorySurface::SaveBmp(const char* fileName) { return WriteSurfaceBmp(this, fileName); }

void CMemorySurface::_ResetFields()
{
    if (m_Alpha != nullptr) GlobalFree(m_Alpha);
    m_Pixels = nullptr;
    m_Alpha = nullptr;
    m_Bpp = m_Pitch = m_AlphaPitch = 0;
    m_Width = m_Height = 0;
    m_ColorKey = 0;
    m_ColorKeyEnabled = m_AlphaEnabled = false;
    m_BlitKind = kBlitKindNone;
    m_FileName.clear();
}

void CMemorySurface::_Register()
{
    if (!m_AutoRestore) return;
    CSurfaceRegistry::Add(this, m_Owner);
    m_Registered = true;
}

void CMemorySurface::_Unregister()
{
    // The flag stays set when Remove answers false, so the next Release asks again.
    if (m_Registered && CSurfaceRegistry::Remove(this)) m_Registered = false;
}

void CMemorySurface::Release()
{
    _Unregister();
    Unlock();
    ReleaseDC();
    if (m_Pixels != nullptr) GlobalFree(m_Pixels);
    _ResetFields();
}

void CMemorySurface::UpdateBlitKind()
{
    // For example, 16 bits with the colour key give 0 + 4 * 1 + 1 = 5, and 32 bits with alpha give
    // 0 + 4 * 3 + 2 = 14.
    m_BlitKind = CalcBlitKind(kBlitBaseMemory, IsCreated(), m_Bpp, m_AlphaEnabled, HasAlphaPlane(), m_ColorKeyEnabled);
}

void CMemorySurface::SetColorKeyEnabled(bool enabled)
{
    m_ColorKeyEnabled = enabled;
    UpdateBlitKind();
}

void CMemorySurface::SetAlphaEnabled(bool enabled)
{
    // The switch stays on even when no plane can be made; the blit kind then falls back to colour
    // key or plain.
    m_AlphaEnabled = enabled;
    if (enabled) _CreateAlphaPlane();
    UpdateBlitKind();
}

bool CMemorySurface::_CreateAlphaPlane()
{
    if (!IsCreated()) return false;
    if (m_Alpha != nullptr) return true;
    const int pitch = (m_Width + 3) & ~3;
    m_Alpha = AllocBlock(static_cast<long long>(pitch) * m_Height);
    if (m_Alpha == nullptr) return false;
    m_AlphaPitch = pitch;
    UpdateBlitKind();
    return true;
}

void CMemorySurface::GetDimensions(int* width, int* height)
{
    if (width != nullptr) *width = m_Width;
    if (height != nullptr) *height = m_Height;
}

void CMemorySurface::FillAll(COLORREF colour) { Fill(colour, 0, 0, m_Width, m_Height); }

void CMemorySurface::Fill(COLORREF colour, int left, int top, int right, int bottom)
{
    if (!IsCreated()) return;
    // FillPixelRect does not clip, so it is done here: on a surface 100 wide, -5 to 200 becomes 0
    // to 100.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_Width);
    bottom = std::min(bottom, m_Height);
    if (right <= left || bottom <= top) return;
    Lock();
    FillPixelRect(GetBits(), GetPitch(), m_Bpp, SwapRedBlue(colour), left, top, right, bottom);
    Unlock();
}

void CMemorySurface::FillAlpha(int value) { FillAlphaRect(value, 0, 0, m_Width, m_Height); }

void CMemorySurface::FillAlphaRect(int value, int left, int top, int right, int bottom)
{
    if (!IsCreated() || !_CreateAlphaPlane()) return;
    FillAlphaPlaneRect(m_Alpha, m_AlphaPitch, m_Width, m_Height, value, left, top, right, bottom);
}

void CMemorySurface::CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft,
                               int srcTop, int srcRight, int srcBottom)
{
    // The source is checked before a plane is made, so that a source without alpha does not leave
    // an uncleared plane here.
    if (!IsCreated() || source == nullptr || !source->HasAlphaPlane()) return;
    if (!_CreateAlphaPlane()) return;
    CopyAlphaRect(m_Alpha, m_AlphaPitch, m_Width, m_Height, source, destLeft, destTop, destRight, destBottom, srcLeft,
                  srcTop, srcRight, srcBottom);
}

bool CMemorySurface::Restore()
{
    if (!IsCreated()) return false;
    const DWORD key = m_ColorKey;
    const bool keyEnabled = m_ColorKeyEnabled, alphaEnabled = m_AlphaEnabled;
    if (!m_FileName.empty()) {
        // A copy, because Load releases first, which clears m_FileName while its characters are
        // still needed.
        const std::string fileName = m_FileName;
        if (!Load(fileName.c_str(), 0, false)) return false;
    } else {
        const int width = m_Width, height = m_Height;
        // Read before Create frees the plane. The old opacities are not kept: the new plane is
        // filled opaque.
        const bool hadPlane = HasAlphaPlane();
        if (!Create(width, height, 0, false)) return false;
        if (hadPlane) FillAlpha(255);
    }
    m_ColorKey = key;  // stored as it was, not swapped again
    SetColorKeyEnabled(keyEnabled);
    // Loading a file that has an alpha plane switches alpha on, so the saved switch is put back
    // afterwards.
    SetAlphaEnabled(alphaEnabled);
    return true;
}
