// DirectDraw over process memory: objects, clipper and surfaces, with GDI's pixel views for
// conversions and device contexts.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/display.h"

// Answers COM requests for a DirectDraw object, which in turn creates clippers and surfaces. An
// off-screen surface owns a heap block of pixels and is read and written directly; a primary
// surface owns none, and blits to it are moved into a window's client coordinates and written
// through that window's DC. Initialize has to succeed before surfaces or clippers can be created
// or the mode changed. Surfaces enter a process-wide set, through which a mode change marks those
// in video memory lost; they then refuse blits, locks and DCs until Restore. Fault switches, the
// recorded mode and the object count are process-wide too, for the test functions at the end.
const CLSID CLSID_DirectDraw = {0xD7B70EE0, 0x4340, 0x11CF, {0xB0, 0x63, 0x00, 0x20, 0xAF, 0xC2, 0xCD, 0x35}};

namespace {

using platform::gdi::PixelFormat;
using platform::gdi::PixelView;
using platform::test::DirectDrawFault;

// One switch per fault, indexed by the enum's value. Static storage starts them all off, and a
// switch stays as set until SetDirectDrawFault changes it.
std::atomic<bool> s_Faults[static_cast<int>(DirectDrawFault::Count)];
bool Fault(DirectDrawFault f) { return s_Faults[static_cast<int>(f)].load(); }

class CSurfaceObject;

// Every live surface, so that a display change can lose the video-memory ones.
std::mutex& SurfacesLock()
{
    // Never freed, so a surface released while the program is exiting still finds a valid mutex;
    // the set below lives on in the same way.
    static auto* lock = new std::mutex;
    return *lock;
}
// The pointers carry no reference. Init inserts a surface and its destructor erases it, so being
// in the set does not keep a surface alive. Touch the set only under SurfacesLock.
std::set<CSurfaceObject*>& Surfaces()
{
    static auto* set = new std::set<CSurfaceObject*>;
    return *set;
}
// Raised in the constructors and lowered in the destructors of DirectDraw objects, clippers and
// surfaces alike, so anything above zero after a full teardown means a reference was not released.
std::atomic<int> s_LiveObjects{0};

struct DisplayMode {
    DWORD width = 0, height = 0, bpp = 0;
};
// Guards s_Mode, so that width, height and depth are read as one set. All zeros means that no mode
// is in force.
std::mutex s_ModeLock;
DisplayMode s_Mode;

void LoseVideoMemory();

class CClipperObject : public platform::CComObject<IDirectDrawClipper> {
public:
    CClipperObject() { ++s_LiveObjects; }
    ~CClipperObject() override { --s_LiveObjects; }
    HRESULT SetHWnd(DWORD, HWND window) override
    {
        if (Fault(DirectDrawFault::ClipperWindow)) return DDERR_GENERIC;
        m_Window = window;
        return DD_OK;
    }
    // A clipper that was never given a window still answers DD_OK, with null. TargetWindow depends
    // on that to fall back to the cooperative window.
    HRESULT GetHWnd(HWND* window) override
    {
        if (window == nullptr) return DDERR_INVALIDPARAMS;
        *window = m_Window;
        return DD_OK;
    }

protected:
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectDrawClipper) return static_cast<IDirectDrawClipper*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    std::atomic<HWND> m_Window{nullptr};
};

class CSurfaceObject : public platform::CComObject<IDirectDrawSurface7> {
public:
    CSurfaceObject() { ++s_LiveObjects; }
    ~CSurfaceObject() override
    {
        {
            // The surface leaves the set before anything is torn down, so LoseVideoMemory cannot
            // reach a half-destroyed object. Erasing is harmless when Init failed and the surface
            // was never inserted.
            std::lock_guard lock(SurfacesLock());
            Surfaces().erase(this);
        }
        if (m_DC != nullptr) DeleteDC(m_DC);
        if (m_Clipper != nullptr) m_Clipper->Release();
        // Null for a primary surface and after a failed Init, which free accepts.
        std::free(m_Storage);
        --s_LiveObjects;
    }

