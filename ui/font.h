// GDI font settings that measure and draw multi-line text of the game's double-byte code page.
// A CFont holds no GDI font between calls: each measure or draw creates one from the settings,
// uses it and deletes it. Colours are COLORREF (0x00BBGGRR). Lines end at a single "\n" byte (never
// at the second byte of a double-byte character); carriage returns are ignored.
#pragma once

#include <string>

#include "platform/types.h"

class CFont {
public:
    CFont();
    CFont(const CFont&) = default;
    CFont& operator=(const CFont&) = default;
    virtual ~CFont();

    void SetSize(int height, int width);
    void GetSize(int* height, int* width) const;
    SIZE GetSize() const;  // cx = width, cy = height
    void SetWeight(int weight) { m_Weight = weight; }
    int GetWeight() const { return m_Weight; }
    void SetEscapement(int escapement) { m_Escapement = escapement; }
    int GetEscapement() const { return m_Escapement; }
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    void SetItalic(bool italic) { m_Italic = italic; }
    bool IsItalic() const { return m_Italic; }
    void SetUnderline(bool underline) { m_Underline = underline; }
    bool IsUnderline() const { return m_Underline; }
    void SetStrikeOut(bool strikeOut) { m_StrikeOut = strikeOut; }
    bool IsStrikeOut() const { return m_StrikeOut; }
    void SetLineSpacing(int spacing) { m_LineSpacing = spacing; }
    int GetLineSpacing() const { return m_LineSpacing; }
    void SetColor(COLORREF colour) { m_Color = colour; }
    COLORREF GetColor() const { return m_Color; }
    void SetBackColor(COLORREF colour) { m_BackColor = colour; }
    COLORREF GetBackColor() const { return m_BackColor; }
    void SetTransparent(bool transparent) { m_Transparent = transparent; }
    bool IsTransparent() const { return m_Transparent; }
    void SetFace(const std::string& face) { m_Face = face; }
    std::string GetFace() const { return m_Face; }
    // Faces by number: 0 to 3 are "simhei"; any other number keeps the face.
    void SetFaceType(int type);

    // A GDI font of these settings in the GB2312 character set; the caller deletes it.
    HFONT CreateFontHandle() const;

    // The widest line's width, and the number of lines times (line height + line spacing), the
    // line height being the height of " "; both 0 for an empty text.
    void GetTextExtent(const std::string& text, int* width, int* height) const;
    SIZE GetTextExtent(const std::string& text) const;
    // Draws the lines with TextOutA from (x, y) down, in the colours and background mode of the
    // font, and leaves the DC's font, colours and mode as they were. True, also for an empty text.
    bool DrawText(HDC dc, int x, int y, const std::string& text) const;
    // Draws the lines as DrawText draws them in white, transparent, onto black 24-bit pixels, into
    // an 8-bit plane of width x height bytes (rows pitch apart) that holds one channel of those
    // pixels: the text's coverage. The colours and background mode of the font are not used.
    bool DrawCoverage(BYTE* plane, int pitch, int width, int height, int x, int y, const std::string& text) const;
    // Starts rasterising the text's glyphs in this font ahead, on worker threads, so that the
    // measures and draws that follow do not wait for each in turn; they come out the same. With a
    // drawing font, each character's glyph in it follows its glyph in this one.
    void PrepareGlyphs(const std::string& text, const CFont* drawing = nullptr) const;

private:
    std::string m_Face;
    int m_Width = 0;
    int m_Height = 12;
    int m_Weight = 0;
    int m_Escapement = 0;
    bool m_Italic = false;
    bool m_Underline = false;
    bool m_StrikeOut = false;
    int m_Quality = 4;
    int m_LineSpacing = 0;
    COLORREF m_Color = 0x000000;
    COLORREF m_BackColor = 0xFFFFFF;
    bool m_Transparent = false;
};

// Switches the system's font smoothing on for the life of the game and gives the user's setting
// back at exit. Built by the first CFont.
class CFontSmoothing {
public:
    static CFontSmoothing* GetInstance();
    CFontSmoothing();
    virtual ~CFontSmoothing();

    CFontSmoothing(const CFontSmoothing&) = delete;
    CFontSmoothing& operator=(const CFontSmoothing&) = delete;

private:
    BOOL m_Saved = FALSE;
};
