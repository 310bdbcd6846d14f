/*
 * Implements a surface on DirectDraw pixels, with a CMemorySurface in their place when no device
 * can be had. Create picks one of the two, so m_Pixels and m_Fallback are never both set, and the
 * queries and pixel calls go to whichever exists. The alpha plane, colour key, enabled flags and
 * file name are kept here beside the pixels, and the blit kind is derived from them. Create and
 * Load both begin with Release, and Restore runs one of them again from the remembered size or
 * file name. Pixels are written between Lock and Unlock.
 */
#include "graphics/surface/dd_surface.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface/direct_draw.h"
#include "graphics/surface/image_reader.h"
#include "graphics/surface/memory_surface.h"
#include "graphics/surface/pixel_rows.h"
#include "graphics/surface/surface_owner.h"
#include "graphics/surface/surface_registry.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"

CDDSurface::CDDSurface(CDirectDraw* directDraw) : m_Owner(GetDefaultSurfaceOwner()), m_DirectDraw(directDraw) {}

CDDSurface::~CDDSurface() { Release(); }

CDirectDraw* CDDSurface::GetDevice()
{
    // A stored device that is no longer alive is replaced by the owner window's current one. The
    // result may still be null, which sends Create to the memory fallback.
    if (!CDirectDraw::IsAlive(m_DirectDraw)) m_DirectDraw = CDirectDrawManager::GetDirectDraw(m_Owner);
    return m_DirectDraw;
}

// Tells pixels that were released from outside from a surface that was never created: the m_Pixels
// object is still there, and m_LastWidth keeps the size of the last successful Create until
// Release clears it.
bool CDDSurface::_IsOrphaned() { return m_Pixels != nullptr && !m_Pixels->IsCreated() && m_LastWidth > 0; }

bool CDDSurface::IsCreated()
{
    if (m_Fallback) return m_Fallback->IsCreated();
    return m_Pixels != nullptr && m_Pixels->IsCreated();
}

CDirectDrawSurface* CDDSurface::GetDirectDrawSurface()
{
    // Null while the memory fallback is in use and after the pixels were released underneath, so
    // one test of this result covers both cases for the methods below.
    return m_Pixels != nullptr && m_Pixels->IsCreated() ? m_Pixels : nullptr;
}

bool CDDSurface::Create(int width, int height, int bpp, bool)
{
    Release();
    // A depth of 0 is measured as 32 bits per pixel for this check, but is passed on to the new
    // surface as 0.
    if (!SurfaceSizeFits(width, height, bpp == 0 ? 32 : bpp)) return false;
    if (CDirectDraw* device = GetDevice()) {
        m_Pixels = new CDirectDrawSurface(device);
        if (!m_Pixels->Create(width, height, bpp, true)) {
            Release();
            return false;
        }
    } else {
        m_Fallback = std::make_unique<CMemorySurface>();
        m_Fallback->SetAutoRestore(false);  // this surface is the one listed
        m_Fallback->SetOwner(m_Owner);
        if (!m_Fallback->Create(width, height, bpp, false)) {
            Release();
            return false;
        }
    }
    m_LastWidth = width;
    m_LastHeight = height;
    // Pure green is the default key. Red and blue are both 0 in it, so the swap in SetColorKey
    // leaves it unchanged. Release has switched keying off, so the key has no effect until it is
    // enabled.
    SetColorKey(0x00FF00);
    UpdateBlitKind();
    // Listed only once everything has succeeded; the Release at the start of the next Create or
    // Load takes the entry out again.
    if (m_AutoRestore) CSurfaceRegistry::Add(this, m_Owner);
    return true;
}

bool CDDSurface::Load(const char* fileName, int bpp, bool needDC)
{
    Release();
    CImageReader image;
    if (fileName == nullptr || !image.Load(fileName)) return false;
    int width = 0, height = 0;
    image.GetDimensions(&width, &height);
    if (!Create(width, height, bpp, needDC)) return false;
    // Must follow Create, whose Release clears the name. From here on Restore reloads the file
    // instead of making an empty surface.
    m_FileName = fileName;
    if (!Lock()) {
        LogDiagnostic("CDDSurface::Load() Lockに失敗しました");
        Release();
        return false;
    }
    ConvertImageRows(GetBits(), GetPitch(), GetBpp(), image.GetBits(), image.GetPitch(), image.GetBpp(), width, height);
    Unlock();
    if (image.GetAlphaBits() != nullptr) {
        const int alphaPitch = image.GetAlphaPitch();
        // The plane keeps the image's own pitch, so the rows can be copied in one block. If the
        // allocation fails, the picture still counts as loaded, only without alpha.
        m_Alpha = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_NOCOMPACT, static_cast<SIZE_T>(alphaPitch) * height));
        if (m_Alpha != nullptr) {
            std::memcpy(m_Alpha, image.GetAlphaBits(), static_cast<size_t>(alphaPitch) * height);
            m_AlphaPitch = alphaPitch;
            // m_Alpha is already set, so enabling alpha keeps the copied plane and does not
            // allocate another.
            SetAlphaEnabled(true);
        }
    }
    return true;
}

