// The settings screen, top-level scene 15 over the title and 16 over the story: a background, a
// row of seven tabs that slide in from the left edge, and the page of the tab last pressed, which
// grows open in the middle of the screen. Tab 6 (or the cancel input) slides the tabs out and
// leaves with a fade. While a scene of the story is replayed from the gallery, a further button
// ends the replay from here. Every control stores its value in the settings store at once and
// applies it; there is no confirm or cancel step.
#pragma once

#include <array>
#include <memory>

#include "game/game_scene.h"
#include "graphics/compose/render_list.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/sprite.h"
#include "ui/tween.h"

class CConfigScene;
class CConfigPage;

// The listener of a tab or of the end-replay button; the screen tells them apart by its address.
class CConfigTabListener : public IButtonListener {
public:
    void Bind(CConfigScene* scene) { m_Scene = scene; }
    void OnPress(CButton* button) override;
    void OnRelease(CButton* button) override;
    void OnHover(CButton*) override {}

private:
    CConfigScene* m_Scene = nullptr;
};

class CConfigScene : public CGameScene {
public:
    static constexpr int kTabCount = 7;
    static constexpr int kPageCount = 6;
    // The tab that leaves the screen.
    static constexpr int kLeaveTab = 6;
    enum PageKind { PAGE_SYSTEM = 0, PAGE_MOUSE = 1, PAGE_SOUND = 2, PAGE_TEXT = 3, PAGE_SCREEN = 4, PAGE_SAVE_LOAD = 5 };
    enum SlideState { SLIDE_IDLE = 0, SLIDE_IN = 1, SLIDE_OUT = 2 };
    // Live store integer set while a scene is replayed from the gallery.
    static constexpr int kReplayModeInt = 147;
    static constexpr int kSlideInFrames = 30;
    static constexpr int kSlideOutFrames = 24;
    static constexpr int kLeaveFadeFrames = 20;
    static constexpr POINT kEndReplayPosition{718, 403};
    static constexpr const char* kEndReplayPicture = "obj\\i_009_000.bmp";

    CConfigScene(CGameMain* owner, bool fromTitle);
    ~CConfigScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    // Also captures the story's picture again when the screen is over the story.
    void InvalidateAll() override;
    void OnReturn(int) override {}

    // A tab or the end-replay button was pressed or (click buttons) released.
    void OnTab(CConfigTabListener* listener);
    void OnTabRelease(CConfigTabListener* listener);
    // Disable the tabs and slide them in or out; the pages' back buttons call CloseAll.
    void OpenAll();
    void CloseAll();
    // Creates page kind 0 to 5 when it does not exist yet and puts it on top of the render list;
    // the page, or null for another kind.
    CConfigPage* CreatePage(int kind);

    // The home position of tab 0 to 6; (0, 0) for any other index.
    static POINT GetTabPosition(int index);
    static const char* GetTabPicture(int index);

    bool IsFromTitle() const { return m_FromTitle; }
    bool IsStarted() const { return m_Started; }
    int GetSlideState() const { return m_SlideState; }
    int GetSlidePhase() const { return m_SlidePhase; }
    CButton* GetTab(int index) const;
    CConfigPage* GetPage(int kind) const;
    CFadeClickButton* GetEndReplayButton() { return &m_EndReplay; }
    CSprite* GetBackground() { return &m_Background; }
    CInputGroup* GetInputGroup() { return &m_InputGroup; }
    CRenderList* GetRenderList() { return &m_RenderList; }

private:
    void _CaptureStory();
    void _StepSlide();
    void _CloseAllPages();
    int _TabOf(const CConfigTabListener* listener) const;

    CRenderList m_RenderList;
    CInputGroup m_InputGroup;
    std::array<std::unique_ptr<CButton>, kTabCount> m_Tabs;
    std::array<CConfigTabListener, kTabCount> m_TabListeners;
    std::array<CQuadTween, kTabCount> m_SlideIn;
    std::array<CSineTween, kTabCount> m_SlideOut;
    bool m_Started = false;
    int m_SlidePhase = 0;
    int m_SlideState = SLIDE_IDLE;
    bool m_FromTitle;
    // Under everything, so that the tabs leave no trace where no background picture covers.
    CColorBox m_Floor;
    CSprite m_Background;
    CSurface m_StoryPicture;
    std::array<std::unique_ptr<CConfigPage>, kPageCount> m_Pages;
    CFadeClickButton m_EndReplay;
    CConfigTabListener m_EndReplayListener;
};
