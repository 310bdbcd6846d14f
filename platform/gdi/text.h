// GDI fonts and text: logical fonts, their selection into device contexts, measuring and drawing
// strings of the font's code page, the DC's text colours and background mode, and the system's
// font-smoothing switch (a user32 function in Windows; here beside the fonts it governs).
//
// A DC starts with the stock font (the default face, a 16-pixel cell), black text, a white
// background and OPAQUE mode. Strings are drawn with their cell's top-left at (x, y) (the default
// TA_TOP | TA_LEFT alignment); OPAQUE first fills the cell with the background colour.
//
// Faces are matched by family and by the language of the character set (GB2312_CHARSET is
// Simplified Chinese), so a family that is not installed ("simhei") resolves to the installed face
// for that language; characters the face lacks come from the next face that has them. Text is
// antialiased in grey (never subpixel) for ANTIALIASED_QUALITY and above, and for the default
// qualities while font smoothing is on.
//
// Not supported: rotated text (the escapement is kept but text runs left to right), vertical
// fonts, kerning, text alignment other than the default, clipping regions.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr int LF_FACESIZE = 32;

// Weights.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;

// Character sets.
inline constexpr DWORD ANSI_CHARSET = 0;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD SHIFTJIS_CHARSET = 128;
inline constexpr DWORD HANGUL_CHARSET = 129;
inline constexpr DWORD GB2312_CHARSET = 134;
inline constexpr DWORD CHINESEBIG5_CHARSET = 136;

// Output qualities.
inline constexpr DWORD DEFAULT_QUALITY = 0;
inline constexpr DWORD DRAFT_QUALITY = 1;
inline constexpr DWORD PROOF_QUALITY = 2;
inline constexpr DWORD NONANTIALIASED_QUALITY = 3;
inline constexpr DWORD ANTIALIASED_QUALITY = 4;
inline constexpr DWORD CLEARTYPE_QUALITY = 5;  // drawn as grey antialiasing

inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD DEFAULT_PITCH = 0;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// SystemParametersInfoA actions.
inline constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
inline constexpr UINT SPI_SETFONTSMOOTHING = 0x004B;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// Never fails for lack of a face: the face is found when the font is first used. The face name is
// in the character set's code page and cut to LF_FACESIZE - 1 bytes. Delete with DeleteObject.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face);

// The width of the string's cell (the sum of its characters' advances) and the font's height.
// Answers FALSE for a bad DC, a negative length or a font that has no face.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
// Draws into the DC's pixels (a memory DC's bitmap, a window's framebuffer); the screen DC takes
// the call and draws nothing.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// This layer's own, not a GDI function: starts rasterising, on worker threads, the glyphs of the
// string in the fonts that have not been drawn yet, so that measuring and drawing it afterwards
// (with this font or one of the same settings) does not wait for each glyph in turn. Pixels and
// measures come out the same as without it. FALSE for a bad font or length.
// With several fonts their glyphs are taken character by character, in the order given.
BOOL PrepareTextGlyphsA(const HFONT* fonts, int fontCount, LPCSTR text, int length);

// This layer's own, not a GDI function: draws the string with its cell's top-left at (x, y) as
// TextOutA draws it in white, TRANSPARENT, into a 24-bit bitmap that was black, but into an 8-bit
// plane (width x height bytes, rows pitch bytes apart) that holds what each channel of that bitmap
// would: the text's coverage. For text that becomes an alpha plane, without a DIB, a DC or two
// thirds of the bytes. FALSE for a bad font, plane or length.
BOOL DrawTextCoverageA(HFONT font, int x, int y, LPCSTR text, int length, BYTE* plane, int pitch, int width,
                       int height);

COLORREF SetTextColor(HDC dc, COLORREF colour);  // the previous colour; CLR_INVALID for a bad DC
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // the previous mode; 0 for a bad DC or a mode other than the two
int GetBkMode(HDC dc);

// SPI_GETFONTSMOOTHING writes the switch to *(BOOL*)value; SPI_SETFONTSMOOTHING sets it from
// param. The switch belongs to this process (the desktop's own setting is left alone); it starts
// on. Other actions answer FALSE.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);

namespace platform::test {
// The UTF-8 family name of the face a font resolves to, and whether every character of a string of
// the font's code page has a glyph in it or its fallbacks; empty / false for a bad font.
std::string GetFontFaceFamily(HFONT font);
bool FontHasGlyphs(HFONT font, LPCSTR text, int length);
}  // namespace platform::test