    // Off-screen: storage of its own. Primary: the window's framebuffer, the desktop's size.
    bool Init(const DDSURFACEDESC2& desc, int bitCount, PixelFormat format, DWORD masks[3], HWND window)
    {
        m_Caps = desc.ddsCaps.dwCaps;
        m_BitCount = bitCount;
        m_Format = format;
        std::memcpy(m_Masks, masks, sizeof m_Masks);
        m_Window = window;
        // A primary surface keeps a null m_Storage and a pitch of 0. Code that reads or writes
        // m_Storage must therefore turn the primary away first, as Blt and Lock do.
        if (IsPrimary()) {
            const SIZE size = DesktopSizeNow();
            m_Width = size.cx;
            m_Height = size.cy;
        } else {
            m_Width = static_cast<int>(desc.dwWidth);
            m_Height = static_cast<int>(desc.dwHeight);
            // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15
            // + 3) & ~3 gives 16. The sum is done in 64 bits because the width comes straight from
            // the caller.
            const long long pitch = (static_cast<long long>(m_Width) * (bitCount / 8) + 3) & ~3LL;
            // A width or height of 2^31 or more has turned negative in the casts above and is
            // refused here, as is a zero size or a block larger than 2 GiB.
            if (m_Width <= 0 || m_Height <= 0 || pitch * m_Height > (1LL << 31)) return false;
            m_Pitch = static_cast<LONG>(pitch);
            // calloc makes a new surface start with every pixel zero.
            m_Storage = static_cast<BYTE*>(std::calloc(static_cast<size_t>(pitch) * m_Height, 1));
            if (m_Storage == nullptr) return false;
        }
        // Registered last, so only a fully set up surface can be reached by a display change.
        std::lock_guard lock(SurfacesLock());
        Surfaces().insert(this);
        return true;
    }

    bool IsPrimary() const { return (m_Caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    bool IsVideoMemory() const { return (m_Caps & DDSCAPS_VIDEOMEMORY) != 0; }
    // System-memory surfaces ignore the call. The pixels stay allocated either way; only the flag
    // changes.
    void Lose()
    {
        if (IsVideoMemory()) m_Lost = true;
    }
    // Borrows the storage without owning it, so a view must not outlive the surface. It is of use
    // only for off-screen surfaces, as the primary has no storage.
    PixelView View() const { return PixelView{m_Storage, m_Pitch, m_Width, m_Height, m_Format}; }

    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* sourceInterface, RECT* srcRect, DWORD flags, DDBLTFX* fx) override
    {
        if (m_Lost) return DDERR_SURFACELOST;
        // A held lock or DC blocks every blit into this surface until Unlock or ReleaseDC.
        if (m_Locked || m_DC != nullptr) return DDERR_SURFACEBUSY;
        const RECT whole{0, 0, m_Width, m_Height};
        RECT dest = destRect != nullptr ? *destRect : whole;
        if (flags & DDBLT_COLORFILL) {
            // Three cases in one line: the primary goes to FillPrimary, which tests fx itself; an
            // off-screen surface without fx is an error; an off-screen surface with fx carries on
            // below.
            if (fx == nullptr || IsPrimary()) return IsPrimary() ? FillPrimary(dest, fx) : DDERR_INVALIDPARAMS;
            // Inside accepts an empty rectangle, so an empty fill succeeds and writes nothing.
            if (!Inside(dest, whole)) return DDERR_INVALIDRECT;
            FillRaw(dest, fx->dwFillColor);
            return DD_OK;
        }
        // The cast is unchecked: the source has to be a surface created by this implementation.
        auto* source = static_cast<CSurfaceObject*>(sourceInterface);
        if (source == nullptr) return DDERR_INVALIDPARAMS;
        if (source->m_Lost) return DDERR_SURFACELOST;
        // The primary has no storage of its own to read from.
        if (source->IsPrimary()) return DDERR_UNSUPPORTED;
        const RECT srcWhole{0, 0, source->m_Width, source->m_Height};
        const RECT src = srcRect != nullptr ? *srcRect : srcWhole;
        // Inside lets empty rectangles pass, so they are refused separately. With an empty source,
        // Copy would still read at src.left, which may lie just past the last column.
        if (!Inside(src, srcWhole) || src.right <= src.left || src.bottom <= src.top) return DDERR_INVALIDRECT;
        if (dest.right <= dest.left || dest.bottom <= dest.top) return DDERR_INVALIDRECT;
        const bool keyed = (flags & DDBLT_KEYSRC) != 0;
        if (keyed && !source->m_HasKey) return DDERR_NOCOLORKEY;
        // A primary destination skips the bounds test that follows, because BltToPrimary cuts the
        // output to the window instead of failing.
        if (IsPrimary()) return BltToPrimary(dest, *source, src, keyed);
        if (!Inside(dest, whole)) return DDERR_INVALIDRECT;
        Copy(View(), dest, *source, src, keyed);
        return DD_OK;
    }

    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* sourceInterface, RECT* srcRect, DWORD flags) override
    {
        auto* source = static_cast<CSurfaceObject*>(sourceInterface);
        if (source == nullptr) return DDERR_INVALIDPARAMS;
        const RECT src = srcRect != nullptr ? *srcRect : RECT{0, 0, source->m_Width, source->m_Height};
        // The destination takes the source's size, so this path never scales. Nor does it clip: a
        // 64-pixel-wide source at x = 600 on a 640-wide surface ends at 664, and Blt answers
        // DDERR_INVALIDRECT.
        RECT dest{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + (src.right - src.left)),
                  static_cast<LONG>(y + (src.bottom - src.top))};
        if (IsPrimary()) return DDERR_UNSUPPORTED;  // BltFast never goes through a clipper
        // Blt makes the lost, busy and bounds checks. The null fx is fine because DDBLT_COLORFILL
        // is never passed from here.
        return Blt(&dest, source, const_cast<RECT*>(&src), (flags & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0, nullptr);
    }