bool CDDSurface::SaveBmp(const char* fileName) { return WriteSurfaceBmp(this, fileName); }

// Returns the surface to its empty state and may be called on one that is already empty. The
// owner, the device and the auto-restore setting survive for the next Create.
void CDDSurface::Release()
{
    CSurfaceRegistry::Remove(this);
    // The lock and the DC are given back through m_Pixels or m_Fallback, so this has to happen
    // before either is destroyed.
    Unlock();
    ReleaseDC();
    delete m_Pixels;
    m_Pixels = nullptr;
    m_Fallback.reset();
    if (m_Alpha != nullptr) GlobalFree(m_Alpha);
    m_Alpha = nullptr;
    m_AlphaPitch = 0;
    m_ColorKey = 0;
    m_ColorKeyEnabled = m_AlphaEnabled = false;
    m_FileName.clear();
    m_LastWidth = m_LastHeight = 0;
    UpdateBlitKind();
}

void CDDSurface::UpdateBlitKind()
{
    // Memory is also the base when there are no pixels at all; only a DirectDraw surface changes
    // it, according to where its pixels live.
    int base = kBlitBaseMemory;
    if (!m_Fallback && m_Pixels != nullptr) base = m_Pixels->IsSystemMemory() ? kBlitBaseDDSystem : kBlitBaseDDVideo;
    m_BlitKind = CalcBlitKind(base, IsCreated(), GetBpp(), m_AlphaEnabled, HasAlphaPlane(), m_ColorKeyEnabled);
}

BlitKind CDDSurface::GetBlitKind()
{
    UpdateBlitKind();  // the DirectDraw surface may have been released under this surface
    return m_BlitKind;
}

void CDDSurface::SetColorKeyEnabled(bool enabled)
{
    m_ColorKeyEnabled = enabled;
    UpdateBlitKind();
}

void CDDSurface::SetAlphaEnabled(bool enabled)
{
    m_AlphaEnabled = enabled;
    // The plane has to exist before the blit kind is worked out, because the kind depends on
    // HasAlphaPlane.
    if (enabled) _CreateAlphaPlane();
    UpdateBlitKind();
}

void CDDSurface::SetColorKey(COLORREF colour)
{
    // The key is held with red and blue swapped against COLORREF: red, 0x0000FF as a COLORREF, is
    // stored as 0xFF0000.
    m_ColorKey = SwapRedBlue(colour);
    if (CDirectDrawSurface* dds = GetDirectDrawSurface()) {
        // DirectDraw compares the key with the packed pixels, so it gets the key in their form.
        DWORD packed = m_ColorKey;
        if (dds->GetBpp() == 15) packed = Rgb888To555(m_ColorKey);
        if (dds->GetBpp() == 16) packed = Rgb888To565(m_ColorKey);
        dds->SetColorKey(packed);
    }
}

SIZE CDDSurface::GetSize()
{
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    return SIZE{w, h};
}

void CDDSurface::GetDimensions(int* width, int* height)
{
    int w = 0, h = 0;
    if (m_Fallback) {
        m_Fallback->GetDimensions(&w, &h);
    } else if (m_Pixels != nullptr) {
        m_Pixels->GetDimensions(&w, &h);
    }
    // Either pointer may be null when the caller wants one measure only; without pixels both
    // measures are 0.
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

int CDDSurface::GetBpp()
{
    if (m_Fallback) return m_Fallback->GetBpp();
    return m_Pixels != nullptr ? m_Pixels->GetBpp() : 0;
}

HDC CDDSurface::GetDC()
{
    // The fallback is created without a DC, so callers must be ready for null even when IsCreated
    // is true.
    if (m_Fallback) return nullptr;
    return GetDirectDrawSurface() != nullptr ? m_Pixels->GetDC() : nullptr;
}

void CDDSurface::ReleaseDC()
{
    if (GetDirectDrawSurface() != nullptr) m_Pixels->ReleaseDC();
}

bool CDDSurface::Lock()
{
    if (m_Fallback) return m_Fallback->Lock();
    return GetDirectDrawSurface() != nullptr && m_Pixels->Lock();
}

void CDDSurface::Unlock()
{
    if (m_Fallback) {
        m_Fallback->Unlock();
    } else if (GetDirectDrawSurface() != nullptr) {
        m_Pixels->Unlock();
    }
}

BYTE* CDDSurface::GetBits()
{
    if (m_Fallback) return m_Fallback->GetBits();
    return GetDirectDrawSurface() != nullptr ? m_Pixels->GetBits() : nullptr;
}

int CDDSurface::GetPitch()
{
    if (m_Fallback) return m_Fallback->GetPitch();
    return GetDirectDrawSurface() != nullptr ? m_Pixels->GetPitch() : 0;
}

void CDDSurface::FillAll(COLORREF colour)
{
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    Fill(colour, 0, 0, w, h);
}

void CDDSurface::Fill(COLORREF colour, int left, int top, int right, int bottom)
{
    if (!IsCreated()) return;
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    // Edges outside the surface are cut, not refused: on a surface 100 wide, left -10 and right
    // 200 fill columns 0 to 99. A rectangle left empty returns before the lock is taken.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (right <= left || bottom <= top) return;
    if (!Lock()) {
        LogDiagnostic("CDDSurface::Fill() Lockに失敗しました");
        return;
    }
    FillPixelRect(GetBits(), GetPitch(), GetBpp(), SwapRedBlue(colour), left, top, right, bottom);
    Unlock();
}

bool CDDSurface::_CreateAlphaPlane()
{
    if (!IsCreated()) return false;
    // An existing plane is kept with its contents and its pitch, so callers may ask for one
    // repeatedly.
    if (m_Alpha != nullptr) return true;
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    // Rounds the row length up to a multiple of 4: a width of 5 gives a pitch of 8, and a width of
    // 8 stays 8.
    const int pitch = (w + 3) & ~3;
    m_Alpha = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_NOCOMPACT, static_cast<SIZE_T>(pitch) * h));
    if (m_Alpha == nullptr) return false;
    m_AlphaPitch = pitch;
    UpdateBlitKind();
    return true;
}

