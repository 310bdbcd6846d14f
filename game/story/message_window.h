// The current line of the story: the speaker's name, the text revealed character by character, and
// a small animated wait icon once the whole text is on screen. It draws no frame: the text-window
// panel lies under it with the frame and the buttons. The game mode owns one for the life of the
// game; the text command fills it and the message scene completes, hides and clears it.
#pragma once

#include <string>

#include "graphics/compose/render_list.h"
#include "ui/message_text.h"
#include "ui/sprite.h"
#include "ui/text_sprite.h"

class CMessageWindow : public IDrawable {
public:
    static constexpr int NameX = 42, NameY = 444;
    static constexpr int TextX = 42, TextY = 473;
    static constexpr int IconX = 592, IconY = 544;
    static constexpr int IconCells = 6;
    // Frames a cell of the icon stays before the next one.
    static constexpr int IconCellFrames = 7;
    static constexpr int FontHeight = 22;
    static constexpr COLORREF TextColor = 0xFFFFFF;
    static constexpr const char* IconFile = "obj\\h_005_000.bmp";

    CMessageWindow();
    ~CMessageWindow() override;

    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    // ---- IDrawable: the render list's, but Update also drives the icon and HasClip is false ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override;
    // The render list's clip flag.
    virtual bool _HasClip();

    // Prepares a line without showing any of it: the name stays invisible and no character shows
    // until the caller starts the display (StartShow).
    virtual void Show(const std::string& name, const std::string& text);
    // What the text command does after Show: the name appears and the text starts printing.
    virtual void StartShow();
    // Name and text gone at once; the last text is forgotten.
    virtual void Clear();
    // The whole line at once (a click while it prints).
    virtual void ShowAll();
    // Name and text gone at once; the line stays the last text.
    virtual void Hide();
    virtual std::string GetText();
    virtual void SetCharWait(int frames);
    virtual void SetAppearSpeed(int speed);
    virtual int GetCharWait() { return m_CharWait; }
    virtual int GetAppearSpeed() { return m_AppearSpeed; }
    // The text's display state: not idle; showing or hiding; showing; hiding.
    virtual bool IsActive();
    virtual bool IsAnimating();
    virtual bool IsShowing();
    virtual bool IsHiding();

    // The text-speed setting (0 slow, 1 normal, 2 fast) as a character wait and an appear speed;
    // false, leaving both, for any other value.
    static bool TextSpeedTiming(int speed, int* charWait, int* appearSpeed);
    // Applies the text-speed setting through the two setters; other values change nothing.
    void ApplyTextSpeed(int speed);

    CTextSprite* GetNameSprite() { return &m_Name; }
    CMessageText* GetMessageText() { return &m_Text; }
    CPatternSprite* GetWaitIcon() { return &m_Icon; }
    bool IsIconShown() const { return m_IconShown; }
    int GetIconCell() const { return m_IconCell; }

private:
    void _UpdateIcon();

    CRenderList m_RenderList;
    CTextSprite m_Name;
    CMessageText m_Text;
    int m_CharWait = 0;
    int m_AppearSpeed = 5;
    std::string m_LastText;
    CPatternSprite m_Icon;
    bool m_IconShown = false;
    int m_IconCell = 0;
    int m_IconFrames = 0;
};