    HRESULT GetDC(HDC* dc) override
    {
        if (dc == nullptr) return DDERR_INVALIDPARAMS;
        *dc = nullptr;
        if (m_Lost) return DDERR_SURFACELOST;
        // One DC at a time. The stored handle doubles as the busy mark that Blt and Lock test.
        if (m_Locked || m_DC != nullptr) return DDERR_SURFACEBUSY;
        if (IsPrimary()) {
            // Uses the cooperative window, even when a clipper names another one for blits.
            m_DC = ::GetDC(m_Window);
        } else {
            m_DC = platform::gdi::CreatePixelDC(View());
        }
        if (m_DC == nullptr) return DDERR_NODC;
        *dc = m_DC;
        return DD_OK;
    }

    HRESULT ReleaseDC(HDC dc) override
    {
        // Only the handle GetDC gave out is accepted. The lost state is not tested, so a surface
        // lost in the meantime can still give its DC back.
        if (m_DC == nullptr || dc != m_DC) return DDERR_NODC;
        // The two kinds of DC end differently: a window's DC is handed back to its window, while
        // the one made by CreatePixelDC has to be deleted.
        if (IsPrimary()) {
            ::ReleaseDC(m_Window, m_DC);
        } else {
            DeleteDC(m_DC);
        }
        m_DC = nullptr;
        return DD_OK;
    }

    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override
    {
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        if (m_Lost) return DDERR_SURFACELOST;
        if (IsPrimary()) return DDERR_UNSUPPORTED;
        if (m_Locked || m_DC != nullptr) return DDERR_SURFACEBUSY;
        const RECT whole{0, 0, m_Width, m_Height};
        const RECT r = rect != nullptr ? *rect : whole;
        if (!Inside(r, whole)) return DDERR_INVALIDRECT;
        // Describe clears the whole structure, so the surface flag and pointer must be set after
        // it.
        Describe(desc);
        desc->dwFlags |= DDSD_LPSURFACE;
        // Points at the rectangle's top-left pixel. With a pitch of 128 at 16 bits, left 10 and
        // top 2 give 2 * 128 + 10 * 2 = 276 bytes into the storage. The caller steps down rows by
        // lPitch, not by the rectangle's width.
        desc->lpSurface = m_Storage + static_cast<std::ptrdiff_t>(r.top) * m_Pitch + static_cast<std::ptrdiff_t>(r.left) * (m_BitCount / 8);
        m_Locked = true;
        return DD_OK;
    }

    // The rectangle is ignored because there is a single lock for the whole surface. A lost
    // surface can still be unlocked.
    HRESULT Unlock(RECT*) override
    {
        if (!m_Locked) return DDERR_NOTLOCKED;
        m_Locked = false;
        return DD_OK;
    }

    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override
    {
        if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
        // A null key removes the current one; keyed blits from this surface then fail with
        // DDERR_NOCOLORKEY.
        if (key == nullptr) {
            m_HasKey = false;
            return DD_OK;
        }
        m_Key = *key;
        m_HasKey = true;
        return DD_OK;
    }

    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override
    {
        if (flags != DDCKEY_SRCBLT || key == nullptr) return DDERR_INVALIDPARAMS;
        if (!m_HasKey) return DDERR_NOCOLORKEY;
        *key = m_Key;
        return DD_OK;
    }

    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override
    {
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        if (Fault(DirectDrawFault::SurfaceDesc)) return DDERR_GENERIC;
        Describe(desc);
        return DD_OK;
    }

    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override
    {
        if (format == nullptr) return DDERR_INVALIDPARAMS;
        *format = PixelFormatDesc();
        return DD_OK;
    }

