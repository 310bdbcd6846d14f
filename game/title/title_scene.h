// The title screen (the game's logo over the animated backdrop, waiting for a click) and the title
// menu (start, load, extras, settings, quit). Which logo, lower strip and buttons they show depends
// on the optional content present (content_tests.h).
#pragma once

#include <array>
#include <initializer_list>

#include "game/game_scene.h"
#include "graphics/compose/render_list.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/sprite.h"
#include "ui/tween.h"

// The pictures and the layout the optional content chooses.
struct TitleContent {
    bool animePack;       // an animation pack is present
    bool fullPack;        // the full animation pack counts as present
    bool cfgPackMissing;  // "cfg.pak" cannot be opened

    // From the content probes.
    static TitleContent Probe();

    const char* LogoName() const;
    const char* StripName() const;
    // The menu of three buttons (anime gallery, settings, quit).
    bool IsReducedMenu() const { return animePack && cfgPackMissing; }
};

inline constexpr const char* kTitleRuleName = "effect\\effect03.bmp";
inline constexpr const char* kTitlePromptName = "obj\\c_001_002.bmp";
inline constexpr POINT kTitleLogoPosition{312, 24};
inline constexpr POINT kTitleStripPosition{0, 568};
inline constexpr POINT kTitlePromptPosition{272, 512};

class CTitleScene : public CGameScene {
public:
    static constexpr int WaitFrames = 10;
    static constexpr int LogoFadeFrames = 60;
    static constexpr int MenuRuleFrames = 30;
    static constexpr int MenuRuleSoftness = 140;
    static constexpr int BlinkStep = 12;
    static constexpr int BlinkShownFrames = 60;
    static constexpr int BlinkHiddenFrames = 30;

    explicit CTitleScene(CGameMain* owner) : CGameScene(owner) {}
    ~CTitleScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override { m_RenderList.InvalidateAll(); }

    int GetPhase() const { return m_Phase; }
    CSprite* GetLogo() { return &m_Logo; }
    CSprite* GetStrip() { return &m_Strip; }
    CSprite* GetPrompt() { return &m_Prompt; }

private:
    void _Blink();

    CRenderList m_RenderList;
    CSprite m_Logo;
    CSprite m_Strip;
    CSprite m_Prompt;
    int m_Phase = 0;
    int m_Counter = 0;
    int m_BlinkPhase = 0;
    int m_BlinkAlpha = 0;
    int m_BlinkCounter = 0;
    bool m_Left = false;
};

class CTitleMenuScene : public CGameScene {
public:
    enum Button {
        BUTTON_START,
        BUTTON_FIRST_ROUTE,
        BUTTON_SECOND_ROUTE,
        BUTTON_LOAD,
        BUTTON_EXTRAS,
        BUTTON_CG_GALLERY,
        BUTTON_REPLAY_GALLERY,
        BUTTON_MUSIC_ROOM,
        BUTTON_SETTINGS,
        BUTTON_QUIT,
        BUTTON_ANIME_GALLERY,
        BUTTON_COUNT
    };
    enum MenuState { MENU_MAIN, MENU_ROUTE, MENU_EXTRAS };

    static constexpr int BackdropLevel = 76;
    static constexpr int PictureOpacity = 76;
    static constexpr int FadeStep = 12;
    static constexpr int SlideSteps = 20;
    static constexpr int StartFadeFrames = 60;
    static constexpr int PushFadeFrames = 20;
    static constexpr int SecondRouteLiveInt = 190;

    explicit CTitleMenuScene(CGameMain* owner);
    ~CTitleMenuScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override;

    MenuState GetMenuState() const { return m_State; }
    int GetStep() const { return m_Step; }
    CFadeClickButton* GetButton(int index) { return &m_Buttons[static_cast<size_t>(index)]; }
    CInputGroup* GetInputGroup() { return &m_InputGroup; }
    CSprite* GetLogo() { return &m_LogoSprite; }
    CSprite* GetStrip() { return &m_StripSprite; }
    const TitleContent& GetContent() const { return m_Content; }

    // The picture and the place of a button on entry (null name: not placed).
    static const char* ButtonPicture(int index, const TitleContent& content);
    static POINT ButtonPosition(int index, const TitleContent& content);

    // The listener holders' calls.
    void OnButtonPress(int index);
    void OnButtonRelease(int index);
    void OnButtonHover(int index);

private:
    class CHolder : public IButtonListener {
    public:
        void Bind(CTitleMenuScene* scene, int index)
        {
            m_Scene = scene;
            m_Index = index;
        }
        void OnPress(CButton*) override { m_Scene->OnButtonPress(m_Index); }
        void OnRelease(CButton*) override { m_Scene->OnButtonRelease(m_Index); }
        void OnHover(CButton*) override { m_Scene->OnButtonHover(m_Index); }

    private:
        CTitleMenuScene* m_Scene = nullptr;
        int m_Index = 0;
    };

    void _BuildPictures();
    void _ShowMainMenu();
    // Moves every button's alpha one step towards shown (listed) or hidden; true when all are there.
    bool _Fade(std::initializer_list<int> shown);
    void _EnableOnly(std::initializer_list<int> enabled);
    void _StepMain();
    void _StepRoute();
    void _StepExtras();
    // A push of a screen the factory can make; a number it cannot make keeps the menu as it is.
    void _Push(int number);
    bool _CanMake(int number);
    void _StartStory(bool secondRoute);

    TitleContent m_Content{};
    MenuState m_State = MENU_MAIN;
    int m_Step = 0;
    std::array<CQuadTween, BUTTON_COUNT> m_TweenX;
    std::array<CQuadTween, BUTTON_COUNT> m_TweenY;
    CRenderList m_RenderList;
    // Declared before the buttons, which must be destroyed first (they report to its listener).
    CInputGroup m_InputGroup;
    CSurface m_LogoPicture;
    CSurface m_StripPicture;
    CSprite m_LogoSprite;
    CSprite m_StripSprite;
    std::array<CFadeClickButton, BUTTON_COUNT> m_Buttons;
    std::array<CHolder, BUTTON_COUNT> m_Holders;
    bool m_Left = false;
};
