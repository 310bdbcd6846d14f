/*
 * Keeps the entered text and the composition string in two forms, a byte string for editing and a
 * text object for drawing, and turns window messages into changes of both. An edit in OnMessage
 * changes the string, passes it through SetText and then places the caret, because the caret is
 * measured from characters already laid out. Cursor positions count characters while the strings
 * count bytes of a double-byte code page, so edits convert between the two. Drawing and dirty
 * areas are left to a render list that holds pointers to four member drawables.
 */
#include "ui/text_input.h"

#include <algorithm>
#include <vector>

#include "platform/imm/imm.h"
#include "platform/user/input.h"
#include "runtime/app_manager.h"
#include "runtime/text.h"

namespace {

// Where the system's own composition window would go: far outside every screen, as the field
// draws the composition itself.
constexpr LONG kOffScreen = -268435457;

// Characters of a string of the double-byte code page.
int CharCount(const std::string& s)
{
    // A lead byte takes its trail byte with it, so the three bytes of "a" and one double-byte
    // character count as 2.
    int n = 0;
    for (size_t i = 0; i < s.size(); ++n) i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    return n;
}

// The byte offset of character n: the length for n equal to the count, 0 beyond it.
size_t ByteOffset(const std::string& s, int n)
{
    size_t i = 0;
    int c = 0;
    while (c < n && i < s.size()) {
        i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        ++c;
    }
    // The loop can run out of text before reaching n. Otherwise i is the start of character n:
    // with "a", a double-byte character and "b", n = 2 gives 3. The min below covers a string that
    // ends in a lone lead byte, where i steps one past the end.
    if (c < n) return 0;
    return std::min(i, s.size());
}

// The character index of a byte offset: the count at the end, 0 inside a character.
int CharIndex(const std::string& s, size_t offset)
{
    size_t i = 0;
    int c = 0;
    while (i < offset && i < s.size()) {
        i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
        ++c;
    }
    // In "a" followed by a double-byte character, offset 1 gives 1 and offset 3 gives 2, but
    // offset 2 makes i jump from 1 to 3 and yields 0. An offset past the end gives the full count.
    return i == offset || offset > s.size() ? c : 0;
}

// Asks for the length in bytes first, then reads into a buffer of that size. Zero means no string
// and a negative value is an error code; both give an empty string. The second result is clamped
// as well, so an error there cannot become a huge size.
std::string ReadString(HIMC context, DWORD index)
{
    const LONG length = ImmGetCompositionStringA(context, index, nullptr, 0);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const LONG got = ImmGetCompositionStringA(context, index, buffer.data(), static_cast<DWORD>(length));
    return std::string(buffer.data(), static_cast<size_t>(std::clamp<LONG>(got, 0, length)));
}

}  // namespace

// The render list receives pointers to members, so the object must stay at one address, which the
// deleted copy operations ensure. The line length set here for the entered text is also the byte
// limit applied when a composition ends.
CTextInput::CTextInput() : m_Window(CAppManager::GetHWnd())
{
    m_RenderList.Add(&m_Text, 0);
    m_RenderList.Add(&m_CompositionBox, 1);
    m_RenderList.Add(&m_Composition, 2);
    m_RenderList.Add(&m_Caret, 3);
    m_Text.SetMaxLines(1);
    m_Text.SetLineLength(60);
    m_Text.GetFont()->SetSize(24, 0);
    m_Text.GetFont()->SetColor(0xFFFFFF);
    m_Text.SetStyle(8);
    m_Text.SetPosition(0, 0);
    m_Text.ShowAll();
    m_Composition.SetMaxLines(1);
    m_Composition.SetLineLength(200);
    m_Composition.GetFont()->SetSize(24, 0);
    // COLORREF keeps red in the lowest byte, so this is full red and green with a little blue, a
    // yellow.
    m_Composition.GetFont()->SetColor(0x32FFFF);
    m_Composition.SetStyle(8);
    CAppManager::AddMessageListener(this);
}

