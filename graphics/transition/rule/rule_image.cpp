/*
 * Turns a surface into an 8-bit mask held in one global memory block that the CRuleImage owns.
 * Load gets a surface from the installed loader and passes it to _CreateFromSurface, which frees
 * the old mask, allocates the new one and fills it row by row.
 */
#include "graphics/transition/rule/rule_image.h"

#include <memory>

#include "platform/kernel/memory.h"

CRuleImage TransitionRuleImage;
CRuleImage EffectRuleImage;

namespace {
RuleImageSurfaceLoader g_Loader = nullptr;
}

void SetRuleImageSurfaceLoader(RuleImageSurfaceLoader loader) { g_Loader = loader; }

// Softness starts at 255, the widest spread, and is not reset by Release.
CRuleImage::CRuleImage() : m_Bits(nullptr), m_Width(0), m_Height(0), m_Stride(0), m_Softness(255) {}

CRuleImage::~CRuleImage() { Release(); }

void CRuleImage::Release()
{
    // Clearing the pointer after the free makes a repeated Release harmless, such as the two in a
    // row during Load.
    if (m_Bits) GlobalFree(m_Bits);
    m_Bits = nullptr;
    m_Width = m_Height = m_Stride = 0;
}

void CRuleImage::SetSoftness(int softness)
{
    m_Softness = static_cast<BYTE>(softness < 0 ? 0 : softness > 255 ? 255 : softness);
}

bool CRuleImage::Load(const char* fileName, int width, int height)
{
    Release();
    if (g_Loader == nullptr || fileName == nullptr) return false;
    // The surface is only needed while the mask is built; this object deletes it on return.
    std::unique_ptr<ISurface> surface(g_Loader(fileName));
    return surface && _CreateFromSurface(surface.get(), width, height);
}

bool CRuleImage::_CreateFromSurface(ISurface* surface, int width, int height)
{
    Release();
    if (surface == nullptr) return false;
    int sw = 0, sh = 0;
    surface->GetDimensions(&sw, &sh);
    if (sw <= 0 || sh <= 0 || width < 0 || height < 0) return false;
    if (width == 0) width = sw;
    if (height == 0) height = sh;
    const int bpp = surface->GetBpp();
    const int bytes = BytesPerPixel(bpp);
    if (bytes == 0) return false;
    // The stride is the width rounded up to 4; refuse sizes whose mask would not fit.
    const long long stride = (static_cast<long long>(width) + 3) & ~3LL;
    const long long total = stride * height;
    if (stride > 0x7FFFFFFF || total > 0x7FFFFFFF) return false;
    // GMEM_FIXED memory is returned as a plain pointer, so no GlobalLock is needed.
    m_Bits = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(total)));
    if (m_Bits == nullptr) return false;
    m_Width = width;
    m_Height = height;
    m_Stride = static_cast<int>(stride);
    CSurfaceLock lock(surface);
    const BYTE* bits = surface->GetBits();
    // The size fields are already set here, so a failure must undo them along with the block.
    if (!lock.IsLocked() || bits == nullptr) {
        Release();
        return false;
    }
    const int pitch = surface->GetPitch();
    for (int y = 0; y < height; ++y) {
        // The remainders repeat a small surface: with 100 columns, mask column 250 reads column
        // 50.
        const BYTE* row = bits + static_cast<std::ptrdiff_t>(y % sh) * pitch;
        BYTE* out = m_Bits + static_cast<std::ptrdiff_t>(y) * m_Stride;
        for (int x = 0; x < width; ++x) {
            const BYTE* p = row + static_cast<std::ptrdiff_t>(x % sw) * bytes;
            // 16-bit pixels give their blue channel times 8, the others their blue byte.
            out[x] = bytes == 2 ? static_cast<BYTE>(p[0] << 3) : p[0];
        }
    }
    return true;
}
