// The message text's records, defaults, overrides, building and layout. The display sequence is
// in message_text_display.cpp.
#include "ui/message_text.h"
#include "ui/message_text_record.h"

#include <algorithm>

#include "runtime/text.h"

namespace {

// The dashes of each code page that a run of dashes joins. In the Japanese code page they are its
// box-drawing horizontal line and its horizontal bar; in the game's code page the same two
// characters (U+2500, U+2015) and its common dash (U+2014). The Japanese pairs are two ordinary
// characters in the game's code page and must not join there.
struct DashTable {
    // The page a row belongs to; IsDashCharacter skips rows of other pages, so the same two bytes
    // can be a dash under one page and not under another.
    int codePage;
    // Two-byte characters, padded with null up to four.
    const char* dashes[4];
};

constexpr DashTable kDashTables[] = {
    {932, {"\x84\x9F", "\x81\x5C", nullptr, nullptr}},
    {936, {"\xA9\xA4", "\xA8\x44", "\xA1\xAA", nullptr}},
};

// Bits of COverride::flags. A set bit means the stored value replaces the default, so 0 can be a
// real override; a clear bit lets the default through.
constexpr int kOverrideFont = 0x001;
constexpr int kOverrideAppear = 0x002;
constexpr int kOverrideDisappear = 0x004;
constexpr int kOverrideStyle = 0x010;
constexpr int kOverrideShadowOffset = 0x020;
constexpr int kOverrideShadowColor = 0x040;
constexpr int kOverrideShadowAlpha = 0x080;
constexpr int kOverrideShowWait = 0x100;
constexpr int kOverrideHideWait = 0x200;

// The joined forms of a dash exist only for the full-outline styles 6 to 8: the first of a run is
// drawn without its right outline, the inner ones with top and bottom only, the last without its
// left one.
constexpr int kJoinFirst = 1400;
// The three offsets are added to 6, the lowest full-outline style, so a run of three dashes is
// rendered with 1406, 1606 and 1306.
constexpr int kJoinInner = 1600;
constexpr int kJoinLast = 1300;

}  // namespace

// Compares raw bytes, so a one-byte character is never a dash, and neither is anything under a
// code page that has no row.
bool IsDashCharacter(int codePage, const std::string& character)
{
    if (character.size() != 2) return false;
    for (const DashTable& table : kDashTables) {
        if (table.codePage != codePage) continue;
        for (const char* dash : table.dashes)
            if (dash != nullptr && character == dash) return true;
    }
    return false;
}

// What one character is to have in place of the defaults. It is found by line and character
// column, and only the fields whose bit is set in flags are read.
struct CMessageText::COverride {
    int line = 0;
    int column = 0;
    int flags = 0;
    CFont font;
    int appearType = 0;
    int appearSpeed = 0;
    int disappearType = 0;
    int disappearSpeed = 0;
    int style = 0;
    int shadowX = 0;
    int shadowY = 0;
    COLORREF shadowColor = 0;
    int shadowAlpha = 0;
    int showWait = 0;
    int hideWait = 0;
};

CMessageText::CMessageText() = default;

CMessageText::~CMessageText()
{
    // Runs while all members are still alive: it hides the text and empties the render list before
    // the records go.
    ClearText();
    m_Overrides.clear();
}

// ---- IDrawable ----------------------------------------------------------------------------------

void CMessageText::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    // Draws through the render list alone. m_Chars is not looked at, so having a record does not
    // by itself put a character on the surface.
    m_RenderList.Draw(target, left, top, right, bottom);
}
void CMessageText::Invalidate() { m_RenderList.Invalidate(); }
void CMessageText::InvalidateAll() { m_RenderList.InvalidateAll(); }
int CMessageText::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CMessageText::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }
void CMessageText::SetClip(int left, int top, int right, int bottom) { m_RenderList.SetClip(left, top, right, bottom); }
RECT* CMessageText::GetClip(RECT* out) { return m_RenderList.GetClip(out); }
// Answers false even after SetClip; _HasClip is the one that asks the render list.
bool CMessageText::HasClip() { return false; }
bool CMessageText::IsValid() { return m_RenderList.IsValid(); }
bool CMessageText::_HasClip() { return m_RenderList.HasClip(); }