// The listener goes first so that no message reaches a half-destroyed field. The list is declared
// before the drawables and therefore outlives them, so it has to drop its pointers here.
CTextInput::~CTextInput()
{
    CAppManager::RemoveMessageListener(this);
    m_RenderList.RemoveAll();
}

// ---- IDrawable ----------------------------------------------------------------------------------

void CTextInput::Update()
{
    if (m_Blinking) {
        const int p = m_BlinkPeriod;
        // With a period of 30, counter values 31 to 60 hide the caret; 61 shows it and restarts at
        // 1. A full cycle is thus 61 updates, 31 visible and 30 hidden.
        if (m_BlinkCounter > 2 * p) {
            m_Caret.SetAlpha(256);
            m_BlinkCounter = 1;
        } else if (m_BlinkCounter > p) {
            m_Caret.SetAlpha(0);
            ++m_BlinkCounter;
        } else {
            ++m_BlinkCounter;
        }
    }
    m_RenderList.Update();
}

void CTextInput::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_RenderList.Draw(target, left, top, right, bottom);
}
void CTextInput::Invalidate() { m_RenderList.Invalidate(); }

void CTextInput::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    // The caret and the box are plain fills that can be rebuilt from the stored colours. The image
    // is null while the caret is released, as after Deactivate.
    if (ISurface* caret = m_Caret.GetImage()) caret->FillAll(m_CaretColor);
    if (m_Composing) {
        if (ISurface* box = m_CompositionBox.GetImage()) box->FillAll(m_CompositionBoxColor);
    }
}

int CTextInput::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CTextInput::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }
void CTextInput::SetClip(int left, int top, int right, int bottom) { m_RenderList.SetClip(left, top, right, bottom); }
RECT* CTextInput::GetClip(RECT* out) { return m_RenderList.GetClip(out); }
bool CTextInput::HasClip() { return m_RenderList.HasClip(); }
bool CTextInput::IsValid() { return m_RenderList.IsValid(); }

void CTextInput::SetPosition(int x, int y) { _SetPosition(x, y); }

void CTextInput::_SetPosition(int x, int y)
{
    // The composition's place is derived from the text's position, so the text moves first.
    m_Text.SetPosition(x, y);
    _PlaceCaret();
    _PlaceComposition();
}

void CTextInput::SetAlpha(int) {}
SIZE CTextInput::GetSize() { return m_Text.GetSize(); }
void CTextInput::GetSize(int* width, int* height) { m_Text.GetSize(width, height); }
POINT CTextInput::GetPosition() { return m_Text.GetPosition(); }
void CTextInput::GetPosition(int* x, int* y) { m_Text.GetPosition(x, y); }
int CTextInput::GetAlpha() { return m_Text.GetAlpha(); }

// ---- Activation, text, caret --------------------------------------------------------------------

bool CTextInput::Activate()
{
    m_Active = true;
    // This must be cleared before the caret is placed, or _PlaceCaret would measure the
    // composition instead of the text.
    m_Composing = false;
    m_CursorLine = 0;
    m_CursorColumn = 0;
    m_CompositionCursor = 0;
    int height = 0;
    m_Text.GetFont()->GetSize(&height, nullptr);
    // The caret is as tall as the font at this moment, so a later font size shows only after
    // another Activate. A new image starts at (0, 0), which is why the caret is placed after it is
    // built.
    if (m_Caret.CreateImage(m_CaretWidth, height, 0, false)) m_Caret.GetImage()->FillAll(m_CaretColor);
    else m_Caret.Release();
    ShowCaret();
    _PlaceCaret();
    HIMC context = ImmGetContext(m_Window);
    // Drops a composition still pending in the input context, so that the field starts without
    // one.
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmSetOpenStatus(context, TRUE);
    const COMPOSITIONFORM form{CFS_FORCE_POSITION, POINT{kOffScreen, kOffScreen}, RECT{0, 0, 0, 0}};
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(m_Window, context);
    return true;
}

