// The objects behind GDI handles, for the files of this component (and a later font back end,
// which adds its object kind and the DC's text state here). Every access holds GdiLock().
#pragma once

#include <array>
#include <mutex>

#include "platform/gdi/gdi_internal.h"
#include "platform/types.h"
#include "platform/user/framebuffer.h"

namespace platform::gdi {

std::recursive_mutex& GdiLock();

enum class ObjectKind { Bitmap, Font, Brush, Count };

struct CDeviceContext;

class CGdiObject {
public:
    virtual ~CGdiObject();
    virtual ObjectKind Kind() const = 0;

    bool m_Stock = false;
    CDeviceContext* m_SelectedInto = nullptr;  // a bitmap is selected into one DC at a time
};

class CBitmapObject : public CGdiObject {
public:
    ~CBitmapObject() override;
    ObjectKind Kind() const override { return ObjectKind::Bitmap; }

    BYTE* m_Storage = nullptr;  // owned; what CreateDIBSection handed out
    PixelView m_View;
};

enum class DCKind { Screen, Memory, Pixels, Window };

// The font every DC starts with (text_gdi.cpp); a stock object, never deleted.
CGdiObject* StockFont();

struct CDeviceContext {
    CDeviceContext();  // selects the stock font

    DCKind m_Kind = DCKind::Memory;
    std::array<CGdiObject*, static_cast<int>(ObjectKind::Count)> m_Selected{};
    PixelView m_View;        // a pixel DC's pixels
    HWND m_Window = nullptr;  // a window DC's window
    platform::TouchedRects m_Touched;  // a window DC's, presented apart when it is released
    bool m_Painting = false;  // made by BeginPaint
    // Text state: black text on a white background, OPAQUE (2).
    COLORREF m_TextColor = 0x000000;
    COLORREF m_BkColor = 0xFFFFFF;
    int m_BkMode = 2;

    // The pixels drawing goes to; the screen DC has none (drawing into it goes nowhere). A window
    // DC's framebuffer stays locked until ReleasePixels.
    bool GetPixels(PixelView* view);
    void ReleasePixels();
    // Adds to the touched rectangles, which a window DC presents when released.
    void Touch(int x, int y, int w, int h);
};

void RegisterObject(CGdiObject* object);
void UnregisterObject(CGdiObject* object);
CGdiObject* FindObject(HGDIOBJ handle);
CDeviceContext* FindDC(HDC handle);
HDC RegisterDC(CDeviceContext* dc);
void DestroyDC(CDeviceContext* dc);

// A window DC's view of its window's framebuffer, locked (window_dc.cpp).
bool LockWindowDCPixels(CDeviceContext* dc, PixelView* view);
void UnlockWindowDCPixels(CDeviceContext* dc);

// Both DCs' pixels for one drawing call, released at the end of the scope.
class CPixelsPair {
public:
    CPixelsPair(CDeviceContext* dest, CDeviceContext* source);
    ~CPixelsPair();
    bool Ok() const { return m_Ok; }
    PixelView m_To, m_From;

private:
    CDeviceContext* m_Dest;
    CDeviceContext* m_Source;
    bool m_DestLocked = false, m_SourceLocked = false, m_Ok = false;
};

}  // namespace platform::gdi

namespace platform::gdi {
// The desktop's size in pixels (window_dc.cpp).
SIZE DesktopSize();
}  // namespace platform::gdi
