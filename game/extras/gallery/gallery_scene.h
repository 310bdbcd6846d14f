// The gallery screen (top-level scenes 11, 12 and 13, pushed by the title menu's extras): the frame
// around the viewers of what play has unlocked. Five category tabs, page buttons, the three mode
// buttons that switch between the CG, replay and anime viewers, a back button, and four help
// captions that fade in while the pointer rests on a mode or back button; behind everything the
// title backdrop, held still. The viewers (gallery_views.h) draw the content; a mode switch slides
// the new viewer's page in while the old viewer's page slides out, and the old viewer is deleted
// once it has gone.
//
// Back or cancel (when no picture is open) pops the screen. A replay push-keeps the jump scene
// into the game mode, so the gallery waits on the scene stack and comes back as it was left.
#pragma once

#include <array>
#include <memory>

#include "game/game_scene.h"
#include "graphics/compose/render_list.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/sprite.h"

class CGalleryScene;
class CGalleryView;
class CCgView;
class CPlayView;
class CAnimeView;

// Binds one button to the scene, which tells the buttons apart by the listener.
class CGalleryButtonListener : public IButtonListener {
public:
    explicit CGalleryButtonListener(CGalleryScene* scene = nullptr) : m_Scene(scene) {}
    void OnPress(CButton* button) override;
    void OnRelease(CButton* button) override;
    void OnHover(CButton* button) override;

private:
    CGalleryScene* m_Scene;
};

class CGalleryScene : public CGameScene {
public:
    enum Button {
        TAB_0 = 0,  // to 4
        PAGE_0 = 5, // to 10; pages 3 to 5 have no picture and never show
        MODE_CG = 11,
        MODE_REPLAY = 12,
        BACK = 13,
        MODE_ANIME = 14,
        BUTTON_COUNT = 15,
    };
    enum Mode { MODE_IDLE = 0, MODE_TO_CG = 1, MODE_TO_REPLAY = 2, MODE_TO_ANIME = 3 };
    enum Help { HELP_CG = 0, HELP_REPLAY = 1, HELP_BACK = 2, HELP_ANIME = 3, HELP_COUNT = 4 };
    static constexpr int kPageButtons = 6;
    static constexpr int kLeaveFrames = 20;
    static constexpr int kHelpStep = 50;

    CGalleryScene(CGameMain* owner, bool startInCgView, bool startInAnimeView);
    ~CGalleryScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int) override {}

    void OnButton(CGalleryButtonListener* listener);
    void OnButtonRelease(CGalleryButtonListener* listener);
    void OnButtonHover();

    void SetCategory(int category);
    void SetPage(int page);
    void ShowCgView();
    void ShowPlayView();
    void ShowAnimeView();
    void CreateCgView();
    void CreatePlayView();
    void CreateAnimeView();

    // ---- what the viewers call ----
    void EnablePageButtons(int count);
    void UpdateButtonStates();
    void SetPictureOpen(bool open) { m_PictureOpen = open; }
    CInputGroup* GetInputGroup() { return &m_InputGroup; }

    // ---- state, for the screen's tests ----
    bool StartsInCgView() const { return m_StartInCgView; }
    bool StartsInAnimeView() const { return m_StartInAnimeView; }
    int GetCategory() const { return m_Category; }
    int GetPage() const { return m_Page; }
    int GetMode() const { return m_Mode; }
    bool IsPictureOpen() const { return m_PictureOpen; }
    int GetHelpIndex() const { return m_HelpIndex; }
    CButton* GetButton(int index);
    CSprite* GetHelpSprite(int index);
    CCgView* GetCgView() { return m_CgView.get(); }
    CPlayView* GetPlayView() { return m_PlayView.get(); }
    CAnimeView* GetAnimeView() { return m_AnimeView.get(); }

private:
    int _IndexOf(const CGalleryButtonListener* listener) const;
    void _Leave();
    void _Retire();
    void _FadeHelpImages();
    // The three viewers that exist, in the order CG, replay, anime.
    std::array<CGalleryView*, 3> _Views();
    void _ShowView(CGalleryView* view);
    void _StartHideOthers(CGalleryView* keep);
    void _SetModeButtons(int pressed);

    int m_Category = 0;
    int m_Page = 0;
    bool m_PictureOpen = false;
    CRenderList m_RenderList;
    CInputGroup m_InputGroup;
    std::array<std::unique_ptr<CButton>, BUTTON_COUNT> m_Buttons;
    std::array<CGalleryButtonListener, BUTTON_COUNT> m_Listeners;
    std::unique_ptr<CCgView> m_CgView;
    std::unique_ptr<CPlayView> m_PlayView;
    std::unique_ptr<CAnimeView> m_AnimeView;
    bool m_StartInCgView;
    bool m_StartInAnimeView;
    int m_Mode = -1;
    std::array<CSprite, HELP_COUNT> m_HelpSprites;
    int m_HelpIndex = -1;
    bool m_BackdropShown = false;
};