// ---- Position, alpha, size ----------------------------------------------------------------------

void CMessageText::SetPosition(int x, int y) { _SetPosition(x, y); }

void CMessageText::_SetPosition(int x, int y)
{
    m_X = x;
    m_Y = y;
    // The records hold positions relative to the text's origin, so a move only places the sprites
    // again and needs no new layout.
    for (auto& record : m_Chars) _PlaceSprites(*record);
}

void CMessageText::SetAlpha(int alpha)
{
    // Kept as well as passed on, because characters built later and glyphs joined later take their
    // alpha from here.
    m_Alpha = alpha;
    for (auto& record : m_Chars) {
        record->plain.SetAlpha(alpha);
        if (record->appear) record->appear->SetAlpha(alpha);
        if (record->disappear) record->disappear->SetAlpha(alpha);
    }
}

// Takes the farthest right and bottom edges of the plain sprites, which stand in absolute
// coordinates, and subtracts the text's position. With the text at x 100 and the last sprite at
// 160, 24 wide, the edge is 184 and the width 84.
SIZE CMessageText::GetSize()
{
    int right = 0, bottom = 0;
    for (auto& record : m_Chars) {
        int x = 0, y = 0, w = 0, h = 0;
        record->plain.GetPosition(&x, &y);
        record->plain.GetSize(&w, &h);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
    return SIZE{right - m_X, bottom - m_Y};
}

void CMessageText::GetSize(int* width, int* height)
{
    const SIZE size = GetSize();
    if (width != nullptr) *width = size.cx;
    if (height != nullptr) *height = size.cy;
}

POINT CMessageText::GetPosition() { return POINT{m_X, m_Y}; }

void CMessageText::GetPosition(int* x, int* y)
{
    if (x != nullptr) *x = m_X;
    if (y != nullptr) *y = m_Y;
}

int CMessageText::GetAlpha() { return m_Alpha; }

// ---- Defaults -----------------------------------------------------------------------------------

void CMessageText::SetStyle(int style) { m_Style = style; }
// Like the style, shadow, wait and fade defaults, this is read when a character is built.
// Characters already standing keep what they were built with, and only later text takes the new
// value.
void CMessageText::SetGlyphDepth(int bpp) { m_GlyphDepth = bpp; }
void CMessageText::SetShadowOffset(int x, int y)
{
    m_ShadowOffsetX = x;
    m_ShadowOffsetY = y;
}
void CMessageText::SetShadowColor(COLORREF colour) { m_ShadowColor = colour; }
void CMessageText::SetShadowAlpha(int alpha) { m_ShadowAlpha = alpha; }
void CMessageText::SetCharSpacing(int spacing) { m_CharSpacing = spacing; }
// Read by _Layout, which places the whole text, so after an AppendText it also moves lines that
// were already there.
void CMessageText::SetLineSpacing(int spacing) { m_LineSpacing = spacing; }
// Counted in bytes, so a two-byte character uses up two of them.
void CMessageText::SetLineLength(int bytes) { m_LineLength = bytes; }
void CMessageText::SetMaxLines(int lines) { m_MaxLines = lines; }
void CMessageText::SetAppearType(int type) { m_AppearType = type; }
void CMessageText::SetDisappearType(int type) { m_DisappearType = type; }
void CMessageText::SetAppearSpeed(int frames) { m_AppearSpeed = frames; }
void CMessageText::SetDisappearSpeed(int frames) { m_DisappearSpeed = frames; }
void CMessageText::SetShowWait(int frames) { m_ShowWait = frames; }
void CMessageText::SetHideWait(int frames) { m_HideWait = frames; }
int CMessageText::GetCharSpacing() { return m_CharSpacing; }
int CMessageText::GetLineSpacing() { return m_LineSpacing; }
int CMessageText::GetLineLength() { return m_LineLength; }
int CMessageText::GetMaxLines() { return m_MaxLines; }

// Goes by the default style only. A character with a style override can have another margin, which
// GetCharMargin gives.
SIZE CMessageText::GetMargin()
{
    if (m_Style >= 3 && m_Style <= 5) return SIZE{m_ShadowOffsetX, m_ShadowOffsetY};
    if (m_Style >= 6 && m_Style <= 8) return SIZE{2, 2};
    return SIZE{0, 0};
}

void CMessageText::GetMargin(int* x, int* y)
{
    const SIZE margin = GetMargin();
    if (x != nullptr) *x = margin.cx;
    if (y != nullptr) *y = margin.cy;
}

// Hands out the default font itself, not a copy. A change made through it reaches the characters
// built afterwards, since each glyph gets its own copy of the font.
CFont* CMessageText::GetFont() { return &m_Font; }

// ---- Overrides ----------------------------------------------------------------------------------

void CMessageText::ClearOverrides() { m_Overrides.clear(); }

// The column counts characters, not bytes, just as _Walk passes it to the build step.
const CMessageText::COverride* CMessageText::_FindOverride(int line, int column) const
{
    for (const auto& o : m_Overrides)
        if (o->line == line && o->column == column) return o.get();
    return nullptr;
}

// Returns the one override of this place, making it with no flags set if there is none. Several
// setters for the same character therefore add up, and repeating one replaces its earlier value.
CMessageText::COverride& CMessageText::_OverrideAt(int line, int column)
{
    for (auto& o : m_Overrides)
        if (o->line == line && o->column == column) return *o;
    m_Overrides.push_back(std::make_unique<COverride>());
    m_Overrides.back()->line = line;
    m_Overrides.back()->column = column;
    return *m_Overrides.back();
}

void CMessageText::SetCharFont(int line, int column, const CFont& font)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideFont;
    o.font = font;
}

