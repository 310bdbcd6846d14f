// Device contexts and GDI objects over process memory. Handles are the objects' addresses, checked
// against the set of live objects so that a stale or foreign handle fails instead of crashing. One
// lock guards the object set and every drawing call, which keeps a DC from being deleted under a
// copy running on another thread.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/error.h"

namespace platform::gdi {

namespace {

// Test hooks: how many BitBlt calls still pass, and how many fail after them. They are atomic
// because FailBitBlt sets them without taking GdiLock.
std::atomic<int> s_FailBitBltSkip{0};
std::atomic<int> s_FailBitBltCount{0};

// Uses up the skips first, then the failures. After FailBitBlt(2, 1) two calls pass, the third
// fails and the fourth passes again.
bool ConsumeBitBltFailure()
{
    if (s_FailBitBltCount.load() <= 0) return false;
    if (s_FailBitBltSkip.load() > 0) {
        s_FailBitBltSkip.fetch_sub(1);
        return false;
    }
    s_FailBitBltCount.fetch_sub(1);
    return true;
}

}  // namespace

// Recursive, so a thread already holding it can call functions that take it again.
std::recursive_mutex& GdiLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;  // outlives every static destructor
    return *lock;
}

namespace {

std::unordered_set<const void*>& LiveObjects()
{
    static auto* set = new std::unordered_set<const void*>;
    return *set;
}
// Kept apart from the objects, so that a bitmap's handle is not accepted as a DC or the other way
// round.
std::unordered_set<const void*>& LiveDCs()
{
    static auto* set = new std::unordered_set<const void*>;
    return *set;
}

// The bitmap every memory DC starts with, as in Windows a 1x1 one.
CBitmapObject& StockBitmap()
{
    static CBitmapObject* stock = [] {
        auto* b = new CBitmapObject;
        // The stock mark keeps DeleteObject from freeing it and lets it sit in many DCs at once.
        b->m_Stock = true;
        // One zeroed 32-bit pixel, which is also the whole 4-byte row.
        b->m_Storage = static_cast<BYTE*>(std::calloc(1, 4));
        b->m_View = PixelView{b->m_Storage, 4, 1, 1, PixelFormat::Xrgb8888};
        return b;
    }();
    return *stock;
}

}  // namespace

CGdiObject::~CGdiObject() = default;

// Storage may still be null when CreateDIBSection gives up half way; free accepts that.
CBitmapObject::~CBitmapObject() { std::free(m_Storage); }

void RegisterObject(CGdiObject* object) { LiveObjects().insert(object); }
void UnregisterObject(CGdiObject* object) { LiveObjects().erase(object); }

// The handle is only compared until it is known to be live, and never read before that. The stock
// bitmap is not in the live set, so it has to be matched by address first.
CGdiObject* FindObject(HGDIOBJ handle)
{
    if (handle == nullptr) return nullptr;
    if (handle == static_cast<CGdiObject*>(&StockBitmap())) return &StockBitmap();
    if (handle == StockFont()) return StockFont();
    if (!LiveObjects().count(handle)) return nullptr;
    return static_cast<CGdiObject*>(handle);
}

// The caller must hold GdiLock() for as long as it uses the result, or another thread could delete
// the DC meanwhile.
CDeviceContext* FindDC(HDC handle)
{
    if (handle == nullptr || !LiveDCs().count(handle)) return nullptr;
    return reinterpret_cast<CDeviceContext*>(handle);
}

