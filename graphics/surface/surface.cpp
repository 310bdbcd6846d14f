/*
 * Gives surfaces their default access to single pixels and opacities, built on the virtual bits,
 * pitch and depth of the back end. Coordinates are checked on each call, and one outside the
 * surface reads as 0 or writes nothing. Pixel access holds a CSurfaceLock until it returns; alpha
 * access takes no lock.
 */
#include "graphics/surface/surface.h"

#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

bool InRange(ISurface* surface, int x, int y)
{
    if (!surface->IsCreated()) return false;
    int width = 0, height = 0;
    surface->GetDimensions(&width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace

void ISurface::SetPixel(int x, int y, DWORD colour)
{
    if (!InRange(this, x, y)) return;
    // Taken before GetBits, so the pointer is fetched and used while the lock is held, and
    // released on every return path.
    CSurfaceLock lock(this);
    BYTE* bits = GetBits();
    // Written even when the lock failed, as long as there is a pointer: the back ends that can
    // refuse a lock answer null bits then.
    if (bits == nullptr) return;
    BYTE* row = bits + static_cast<std::ptrdiff_t>(y) * GetPitch();
    switch (GetBpp()) {
    case 15: {
        const WORD p = Rgb888To555(colour);
        std::memcpy(row + 2 * x, &p, 2);
        break;
    }
    case 16: {
        const WORD p = Rgb888To565(colour);
        std::memcpy(row + 2 * x, &p, 2);
        break;
    }
    case 24:
        row[3 * x] = static_cast<BYTE>(colour);
        row[3 * x + 1] = static_cast<BYTE>(colour >> 8);
        row[3 * x + 2] = static_cast<BYTE>(colour >> 16);
        break;
    // The top byte is stored as given, and GetPixel returns it unmasked.
    case 32: std::memcpy(row + 4 * x, &colour, 4); break;
    default: break;
    }
}

DWORD ISurface::GetPixel(int x, int y)
{
    if (!InRange(this, x, y)) return 0;
    CSurfaceLock lock(this);
    const BYTE* bits = GetBits();
    if (bits == nullptr) return 0;
    const BYTE* row = bits + static_cast<std::ptrdiff_t>(y) * GetPitch();
    switch (GetBpp()) {
    case 15: {
        WORD p;
        std::memcpy(&p, row + 2 * x, 2);
        // Narrow depths do not give back the exact colour set: 0xFFFFFF written at 15 bits reads
        // as 0xF8F8F8.
        return Rgb555To888(p);
    }
    case 16: {
        WORD p;
        std::memcpy(&p, row + 2 * x, 2);
        return Rgb565To888(p);
    }
    case 24: return static_cast<DWORD>(row[3 * x + 2]) << 16 | static_cast<DWORD>(row[3 * x + 1]) << 8 | row[3 * x];
    case 32: {
        DWORD p;
        std::memcpy(&p, row + 4 * x, 4);
        return p;
    }
    default: return 0;
    }
}

void ISurface::SetAlpha(int x, int y, int value)
{
    if (!InRange(this, x, y)) return;
    BYTE* alpha = GetAlphaBits();
    if (alpha == nullptr) return;
    // Only the low byte is kept, without clamping: 256 is stored as 0.
    alpha[static_cast<std::ptrdiff_t>(y) * GetAlphaPitch() + x] = static_cast<BYTE>(value);
}

int ISurface::GetAlpha(int x, int y)
{
    if (!InRange(this, x, y)) return 0;
    const BYTE* alpha = GetAlphaBits();
    // The same answer as a stored opacity of 0; HasAlphaPlane tells the two apart.
    if (alpha == nullptr) return 0;
    return alpha[static_cast<std::ptrdiff_t>(y) * GetAlphaPitch() + x];
}

void ISurface::OnStretchDrawn(ISurface*, const RECT*, const RECT*, const RECT*, int, int, RECT) {}
void ISurface::OnDrawn(ISurface*, const POINT*, const RECT*, const RECT*, int, int, RECT) {}
void ISurface::OnEffectDrawn(ISurface*, ISurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*,
                             int, RECT)
{
}
ISurface::~ISurface() = default;

// The surface is used at once and again in the destructor, so it must not be null and must outlive
// the lock.
CSurfaceLock::CSurfaceLock(ISurface* surface) : m_Surface(surface), m_Locked(surface->Lock()) {}

CSurfaceLock::~CSurfaceLock()
{
    // A refused Lock is not paired with an Unlock.
    if (m_Locked) m_Surface->Unlock();
}

int GetScreenBpp()
{
    // A null window means the whole screen. The depth is asked for on each call, so Restore sees
    // the current one after a display change.
    HDC screen = ::GetDC(nullptr);
    const int bpp = GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    return bpp;
}