void CTextInput::Deactivate()
{
    // Cleared first, so OnMessage ignores any message that cancelling the composition below
    // brings.
    m_Active = false;
    m_Composing = false;
    _ClearComposition();
    m_Caret.Release();
    HIMC context = ImmGetContext(m_Window);
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    // Undoes the off-screen placement made by Activate, giving the system's composition window its
    // default position again.
    const COMPOSITIONFORM form{CFS_DEFAULT, POINT{0, 0}, RECT{0, 0, 0, 0}};
    ImmSetCompositionWindow(context, &form);
    ImmSetOpenStatus(context, FALSE);
    ImmReleaseContext(m_Window, context);
}

// Leaves the cursor where it is and applies no length limit to m_Entered; callers that change the
// length move the cursor afterwards. OnMessage passes m_Entered itself, which makes the last line
// a harmless self-assignment.
void CTextInput::SetText(const std::string& text)
{
    m_Text.SetText(text);
    m_Text.ShowAll();
    m_Entered = text;
}

void CTextInput::ClearText()
{
    m_Text.ClearText();
    m_Entered.clear();
}

void CTextInput::SetCaretColor(COLORREF colour)
{
    m_CaretColor = colour;
    if (ISurface* caret = m_Caret.GetImage()) caret->FillAll(colour);
}

void CTextInput::SetCompositionBoxColor(COLORREF colour)
{
    m_CompositionBoxColor = colour;
    if (m_Composing) {
        if (ISurface* box = m_CompositionBox.GetImage()) box->FillAll(colour);
    }
}

// Changes only the stored position; the caret sprite follows at the next _PlaceCaret.
void CTextInput::SetCursor(int line, int column)
{
    m_CursorLine = line;
    m_CursorColumn = column;
    _Clamp();
}

void CTextInput::ShowCaret()
{
    m_Blinking = true;
    // Restarting the count keeps the caret visible for a whole phase after each handled key,
    // however far the blink had got.
    m_BlinkCounter = 0;
    m_Caret.SetAlpha(256);
    _PlaceCaret();
}

void CTextInput::HideCaret()
{
    // Without this, Update would make the caret visible again at the next turn of the blink.
    m_Blinking = false;
    m_Caret.SetAlpha(0);
}

// Upper bounds are applied before the lower ones, so a text with 0 lines gives line -1 and then 0.
// Callers may therefore step the cursor one too far either way and leave the correction to this
// method.
void CTextInput::_Clamp()
{
    const int lines = m_Text.GetLineCount();
    if (m_CursorLine >= lines) m_CursorLine = lines - 1;
    const int count = m_Text.GetLineCharCount(m_CursorLine);
    if (m_CursorColumn > count) m_CursorColumn = count;
    const int compositionCount = m_Composition.GetLineCharCount(0);
    if (m_CompositionCursor > compositionCount) m_CompositionCursor = compositionCount;
    m_CursorLine = std::max(0, m_CursorLine);
    m_CursorColumn = std::max(0, m_CursorColumn);
    m_CompositionCursor = std::max(0, m_CompositionCursor);
}

void CTextInput::_PlaceCaret()
{
    _Clamp();
    POINT at{0, 0};
    // There are three cases: on a character, its own position; behind the last one, that
    // character's right edge plus the spacing; on an empty line, a position computed from the font
    // height. A last character at x = 100, 12 wide with spacing 1, puts the caret at 113.
    if (!m_Composing) {
        const int count = m_Text.GetLineCharCount(m_CursorLine);
        if (m_CursorColumn < count) {
            m_Text.GetCharPosition(m_CursorLine, m_CursorColumn, &at);
        } else if (count > 0) {
            SIZE size{};
            m_Text.GetCharPosition(m_CursorLine, count - 1, &at);
            m_Text.GetCharSize(m_CursorLine, count - 1, &size);
            at.x += size.cx + m_Text.GetCharSpacing();
        } else {
            int height = 0;
            m_Text.GetFont()->GetSize(&height, nullptr);
            const POINT p = m_Text.GetPosition();
            at = POINT{p.x, p.y + (m_Text.GetLineSpacing() + height) * m_CursorLine - m_Text.GetMargin().cy};
        }
    } else {
        // While composing, the same cases apply to the composition string and its own cursor; an
        // empty string uses the position of the composition object.
        const int count = m_Composition.GetLineCharCount(0);
        if (count == 0) {
            at = m_Composition.GetPosition();
        } else if (m_CompositionCursor < count) {
            m_Composition.GetCharPosition(0, m_CompositionCursor, &at);
        } else {
            SIZE size{};
            m_Composition.GetCharPosition(0, count - 1, &at);
            m_Composition.GetCharSize(0, count - 1, &size);
            at.x += size.cx + m_Composition.GetCharSpacing();
        }
    }
    m_Caret._SetPosition(at.x, at.y);
}

