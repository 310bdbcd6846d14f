// The frame of the story's text window and its seven system buttons: settings, voice replay,
// automatic mode, skip mode, backlog newer, backlog older and hide window. While the pointer rests
// on a button a caption for it fades in above the window. The panel decides nothing about the
// story: it plays the button sounds and reports every button to one listener (the message scene),
// which keeps the modes and tells the panel which buttons show pressed or disabled. The message
// window draws on top of the frame. The game mode owns one for the life of the game.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "graphics/compose/render_list.h"
#include "runtime/callback_target.h"
#include "ui/button.h"
#include "ui/input_group.h"
#include "ui/sprite.h"

class CGameModeScene;
class CGameMain;

// The receiver of the panel's buttons.
class ITextWindowPanelListener {
public:
    // The settings button was released (the panel opens the settings screen itself).
    virtual void OnConfig() = 0;
    virtual void OnReplayVoice() = 0;
    virtual void OnAutoMode(bool on) = 0;
    virtual void OnSkipMode(bool on) = 0;
    virtual void OnBacklogOlder() = 0;
    virtual void OnBacklogNewer() = 0;
    virtual void OnHideWindow() = 0;
    virtual ~ITextWindowPanelListener() = default;
};

class CTextWindowPanel : public IDrawable, public CCallbackTarget {
public:
    enum Button {
        BUTTON_CONFIG = 0,
        BUTTON_REPLAY_VOICE = 1,
        BUTTON_AUTO = 2,
        BUTTON_SKIP = 3,
        BUTTON_BACKLOG_NEWER = 4,
        BUTTON_BACKLOG_OLDER = 5,
        BUTTON_HIDE_WINDOW = 6,
    };
    static constexpr int ButtonCount = 7;
    enum CaptionState { CAPTION_IDLE = 0, CAPTION_FADING_IN = 1, CAPTION_SHOWN = 2, CAPTION_FADING_OUT = 3 };
    static constexpr int CaptionFadeIn = 40;
    static constexpr int CaptionFadeOut = 25;
    static constexpr int FrameX = 12, FrameY = 428;
    static constexpr const char* FrameFile = "obj\\h_000_000.bmp";
    // The fade into the settings screen.
    static constexpr int SettingsFadeMode = 1, SettingsFadeFrames = 20;

    struct ButtonInfo {
        bool toggle;
        const char* image;
        POINT position;
        const char* caption;  // null: none
        POINT captionPosition;
    };
    static const ButtonInfo& GetButtonInfo(int index);  // index 0 to 6

    CTextWindowPanel();
    // Empties the input group, takes the buttons and captions out of the render list and deletes
    // the buttons.
    ~CTextWindowPanel() override;

    CTextWindowPanel(const CTextWindowPanel&) = delete;
    CTextWindowPanel& operator=(const CTextWindowPanel&) = delete;

    // ---- IDrawable: Update drives the buttons and captions; the rest is the render list's ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int, int, int, int) override {}
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override;

    virtual void SetListener(ITextWindowPanelListener* listener);
    // Frame and buttons visible, buttons taking the pointer.
    virtual void Show();
    // Frame and buttons invisible and deaf, captions gone.
    virtual void Hide();
    // The frame back at its own place, then Show.
    virtual void ShowHome();
    virtual bool IsShown();
    // The state shown without a report. A request within the same pair (0 or 1, 2 or 3) as the
    // button's state changes nothing, so a hovered button keeps its hover when asked for 0.
    virtual void SetButtonState(int index, int state);
    virtual int GetButtonState(int index);  // 0 for an index outside 0 to 6
    // The pointer is over a button that takes it.
    virtual bool IsCursorOverButton();

    // The game mode, through which the panel reaches the game main object (pointer, decide input,
    // sounds, the top-level scenes and the screen fade).
    void SetOwner(CGameModeScene* owner) { m_Owner = owner; }
    CGameModeScene* GetOwner() const { return m_Owner; }
    // Called when the settings button opens the settings screen: the owner pauses its stage's
    // movie there (unless it is paused already).
    void SetPauseMovieHook(std::function<void()> hook) { m_PauseMovie = std::move(hook); }

    CSprite* GetFrame() { return &m_Frame; }
    CButton* GetButton(int index);
    CSprite* GetCaption(int index);
    int GetCaptionState(int index) const;
    CInputGroup* GetInputGroup() { return &m_InputGroup; }

    // The button reports, by index.
    void _OnPress(int index);
    void _OnRelease(int index);
    void _OnHover(int index);

private:
    class CButtonListener : public IButtonListener {
    public:
        CButtonListener(CTextWindowPanel* panel, int index) : m_Panel(panel), m_Index(index) {}
        void OnPress(CButton*) override { m_Panel->_OnPress(m_Index); }
        void OnRelease(CButton*) override { m_Panel->_OnRelease(m_Index); }
        void OnHover(CButton*) override { m_Panel->_OnHover(m_Index); }

    private:
        CTextWindowPanel* m_Panel;
        int m_Index;
    };

    CGameMain* _Game();
    void _FadeOutCaptions(int except);
    void _StepCaptions();
    void _OpenSettings();

    CGameModeScene* m_Owner = nullptr;
    CRenderList m_RenderList;
    CInputGroup m_InputGroup;
    CSprite m_Frame;
    std::array<std::unique_ptr<CButton>, ButtonCount> m_Buttons;
    std::array<std::unique_ptr<CButtonListener>, ButtonCount> m_Listeners;
    std::array<CSprite, ButtonCount> m_Captions;
    ITextWindowPanelListener* m_Listener = nullptr;
    std::array<int, ButtonCount> m_CaptionStates{};
    std::function<void()> m_PauseMovie;
};
