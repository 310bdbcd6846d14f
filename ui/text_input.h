// A one-line text-entry field that takes its text through the input method and draws everything
// itself: the entered text, the composition string on a box, and a blinking caret. It is a
// drawable for a render list and a listener of the application window's messages; characters
// enter only as committed input-method results (WM_CHAR is ignored).
//
// States: inactive --Activate--> active (input method open, caret blinking)
// --WM_IME_STARTCOMPOSITION--> composing --WM_IME_ENDCOMPOSITION--> active; Deactivate drops any
// composition. The entered text survives Deactivate; Activate puts the cursor at its start.
#pragma once

#include <string>

#include "graphics/compose/render_list.h"
#include "runtime/app_interfaces.h"
#include "ui/message_text.h"
#include "ui/sprite.h"

class CTextInput : public IDrawable, public IMessageListener {
public:
    CTextInput();
    ~CTextInput() override;

    CTextInput(const CTextInput&) = delete;
    CTextInput& operator=(const CTextInput&) = delete;

    // The caret blink, then the render list's update.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    // Also paints the caret and, while composing, the box again.
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    virtual void SetPosition(int x, int y);
    virtual void _SetPosition(int x, int y);
    virtual void SetAlpha(int alpha);  // does nothing
    virtual SIZE GetSize();
    virtual void GetSize(int* width, int* height);
    virtual POINT GetPosition();
    virtual void GetPosition(int* x, int* y);
    virtual int GetAlpha();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool Activate();
    void Deactivate();
    void SetText(const std::string& text);
    std::string GetText() const { return m_Entered; }
    std::string GetCompositionText() const { return m_CompositionString; }
    void ClearText();
    CMessageText* GetTextObject() { return &m_Text; }
    CMessageText* GetCompositionTextObject() { return &m_Composition; }
    CFont* GetFont() { return m_Text.GetFont(); }
    CFont* GetCompositionFont() { return m_Composition.GetFont(); }
    void SetColor(COLORREF colour) { m_Text.GetFont()->SetColor(colour); }
    void SetCompositionColor(COLORREF colour) { m_Composition.GetFont()->SetColor(colour); }
    bool IsActive() const { return m_Active; }
    bool IsComposing() const { return m_Composing; }
    void SetCaretColor(COLORREF colour);
    void SetCompositionBoxColor(COLORREF colour);
    void SetBlinkPeriod(int frames) { m_BlinkPeriod = frames; }
    void SetCaretWidth(int pixels) { m_CaretWidth = pixels; }  // used the next time the caret is built
    void SetCursor(int line, int column);
    POINT GetCursor() const { return POINT{m_CursorColumn, m_CursorLine}; }
    int GetCompositionCursor() const { return m_CompositionCursor; }
    void ShowCaret();
    void HideCaret();
    CSprite* GetCaret() { return &m_Caret; }
    CSprite* GetCompositionBox() { return &m_CompositionBox; }

private:
    void _Clamp();
    void _PlaceCaret();
    // The insertion point in the text: where the composition goes.
    POINT _InsertionPoint();
    void _PlaceComposition();
    void _SetComposition(const std::string& text);
    void _ClearComposition();

    HWND m_Window;
    CRenderList m_RenderList;
    CMessageText m_Text;
    CMessageText m_Composition;
    CSprite m_Caret;
    CSprite m_CompositionBox;
    std::string m_Entered;
    std::string m_CompositionString;
    bool m_Active = false;
    bool m_Composing = false;
    bool m_Blinking = false;
    COLORREF m_CaretColor = 0;
    int m_BlinkPeriod = 30;
    int m_CursorLine = 0;
    int m_CursorColumn = 0;
    int m_BlinkCounter = 0;
    int m_CaretWidth = 2;
    int m_CompositionCursor = 0;
    COLORREF m_CompositionBoxColor = 0xFFFFFF;
};
