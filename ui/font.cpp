/*
 * Measures and draws multi-line text with GDI fonts built from the stored settings for each call.
 * Every path strips carriage returns, splits the text with ForEachLine and moves down by the same
 * advance, so measured heights match drawn lines. DrawText writes to a device context and leaves
 * its state as found, while DrawCoverage writes to a byte plane. The first CFont also creates the
 * object that switches system font smoothing on.
 */
#include "ui/font.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "runtime/lock.h"
#include "runtime/text.h"

namespace {

constexpr char kDefaultFace[] = "simhei";

// Calls line(start, length) for each line of text (carriage returns already removed); a text that
// ends in a line break has an empty last line.
template <class Line>
void ForEachLine(const std::string& text, Line line)
{
    // For "ab\ncd" the calls are line(0, 2) and line(3, 2).
    size_t start = 0, i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            // Skips the second byte unread, so a value there that equals a line break or another
            // lead byte isn't misread.
            i += 2;
        } else if (c == '\n') {
            line(start, i - start);
            start = ++i;
        } else {
            ++i;
        }
    }
    // A text that ends in a lone lead byte leaves i one past the end, hence the min.
    line(start, std::min(i, text.size()) - start);
}

// Measures the font currently selected into dc, so the caller selects its font first.
int LineHeight(HDC dc)
{
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, " ", 1, &size);
    return size.cy;
}

}  // namespace

CFont::CFont() : m_Face(kDefaultFace) { CFontSmoothing::GetInstance(); }

CFont::~CFont() = default;

void CFont::SetSize(int height, int width)
{
    m_Height = height;
    m_Width = width;
}

void CFont::GetSize(int* height, int* width) const
{
    if (height != nullptr) *height = m_Height;
    if (width != nullptr) *width = m_Width;
}

SIZE CFont::GetSize() const { return SIZE{m_Width, m_Height}; }

void CFont::SetFaceType(int type)
{
    if (type >= 0 && type <= 3) m_Face = kDefaultFace;
}

HFONT CFont::CreateFontHandle() const
{
    // The escapement is passed twice, as the angle of the line and of each character, so
    // characters turn with their baseline. A width of 0 lets GDI pick one that suits the height.
    return CreateFontA(m_Height, m_Width, m_Escapement, m_Escapement, m_Weight, m_Italic, m_Underline, m_StrikeOut,
                       GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, static_cast<DWORD>(m_Quality),
                       DEFAULT_PITCH, m_Face.c_str());
}

void CFont::GetTextExtent(const std::string& text, int* width, int* height) const
{
    int w = 0, h = 0;
    if (!text.empty()) {
        const std::string lines = RemoveCarriageReturns(text);
        HDC screen = ::GetDC(nullptr);
        HFONT font = CreateFontHandle();
        HGDIOBJ previous = SelectObject(screen, font);
        // The spacing is counted after every line, the last included: two lines of height 12 with
        // spacing 2 measure 28.
        const int advance = LineHeight(screen) + m_LineSpacing;
        ForEachLine(lines, [&](size_t start, size_t length) {
            SIZE size{0, 0};
            GetTextExtentPoint32A(screen, lines.data() + start, static_cast<int>(length), &size);
            w = std::max<int>(w, size.cx);
            h += advance;
        });
        // The old font goes back first, since GDI doesn't delete an object that is still selected
        // into a device context.
        SelectObject(screen, previous);
        DeleteObject(font);
        ::ReleaseDC(nullptr, screen);
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

SIZE CFont::GetTextExtent(const std::string& text) const
{
    int w = 0, h = 0;
    GetTextExtent(text, &w, &h);
    return SIZE{w, h};
}

bool CFont::DrawText(HDC dc, int x, int y, const std::string& text) const
{
    if (text.empty()) return true;
    const std::string lines = RemoveCarriageReturns(text);
    HFONT font = CreateFontHandle();
    // Each previous value is kept for the restore at the end, as the device context belongs to the
    // caller.
    HGDIOBJ previousFont = SelectObject(dc, font);
    const COLORREF previousColor = SetTextColor(dc, m_Color);
    const COLORREF previousBack = SetBkColor(dc, m_BackColor);
    const int previousMode = SetBkMode(dc, m_Transparent ? TRANSPARENT : OPAQUE);
    const int advance = LineHeight(dc) + m_LineSpacing;
    int lineY = y;
    ForEachLine(lines, [&](size_t start, size_t length) {
        TextOutA(dc, x, lineY, lines.data() + start, static_cast<int>(length));
        lineY += advance;
    });
    SetBkMode(dc, previousMode);
    SetBkColor(dc, previousBack);
    SetTextColor(dc, previousColor);
    SelectObject(dc, previousFont);
    DeleteObject(font);
    return true;
}

bool CFont::DrawCoverage(BYTE* plane, int pitch, int width, int height, int x, int y, const std::string& text) const
{
    if (text.empty()) return true;
    const std::string lines = RemoveCarriageReturns(text);
    HFONT font = CreateFontHandle();
    // The screen context serves only to measure the line height, which keeps the line positions
    // equal to those of DrawText.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    const int advance = LineHeight(screen) + m_LineSpacing;
    SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    int lineY = y;
    ForEachLine(lines, [&](size_t start, size_t length) {
        // The whole plane is passed with each line, so x and lineY are positions in the plane.
        DrawTextCoverageA(font, x, lineY, lines.data() + start, static_cast<int>(length), plane, pitch, width, height);
        lineY += advance;
    });
    DeleteObject(font);
    return true;
}

void CFont::PrepareGlyphs(const std::string& text, const CFont* drawing) const
{
    if (text.empty()) return;
    // This font comes first and the drawing font second, the order in which each character's
    // glyphs are prepared.
    HFONT fonts[2] = {CreateFontHandle(), drawing != nullptr ? drawing->CreateFontHandle() : nullptr};
    // Without a drawing font the null second entry is neither passed on nor deleted.
    const int count = drawing != nullptr ? 2 : 1;
    PrepareTextGlyphsA(fonts, count, text.data(), static_cast<int>(text.size()));
    for (int i = 0; i < count; ++i) DeleteObject(fonts[i]);
}

CFontSmoothing* CFontSmoothing::GetInstance() { return CLazySingleton<CFontSmoothing>::GetInstance(); }

CFontSmoothing::CFontSmoothing()
{
    // The setting is read before it is changed; the other way round, the destructor would put back
    // the value set here. The last argument of 0 keeps the change out of the user's stored
    // profile.
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &m_Saved, 0);
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
}

// The saved value travels in the second argument, where this action expects the on or off state.
CFontSmoothing::~CFontSmoothing() { SystemParametersInfoA(SPI_SETFONTSMOOTHING, m_Saved, nullptr, 0); }