void CMessageText::SetCharStyle(int line, int column, int style)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideStyle;
    o.style = style;
}

void CMessageText::SetCharShadowOffset(int line, int column, int x, int y)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideShadowOffset;
    o.shadowX = x;
    o.shadowY = y;
}

void CMessageText::SetCharShadowColor(int line, int column, COLORREF colour)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideShadowColor;
    o.shadowColor = colour;
}

void CMessageText::SetCharShadowAlpha(int line, int column, int alpha)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideShadowAlpha;
    o.shadowAlpha = alpha;
}

// Type and speed share one flag, so an override replaces both and neither falls back to its
// default alone.
void CMessageText::SetCharAppear(int line, int column, int type, int speed)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideAppear;
    o.appearType = type;
    o.appearSpeed = speed;
}

void CMessageText::SetCharDisappear(int line, int column, int type, int speed)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideDisappear;
    o.disappearType = type;
    o.disappearSpeed = speed;
}

void CMessageText::SetCharShowWait(int line, int column, int frames)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideShowWait;
    o.showWait = frames;
}

void CMessageText::SetCharHideWait(int line, int column, int frames)
{
    COverride& o = _OverrideAt(line, column);
    o.flags |= kOverrideHideWait;
    o.hideWait = frames;
}

// ---- Building -----------------------------------------------------------------------------------

template <class Build>
int CMessageText::_Walk(const std::string& text, int line, int byteColumn, int charColumn, Build build) const
{
    // Counts the breaks since the last character built. AppendText needs them because a break
    // leaves no record behind.
    int trailing = 0;
    size_t i = 0;
    while (i < text.size()) {
        bool wrapped = false;
        // The limit is tested before a character is placed, not after. With a limit of 5 and 4
        // bytes used, a two-byte character still goes on this line and makes it 6 bytes long.
        if (byteColumn >= m_LineLength) {
            ++line;
            byteColumn = 0;
            charColumn = 0;
            // The rest of the text is dropped once the line limit is reached.
            if (line >= m_MaxLines) break;
            wrapped = true;
        }
        // As a plain char, a byte from 0x80 up could be negative and would not compare as a lead
        // byte.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++trailing;
            ++i;
            // A break where the line has just wrapped is taken by the wrap.
            if (!wrapped) {
                ++line;
                if (line >= m_MaxLines) break;
                byteColumn = 0;
                charColumn = 0;
            }
            continue;
        }
        const size_t length = IsLeadByte(c) ? 2 : 1;
        if (i + length > text.size()) break;  // a lead byte without its trail byte
        build(text.substr(i, length), line, charColumn);
        trailing = 0;
        i += length;
        // A two-byte character moves the byte column by two but the character column by one.
        // Wrapping uses the first, overrides and queries the second.
        byteColumn += static_cast<int>(length);
        ++charColumn;
    }
    return trailing;
}