    HRESULT GetCaps(DDSCAPS2* caps) override
    {
        if (caps == nullptr) return DDERR_INVALIDPARAMS;
        *caps = DDSCAPS2{m_Caps, 0, 0, 0};
        return DD_OK;
    }

    HRESULT IsLost() override { return m_Lost ? DDERR_SURFACELOST : DD_OK; }

    // Lose left the storage allocated, so clearing the flag is enough and this cannot fail.
    // Calling it on a surface that is not lost changes nothing.
    HRESULT Restore() override
    {
        m_Lost = false;  // the memory comes back; its contents are the owner's to redraw
        return DD_OK;
    }

    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        // AddRef comes before Release so that setting the clipper already in place cannot drop its
        // last reference in between.
        if (clipper != nullptr) clipper->AddRef();
        if (m_Clipper != nullptr) m_Clipper->Release();
        m_Clipper = clipper;
        return DD_OK;
    }

    HRESULT GetClipper(IDirectDrawClipper** clipper) override
    {
        if (clipper == nullptr) return DDERR_INVALIDPARAMS;
        *clipper = m_Clipper;
        if (m_Clipper == nullptr) return DDERR_GENERIC;
        // The caller gets a reference of its own and has to release it.
        m_Clipper->AddRef();
        return DD_OK;
    }

