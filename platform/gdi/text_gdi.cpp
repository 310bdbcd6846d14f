// The GDI font and text functions over the text engine and the DC model.
#include <algorithm>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/font_object.h"
#include "platform/gdi/text.h"
#include "platform/kernel/error.h"

using namespace platform::gdi;

// Only records the settings in a LogicalFont; the measuring and drawing functions call Realize on
// the object later. Both precisions and the pitch-and-family argument are accepted and dropped.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charset, DWORD, DWORD, DWORD quality, DWORD, LPCSTR face)
{
    LogicalFont logical;
    logical.height = height;
    logical.width = width;
    logical.escapement = escapement;
    logical.orientation = orientation;
    logical.weight = weight;
    // Only the low byte of the flags, character set and quality counts: an italic of 0x100 reads
    // as not italic, and a charset of 0x186 becomes 0x86, which is GB2312_CHARSET.
    logical.italic = (italic & 0xFF) != 0;
    logical.underline = (underline & 0xFF) != 0;
    logical.strikeOut = (strikeOut & 0xFF) != 0;
    logical.charset = static_cast<int>(charset & 0xFF);
    logical.quality = static_cast<int>(quality & 0xFF);
    if (face != nullptr) {
        // As in a LOGFONT, the name holds at most LF_FACESIZE - 1 bytes; a cut never splits a
        // double-byte character.
        const char* end = face;
        int used = 0;
        while (*end != '\0') {
            // A lead byte directly before the terminator counts as one byte, so end never steps
            // over the terminator.
            const int n = (static_cast<unsigned char>(*end) >= 0x81 && end[1] != '\0') ? 2 : 1;
            // With fifteen double-byte characters used is 30; a sixteenth would make 32, over the
            // limit of 31, so the name stays at 30 bytes.
            if (used + n > LF_FACESIZE - 1) break;
            used += n;
            end += n;
        }
        logical.face.assign(face, static_cast<size_t>(end - face));
    }
    auto* font = new (std::nothrow) CFontObject(logical);
    if (font == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // No other thread can reach the font until it is registered, so the lock is first needed here.
    std::lock_guard lock(GdiLock());
    RegisterObject(font);
    // The handle is the address of the CGdiObject base, because lookups get a CGdiObject* back
    // from FindObject and cast it down to CFontObject. Casting font directly would break that if
    // the base lay at another offset.
    return reinterpret_cast<HFONT>(static_cast<CGdiObject*>(font));
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, LPSIZE size)
{
    // A null text is accepted with a length of 0; *size is left untouched on each failure path.
    if (size == nullptr || length < 0 || (text == nullptr && length > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Held from the lookup to the end: ReleaseDC and EndPaint destroy DCs under this same lock, so
    // the DC cannot vanish while it is in use.
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CRealizedFont* font = SelectedFont(dc)->Realize();
    if (font == nullptr) return FALSE;
    *size = MeasureString(*font, text, length);
    return TRUE;
}

BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length)
{
    if (length < 0 || (text == nullptr && length > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The GDI lock comes first and the framebuffer lock second. MakeWindowDC keeps clear of the
    // opposite order by unlocking its probe before it takes the GDI lock.
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CRealizedFont* font = SelectedFont(dc)->Realize();
    if (font == nullptr) return FALSE;
    // A window DC's framebuffer stays locked while the text is drawn into it.
    CPixelsPair pixels(dc, nullptr);
    if (!pixels.Ok()) return FALSE;
    const PixelView& view = pixels.m_To;
    // Having no pixels to draw into counts as success, and so does an empty string, which fills no
    // background even in OPAQUE mode. Neither marks anything as touched.
    if (view.top == nullptr || length == 0) return TRUE;
    const RECT changed = DrawString(*font, view, RECT{0, 0, view.width, view.height}, x, y, text, length,
                                    dc->m_TextColor, dc->m_BkColor, dc->m_BkMode == OPAQUE);
    // DrawString answers edges while Touch wants a size: left 10 and right 42 become a width of
    // 32. For a window DC this record is what ReleaseDC or EndPaint presents; without it the text
    // would stay in the framebuffer unseen.
    dc->Touch(changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top);
    return TRUE;
}

// Every handle must resolve before PrepareGlyphs is called, so one bad font means no glyphs are
// started for the others either. Failures found here set no last error.
BOOL PrepareTextGlyphsA(const HFONT* handles, int fontCount, LPCSTR text, int length)
{
    if (length < 0 || (text == nullptr && length > 0) || fontCount < 0 || (handles == nullptr && fontCount > 0))
        return FALSE;
    std::lock_guard lock(GdiLock());
    std::vector<CRealizedFont*> fonts;
    for (int i = 0; i < fontCount; ++i) {
        CGdiObject* object = FindObject(handles[i]);
        // The kind has to be checked before the cast below, since a handle to another kind of GDI
        // object can be found too.
        if (object == nullptr || object->Kind() != ObjectKind::Font) return FALSE;
        CRealizedFont* font = static_cast<CFontObject*>(object)->Realize();
        if (font == nullptr) return FALSE;
        fonts.push_back(font);
    }
    PrepareGlyphs(fonts.data(), fontCount, text, length);
    return TRUE;
}

BOOL DrawTextCoverageA(HFONT handle, int x, int y, LPCSTR text, int length, BYTE* plane, int pitch, int width,
                       int height)
{
    // As width cannot be negative, the pitch test also turns away negative pitches, so bottom-up
    // planes are not accepted. A width or height of 0 passes.
    if (length < 0 || (text == nullptr && length > 0) || plane == nullptr || width < 0 || height < 0 ||
        pitch < width) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(GdiLock());
    CGdiObject* object = FindObject(handle);
    if (object == nullptr || object->Kind() != ObjectKind::Font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CRealizedFont* font = static_cast<CFontObject*>(object)->Realize();
    if (font == nullptr) return FALSE;
    // An empty string succeeds without touching the plane, but only after the font has been found
    // and realised.
    if (length > 0) DrawStringCoverage(*font, plane, pitch, width, height, x, y, text, length);
    return TRUE;
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* metrics)
{
    if (metrics == nullptr) return FALSE;
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    if (dc == nullptr) return FALSE;
    CRealizedFont* font = SelectedFont(dc)->Realize();
    if (font == nullptr) return FALSE;
    const FontMetrics& m = GetFontMetrics(*font);
    *metrics = TEXTMETRICA{};
    // Fields not assigned below, such as tmOverhang, keep the zero they were just given.
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.aveCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmWeight = m.weight;
    // The two aspects and the four character values after them are fixed, not read from the face,
    // so they are the same for each font.
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    // A set flag is 0xFF, not 1, so callers should test for non-zero instead of comparing with
    // TRUE.
    metrics->tmItalic = m.italic ? 0xFF : 0;
    metrics->tmUnderlined = m.underline ? 0xFF : 0;
    metrics->tmStruckOut = m.strikeOut ? 0xFF : 0;
    metrics->tmPitchAndFamily = 0x06;  // variable pitch, TrueType
    metrics->tmCharSet = static_cast<BYTE>(m.charset);
    return TRUE;
}

namespace {

// Runs set on the DC with the GDI lock held, so a setter's read of the old value and write of the
// new one are a single step for other threads. T comes from the failure value, which therefore
// also fixes the return type: COLORREF for CLR_INVALID, int for 0.
template <class T, class Set>
T ChangeDCState(HDC handle, T failure, Set set)
{
    std::lock_guard lock(GdiLock());
    CDeviceContext* dc = FindDC(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return set(*dc);
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    return ChangeDCState(dc, CLR_INVALID, [&](CDeviceContext& c) { return std::exchange(c.m_TextColor, colour); });
}
COLORREF GetTextColor(HDC dc)
{
    return ChangeDCState(dc, CLR_INVALID, [](CDeviceContext& c) { return c.m_TextColor; });
}
COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    return ChangeDCState(dc, CLR_INVALID, [&](CDeviceContext& c) { return std::exchange(c.m_BkColor, colour); });
}
COLORREF GetBkColor(HDC dc)
{
    return ChangeDCState(dc, CLR_INVALID, [](CDeviceContext& c) { return c.m_BkColor; });
}
int SetBkMode(HDC dc, int mode)
{
    // Checked before the DC is looked up, so a bad mode leaves the DC unchanged. Since the valid
    // modes are 1 and 2, an answer of 0 cannot be mistaken for a previous mode.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return ChangeDCState(dc, 0, [&](CDeviceContext& c) { return std::exchange(c.m_BkMode, mode); });
}
int GetBkMode(HDC dc)
{
    return ChangeDCState(dc, 0, [](CDeviceContext& c) { return c.m_BkMode; });
}

BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT)
{
    switch (action) {
    case SPI_GETFONTSMOOTHING:
        // For this action value must point to a whole BOOL; the set action ignores value and reads
        // param.
        if (value == nullptr) return FALSE;
        *static_cast<BOOL*>(value) = GetFontSmoothing() ? TRUE : FALSE;
        return TRUE;
    case SPI_SETFONTSMOOTHING: SetFontSmoothing(param != 0); return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

namespace platform::test {

namespace {

// Takes no lock itself: the caller must hold the GDI lock for as long as it uses the result. Null
// stands alike for an unknown handle, an object that is not a font and a font that could not be
// realised.
CRealizedFont* RealizedOf(HFONT handle)
{
    CGdiObject* object = FindObject(handle);
    if (object == nullptr || object->Kind() != ObjectKind::Font) return nullptr;
    return static_cast<CFontObject*>(object)->Realize();
}

}  // namespace

std::string GetFontFaceFamily(HFONT handle)
{
    std::lock_guard lock(GdiLock());
    CRealizedFont* font = RealizedOf(handle);
    // The returned string is built before the lock is released, so it does not depend on the font
    // afterwards.
    return font != nullptr ? GetFontFamily(*font) : std::string();
}

bool FontHasGlyphs(HFONT handle, LPCSTR text, int length)
{
    std::lock_guard lock(GdiLock());
    CRealizedFont* font = RealizedOf(handle);
    // The text and length are passed on unchecked, so the caller must supply a matching pair.
    return font != nullptr && HasAllGlyphs(*font, text, length);
}

}  // namespace platform::test