HDC RegisterDC(CDeviceContext* dc)
{
    LiveDCs().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

// Selected objects are let go, not deleted. Without clearing m_SelectedInto they would point to a
// freed DC, and DeleteObject would go on refusing them.
void DestroyDC(CDeviceContext* dc)
{
    for (CGdiObject*& selected : dc->m_Selected) {
        if (selected != nullptr && selected->m_SelectedInto == dc) selected->m_SelectedInto = nullptr;
        selected = nullptr;
    }
    LiveDCs().erase(dc);
    delete dc;
}

bool CDeviceContext::GetPixels(PixelView* view)
{
    switch (m_Kind) {
    case DCKind::Memory: {
        // The cast holds because SelectObject files an object under the slot of its own kind.
        auto* bitmap = static_cast<CBitmapObject*>(m_Selected[static_cast<int>(ObjectKind::Bitmap)]);
        if (bitmap == nullptr) return false;
        *view = bitmap->m_View;
        return true;
    }
    case DCKind::Pixels: *view = m_View; return true;
    case DCKind::Window: return LockWindowDCPixels(this, view);
    case DCKind::Screen: *view = PixelView{}; return true;
    }
    return false;
}

void CDeviceContext::ReleasePixels()
{
    // The other kinds of DC take no lock in GetPixels, so they have nothing to undo.
    if (m_Kind == DCKind::Window) UnlockWindowDCPixels(this);
}

// Success is remembered for each side, so that when one fails the destructor releases just the
// other. With no source, Ok() depends on the destination alone. Check Ok() before using the views.
CPixelsPair::CPixelsPair(CDeviceContext* dest, CDeviceContext* source) : m_Dest(dest), m_Source(source)
{
    m_DestLocked = dest->GetPixels(&m_To);
    if (source != nullptr) {
        m_SourceLocked = source->GetPixels(&m_From);
        m_Ok = m_DestLocked && m_SourceLocked;
    } else {
        m_Ok = m_DestLocked;
    }
}

CPixelsPair::~CPixelsPair()
{
    // Released in the reverse of the order in which they were locked.
    if (m_SourceLocked) m_Source->ReleasePixels();
    if (m_DestLocked) m_Dest->ReleasePixels();
}

void CDeviceContext::Touch(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    // The right and bottom edges are exclusive: 5 by 5 at (10, 20) is stored as 10, 20, 15, 25.
    m_Touched.Add(RECT{x, y, x + w, y + h});
}

// The DC copies the view and not the pixels, so the caller's memory must outlive the DC. The
// handle ends with DeleteDC.
HDC CreatePixelDC(const PixelView& view)
{
    std::lock_guard lock(GdiLock());
    auto* dc = new CDeviceContext;
    dc->m_Kind = DCKind::Pixels;
    dc->m_View = view;
    return RegisterDC(dc);
}

// GdiLock() is given up on return, but a window's framebuffer stays locked, so each success needs
// a matching UnlockDCPixels. On false there is nothing to unlock.
bool LockDCPixels(HDC handle, PixelView* view)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    return dc != nullptr && dc->GetPixels(view);
}

void UnlockDCPixels(HDC handle)
{
    std::lock_guard lock(GdiLock());
    if (CDeviceContext* dc = FindDC(handle)) dc->ReleasePixels();
}

}  // namespace platform::gdi

using namespace platform::gdi;

// The given DC is only checked for being live; null is accepted, and nothing is taken from it.
HDC CreateCompatibleDC(HDC handle)
{
    std::lock_guard lock(GdiLock());
    if (handle != nullptr && FindDC(handle) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* dc = new CDeviceContext;
    dc->m_Kind = DCKind::Memory;
    // The slot is filled from the start, so GetPixels succeeds before a bitmap is selected. The
    // stock bitmap's m_SelectedInto stays null because it is shared.
    dc->m_Selected[static_cast<int>(ObjectKind::Bitmap)] = &StockBitmap();
    return RegisterDC(dc);
}

BOOL DeleteDC(HDC handle)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    // Window and screen DCs are not the caller's to delete: the first are released, and the second
    // lives for the whole run.
    if (dc == nullptr || dc->m_Kind == DCKind::Window || dc->m_Kind == DCKind::Screen) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DestroyDC(dc);
    return TRUE;
}

// Puts the object into the slot of its kind and returns the one it replaces, which the caller can
// select back later. A dead handle also sets the last error; a bitmap refused below returns null
// without setting it.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    CGdiObject* object = FindObject(objectHandle);
    if (dc == nullptr || object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int slot = static_cast<int>(object->Kind());
    if (object->Kind() == ObjectKind::Bitmap) {
        // Bitmaps go only into memory DCs, and into one at a time.
        if (dc->m_Kind != DCKind::Memory) return nullptr;
        if (!object->m_Stock && object->m_SelectedInto != nullptr && object->m_SelectedInto != dc) return nullptr;
    }
    CGdiObject* previous = dc->m_Selected[slot];
    if (previous == object) return previous;
    // Frees the replaced object from this DC, so that it can be deleted or, if a bitmap, go into
    // another DC.
    if (previous != nullptr && previous->m_SelectedInto == dc) previous->m_SelectedInto = nullptr;
    dc->m_Selected[slot] = object;
    if (!object->m_Stock) object->m_SelectedInto = dc;
    return previous;
}