protected:
    void* FindInterface(REFIID iid) override
    {
        // The older surface IIDs are answered with the same IDirectDrawSurface7 pointer, not with
        // a separate object.
        if (iid == IID_IDirectDrawSurface7 || iid == IID_IDirectDrawSurface4 || iid == IID_IDirectDrawSurface)
            return static_cast<IDirectDrawSurface7*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    static SIZE DesktopSizeNow()
    {
        HDC screen = ::GetDC(nullptr);
        const SIZE size{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
        ::ReleaseDC(nullptr, screen);
        return size;
    }

    static bool Inside(const RECT& r, const RECT& bounds)
    {
        // Right and bottom are exclusive, so a rectangle equal to the bounds is inside. Empty
        // rectangles pass and reversed ones do not; callers that need at least one pixel test for
        // it themselves.
        return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom &&
               r.left <= r.right && r.top <= r.bottom;
    }

    DDPIXELFORMAT PixelFormatDesc() const
    {
        DDPIXELFORMAT f{};
        f.dwSize = sizeof f;
        f.dwFlags = m_BitCount == 8 ? DDPF_PALETTEINDEXED8 | DDPF_RGB : DDPF_RGB;
        f.dwRGBBitCount = static_cast<DWORD>(m_BitCount);
        f.dwRBitMask = m_Masks[0];
        f.dwGBitMask = m_Masks[1];
        f.dwBBitMask = m_Masks[2];
        return f;
    }

    void Describe(DDSURFACEDESC2* desc) const
    {
        // Saved first because the assignment below wipes the caller's dwSize along with the rest.
        const DWORD size = desc->dwSize;
        *desc = DDSURFACEDESC2{};
        desc->dwSize = size;
        // A primary surface has no pitch to report, so the flag is left out and lPitch stays 0.
        desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | (IsPrimary() ? 0 : DDSD_PITCH);
        desc->dwWidth = static_cast<DWORD>(m_Width);
        desc->dwHeight = static_cast<DWORD>(m_Height);
        desc->lPitch = m_Pitch;
        desc->ddpfPixelFormat = PixelFormatDesc();
        desc->ddsCaps.dwCaps = m_Caps;
        if (m_HasKey) {
            desc->dwFlags |= DDSD_CKSRCBLT;
            desc->ddckCKSrcBlt = m_Key;
        }
    }

    // Gives the pixel's stored bits without colour conversion, the form colour keys are in. memcpy
    // copes with 24-bit pixels at unaligned addresses, and the unused upper bytes stay zero. The
    // first byte lands in the low bits on a little-endian machine, which the key comparison needs.
    DWORD RawAt(int x, int y) const
    {
        const BYTE* p = m_Storage + static_cast<std::ptrdiff_t>(y) * m_Pitch + static_cast<std::ptrdiff_t>(x) * (m_BitCount / 8);
        DWORD v = 0;
        std::memcpy(&v, p, static_cast<size_t>(m_BitCount / 8));
        return v;
    }

    // Writes the value's low bytes unconverted, so it must already be in this surface's format: at
    // 16 bits, 0x1234F800 stores 0xF800. The rectangle is not checked here; Blt has done that.
    void FillRaw(const RECT& r, DWORD value)
    {
        const int bytes = m_BitCount / 8;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                std::memcpy(m_Storage + static_cast<std::ptrdiff_t>(y) * m_Pitch + static_cast<std::ptrdiff_t>(x) * bytes, &value,
                            static_cast<size_t>(bytes));
    }

    // Scales the source rectangle onto the destination rectangle of `to` (nearest neighbour),
    // skipping source pixels equal to the source's key; `clip` bounds what is written.
    static void Copy(const PixelView& to, const RECT& dest, const CSurfaceObject& source, const RECT& src, bool keyed,
                     const RECT* clip = nullptr)
    {
        const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
        const int sw = src.right - src.left, sh = src.bottom - src.top;
        const PixelView from = source.View();
        // Without key, clip or scaling, the block goes to CopyPixels in one call. A null clip also
        // means the caller has checked that dest lies inside the target.
        if (!keyed && clip == nullptr && dw == sw && dh == sh) {
            platform::gdi::CopyPixels(to, dest.left, dest.top, from, src.left, src.top, sw, sh);
            return;
        }
        const DWORD low = source.m_Key.dwColorSpaceLowValue, high = source.m_Key.dwColorSpaceHighValue;
        // Drops key bits above the pixel's depth, for example keeping 0xFFFF at 16 bits. Depth 32
        // is a case of its own because shifting a 32-bit value by 32 is undefined.
        const DWORD mask = source.m_BitCount >= 32 ? 0xFFFFFFFFu : (1u << source.m_BitCount) - 1;
        for (int y = 0; y < dh; ++y) {
            const int ty = dest.top + y;
            if (clip != nullptr && (ty < clip->top || ty >= clip->bottom)) continue;
            // Stretching 4 rows to 8, row 5 reads source row 5 * 4 / 8 = 2. As y stays below dh,
            // the result stays below sh and never leaves the source; the 64-bit product keeps
            // large sizes from overflowing.
            const int sy = src.top + static_cast<int>(static_cast<long long>(y) * sh / dh);
            for (int x = 0; x < dw; ++x) {
                const int tx = dest.left + x;
                if (clip != nullptr && (tx < clip->left || tx >= clip->right)) continue;
                // The same mapping across: shrinking 8 columns to 4, column 3 reads source column
                // 6.
                const int sx = src.left + static_cast<int>(static_cast<long long>(x) * sw / dw);
                if (keyed) {
                    const DWORD raw = source.RawAt(sx, sy) & mask;
                    // Both ends of the key range count as transparent. A high value below the low
                    // one is raised to it, so low 10 with high 0 matches just 10 instead of
                    // nothing.
                    if (raw >= (low & mask) && raw <= (std::max(low, high) & mask)) continue;
                }
                // The pixel is read in the source's format and written in the target's, so the two
                // surfaces may differ in depth.
                platform::gdi::WritePixel(to, tx, ty, platform::gdi::ReadPixel(from, sx, sy));
            }
        }
    }

    // The primary surface is the clipper's window (or the cooperative window): screen
    // coordinates are turned into the window's client coordinates and cut to its client area.
    HWND TargetWindow() const
    {
        HWND window = nullptr;
        if (m_Clipper != nullptr) m_Clipper->GetHWnd(&window);
        return window != nullptr ? window : m_Window;
    }

    HRESULT BltToPrimary(const RECT& dest, const CSurfaceObject& source, const RECT& src, bool keyed)
    {
        HWND window = TargetWindow();
        RECT client;
        if (window == nullptr || !platform::gdi::GetClientScreenRect(window, &client)) return DDERR_GENERIC;
        HDC dc = ::GetDC(window);
        PixelView to;
        // GetDC and LockDCPixels can fail separately. If only the second does, the DC is still
        // held and has to be released before returning.
        if (dc == nullptr || !platform::gdi::LockDCPixels(dc, &to)) {
            if (dc != nullptr) ::ReleaseDC(window, dc);
            return DDERR_GENERIC;
        }
        // With the client area at (100, 50) on the screen, a destination of (120, 60)-(220, 160)
        // becomes (20, 10)-(120, 110). Values turn negative where the destination starts left of
        // or above the window.
        const RECT local{dest.left - client.left, dest.top - client.top, dest.right - client.left, dest.bottom - client.top};
        const RECT clip{0, 0, to.width, to.height};
        // The clip limits what is written but not the scaling, which still uses the full
        // destination, so a window partly off the picture shows the right part of it undistorted.
        Copy(to, local, source, src, keyed, &clip);
        platform::gdi::UnlockDCPixels(dc);
        // Gets the unclipped rectangle, after the pixels are unlocked and while the DC is still
        // held.
        platform::gdi::TouchDC(dc, local.left, local.top, local.right - local.left, local.bottom - local.top);
        ::ReleaseDC(window, dc);
        return DD_OK;
    }

    HRESULT FillPrimary(const RECT& dest, const DDBLTFX* fx)
    {
        // Blt sends primary fills here without testing fx.
        if (fx == nullptr) return DDERR_INVALIDPARAMS;
        HWND window = TargetWindow();
        RECT client;
        if (window == nullptr || !platform::gdi::GetClientScreenRect(window, &client)) return DDERR_GENERIC;
        HDC dc = ::GetDC(window);
        PixelView to;
        if (dc == nullptr || !platform::gdi::LockDCPixels(dc, &to)) {
            if (dc != nullptr) ::ReleaseDC(window, dc);
            return DDERR_GENERIC;
        }
        // The fill colour is in the primary's (the desktop's) pixel form.
        PixelView one{reinterpret_cast<BYTE*>(const_cast<DWORD*>(&fx->dwFillColor)), 4, 1, 1, m_Format};
        // The one-pixel view over dwFillColor lets ReadPixel do the conversion: on an Rgb565
        // desktop 0xF800 is read as full red, and FillPixels takes the converted colour. The view
        // is only read, so casting away const changes nothing.
        const DWORD rgb = platform::gdi::ReadPixel(one, 0, 0);
        const RECT local{dest.left - client.left, dest.top - client.top, dest.right - client.left, dest.bottom - client.top};
        platform::gdi::FillPixels(to, local.left, local.top, local.right - local.left, local.bottom - local.top, rgb);
        platform::gdi::UnlockDCPixels(dc);
        platform::gdi::TouchDC(dc, local.left, local.top, local.right - local.left, local.bottom - local.top);
        ::ReleaseDC(window, dc);
        return DD_OK;
    }

    // The capabilities after CreateSurface settled the placement, not as the caller asked for
    // them. They decide whether the surface can be lost.
    DWORD m_Caps = 0;
    int m_BitCount = 0;
    PixelFormat m_Format = PixelFormat::None;
    // Red, green and blue, kept for reporting the format; copying goes by m_Format.
    DWORD m_Masks[3] = {0, 0, 0};
    // The cooperative window at the time of creation. A later SetCooperativeLevel does not reach
    // surfaces that already exist.
    HWND m_Window = nullptr;
    int m_Width = 0, m_Height = 0;
    LONG m_Pitch = 0;
    BYTE* m_Storage = nullptr;
    bool m_Locked = false;
    HDC m_DC = nullptr;
    // Atomic because a mode change on one thread may set it while another is using the surface.
    std::atomic<bool> m_Lost{false};
    bool m_HasKey = false;
    // A range in the surface's raw pixel values, meaningful only while m_HasKey is set.
    DDCOLORKEY m_Key{0, 0};
    // Holds a reference from SetClipper until it is replaced or the surface is destroyed.
    IDirectDrawClipper* m_Clipper = nullptr;

    friend void LoseVideoMemory();
};

void LoseVideoMemory()
{
    // Held through the whole loop: a surface being destroyed has to wait for this lock to leave
    // the set, so each pointer stays valid while it is used.
    std::lock_guard lock(SurfacesLock());
    for (CSurfaceObject* s : Surfaces()) s->Lose();
}

// The masks of a depth as the system counts it, 15 being RGB555 in 16-bit words.
void MasksOf(PixelFormat format, DWORD masks[3])
{
    switch (format) {
    case PixelFormat::Rgb555: masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F; break;
    case PixelFormat::Rgb565: masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F; break;
    case PixelFormat::Rgb888:
    case PixelFormat::Xrgb8888: masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF; break;
    // Formats without colour masks get zeros, among them None, which CreateSurface lets through
    // for an 8-bit desktop.
    default: masks[0] = masks[1] = masks[2] = 0; break;
    }
}

class CDirectDrawObject : public platform::CComObject<IDirectDraw7> {
public:
    CDirectDrawObject() { ++s_LiveObjects; }
    ~CDirectDrawObject() override { --s_LiveObjects; }

    HRESULT Initialize(GUID* driver) override
    {
        if (m_Initialized) return DDERR_ALREADYINITIALIZED;
        // A null driver asks for hardware and DDCREATE_EMULATIONONLY for software. The latter is
        // compared as a pointer value and never read through. A failure leaves the object
        // uninitialized, so the caller can try again with the other one.
        if (driver == nullptr && Fault(DirectDrawFault::Hardware)) return DDERR_GENERIC;
        if (driver == DDCREATE_EMULATIONONLY && Fault(DirectDrawFault::Emulation)) return DDERR_GENERIC;
        if (driver != nullptr && driver != DDCREATE_EMULATIONONLY) return DDERR_INVALIDPARAMS;
        m_Initialized = true;
        return DD_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (!m_Initialized) return DDERR_NOTINITIALIZED;
        const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0, fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
        // Exclusive and full-screen are valid only together, with a window and without
        // DDSCL_NORMAL. DDSCL_FULLSCREEN alone is refused, while DDSCL_NORMAL with a null window
        // is accepted.
        if (exclusive != fullScreen || (exclusive && window == nullptr) || (exclusive && (flags & DDSCL_NORMAL)))
            return DDERR_INVALIDPARAMS;
        if (Fault(DirectDrawFault::CooperativeLevel)) return DDERR_GENERIC;
        m_Window = window;
        m_Flags = flags;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD) override
    {
        if (!m_Initialized) return DDERR_NOTINITIALIZED;
        if (width == 0 || height == 0 || (bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)) return DDERR_INVALIDMODE;
        if (Fault(DirectDrawFault::DisplayMode)) return DDERR_GENERIC;
        // The display layer records the mode and reports it; nothing is applied to the screen.
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmBitsPerPel = bpp;
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return DDERR_INVALIDMODE;
        {
            // The scope frees this lock before LoseVideoMemory takes the surfaces' lock, so the
            // two are never held together and cannot deadlock.
            std::lock_guard lock(s_ModeLock);
            s_Mode = DisplayMode{width, height, bpp};
        }
        m_ModeSet = true;
        // Affects every video-memory surface in the process, not just those of this object, and
        // does so even when the new mode equals the old one.
        LoseVideoMemory();
        return DD_OK;
    }

    HRESULT RestoreDisplayMode() override
    {
        if (!m_Initialized) return DDERR_NOTINITIALIZED;
        if (Fault(DirectDrawFault::RestoreDisplayMode)) return DDERR_GENERIC;
        // Without a mode set through this object there is nothing to undo: the call succeeds and
        // no surface is lost.
        if (m_ModeSet) {
            {
                std::lock_guard lock(s_ModeLock);
                s_Mode = DisplayMode{};
            }
            m_ModeSet = false;
            // A null mode returns the display to its default settings.
            ChangeDisplaySettingsA(nullptr, 0);
            LoseVideoMemory();
        }
        return DD_OK;
    }

    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override
    {
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        const PixelFormat format = platform::gdi::DesktopFormat();
        HDC screen = ::GetDC(nullptr);
        *desc = DDSURFACEDESC2{};
        desc->dwSize = sizeof(DDSURFACEDESC2);
        desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc->dwWidth = static_cast<DWORD>(GetDeviceCaps(screen, HORZRES));
        desc->dwHeight = static_cast<DWORD>(GetDeviceCaps(screen, VERTRES));
        ::ReleaseDC(nullptr, screen);
        desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
        // Both 16-bit layouts share one bit count, so a caller tells them apart by the masks: red
        // is 0x7C00 in Rgb555 and 0xF800 in Rgb565.
        desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(platform::gdi::StoredBits(format));
        DWORD masks[3];
        MasksOf(format, masks);
        desc->ddpfPixelFormat.dwRBitMask = masks[0];
        desc->ddpfPixelFormat.dwGBitMask = masks[1];
        desc->ddpfPixelFormat.dwBBitMask = masks[2];
        return DD_OK;
    }

    HRESULT CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) override
    {
        if (clipper == nullptr) return DDERR_INVALIDPARAMS;
        *clipper = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (!m_Initialized) return DDERR_NOTINITIALIZED;
        if (Fault(DirectDrawFault::Clipper)) return DDERR_GENERIC;
        *clipper = new (std::nothrow) CClipperObject;
        return *clipper != nullptr ? DD_OK : DDERR_OUTOFMEMORY;
    }

    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override
    {
        if (surface == nullptr) return DDERR_INVALIDPARAMS;
        *surface = nullptr;
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (!m_Initialized) return DDERR_NOTINITIALIZED;
        if (!(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
        DWORD caps = desc->ddsCaps.dwCaps;
        const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
        // The primary takes its size and format from the desktop, so naming them is an error. An
        // off-screen surface must give both width and height.
        if (primary && (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))) return DDERR_INVALIDPARAMS;
        if (!primary && (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
        if (!primary && !(caps & DDSCAPS_SYSTEMMEMORY)) {
            // Without a placement asked for, video memory first, then system memory.
            if (Fault(DirectDrawFault::VideoMemory)) {
                if (caps & DDSCAPS_VIDEOMEMORY) return DDERR_OUTOFVIDEOMEMORY;
                caps |= DDSCAPS_SYSTEMMEMORY;
            } else {
                caps |= DDSCAPS_VIDEOMEMORY;
            }
        }
        // Makes the primary subject to loss on a mode change as well.
        if (primary) caps |= DDSCAPS_VIDEOMEMORY;

        PixelFormat format;
        int bitCount;
        DWORD masks[3];
        if (desc->dwFlags & DDSD_PIXELFORMAT) {
            const DDPIXELFORMAT& f = desc->ddpfPixelFormat;
            if (!(f.dwFlags & DDPF_RGB)) return DDERR_INVALIDPIXELFORMAT;
            format = platform::gdi::FormatOfMasks(static_cast<int>(f.dwRGBBitCount), f.dwRBitMask, f.dwGBitMask, f.dwBBitMask);
            if (format == PixelFormat::None) return DDERR_INVALIDPIXELFORMAT;
            bitCount = static_cast<int>(f.dwRGBBitCount);
            masks[0] = f.dwRBitMask, masks[1] = f.dwGBitMask, masks[2] = f.dwBBitMask;
            // When a description with all masks zero is accepted, the surface reports the usual
            // masks of the format that was found.
            if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0) MasksOf(format, masks);
        } else {
            format = platform::gdi::DesktopFormat();
            // An 8-bit desktop has no PixelFormat, so its depth comes from GetDesktopBpp. The next
            // line lets None through for 8 bits alone.
            bitCount = format == PixelFormat::None ? platform::GetDesktopBpp() : platform::gdi::StoredBits(format);
            if (bitCount != 8 && format == PixelFormat::None) return DDERR_INVALIDPIXELFORMAT;
            MasksOf(format, masks);
        }
        // A copy, so the placement chosen above does not show up in the caller's structure.
        DDSURFACEDESC2 wanted = *desc;
        wanted.ddsCaps.dwCaps = caps;
        auto* object = new (std::nothrow) CSurfaceObject;
        if (object == nullptr) return DDERR_OUTOFMEMORY;
        // Init also fails for zero or oversized dimensions, so these are reported as out of memory
        // too. Release then destroys the partly built surface.
        if (!object->Init(wanted, bitCount, format, masks, m_Window)) {
            object->Release();
            return DDERR_OUTOFMEMORY;
        }
        *surface = object;
        return DD_OK;
    }

protected:
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectDraw7) return static_cast<IDirectDraw7*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    bool m_Initialized = false;
    bool m_ModeSet = false;
    HWND m_Window = nullptr;
    DWORD m_Flags = 0;
};

HRESULT CreateDirectDraw(REFIID iid, void** object)
{
    auto* dd = new (std::nothrow) CDirectDrawObject;
    if (dd == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = dd->QueryInterface(iid, object);
    // Drops the creator's reference. After a successful query the caller's reference keeps the
    // object alive; after a failed one this destroys it.
    dd->Release();
    return hr;
}

// Registered when this file is linked in, which naming CLSID_DirectDraw guarantees.
[[maybe_unused]] const bool s_Registered = [] {
    platform::RegisterComClass(CLSID_DirectDraw, &CreateDirectDraw);
    return true;
}();

}  // namespace

namespace platform::test {

void SetDirectDrawFault(DirectDrawFault fault, bool on) { s_Faults[static_cast<int>(fault)] = on; }

void LoseDirectDrawSurfaces() { LoseVideoMemory(); }

// Gives the mode last set through SetDisplayMode, or zeros if there was none or it was restored.
// Any of the pointers may be null.
void GetDirectDrawDisplayMode(DWORD* width, DWORD* height, DWORD* bpp)
{
    std::lock_guard lock(s_ModeLock);
    if (width) *width = s_Mode.width;
    if (height) *height = s_Mode.height;
    if (bpp) *bpp = s_Mode.bpp;
}

int GetLiveDirectDrawObjects() { return s_LiveObjects.load(); }

}  // namespace platform::test