// Makes the record of one character: each property comes from the override if its flag is set and
// otherwise from the default, then the glyph is rendered and handed to the sprites. The position
// is left to _Layout, which needs the finished line heights.
void CMessageText::_BuildChar(const std::string& character, int line, int column, std::vector<int>& lineHeights)
{
    const COverride* o = _FindOverride(line, column);
    auto has = [o](int flag) { return o != nullptr && (o->flags & flag) != 0; };
    // The sprites are given the address of the glyph inside the record. The record lives on the
    // heap, so that address holds when m_Chars grows.
    auto record = std::make_unique<CCharRecord>();
    CCharRecord& r = *record;
    r.text = character;
    r.line = line;
    r.column = column;
    *r.glyph.GetFont() = has(kOverrideFont) ? o->font : m_Font;
    if (has(kOverrideShadowOffset)) r.glyph.SetShadowOffset(o->shadowX, o->shadowY);
    else r.glyph.SetShadowOffset(m_ShadowOffsetX, m_ShadowOffsetY);
    r.glyph.SetShadowColor(has(kOverrideShadowColor) ? o->shadowColor : m_ShadowColor);
    r.glyph.SetShadowAlpha(has(kOverrideShadowAlpha) ? o->shadowAlpha : m_ShadowAlpha);
    r.showWait = has(kOverrideShowWait) ? o->showWait : m_ShowWait;
    r.hideWait = has(kOverrideHideWait) ? o->hideWait : m_HideWait;
    r.style = has(kOverrideStyle) ? o->style : m_Style;
    // style is what was asked for and renderedStyle what the glyph now shows. _JoinDashes changes
    // only the second, so a dash can return to its own style.
    r.renderedStyle = r.style;
    r.depth = m_GlyphDepth;
    // A style that is no style leaves the glyph empty: it draws nothing and takes no room.
    r.glyph.Render(character, r.style, m_GlyphDepth, false);

    // Follows Render, because a sprite takes the glyph's size when the image is set.
    r.plain.SetImage(&r.glyph);
    r.plain.SetAlpha(m_Alpha);
    const int appearType = has(kOverrideAppear) ? o->appearType : m_AppearType;
    const int appearSpeed = has(kOverrideAppear) ? o->appearSpeed : m_AppearSpeed;
    const int disappearType = has(kOverrideDisappear) ? o->disappearType : m_DisappearType;
    const int disappearSpeed = has(kOverrideDisappear) ? o->disappearSpeed : m_DisappearSpeed;
    // There may be no sprite for a type. The pointer is then null, which is tested wherever the
    // fade sprites are used here.
    r.appear.reset(CreateFadeSprite(appearType));
    r.disappear.reset(CreateFadeSprite(disappearType));
    for (auto [sprite, speed] : {std::pair{r.appear.get(), appearSpeed}, std::pair{r.disappear.get(), disappearSpeed}}) {
        if (sprite == nullptr) continue;
        sprite->SetImage(&r.glyph);
        sprite->SetSpeed(speed);
        sprite->SetAlpha(m_Alpha);
    }
    int w = 0, h = 0, mx = 0, my = 0;
    r.glyph.GetDimensions(&w, &h);
    r.glyph.GetMargin(&mx, &my);
    // The margin does not count towards the line: a glyph 26 high with a margin of 2 asks for 24.
    // The tallest character sets the height of its line.
    if (line >= 0 && line < static_cast<int>(lineHeights.size()))
        lineHeights[line] = std::max(lineHeights[line], h - my);
    m_Chars.push_back(std::move(record));
}