// A selected object is refused because its DC holds a bare pointer to it; select another one in
// its place first, or delete the DC. It leaves the live set before it is freed, so the old handle
// no longer resolves.
BOOL DeleteObject(HGDIOBJ handle)
{
    std::lock_guard lock(GdiLock());
    CGdiObject* object = FindObject(handle);
    if (object == nullptr || object->m_Stock || object->m_SelectedInto != nullptr) return FALSE;
    UnregisterObject(object);
    delete object;
    return TRUE;
}

BOOL GdiFlush() { return TRUE; }  // drawing is never batched

HBITMAP CreateDIBSection(HDC handle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before the checks, so that a failing call leaves null there.
    if (bits != nullptr) *bits = nullptr;
    std::lock_guard lock(GdiLock());
    if (handle != nullptr && FindDC(handle) == nullptr) return nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return nullptr;
    DWORD masks[3] = {0, 0, 0};
    if (h.biCompression == BI_BITFIELDS) {
        // The masks follow a 40-byte header and sit at the same offset inside the larger ones.
        std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof masks);
        // BI_RGB hands zero masks to FormatOfMasks, so zero masks here would be taken for that
        // case.
        if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0) return nullptr;
        if (h.biBitCount != 16 && h.biBitCount != 32) return nullptr;
    } else if (h.biCompression != BI_RGB) {
        return nullptr;
    }
    const PixelFormat format = FormatOfMasks(h.biBitCount, masks[0], masks[1], masks[2]);
    if (format == PixelFormat::None) return nullptr;
    const long long width = h.biWidth;
    // Widened before the sign is turned, since the most negative height has no positive
    // counterpart in its own type. A negative height means the top row comes first.
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    if (width <= 0 || height <= 0) return nullptr;
    // Rows are padded to 4 bytes: 3 pixels stored at 24 bits take 9 bytes, which become 12.
    const long long pitch = (width * StoredBits(format) / 8 + 3) & ~3LL;
    const long long bytes = pitch * height;
    // A DIB section is bounded like GDI's own; anything larger is refused, not wrapped.
    if (width > 0x7FFF'FFFF / 4 || bytes > (1LL << 31)) return nullptr;
    auto* bitmap = new (std::nothrow) CBitmapObject;
    if (bitmap == nullptr) return nullptr;
    bitmap->m_Storage = static_cast<BYTE*>(std::malloc(static_cast<size_t>(bytes)));
    if (bitmap->m_Storage == nullptr) {
        delete bitmap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool topDown = h.biHeight < 0;
    bitmap->m_View.format = format;
    bitmap->m_View.width = static_cast<int>(width);
    bitmap->m_View.height = static_cast<int>(height);
    bitmap->m_View.stride = topDown ? pitch : -pitch;
    // The view's top is the picture's top row in either order, and the stride leads down from it.
    // Bottom-up with 3 rows of 12 bytes, top is storage + 24 and the stride -12, so the bottom row
    // lies at storage itself.
    bitmap->m_View.top = topDown ? bitmap->m_Storage : bitmap->m_Storage + (height - 1) * pitch;
    // Registered only once it is complete, so the failures above have no entry to take back.
    RegisterObject(bitmap);
    if (bits != nullptr) *bits = bitmap->m_Storage;
    // The live set holds the CGdiObject address, and FindObject casts the handle straight back to
    // that type, so the handle must be made from the same base pointer.
    return reinterpret_cast<HBITMAP>(static_cast<CGdiObject*>(bitmap));
}

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int srcX, int srcY, DWORD rop)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dest = FindDC(destHandle);
    CDeviceContext* source = FindDC(sourceHandle);
    if (dest == nullptr || source == nullptr || rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Comes after the argument checks, so an invalid call does not use up a planned failure.
    if (ConsumeBitBltFailure()) return FALSE;
    CPixelsPair pixels(dest, source);
    if (!pixels.Ok()) return FALSE;
    // An empty rectangle succeeds without drawing or touching anything.
    if (width <= 0 || height <= 0) return TRUE;
    CopyPixels(pixels.m_To, x, y, pixels.m_From, srcX, srcY, width, height);
    dest->Touch(x, y, width, height);
    return TRUE;
}

