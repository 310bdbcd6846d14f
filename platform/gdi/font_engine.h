// Inside the platform layer only: the text engine behind the GDI font functions. It matches a
// logical font to an installed face (by family and the language of its character set, then per
// character for what the face lacks), sizes it with GDI's cell metrics, rasterises and caches
// glyphs, and draws strings of the font's code page into plain pixels. No FreeType, fontconfig or
// iconv name leaves its source files.
//
// GDI semantics kept here:
// - a positive height is the cell height (ascent + descent), a negative one the em height, 0 the
//   default cell of 16 pixels; a width other than 0 scales the face so that its average character
//   width is that many pixels;
// - strings are drawn with the cell's top-left at (x, y); the cell is as high as the font and as
//   wide as the sum of the characters' whole-pixel advances (no kerning);
// - quality 3 (non-antialiased) draws bi-level glyphs; 4 and above grey antialiasing; 0 to 2 grey
//   when font smoothing is on, else bi-level. Never subpixel: R = G = B for grey text on grey.
// - weight and italic pick a matching face, or are simulated (one pixel wider strokes and advances
//   for bold, a slant for italic); underline and strike-out are drawn as bars across the cell.
// The escapement is kept in the logical font but text is always laid out horizontally.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/gdi_internal.h"
#include "platform/types.h"

namespace platform::gdi {

struct LogicalFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;  // 0 is the default weight (400)
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;  // DEFAULT_CHARSET
    int quality = 0;
    std::string face;  // in the character set's code page

    bool operator==(const LogicalFont&) const = default;
};

struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    int charset = 1;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Bars, in rows from the cell's top: first row and thickness.
    int underlineTop = 0;
    int underlineThickness = 1;
    int strikeOutTop = 0;
    int strikeOutThickness = 1;
};

// The code page that a GDI character set's strings are in; 936 for the default set and every set
// the engine does not know.
int CodePageOfCharset(int charset);
// The fontconfig language of a character set ("zh-cn" for 134).
const char* LanguageOfCharset(int charset);

// Walks one character of a code-page string: answers the bytes it takes (1 or 2; 0 at the end or
// for a lead byte without its trail byte, which ends the string) and its Unicode code point (0 for a
// sequence the code page does not map). The converters are built once per code page and cached.
int DecodeCharacter(int codePage, const char* text, size_t length, std::uint32_t* codePoint);
// A whole code-page string to UTF-8; unmapped sequences become U+FFFD.
std::string CodePageStringToUtf8(int codePage, std::string_view text);

class CRealizedFont;

// The sized face for a logical font, from a cache of recently used ones (fonts are made and deleted
// around every measure and draw, so realising must be cheap the second time). Null only when no
// face at all can be loaded.
std::shared_ptr<CRealizedFont> RealizeFont(const LogicalFont& font);

const FontMetrics& GetFontMetrics(const CRealizedFont& font);
// The UTF-8 family name and file of the face the font was matched to (for tests and diagnostics).
std::string GetFontFamily(const CRealizedFont& font);
std::string GetFontFile(const CRealizedFont& font);

// The size of a code-page string's cell: the sum of the advances, and the font's height.
SIZE MeasureString(CRealizedFont& font, const char* text, int length);
// Starts rasterising the string's glyphs that the font has not drawn yet on worker threads, so
// that the measures and draws that follow find them ready; they come out the same either way.
// Several fonts take their glyphs character by character, in the order a measure in the first
// and a draw in the second ask for them.
void PrepareGlyphs(CRealizedFont* const* fonts, int count, const char* text, int length);
// Whether every character of the string has a glyph in the face or one of its fallbacks.
bool HasAllGlyphs(CRealizedFont& font, const char* text, int length);

// Draws a code-page string with its cell's top-left at (x, y) into view, clipped to clip and to the
// view. Opaque first fills the cell with back (COLORREF order, like foreground). Answers the rectangle
// changed, clipped (empty when nothing was).
RECT DrawString(CRealizedFont& font, const PixelView& view, const RECT& clip, int x, int y, const char* text,
                int length, COLORREF foreground, COLORREF back, bool opaque);

// Draws a code-page string as DrawString draws it in white, transparent, into a 24-bit view that
// was black, but into an 8-bit plane of one byte a pixel (width x height, rows pitch bytes apart)
// that holds what any channel of that view would: the text's coverage. Answers the rectangle
// changed, clipped to the plane.
RECT DrawStringCoverage(CRealizedFont& font, BYTE* plane, int pitch, int width, int height, int x, int y,
                        const char* text, int length);

// The system's font-smoothing switch, which quality 0 to 2 follows. On at start.
bool GetFontSmoothing();
void SetFontSmoothing(bool on);

}  // namespace platform::gdi