// Gathers the characters that use the defaults alone and passes them to PrepareGlyphs in one call,
// ahead of the building. It must start from the same line and columns as the building walk, or
// overrides would be looked up at the wrong places.
void CMessageText::_PrepareGlyphs(const std::string& text, int line, int byteColumn, int charColumn)
{
    std::vector<std::string> characters;
    _Walk(text, line, byteColumn, charColumn, [&](const std::string& character, int l, int c) {
        // Any override excludes the character, even one that changes only a wait.
        if (_FindOverride(l, c) == nullptr) characters.push_back(character);
    });
    if (characters.empty()) return;
    CTextSurface glyph;
    glyph.SetAutoRestore(false);
    *glyph.GetFont() = m_Font;
    // The settings must match those _BuildChar gives a character without overrides.
    glyph.SetShadowOffset(m_ShadowOffsetX, m_ShadowOffsetY);
    glyph.SetShadowColor(m_ShadowColor);
    glyph.SetShadowAlpha(m_ShadowAlpha);
    glyph.PrepareGlyphs(characters, m_Style, m_GlyphDepth);
}

// Finds each run of dashes on a line and gives each dash the form for its place in the run. If a
// dash is appended to a run of two, the old last one goes from 1306 to 1606 and the new one
// becomes 1306.
void CMessageText::_JoinDashes()
{
    // Every dash is set to its place in its run each time, so that a text extended by AppendText
    // joins a run that it continues and a dash alone keeps its own style.
    auto apply = [this](CCharRecord& r, int style, int depth, int extraAdvance) {
        r.extraAdvance = extraAdvance;
        // A glyph that already shows this form is not rendered again, so runs that an append
        // leaves unchanged cost nothing here.
        if (r.renderedStyle == style) return;
        int w0 = 0, h0 = 0;
        r.glyph.GetDimensions(&w0, &h0);
        r.glyph.Render(r.text, style, depth, false);
        r.renderedStyle = style;
        int w = 0, h = 0;
        r.glyph.GetDimensions(&w, &h);
        // At the same size the sprites are left alone; they already refer to this glyph.
        if (w == w0 && h == h0) return;
        // A glyph of another size: the sprites take its new size.
        r.plain.SetImage(&r.glyph);
        r.plain.SetAlpha(m_Alpha);
        for (CFadeSprite* sprite : {r.appear.get(), r.disappear.get()}) {
            if (sprite == nullptr) continue;
            sprite->SetImage(&r.glyph);
            sprite->SetAlpha(m_Alpha);
        }
    };
    const size_t n = m_Chars.size();
    size_t i = 0;
    while (i < n) {
        if (!IsDashCharacter(kMessageTextCodePage, m_Chars[i]->text)) {
            ++i;
            continue;
        }
        size_t last = i;
        // A run ends with its line, so dashes that wrap start a new run on the next one.
        while (last + 1 < n && m_Chars[last + 1]->line == m_Chars[i]->line &&
               IsDashCharacter(kMessageTextCodePage, m_Chars[last + 1]->text))
            ++last;
        for (size_t k = i; k <= last; ++k) {
            CCharRecord& r = *m_Chars[k];
            // Rounds down to a group of three: styles 6, 7 and 8 give 6, while 5 gives 3 and is
            // not joined.
            const int d = r.style - r.style % 3;
            // Only the full-outline styles have joined forms; other dashes stay as built.
            if (last == i || d != 6) {
                apply(r, r.style, r.depth, 0);
            } else if (k == i) {
                // The -2 draws the following dash two pixels to the left when laid out. The last
                // dash has 0, so the character after the run keeps its normal distance.
                apply(r, d + kJoinFirst, 0, -2);
            } else if (k == last) {
                apply(r, d + kJoinLast, 0, 0);
            } else {
                apply(r, d + kJoinInner, 0, -2);
            }
        }
        i = last + 1;
    }
}

// The plain sprite and both fade sprites share one place, so the character does not jump when
// another of them is shown.
void CMessageText::_PlaceSprites(CCharRecord& r)
{
    const int x = m_X + r.x, y = m_Y + r.y;
    r.plain.SetPosition(x, y);
    if (r.appear) r.appear->SetPosition(x, y);
    if (r.disappear) r.disappear->SetPosition(x, y);
}