BOOL StretchBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dest = FindDC(destHandle);
    CDeviceContext* source = FindDC(sourceHandle);
    if (dest == nullptr || source == nullptr || rop != SRCCOPY) return FALSE;
    CPixelsPair pixels(dest, source);
    if (!pixels.Ok()) return FALSE;
    // A zero or negative size on either side draws nothing and still counts as success.
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return TRUE;
    StretchPixels(pixels.m_To, x, y, width, height, pixels.m_From, srcX, srcY, srcWidth, srcHeight);
    dest->Touch(x, y, width, height);
    return TRUE;
}

// Draws one band of a bottom-up picture at its place in the whole, so a picture can be sent in
// several calls. Returns the number of scan lines taken from the band, even if none of them falls
// inside the rectangle, and 0 on failure.
int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight <= 0)
        return 0;
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    if (dc == nullptr) return 0;
    CPixelsPair pixels(dc, nullptr);
    if (!pixels.Ok()) return 0;
    const PixelView& to = pixels.m_To;
    // The lines given are scan lines startScan.. of a bottom-up picture h.biHeight rows high.
    const long long first = startScan, count = std::min<long long>(lines, h.biHeight - static_cast<long long>(startScan));
    if (count <= 0) return 0;
    const long long pitch = (static_cast<long long>(h.biWidth) * (h.biBitCount / 8) + 3) & ~3LL;
    // The block holds scan lines first..first+count-1 (scan line 0 is the bottom row), that is the
    // picture rows lo..hi-1 counted from the top; srcY, as in GDI, is the bottom of the rectangle.
    const long long lo = h.biHeight - first - count, hi = h.biHeight - first;
    PixelView from;
    from.format = h.biBitCount == 24 ? PixelFormat::Rgb888 : PixelFormat::Xrgb8888;
    from.width = h.biWidth;
    from.height = static_cast<int>(count);
    from.stride = -pitch;
    // The block begins with its lowest line, so its top row is the last one given and the stride
    // runs backwards.
    from.top = const_cast<BYTE*>(static_cast<const BYTE*>(bits)) + (count - 1) * pitch;
    // Turns srcY, counted from the bottom, into the rectangle's top row counted from the top: 100
    // rows, srcY 0 and height 30 give 70.
    long long sy = h.biHeight - static_cast<long long>(srcY) - static_cast<long long>(height), dy = y;
    long long rows = height;
    // Rows above the band are skipped in source and destination alike. With 100 rows all wanted at
    // y 0 and a band of the lowest 10, lo is 90, so dy becomes 90 and 10 rows remain.
    if (sy < lo) { dy += lo - sy; rows -= lo - sy; sy = lo; }
    rows = std::min(rows, hi - sy);
    if (rows <= 0) return static_cast<int>(count);
    // Row 0 of the source view is picture row lo, hence sy - lo.
    CopyPixels(to, x, static_cast<int>(dy), from, srcX, static_cast<int>(sy - lo), static_cast<int>(width),
               static_cast<int>(rows));
    dc->Touch(x, static_cast<int>(dy), static_cast<int>(width), static_cast<int>(rows));
    return static_cast<int>(count);
}

namespace platform::test {

// A count of zero turns the failures off, whatever the skip.
void FailBitBlt(int skip, int n)
{
    s_FailBitBltSkip = skip;
    s_FailBitBltCount = n;
}

// Counts registered objects and DCs, so a test can compare the number before and after to find
// leaks. The stock bitmap is not registered and does not count.
int GetLiveGdiObjects()
{
    std::lock_guard lock(GdiLock());
    int screen = 0;  // the screen DC lives for the whole run
    for (const void* dc : LiveDCs())
        if (static_cast<const CDeviceContext*>(dc)->m_Kind == DCKind::Screen) ++screen;
    return static_cast<int>(LiveObjects().size() + LiveDCs().size()) - screen;
}

}  // namespace platform::test
