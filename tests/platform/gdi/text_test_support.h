// Shared by the text tests: DIB sections of every depth in memory DCs, pixel reads, and strings
// of the game's code page written in UTF-8 in the sources.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/codepage.h"

namespace text_test {

// Gives the text tests their fixtures: byte strings in the code page, a bitmap whose pixels can be
// read and written directly, and fonts made with few arguments. A test typically builds a
// CDibCanvas, selects a font into its DC through CSelectedFont, draws, and then looks at pixels
// with Get or BoundsNot. Both classes restore the DC's previous object before deleting their own.
// Pixel colours here are 0x00RRGGBB, whereas GDI text colours have red in the low byte, so the two
// differ for anything but greys.
inline std::string Cp(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, out));
    return out;
}

// A top-down DIB section of one depth selected into a memory DC, filled with a colour.
class CDibCanvas {
public:
    CDibCanvas(int width, int height, int bpp, DWORD fillRgb = 0) : m_Width(width), m_Height(height), m_Bpp(bpp)
    {
        // The three masks must follow the header directly, since that is where BI_BITFIELDS looks
        // for them. At 24 bits the format is BI_RGB and they stay 0.
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        // A negative height puts the top row first in memory, which lets Get and Set find row y at
        // y * m_Pitch.
        info.header.biHeight = -height;
        info.header.biPlanes = 1;
        // GDI has no depth of 15. The 5-5-5 layout is a 16-bit bitmap told apart by its masks.
        info.header.biBitCount = static_cast<WORD>(bpp == 15 ? 16 : bpp);
        info.header.biCompression = bpp == 24 ? BI_RGB : BI_BITFIELDS;
        if (bpp == 15) { info.masks[0] = 0x7C00; info.masks[1] = 0x03E0; info.masks[2] = 0x001F; }
        if (bpp == 16) { info.masks[0] = 0xF800; info.masks[1] = 0x07E0; info.masks[2] = 0x001F; }
        if (bpp == 32) { info.masks[0] = 0xFF0000; info.masks[1] = 0xFF00; info.masks[2] = 0xFF; }
        void* bits = nullptr;
        m_Bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        m_Bits = static_cast<BYTE*>(bits);
        // DIB rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes and give a pitch of
        // 16. Depth 15 is treated apart because 15 / 8 would give one byte per pixel.
        m_Pitch = (width * (bpp == 15 ? 2 : bpp / 8) + 3) & ~3;
        m_DC = CreateCompatibleDC(nullptr);
        m_Previous = SelectObject(m_DC, m_Bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Set(x, y, fillRgb);
    }
    ~CDibCanvas()
    {
        // The bitmap has to leave the DC before it is deleted, so the old object goes back first.
        SelectObject(m_DC, m_Previous);
        DeleteDC(m_DC);
        DeleteObject(m_Bitmap);
    }
    CDibCanvas(const CDibCanvas&) = delete;
    CDibCanvas& operator=(const CDibCanvas&) = delete;

    HDC DC() const { return m_DC; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Valid() const { return m_Bits != nullptr && m_DC != nullptr; }

    // 0x00RRGGBB, widened with the low bits 0.
    DWORD Get(int x, int y) const
    {
        const BYTE* p = m_Bits + y * m_Pitch;
        switch (m_Bpp) {
        case 15: {
            WORD v;
            std::memcpy(&v, p + 2 * x, 2);
            // Each five-bit field is moved to the top of its byte. Full red, 0x7C00, shifts to
            // 0xF8 and reads as 0xF80000, so white reads back as 0xF8F8F8 and not 0xFFFFFF.
            return ((v >> 7) & 0xF8u) << 16 | ((v >> 2) & 0xF8u) << 8 | ((v << 3) & 0xF8u);
        }
        case 16: {
            WORD v;
            std::memcpy(&v, p + 2 * x, 2);
            // Green has six bits here: 0x07E0 >> 3 is 0xFC, so white reads back as 0xF8FCF8.
            return ((v >> 8) & 0xF8u) << 16 | ((v >> 3) & 0xFCu) << 8 | ((v << 3) & 0xF8u);
        }
        case 24: return DWORD(p[3 * x + 2]) << 16 | DWORD(p[3 * x + 1]) << 8 | p[3 * x];
        default: {
            DWORD v;
            std::memcpy(&v, p + 4 * x, 4);
            // The top byte is no part of the colour and would upset comparisons, so it is dropped.
            return v & 0xFFFFFF;
        }
        }
    }
    // The inverse of Get, up to the low bits that 15 and 16 bits per pixel cannot hold. x and y
    // must lie inside the canvas.
    void Set(int x, int y, DWORD rgb)
    {
        BYTE* p = m_Bits + y * m_Pitch;
        const DWORD r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        switch (m_Bpp) {
        case 15: { WORD v = WORD((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3); std::memcpy(p + 2 * x, &v, 2); break; }
        case 16: { WORD v = WORD((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); std::memcpy(p + 2 * x, &v, 2); break; }
        case 24: p[3 * x] = BYTE(b); p[3 * x + 1] = BYTE(g); p[3 * x + 2] = BYTE(r); break;
        default: std::memcpy(p + 4 * x, &rgb, 4); break;
        }
    }
    // The bounds of the pixels that differ from rgb; empty when none does.
    RECT BoundsNot(DWORD rgb) const
    {
        // Starts inside out, so the first differing pixel sets all four edges. Right and bottom
        // are exclusive: a lone pixel at (3, 5) gives {3, 5, 4, 6}.
        RECT r{m_Width, m_Height, 0, 0};
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
                if (Get(x, y) != rgb) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        // With no differing pixel, right is still 0 and left still the width, which becomes the
        // empty rectangle.
        if (r.right <= r.left) r = RECT{0, 0, 0, 0};
        return r;
    }

private:
    int m_Width, m_Height, m_Bpp;
    HBITMAP m_Bitmap = nullptr;
    BYTE* m_Bits = nullptr;
    int m_Pitch = 0;
    HDC m_DC = nullptr;
    HGDIOBJ m_Previous = nullptr;
};

// A font selected into a DC for the life of the object.
class CSelectedFont {
public:
    // Takes over the font: the destructor deletes it, so a caller can pass a fresh MakeFont result
    // and must not delete it again.
    CSelectedFont(HDC dc, HFONT font) : m_DC(dc), m_Font(font) { m_Previous = SelectObject(dc, font); }
    ~CSelectedFont()
    {
        // Must come before the deletion, because a font that is still selected cannot be deleted.
        SelectObject(m_DC, m_Previous);
        DeleteObject(m_Font);
    }
    CSelectedFont(const CSelectedFont&) = delete;
    CSelectedFont& operator=(const CSelectedFont&) = delete;
    HFONT Font() const { return m_Font; }
    HGDIOBJ Previous() const { return m_Previous; }

private:
    HDC m_DC;
    HFONT m_Font;
    HGDIOBJ m_Previous;
};

// A positive height is the cell height and a negative one the em height; a width of 0 keeps the
// natural proportions. The caller owns the font unless it hands it to CSelectedFont.
inline HFONT MakeFont(int height, const char* face = "simhei", int weight = 0, bool italic = false,
                      bool underline = false, bool strikeOut = false, DWORD quality = ANTIALIASED_QUALITY,
                      DWORD charset = GB2312_CHARSET, int width = 0)
{
    return CreateFontA(height, width, 0, 0, weight, italic, underline, strikeOut, charset, 0, 0, quality, 0, face);
}

}  // namespace text_test