// Places the characters from left to right and line by line, relying on m_Chars being in text
// order. It starts from the origin each time, so it can be run again after an append.
void CMessageText::_Layout(const std::vector<int>& lineHeights)
{
    auto heightOf = [&](int line) {
        return line >= 0 && line < static_cast<int>(lineHeights.size()) ? lineHeights[line] : 0;
    };
    int x = 0, y = 0, previousLine = 0;
    for (auto& record : m_Chars) {
        CCharRecord& r = *record;
        if (r.line != previousLine) {
            y += heightOf(previousLine) + m_LineSpacing;
            x = 0;
            previousLine = r.line;
        }
        int w = 0, h = 0, mx = 0, my = 0;
        r.glyph.GetDimensions(&w, &h);
        r.glyph.GetMargin(&mx, &my);
        r.x = x;
        // The glyph's bottom edge sits on the line's bottom.
        r.y = y + heightOf(r.line) - h;
        _PlaceSprites(r);
        // The margin is taken off the advance, so the outline or shadow of one character reaches
        // under the next: a glyph 26 wide with a margin of 2 moves x by 24.
        x += r.extraAdvance + w - mx;
    }
}

// The render list is emptied first, while the sprites owned by the records still exist.
void CMessageText::_DeleteChars()
{
    m_RenderList.RemoveAll();
    m_Chars.clear();
}

void CMessageText::ClearText()
{
    HideAll();
    _DeleteChars();
    ClearOverrides();
    m_TrailingBreaks = 0;
    m_Text.clear();
}

void CMessageText::SetText(const std::string& text)
{
    // Breaks are handled as '\n' alone, so "\r\n" counts as one break.
    const std::string copy = RemoveCarriageReturns(text);
    HideAll();
    _DeleteChars();
    if (m_MaxLines <= 0) return;
    // A text reaches no further than one line per byte: a line limit far above that (or the
    // largest int) allocates nothing for lines that cannot be reached.
    std::vector<int> lineHeights(std::min(static_cast<size_t>(m_MaxLines), copy.size() + 1), 0);
    // Keeps the text as given, carriage returns included; the characters come from the copy.
    m_Text = text;
    m_TrailingBreaks = 0;
    _PrepareGlyphs(copy, 0, 0, 0);
    m_TrailingBreaks = _Walk(copy, 0, 0, 0, [&](const std::string& character, int line, int column) {
        _BuildChar(character, line, column, lineHeights);
    });
    // Joining changes glyph sizes and advances, so it must precede the layout. The overrides go
    // last, since both walks above look them up.
    _JoinDashes();
    _Layout(lineHeights);
    ClearOverrides();
}

// Builds only the new characters, from the place where the text ended, then joins and lays out the
// whole text again.
void CMessageText::AppendText(const std::string& text)
{
    const std::string copy = RemoveCarriageReturns(text);
    HideAll();
    if (m_MaxLines <= 0) return;
    const int lines = GetLineCount();
    int line = 0, byteColumn = 0, charColumn = 0;
    if (m_TrailingBreaks > 0) {
        line = std::max(0, lines + m_TrailingBreaks - 1);
    } else if (lines > 0) {
        line = lines - 1;
        // Without a trailing break the last line goes on, and the wrap must count the bytes
        // already on it.
        byteColumn = GetLineByteCount(line);
        charColumn = GetLineCharCount(line);
    }
    // The heights must cover the standing lines even if the line limit has since been lowered.
    // With 3 lines, 5 new bytes and a limit of 4 there are 4 entries; with a limit of 2 there are
    // 3.
    const size_t reach = static_cast<size_t>(std::max(lines, line + 1)) + copy.size() + 1;
    std::vector<int> lineHeights(std::min(static_cast<size_t>(std::max({m_MaxLines, lines, line + 1})), reach), 0);
    // Line heights are not kept between calls, so they are measured again from the standing
    // glyphs; a new character may then raise the last line.
    for (auto& record : m_Chars) {
        int w = 0, h = 0, mx = 0, my = 0;
        record->glyph.GetDimensions(&w, &h);
        record->glyph.GetMargin(&mx, &my);
        if (record->line >= 0 && record->line < static_cast<int>(lineHeights.size()))
            lineHeights[record->line] = std::max(lineHeights[record->line], h - my);
    }
    m_Text += text;
    // Trailing breaks can already lie past the last allowed line. Nothing is built then.
    if (line < m_MaxLines) {
        const int previousTrailing = m_TrailingBreaks;
        bool built = false;
        _PrepareGlyphs(copy, line, byteColumn, charColumn);
        const int trailing = _Walk(copy, line, byteColumn, charColumn, [&](const std::string& character, int l, int c) {
            _BuildChar(character, l, c, lineHeights);
            built = true;
        });
        // If only breaks were added, they join the earlier ones: "AB\n" followed by "\n" gives 2.
        // Once a character is built, only the breaks after it count.
        m_TrailingBreaks = built ? trailing : previousTrailing + trailing;
    }
    _JoinDashes();
    _Layout(lineHeights);
    ClearOverrides();
}

