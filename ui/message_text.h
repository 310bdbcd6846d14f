// The typewriter text of the game: a drawable that splits a double-byte string into characters,
// renders each into a glyph of its own, lays the glyphs out in lines (wrapped at a line length in
// bytes, a two-byte character counting 2, and cut at a number of lines), and shows and hides them
// one by one with per-character appear and disappear effects. Layout, style, waits and effects
// have defaults for the whole text and can be overridden for single positions (line, column in
// characters) before the next SetText.
//
// Display states: idle (nothing drawn) --StartShow--> showing --every appear effect done, or
// ShowAll--> shown --StartHide--> hiding --every disappear effect done, or HideAll--> idle.
// HideAll, SetText, AppendText and ClearText go to idle from any state; ShowAll to shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/compose/render_list.h"
#include "ui/fade_sprite.h"
#include "ui/font.h"
#include "ui/sprite.h"
#include "ui/text_surface.h"

// The code page of the game's text, whose dash characters join into one line.
inline constexpr int kMessageTextCodePage = 936;

// Whether a one- or two-byte character is a dash of the code page: its horizontal lines and bars,
// which a run of dashes draws as one unbroken line.
bool IsDashCharacter(int codePage, const std::string& character);

class CMessageText : public IDrawable {
public:
    // One character of a split text: its bytes, line and character column.
    struct SplitChar {
        std::string text;
        int line;
        int column;
    };

    CMessageText();
    ~CMessageText() override;

    // IDrawable: those of the render list of the sprites shown; HasClip answers false.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    virtual void SetPosition(int x, int y);
    virtual void _SetPosition(int x, int y);
    virtual void SetAlpha(int alpha);
    virtual SIZE GetSize();
    virtual void GetSize(int* width, int* height);
    virtual POINT GetPosition();
    virtual void GetPosition(int* x, int* y);
    virtual int GetAlpha();

    // Defaults for the next SetText (characters already built keep their settings).
    virtual void SetStyle(int style);
    virtual void SetGlyphDepth(int bpp);
    virtual void SetShadowOffset(int x, int y);
    virtual void SetShadowColor(COLORREF colour);
    virtual void SetShadowAlpha(int alpha);
    virtual void SetCharSpacing(int spacing);  // kept and returned; the layout does not use it
    virtual void SetLineSpacing(int spacing);
    virtual void SetLineLength(int bytes);
    virtual void SetMaxLines(int lines);
    virtual void SetAppearType(int type);        // 1 alpha fade, any other instant
    virtual void SetDisappearType(int type);
    virtual void SetAppearSpeed(int frames);
    virtual void SetDisappearSpeed(int frames);
    virtual void SetShowWait(int frames);        // -1: not sequenced, starts with the first
    virtual void SetHideWait(int frames);
    virtual int GetCharSpacing();
    virtual int GetLineSpacing();
    virtual int GetLineLength();
    virtual int GetMaxLines();
    // The margin the default style adds: the shadow offset for 3 to 5, (2, 2) for 6 to 8, else 0.
    virtual SIZE GetMargin();
    virtual void GetMargin(int* x, int* y);
    virtual CFont* GetFont();

    // Overrides for one position of the next SetText or AppendText; a position has one record
    // holding every value set for it.
    virtual void ClearOverrides();
    virtual void SetCharFont(int line, int column, const CFont& font);
    virtual void SetCharStyle(int line, int column, int style);
    virtual void SetCharShadowOffset(int line, int column, int x, int y);
    virtual void SetCharShadowColor(int line, int column, COLORREF colour);
    virtual void SetCharShadowAlpha(int line, int column, int alpha);
    virtual void SetCharAppear(int line, int column, int type, int speed);
    virtual void SetCharDisappear(int line, int column, int type, int speed);
    virtual void SetCharShowWait(int line, int column, int frames);
    virtual void SetCharHideWait(int line, int column, int frames);

    virtual void ClearText();
    virtual void SetText(const std::string& text);
    virtual void AppendText(const std::string& text);

    virtual void StartShow();
    virtual void StartHide();
    virtual void ShowAll();
    virtual void HideAll();

    // The index-th character of a line: screen position, glyph size, glyph margin and text. False
    // (zeros, empty) when there is none.
    virtual bool GetCharPosition(int line, int index, POINT* point);
    virtual bool GetCharSize(int line, int index, SIZE* size);
    virtual bool GetCharMargin(int line, int index, POINT* point);
    virtual bool GetCharText(int line, int index, std::string* text);
    virtual int GetLineCount();
    virtual int GetLineCharCount(int line);
    virtual int GetLineByteCount(int line);
    virtual bool IsActive();     // not idle
    virtual bool IsAnimating();  // showing or hiding
    virtual bool IsShowing();
    virtual bool IsHiding();
    virtual bool _HasClip();

    std::string GetText() const { return m_Text; }
    // The characters SetText would build, without building anything.
    std::vector<SplitChar> SplitText(const std::string& text) const;

    CMessageText(const CMessageText&) = delete;
    CMessageText& operator=(const CMessageText&) = delete;

private:
    struct CCharRecord;
    struct COverride;

    enum State { kIdle = 0, kShowing = 1, kShown = 2, kHiding = 3 };
    enum CharState { kCharHidden = 0, kCharAppearing = 1, kCharShown = 2, kCharDisappearing = 3 };

    COverride& _OverrideAt(int line, int column);
    const COverride* _FindOverride(int line, int column) const;
    // The walk of SetText from a line and columns; calls build(character, line, column) per
    // character. Answers the trailing line breaks.
    template <class Build>
    int _Walk(const std::string& text, int line, int byteColumn, int charColumn, Build build) const;
    void _BuildChar(const std::string& character, int line, int column, std::vector<int>& lineHeights);
    // Starts the glyphs of the characters that the walk will build with the default settings.
    void _PrepareGlyphs(const std::string& text, int line, int byteColumn, int charColumn);
    void _JoinDashes();
    void _Layout(const std::vector<int>& lineHeights);
    void _PlaceSprites(CCharRecord& record);
    void _DeleteChars();
    CCharRecord* _CharAt(int line, int index);
    void _StepSequence();
    void _StopEffects(CCharRecord& record);

    CRenderList m_RenderList;
    std::vector<std::unique_ptr<CCharRecord>> m_Chars;
    std::vector<std::unique_ptr<COverride>> m_Overrides;
    int m_TrailingBreaks = 0;
    std::string m_Text;
    int m_X = 0;
    int m_Y = 0;
    int m_Alpha = 256;
    CFont m_Font;
    int m_Style = 8;
    int m_GlyphDepth = 0;
    COLORREF m_ShadowColor = 0;
    int m_ShadowOffsetX = 2;
    int m_ShadowOffsetY = 2;
    int m_ShadowAlpha = 255;
    int m_CharSpacing = 0;
    int m_LineSpacing = 4;
    int m_LineLength = 20;
    int m_MaxLines = 3;
    int m_AppearType = 0;
    int m_DisappearType = 0;
    int m_AppearSpeed = 0;
    int m_DisappearSpeed = -1;
    int m_ShowWait = 0;
    int m_HideWait = -1;
    int m_State = kIdle;
    int m_Cursor = 0;
    int m_Counter = 0;
    int m_CurrentWait = 0;
};