void CDDSurface::FillAlpha(int value)
{
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    FillAlphaRect(value, 0, 0, w, h);
}

void CDDSurface::FillAlphaRect(int value, int left, int top, int right, int bottom)
{
    if (!_CreateAlphaPlane()) return;
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (right <= left || bottom <= top) return;
    // memset stores only the low byte of the value, so 255 is the highest useful one and 256 would
    // write 0.
    for (int y = top; y < bottom; ++y)
        std::memset(m_Alpha + static_cast<std::ptrdiff_t>(y) * m_AlphaPitch + left, value, static_cast<size_t>(right - left));
}

void CDDSurface::CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft,
                           int srcTop, int srcRight, int srcBottom)
{
    if (!_CreateAlphaPlane() || source == nullptr || !source->HasAlphaPlane()) return;
    int w = 0, h = 0;
    GetDimensions(&w, &h);
    CopyAlphaRect(m_Alpha, m_AlphaPitch, w, h, source, destLeft, destTop, destRight, destBottom, srcLeft, srcTop, srcRight,
                  srcBottom);
}

bool CDDSurface::Restore()
{
    // A surface whose device went away is rebuilt too: that is what its restore is for.
    if (!IsCreated() && !_IsOrphaned()) return false;
    // Create and Load both begin with Release, which clears these members, so the state to carry
    // over is saved first.
    const DWORD key = m_ColorKey;
    const bool keyEnabled = m_ColorKeyEnabled, alphaEnabled = m_AlphaEnabled;
    // Without a file only the surface can be rebuilt, not its picture, which has to be drawn
    // again. A plane that existed before comes back filled with 255.
    if (m_FileName.empty()) {
        const int width = m_LastWidth, height = m_LastHeight;
        const bool hadPlane = m_Alpha != nullptr;
        if (!Create(width, height, 0, false)) return false;
        if (hadPlane) FillAlpha(255);
    } else {
        // The copy is needed because Load's Release clears m_FileName before the name is read.
        const std::string fileName = m_FileName;
        if (!Load(fileName.c_str(), 0, false)) return false;
    }
    // SetColorKey swaps red and blue again, so the stored form is swapped back first: a stored
    // 0xFF0000 goes in as 0x0000FF and ends up as 0xFF0000.
    SetColorKey(SwapRedBlue(key));
    SetColorKeyEnabled(keyEnabled);
    // Load switches alpha on by itself when the file brings a plane, so the saved flag is applied
    // even when it is false.
    SetAlphaEnabled(alphaEnabled);
    return true;
}

bool CDDSurface::Blt(CDDSurface* source, RECT destRect, RECT srcRect)
{
    // Both surfaces need live DirectDraw pixels; when either one runs on the memory fallback,
    // nothing is drawn and the result is false.
    if (GetDirectDrawSurface() == nullptr || source == nullptr || source->GetDirectDrawSurface() == nullptr) return false;
    return m_Pixels->Blt(source->m_Pixels, &destRect, &srcRect, m_ColorKeyEnabled);
}

bool CDDSurface::BltFast(CDDSurface* source, int x, int y, RECT srcRect)
{
    if (GetDirectDrawSurface() == nullptr || source == nullptr || source->GetDirectDrawSurface() == nullptr) return false;
    return m_Pixels->BltFast(source->m_Pixels, x, y, &srcRect, m_ColorKeyEnabled);
}