POINT CTextInput::_InsertionPoint()
{
    const int margin = m_Text.GetMargin().cy;
    const int marginX = m_Text.GetMargin().cx;
    const int count = m_Text.GetLineCharCount(m_CursorLine);
    POINT at{0, 0};
    if (m_CursorColumn < count) {
        m_Text.GetCharPosition(m_CursorLine, m_CursorColumn, &at);
    } else if (count > 0) {
        SIZE size{};
        m_Text.GetCharPosition(m_CursorLine, count - 1, &at);
        m_Text.GetCharSize(m_CursorLine, count - 1, &size);
        // Unlike the caret, this takes off the horizontal margin: a last character at x = 100, 12
        // wide, with margin 3 and spacing 1 gives 110.
        at.x += size.cx - marginX + m_Text.GetCharSpacing();
    } else {
        int height = 0;
        m_Text.GetFont()->GetSize(&height, nullptr);
        const POINT p = m_Text.GetPosition();
        at = POINT{p.x, p.y + (m_Text.GetLineSpacing() + height) * m_CursorLine - margin};
    }
    return at;
}

void CTextInput::_PlaceComposition()
{
    _Clamp();
    const POINT at = _InsertionPoint();
    const int margin = m_Text.GetMargin().cy;
    // The box starts one margin above the insertion point and the text object is positioned one
    // margin below it. With y = 50 and margin 3 they go to 47 and 53.
    m_CompositionBox._SetPosition(at.x, at.y - margin);
    m_Composition.SetPosition(at.x, at.y + margin);
}

void CTextInput::_SetComposition(const std::string& text)
{
    m_Composition.SetText(text);
    m_Composition.ShowAll();
    m_CompositionString = text;
    const SIZE size = m_Composition.GetSize();
    const int margin = m_Text.GetMargin().cy;
    // The box is rebuilt for each new string because its size follows the text, with a margin
    // added above and below. A new image has no colour or position yet, so both are set again; if
    // it cannot be created, the string is shown without a box.
    if (m_CompositionBox.CreateImage(size.cx, size.cy + 2 * margin, 0, false)) {
        m_CompositionBox.GetImage()->FillAll(m_CompositionBoxColor);
        const POINT p = m_Composition.GetPosition();
        m_CompositionBox._SetPosition(p.x, p.y - margin);
        m_CompositionBox.SetAlpha(256);
    } else {
        m_CompositionBox.Release();
    }
    _PlaceComposition();
}