// Walks the text as SetText does but builds nothing, so it gives the line and column under which
// an override for each character must be set.
std::vector<CMessageText::SplitChar> CMessageText::SplitText(const std::string& text) const
{
    std::vector<SplitChar> out;
    if (m_MaxLines <= 0) return out;
    _Walk(RemoveCarriageReturns(text), 0, 0, 0,
          [&](const std::string& character, int line, int column) { out.push_back(SplitChar{character, line, column}); });
    return out;
}

// ---- Queries ------------------------------------------------------------------------------------

CMessageText::CCharRecord* CMessageText::_CharAt(int line, int index)
{
    // The index counts the characters of that line in text order, from 0; an index past its end
    // also gives null.
    if (index < 0) return nullptr;
    int seen = 0;
    for (auto& record : m_Chars) {
        if (record->line != line) continue;
        if (seen++ == index) return record.get();
    }
    return nullptr;
}

// The position includes the text's own. As in the queries below, a missing character gives false
// and a zero or empty result, and the output pointer may be null.
bool CMessageText::GetCharPosition(int line, int index, POINT* point)
{
    CCharRecord* r = _CharAt(line, index);
    if (point != nullptr) *point = r != nullptr ? POINT{m_X + r->x, m_Y + r->y} : POINT{0, 0};
    return r != nullptr;
}

bool CMessageText::GetCharSize(int line, int index, SIZE* size)
{
    CCharRecord* r = _CharAt(line, index);
    if (size != nullptr) *size = r != nullptr ? r->glyph.GetSize() : SIZE{0, 0};
    return r != nullptr;
}

bool CMessageText::GetCharMargin(int line, int index, POINT* point)
{
    CCharRecord* r = _CharAt(line, index);
    if (point != nullptr) {
        // Asks the character's own glyph, so a style or shadow override is taken into account.
        const SIZE margin = r != nullptr ? r->glyph.GetMargin() : SIZE{0, 0};
        *point = POINT{margin.cx, margin.cy};
    }
    return r != nullptr;
}

bool CMessageText::GetCharText(int line, int index, std::string* text)
{
    CCharRecord* r = _CharAt(line, index);
    if (text != nullptr) *text = r != nullptr ? r->text : std::string();
    return r != nullptr;
}

// The highest line holding a character, plus one. Empty lines in between count but trailing breaks
// do not: "A\n\nB" gives 3 and "A\n\n" gives 1, which is why AppendText adds the breaks itself.
int CMessageText::GetLineCount()
{
    int count = 0;
    for (auto& record : m_Chars) count = std::max(count, record->line + 1);
    return count;
}

int CMessageText::GetLineCharCount(int line)
{
    int count = 0;
    for (auto& record : m_Chars) count += record->line == line ? 1 : 0;
    return count;
}

// In the unit of the line length, so AppendText can resume the wrap from it; a line without
// characters gives 0.
int CMessageText::GetLineByteCount(int line)
{
    int count = 0;
    for (auto& record : m_Chars) count += record->line == line ? static_cast<int>(record->text.size()) : 0;
    return count;
}

bool CMessageText::IsActive() { return m_State != kIdle; }
// Narrower than IsActive, which is true in any state but kIdle.
bool CMessageText::IsAnimating() { return m_State == kShowing || m_State == kHiding; }
bool CMessageText::IsShowing() { return m_State == kShowing; }
bool CMessageText::IsHiding() { return m_State == kHiding; }
