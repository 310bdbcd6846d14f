// Game-mode sub-scene 1, in which a scenario script runs and the player reads it. Each frame it
// reads the mouse and keyboard, handles the backlog, the hidden text window, skipping, automatic
// mode and the right-click action and, when the current line is done and the player (or automatic
// mode, or skipping) moves on, runs the script on. At the end of the script it marks the script as
// read and hands back to the flow chart. It is also the listener through which the text-window
// panel's buttons act. The game mode makes it once; the sub-scene factory never deletes it.
#pragma once

#include "adv/scene.h"
#include "game/mode/story_cells.h"
#include "game/stage/quake_layer.h"
#include "game/story/text_window_panel.h"
#include "graphics/compose/render_list.h"

class CGameMain;
class CGameModeScene;
class IKeyboard;
class IMouse;

class CMessageScene;

// The panel's buttons acting on the message scene.
class CMessagePanelListener : public ITextWindowPanelListener {
public:
    explicit CMessagePanelListener(CMessageScene* scene) : m_Scene(scene) {}
    void OnConfig() override;
    void OnReplayVoice() override;
    void OnAutoMode(bool on) override;
    void OnSkipMode(bool on) override;
    void OnBacklogOlder() override;
    void OnBacklogNewer() override;
    void OnHideWindow() override;

private:
    CMessageScene* m_Scene;
};

class CMessageScene : public CScene {
public:
    // The live store's cells of the scene.
    static constexpr int SkipModeCell = story_cells::kSkipMode;
    static constexpr int AutoModeCell = story_cells::kAutoMode;
    static constexpr int WindowShownCell = story_cells::kWindowShown;
    static constexpr int VoiceChannel = 20;
    static constexpr int ControlKey = 17;
    // The panel's buttons whose state the scene keeps.
    static constexpr int ButtonReplayVoice = 1, ButtonAuto = 2, ButtonSkip = 3, ButtonNewer = 4, ButtonOlder = 5;
    // The top-level screens the right-click action opens.
    static constexpr int LoadScreen = 9, SaveScreen = 10, SettingsScreen = 16;
    static constexpr int MaxWheelSteps = 5;

    explicit CMessageScene(CGameModeScene* owner);
    ~CMessageScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int number) override;

    // The layer list, bottom to top: stage, text-window panel, message window, backlog; the quake
    // layer over it at the window's size.
    void SetupLayers();

    void HideWindow();
    void ShowWindow();
    void StopVoice();
    bool CanScrollBacklog();
    bool CanReplayVoice();
    void ReplayVoice();
    void BacklogOlder();
    void BacklogNewer();
    void CloseBacklog();
    void ApplyTextSpeed();
    void StartAutoWait();
    void AutoCountdown();
    bool IsAutoReady();
    // This frame skips: read text (or any, by settings item 5) with Ctrl, the right button held
    // (settings item 14 = 1) or skip mode, never while a screen transition runs.
    bool IsSkipping();
    void SetSkip(bool on);
    void SetAuto(bool on);
    void RefreshPanelButtons();
    void RefreshScrollButtons();
    void RefreshVoiceButton();
    void RefreshAutoButton();
    void RefreshSkipButton();

    CQuakeLayer* GetQuakeLayer() { return &m_Quake; }
    CRenderList* GetLayerList() { return &m_Layers; }
    CMessagePanelListener* GetPanelListener() { return &m_PanelListener; }
    void SetEndOfReplay(bool on) { m_EndOfReplay = on; }
    bool IsEndOfReplay() const { return m_EndOfReplay; }
    bool IsWindowHidden() const { return m_Hidden; }
    int GetAutoCounter() const { return m_AutoCounter; }
    // The mouse and keyboard the scene reads: the game's own unless others are given (tests and
    // tools drive the scene without a window); null puts the game's back.
    void SetInput(IMouse* mouse, IKeyboard* keyboard)
    {
        m_Mouse = mouse;
        m_Keyboard = keyboard;
    }

    CMessageScene(const CMessageScene&) = delete;
    CMessageScene& operator=(const CMessageScene&) = delete;

private:
    CGameMain* _Game() const;
    IMouse* _Mouse() const;
    IKeyboard* _Keyboard() const;
    // Decide and cancel as the game main object reads them, on this scene's mouse and keyboard.
    bool _IsInputPressed(bool cancel);
    bool _IsDecidePressed();
    bool _IsCancelPressed();
    int _GetWheel();
    bool _IsTransitionActive();
    void _StartFade();
    void _PushKeep(int scene);
    void _PauseMovie();
    // The whole frame drawn and presented at once (a wheel step, a skipped line).
    void _DrawAndPresent();
    // The message text has a line on screen (printing, shown or fading out).
    bool _IsTextVisible();
    bool _IsTextPrinting();
    void _SetWindowLayers(bool shown);
    // The right-click action of settings item 14; true when the frame's handling ends.
    bool _RightClickAction(int action);
    // Step 14: runs the script on; at its end, marks it read and hands back.
    void _RunScript();

    CGameModeScene* m_Owner;
    CRenderList m_Layers;
    CQuakeLayer m_Quake;
    bool m_Hidden = false;
    int m_AutoCounter = 0;
    CMessagePanelListener m_PanelListener;
    bool m_EndOfReplay = false;
    IMouse* m_Mouse = nullptr;
    IKeyboard* m_Keyboard = nullptr;
};