void CTextInput::_ClearComposition()
{
    m_CompositionBox.Release();
    m_Composition.ClearText();
    m_CompositionString.clear();
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT CTextInput::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_Active) return 0;
    switch (message) {
    case WM_KEYDOWN: {
        HIMC context = ImmGetContext(window);
        // Characters enter only through the input method, so a key press opens it again if it has
        // been closed.
        if (!ImmGetOpenStatus(context)) ImmSetOpenStatus(context, TRUE);
        ImmReleaseContext(window, context);
        if (m_Composing) return 0;  // the input method takes the key
        const int column = m_CursorColumn;
        switch (LOWORD(wParam)) {
        case VK_BACK:
            ShowCaret();
            if (column == 0) return 1;
            // The difference of the two offsets is the byte width of the character before the
            // cursor. With "a" and a double-byte character and column 2, the offsets are 1 and 3,
            // so two bytes go and no half character remains.
            m_Entered.erase(ByteOffset(m_Entered, column - 1),
                            ByteOffset(m_Entered, column) - ByteOffset(m_Entered, column - 1));
            SetText(m_Entered);
            m_CursorColumn = column - 1;
            _PlaceCaret();
            return 1;
        case VK_LEFT:
            ShowCaret();
            // This may become -1, and the right arrow may go one past the end; _PlaceCaret clamps
            // both.
            m_CursorColumn = column - 1;
            _PlaceCaret();
            return 1;
        case VK_RIGHT:
            ShowCaret();
            m_CursorColumn = column + 1;
            _PlaceCaret();
            return 1;
        case VK_DELETE:
            ShowCaret();
            // Behind the last character there is nothing to delete. The cursor keeps its column,
            // as the following text moves up to it.
            if (column < m_Text.GetLineCharCount(0)) {
                const size_t from = ByteOffset(m_Entered, column);
                m_Entered.erase(from, ByteOffset(m_Entered, column + 1) - from);
                SetText(m_Entered);
            }
            return 1;
        default: return 0;
        }
    }
    case WM_IME_STARTCOMPOSITION:
        m_Composing = true;
        // The previous composition is removed and the empty one moved to the text cursor before
        // the first string arrives.
        m_CompositionCursor = 0;
        _ClearComposition();
        _PlaceComposition();
        return 0;
    case WM_IME_ENDCOMPOSITION: {
        m_Composing = false;
        m_CompositionCursor = 0;
        HIMC context = ImmGetContext(window);
        // A composition that ends without a result gives an empty string here, so nothing is
        // inserted.
        const std::string result = ReadString(context, GCS_RESULTSTR);
        std::string entered = m_Entered;
        entered.insert(ByteOffset(entered, m_CursorColumn), result);
        // The limit is in bytes, and the cut falls at the end of the whole text, not of the
        // inserted part. With a limit of 60, a double-byte character starting at byte 59 would end
        // at 61, so the text is cut to 59 bytes.
        const size_t limit = static_cast<size_t>(std::max(0, m_Text.GetLineLength()));
        if (entered.size() > limit) {
            // Cut before the first character that would end past the line length.
            size_t i = 0;
            while (i < entered.size()) {
                const size_t n = IsLeadByte(static_cast<unsigned char>(entered[i])) ? 2 : 1;
                if (i + n > limit) break;
                i += n;
            }
            entered.resize(i);
        }
        SetText(entered);
        _SetComposition(std::string());
        // Counts the whole result even if part of it was cut off; _PlaceCaret then clamps the
        // cursor to the text that remains.
        m_CursorColumn += CharCount(result);
        _PlaceCaret();
        ImmReleaseContext(window, context);
        return 0;
    }
    case WM_IME_COMPOSITION: {
        bool handled = false;
        HIMC context = ImmGetContext(window);
        // The string is taken before the cursor because one message can carry both, and the cursor
        // offset refers to the new string.
        if (lParam & GCS_COMPSTR) {
            _SetComposition(ReadString(context, GCS_COMPSTR));
            handled = true;
        }
        if (lParam & GCS_CURSORPOS) {
            // The position is used as a byte offset: 2 in a string of two double-byte characters
            // becomes index 1. An error code such as -1 is masked to 65535, past the end of the
            // string, which puts the cursor behind the last character.
            const LONG position = ImmGetCompositionStringA(context, GCS_CURSORPOS, nullptr, 0) & 0xFFFF;
            m_CompositionCursor = CharIndex(m_CompositionString, static_cast<size_t>(position));
            _PlaceCaret();
            handled = true;
        }
        ImmReleaseContext(window, context);
        return handled || (lParam & (GCS_COMPCLAUSE | GCS_COMPREADATTR)) != 0 ? 1 : 0;
    }
    case WM_IME_SETCONTEXT: return 1;
    case WM_IME_NOTIFY:
        // Changing, closing and opening the candidate list give 1 and other notifications 0; the
        // field keeps no state about candidates.
        return wParam == IMN_CHANGECANDIDATE || wParam == IMN_CLOSECANDIDATE || wParam == IMN_OPENCANDIDATE ? 1 : 0;
    default: return 0;
    }
}
