/*
 * Carries the story's text scene from frame to frame: input is read, the layers move, then the
 * backlog, skip mode, the right-click action and a hidden window each get their chance to use up
 * the frame. Only when no wait and no visible line holds the story does the scenario runner
 * execute further, and a script that has ended leads to the flow sub-scene. The text panel,
 * message window, backlog and stage belong to the game mode scene; this scene keeps them as an
 * ordered layer list inside the quake, which SetupLayers has to fill before there is something to
 * draw. Skip and automatic mode live in the live store, and the panel's buttons are refreshed from
 * there.
 */
#include "game/mode/message_scene.h"

#include <algorithm>

#include "adv/adv_command_control.h"
#include "adv/scene_manager.h"
#include "adv/script_tool_link.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "platform/kernel/log.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"

namespace {

// The fade into the screens the right-click action opens.
constexpr int kFadeMode = 1, kFadeFrames = 20;

// Button states: normal, pressed, disabled.
constexpr int kNormal = 0, kPressed = 2, kDisabled = 4;

}  // namespace

// ---- the panel's buttons ----

void CMessagePanelListener::OnConfig() { m_Scene->StopVoice(); }
void CMessagePanelListener::OnReplayVoice() { m_Scene->ReplayVoice(); }
void CMessagePanelListener::OnAutoMode(bool on) { m_Scene->SetAuto(on); }
void CMessagePanelListener::OnSkipMode(bool on) { m_Scene->SetSkip(on); }
void CMessagePanelListener::OnBacklogOlder() { m_Scene->BacklogOlder(); }
void CMessagePanelListener::OnBacklogNewer() { m_Scene->BacklogNewer(); }
void CMessagePanelListener::OnHideWindow() { m_Scene->HideWindow(); }

// ---- the scene ----

CMessageScene::CMessageScene(CGameModeScene* owner) : m_Owner(owner), m_PanelListener(this) {}

// The panel belongs to the owner and outlives this scene, while the listener it points to is a
// member here, so it is unhooked before that member is gone. The quake and the layer list drop
// their pointers for the same reason.
CMessageScene::~CMessageScene()
{
    CTextWindowPanel* panel = m_Owner->GetTextWindowPanel();
    if (panel != nullptr)
        panel->SetListener(nullptr);
    m_Quake.SetChild(nullptr);
    m_Layers.RemoveAll();
}

CGameMain* CMessageScene::_Game() const { return m_Owner->GetGameMain(); }

// A mouse set on the scene itself wins over the game's. The result is null when there is neither,
// so callers have to test it.
IMouse* CMessageScene::_Mouse() const
{
    if (m_Mouse != nullptr)
        return m_Mouse;
    CGameMain* game = _Game();
    return game != nullptr ? game->GetMouse() : nullptr;
}

IKeyboard* CMessageScene::_Keyboard() const
{
    if (m_Keyboard != nullptr)
        return m_Keyboard;
    CGameMain* game = _Game();
    return game != nullptr ? game->GetKeyboard() : nullptr;
}

// With either device missing nothing counts as pressed. The input test also depends on the current
// top-level scene; without a game main object the story mode is assumed.
bool CMessageScene::_IsInputPressed(bool cancel)
{
    IMouse* mouse = _Mouse();
    IKeyboard* keyboard = _Keyboard();
    if (mouse == nullptr || keyboard == nullptr)
        return false;
    CGameMain* game = _Game();
    const int scene = game != nullptr ? game->GetCurrentSceneType() : GAMESCENE_GAME_MODE;
    return cancel ? IsCancelInput(*mouse, *keyboard, scene, INPUT_PRESSED)
                  : IsDecideInput(*mouse, *keyboard, scene, INPUT_PRESSED);
}

bool CMessageScene::_IsDecidePressed() { return _IsInputPressed(false); }

bool CMessageScene::_IsCancelPressed() { return _IsInputPressed(true); }

int CMessageScene::_GetWheel()
{
    IMouse* mouse = _Mouse();
    return mouse != nullptr ? mouse->GetWheel() : 0;
}

bool CMessageScene::_IsTransitionActive()
{
    CGameMain* game = _Game();
    return game != nullptr && game->GetScreenTransition()->IsActive();
}

void CMessageScene::_StartFade()
{
    if (CGameMain* game = _Game())
        game->GetScreenTransition()->Start(kFadeMode, kFadeFrames);
}

void CMessageScene::_PushKeep(int scene)
{
    CGameMain* game = _Game();
    if (game != nullptr && game->GetSceneManager() != nullptr)
        game->GetSceneManager()->RequestPushKeep(scene);
}

void CMessageScene::_PauseMovie()
{
    if (CAdvStage* stage = m_Owner->GetStage())
        stage->GetMovieLayer()->Pause();
}

// Puts a frame on screen from inside Update, so that several steps taken in one update are each
// seen. The transition is drawn after the scenes because it lies over them.
void CMessageScene::_DrawAndPresent()
{
    CGameMain* game = _Game();
    if (game == nullptr || game->GetSceneManager() == nullptr)
        return;
    game->GetSceneManager()->Draw();
    game->GetScreenTransition()->Draw();
    // A failed present asks every scene for a full redraw.
    game->Present();
}

bool CMessageScene::_IsTextVisible() { return m_Owner->GetMessageWindow()->IsActive(); }
bool CMessageScene::_IsTextPrinting() { return m_Owner->GetMessageWindow()->IsShowing(); }

void CMessageScene::SetupLayers()
{
    // Emptying the list first lets this run again after a part was replaced without leaving the
    // old pointer or a second entry behind. The order of the calls is the drawing order: stage at
    // the bottom, then panel, message window and backlog.
    m_Layers.RemoveAll();
    if (CAdvStage* stage = m_Owner->GetStage())
        m_Layers.AddOnTop(stage);
    m_Layers.AddOnTop(m_Owner->GetTextWindowPanel());
    m_Layers.AddOnTop(m_Owner->GetMessageWindow());
    m_Layers.AddOnTop(m_Owner->GetBacklog());
    // The quake wraps the whole list, so the panel and the text go through it together with the
    // stage.
    m_Quake.SetChild(&m_Layers);
    SIZE size{800, 600};
    if (CGameMain* game = _Game())
        size = game->GetClientSize();
    m_Quake.SetSize(size.cx, size.cy);
    m_EndOfReplay = false;
}

void CMessageScene::Enter()
{
    m_Owner->GetTextWindowPanel()->SetListener(&m_PanelListener);
    RefreshPanelButtons();
    ApplyTextSpeed();
    Invalidate();
    // Also stops the voice and brings the message window's layer back, whether or not the backlog
    // was open.
    CloseBacklog();
    if (m_Owner->GetLiveStore()->GetInt(WindowShownCell) != 0)
        m_Owner->GetTextWindowPanel()->Show();
    m_EndOfReplay = false;
}

void CMessageScene::OnReturn(int number)
{
    (void)number;
    // The settings screen may have changed the automatic wait and the text speed, so both are
    // taken from the store again.
    StartAutoWait();
    RefreshPanelButtons();
    ApplyTextSpeed();
}

void CMessageScene::Draw()
{
    CGameMain* game = _Game();
    CSurface* target = game != nullptr ? game->GetScreenTransition()->GetDrawTarget() : nullptr;
    if (target != nullptr)
        m_Quake.DrawAll(target);
}

void CMessageScene::Invalidate() { m_Quake.Invalidate(); }

void CMessageScene::InvalidateAll() { m_Quake.InvalidateAll(); }

// ---- the window ----

void CMessageScene::_SetWindowLayers(bool shown)
{
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    // Only the text layer in view is switched. If the message window were always taken, showing
    // the window again with the backlog open would uncover the line beneath it.
    IDrawable* text = backlog->IsShown() ? static_cast<IDrawable*>(backlog)
                                         : static_cast<IDrawable*>(m_Owner->GetMessageWindow());
    for (IDrawable* layer : {static_cast<IDrawable*>(m_Owner->GetTextWindowPanel()), text}) {
        m_Layers.SetPaused(layer, !shown);
        m_Layers.SetHidden(layer, !shown);
    }
}

void CMessageScene::HideWindow()
{
    if (m_Hidden)
        return;
    m_Hidden = true;
    _SetWindowLayers(false);
}

void CMessageScene::ShowWindow()
{
    if (!m_Hidden)
        return;
    m_Hidden = false;
    _SetWindowLayers(true);
}

void CMessageScene::StopVoice()
{
    if (CSoundChannelManager* channels = m_Owner->GetChannels()) {
        channels->Stop(VoiceChannel);
        channels->Close(VoiceChannel);
    }
}

// ---- the backlog ----

bool CMessageScene::CanScrollBacklog()
{
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    // Entry 0 is the newest. With 4 entries the open backlog can step on from entry 2 (3 < 4) but
    // not from entry 3.
    if (backlog->IsShown())
        return backlog->GetCurrent() + 1 < backlog->GetCount();
    // While a line is on screen it is itself entry 0, so a second entry is needed before there is
    // anything older to show.
    return _IsTextVisible() ? backlog->GetCount() > 1 : backlog->GetCount() > 0;
}

bool CMessageScene::CanReplayVoice()
{
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    if (backlog->IsShown())
        return backlog->HasVoice();
    // With the backlog closed only the line on screen can be heard again, and that is entry 0.
    return _IsTextVisible() && backlog->HasVoice(0);
}

void CMessageScene::ReplayVoice()
{
    if (!CanReplayVoice())
        return;
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    backlog->PlayVoice(backlog->IsShown() ? backlog->GetCurrent() : 0);
}

void CMessageScene::BacklogOlder()
{
    if (!CanScrollBacklog())
        return;
    StopVoice();
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    if (backlog->IsShown()) {
        backlog->Older();
    } else {
        CMessageWindow* window = m_Owner->GetMessageWindow();
        m_Layers.SetPaused(window, true);
        m_Layers.SetHidden(window, true);
        // Starts past the line the player was just reading. CanScrollBacklog has made sure the
        // entry exists: more than one entry for index 1, at least one for index 0.
        backlog->Open(_IsTextVisible() ? 1 : 0);
    }
    RefreshScrollButtons();
    RefreshVoiceButton();
}

void CMessageScene::BacklogNewer()
{
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    if (!backlog->IsShown())
        return;
    StopVoice();
    // The entry at which BacklogOlder opened the backlog. Going newer from there closes it: with a
    // line on screen the steps from entry 3 are 2, 1, closed.
    const int home = _IsTextVisible() ? 1 : 0;
    if (backlog->GetCurrent() == home) {
        CloseBacklog();
        return;
    }
    backlog->Newer();
    RefreshScrollButtons();
    RefreshVoiceButton();
}

void CMessageScene::CloseBacklog()
{
    StopVoice();
    CMessageWindow* window = m_Owner->GetMessageWindow();
    m_Layers.SetPaused(window, false);
    m_Layers.SetHidden(window, false);
    // Closed before the buttons are refreshed, because their states depend on whether the backlog
    // is shown.
    m_Owner->GetBacklog()->Close();
    RefreshScrollButtons();
    RefreshVoiceButton();
}

// ---- speeds and modes ----

void CMessageScene::ApplyTextSpeed()
{
    m_Owner->GetMessageWindow()->ApplyTextSpeed(m_Owner->GetSettingsStore()->GetInt(SETTING_TEXT_SPEED));
}

void CMessageScene::StartAutoWait()
{
    // Frames automatic mode waits before it passes a line. For a text of size 30, speed 0 gives 30
    // * 2 + 240 = 300 and speed 1 gives 30 + 60 = 90; other values give no wait.
    const int speed = m_Owner->GetSettingsStore()->GetInt(SETTING_AUTO_WAIT);
    int frames = 0;
    if (_IsTextVisible()) {
        // The cap keeps the doubled length well inside an int: at most 200240 frames.
        const int length = static_cast<int>(std::min<size_t>(m_Owner->GetMessageWindow()->GetText().size(), 100000));
        frames = speed == 0 ? length * 2 + 240 : speed == 1 ? length + 60 : 0;
    } else {
        frames = speed == 0 ? 120 : speed == 1 ? 60 : 0;
    }
    m_AutoCounter = frames;
}

void CMessageScene::AutoCountdown()
{
    // Stops at 0, the value IsAutoReady tests for.
    if (m_Owner->GetLiveStore()->GetInt(AutoModeCell) != 0)
        m_AutoCounter = std::max(m_AutoCounter - 1, 0);
}

bool CMessageScene::IsAutoReady()
{
    if (m_Owner->GetLiveStore()->GetInt(AutoModeCell) == 0 || !_IsTextVisible() || m_AutoCounter != 0)
        return false;
    CSoundChannelManager* channels = m_Owner->GetChannels();
    // A line is not passed while its voice still plays, even when the count has run out.
    return channels == nullptr || !channels->IsPlaying(VoiceChannel);
}

bool CMessageScene::IsSkipping()
{
    // With this setting at 1 only commands in the read list can be skipped. The test comes first,
    // so it also binds the control key and the held right button, not just the skip button's mode.
    if (m_Owner->GetSettingsStore()->GetInt(SETTING_SKIP_MODE) == 1) {
        CAdvCommandControl* runner = m_Owner->GetScenarioRunner();
        const int id = runner != nullptr ? static_cast<int>(runner->GetCurrentId()) : 0;
        if (!m_Owner->GetReadList()->Contains(id))
            return false;
    }
    if (_IsTransitionActive())
        return false;
    if (IKeyboard* keyboard = _Keyboard()) {
        if (keyboard->IsPressed(ControlKey) || keyboard->IsHeld(ControlKey))
            return true;
    }
    if (IMouse* mouse = _Mouse()) {
        if (mouse->IsRightHeld() && m_Owner->GetSettingsStore()->GetInt(SETTING_RIGHT_CLICK) == 1)
            return true;
    }
    return m_Owner->GetLiveStore()->GetInt(SkipModeCell) != 0;
}

// GetInt returns a reference, so this writes into the live store. The button is not touched; a
// caller that changes the mode by itself refreshes it, as Update does.
void CMessageScene::SetSkip(bool on) { m_Owner->GetLiveStore()->GetInt(SkipModeCell) = on ? 1 : 0; }
void CMessageScene::SetAuto(bool on) { m_Owner->GetLiveStore()->GetInt(AutoModeCell) = on ? 1 : 0; }

void CMessageScene::RefreshPanelButtons()
{
    RefreshScrollButtons();
    RefreshVoiceButton();
    RefreshAutoButton();
    RefreshSkipButton();
}

void CMessageScene::RefreshScrollButtons()
{
    CTextWindowPanel* panel = m_Owner->GetTextWindowPanel();
    panel->SetButtonState(ButtonOlder, CanScrollBacklog() ? kNormal : kDisabled);
    panel->SetButtonState(ButtonNewer, m_Owner->GetBacklog()->IsShown() ? kNormal : kDisabled);
}

void CMessageScene::RefreshVoiceButton()
{
    m_Owner->GetTextWindowPanel()->SetButtonState(ButtonReplayVoice, CanReplayVoice() ? kNormal : kDisabled);
}

void CMessageScene::RefreshAutoButton()
{
    const bool on = m_Owner->GetLiveStore()->GetInt(AutoModeCell) != 0;
    m_Owner->GetTextWindowPanel()->SetButtonState(ButtonAuto, on ? kPressed : kNormal);
}

void CMessageScene::RefreshSkipButton()
{
    const bool on = m_Owner->GetLiveStore()->GetInt(SkipModeCell) != 0;
    m_Owner->GetTextWindowPanel()->SetButtonState(ButtonSkip, on ? kPressed : kNormal);
}

// ---- the frame ----

bool CMessageScene::_RightClickAction(int action)
{
    // The result tells Update whether the frame ends here. In a replay the save and load screens
    // stay closed, while the settings screen still opens.
    const bool replay = m_Owner->IsReplayMode();
    switch (action) {
    case 2:
        if (!replay) {
            StopVoice();
            _PushKeep(LoadScreen);
            _StartFade();
            _PauseMovie();
        }
        return true;
    case 3:
        StopVoice();
        _PauseMovie();
        _PushKeep(SettingsScreen);
        _StartFade();
        return true;
    case 4:
    case 5:
        if (!replay) {
            StopVoice();
            _PushKeep(action == 4 ? SaveScreen : LoadScreen);
            _StartFade();
            _PauseMovie();
        }
        return false;
    // Value 0 is handled by Update, which hides the window, and value 1 by IsSkipping, where
    // holding the right button skips; for both the frame has to go on.
    default: return false;
    }
}

// The order of the steps decides who gets a click: a step that uses the input returns at once, so
// that a later step does not act on it too. The result is 0 on every path.
int CMessageScene::Update()
{
    CTextWindowPanel* panel = m_Owner->GetTextWindowPanel();
    CMessageWindow* window = m_Owner->GetMessageWindow();
    CBacklogWindow* backlog = m_Owner->GetBacklog();
    CSaveStore* live = m_Owner->GetLiveStore();
    CSaveStore* settings = m_Owner->GetSettingsStore();

    // 1. The movie paused by a screen over the story plays on; the layers move.
    if (CAdvStage* stage = m_Owner->GetStage()) {
        if (stage->GetMovieLayer()->IsPaused())
            stage->GetMovieLayer()->Resume();
    }
    const bool decide = _IsDecidePressed();
    const bool cancel = _IsCancelPressed();
    // Step 8 clears this copy when the cursor is over a button; decide keeps the raw press, which
    // brings a hidden window back wherever the cursor is.
    bool click = decide;
    m_Quake.Update();

    // 2. The backlog and the wheel.
    const int wheel = _GetWheel();
    const bool overPanel = panel->IsCursorOverButton();
    if (!m_Hidden && panel->IsShown()) {
        // Each wheel step is drawn on its own, up to MaxWheelSteps. At the oldest entry
        // BacklogOlder does nothing, but the frame is still used up.
        if (wheel < 0) {
            for (int i = 0; i < std::min(-wheel, MaxWheelSteps); ++i) {
                BacklogOlder();
                _DrawAndPresent();
            }
            return 0;
        }
        // With the backlog closed this direction falls through to step 10, where it advances the
        // line like a click. Once a step here closes the backlog the remaining ones do nothing,
        // and the return keeps them from passing the line.
        if (wheel > 0 && backlog->IsShown()) {
            for (int i = 0; i < std::min(wheel, MaxWheelSteps); ++i) {
                BacklogNewer();
                _DrawAndPresent();
            }
            return 0;
        }
        // Returning here keeps the same right click from reaching the right-click action or hiding
        // the window.
        if (cancel && backlog->IsShown()) {
            CloseBacklog();
            return 0;
        }
        if (!overPanel && backlog->IsShown() && decide) {
            CloseBacklog();
            return 0;
        }
    }

    // 3. A click or a right click ends skip mode.
    if (live->GetInt(SkipModeCell) != 0 && ((!overPanel && decide) || cancel) && !m_Hidden && !backlog->IsShown()) {
        // The click only ends the skipping; without the return it would go on to pass the line or
        // open a screen.
        SetSkip(false);
        RefreshSkipButton();
        return 0;
    }

    // 4. The right-click action.
    if (cancel && !m_Hidden && !_IsTransitionActive()) {
        if (_RightClickAction(settings->GetInt(SETTING_RIGHT_CLICK)))
            return 0;
    }

    // 5. A hidden window comes back on a click and nothing else happens in that frame.
    if (m_Hidden) {
        // Has to stand before step 6: after it, the right click that hides the window would bring
        // it back in the same frame.
        if (decide || cancel)
            ShowWindow();
        return 0;
    }

    // 6. A right click hides the window.
    if (cancel && settings->GetInt(SETTING_RIGHT_CLICK) == 0 && !_IsTransitionActive())
        HideWindow();

    // 7. The open backlog holds the story.
    if (backlog->IsShown())
        return 0;

    // 8. A click on the panel's buttons is theirs.
    if (overPanel)
        click = false;

    // 9. The wait and flash commands' frames.
    const bool skipping = IsSkipping();
    // A reference to the owner's counter, so changes here stick. A count of 3 holds the story for
    // three updates and the fourth goes on; skipping or a click drops the rest at once.
    int& wait = m_Owner->GetWaitCounter();
    if (skipping) {
        wait = 0;
    } else if (click) {
        wait = 0;
    } else if (wait > 0) {
        --wait;
        return 0;
    }

    if (!skipping) {
        // 10. The line: completed by a click, passed by the next click or by automatic mode.
        const bool advance = click || wheel > 0;
        // A click on a printing line only completes it. The line is then still visible, so step 12
        // waits and a second click is needed to pass it.
        if (_IsTextPrinting()) {
            if (advance)
                window->ShowAll();
        } else {
            // The automatic wait runs down only after printing has finished, so printing time is
            // not part of it.
            AutoCountdown();
            if (advance || IsAutoReady()) {
                window->Hide();
                StopVoice();
                // Comes after Hide, since the voice can be replayed only while its line is visible
                // or the backlog is open.
                RefreshVoiceButton();
            }
        }
    } else {
        // 11. Skipping: a printing line is completed and shown at once, a shown one passed.
        if (_IsTextPrinting()) {
            // The completed line stays up until the next update passes it, so a skipped line takes
            // a frame of its own. It is presented here at once unless the stage is in a
            // transition.
            window->ShowAll();
            CAdvStage* stage = m_Owner->GetStage();
            if (stage == nullptr || !stage->IsInTransition())
                _DrawAndPresent();
        } else {
            window->Hide();
            // The layers had their update earlier in this frame, so the window gets another one
            // after Hide, before step 12 asks whether a line is still visible.
            window->Update();
            StopVoice();
        }
    }

    // 12. A line on screen waits.
    if (_IsTextVisible())
        return 0;

    // 13. The end of a replay range.
    if (m_EndOfReplay) {
        // In replay mode the end of the range returns to the flow sub-scene. In the normal story
        // it only records a pending replay item as seen, and the script runs on.
        if (m_Owner->IsReplayMode()) {
            m_Owner->ChangeSubScene(GAMEMODE_SUB_FLOW);
            return 0;
        }
        if (live->GetInt(story_cells::kReplayPending) != 0) {
            if (CGameMain* game = _Game())
                game->SetReplaySeen(live->GetInt(story_cells::kReplayCategory), live->GetInt(story_cells::kReplayItem));
            // Cleared after the category and item were read for SetReplaySeen, so the same item is
            // not recorded again on the next pass.
            live->GetInt(story_cells::kReplayPending) = 0;
            live->GetInt(story_cells::kReplayCategory) = 0;
            live->GetInt(story_cells::kReplayItem) = 0;
        }
    }

    // 14. The script runs on.
    _RunScript();
    return 0;
}

void CMessageScene::_RunScript()
{
    CAdvCommandControl* runner = m_Owner->GetScenarioRunner();
    // A script of its start node only executes no command and gives no id: the position stays
    // where the runner stands.
    int lastId = runner != nullptr ? static_cast<int>(runner->GetCurrentId()) : 0;
    if (runner != nullptr && runner->Execute(&lastId)) {
        // The position is stored only while the script goes on, so at its end the store keeps the
        // last one written, from which a load can resume.
        m_Owner->GetLiveStore()->GetInt(story_cells::kScenarioPosition) = lastId;
        return;
    }
    // The script has ended (or never loaded); the scenario position is left as it was.
    m_Owner->GetReadList()->Set(runner != nullptr ? static_cast<int>(runner->GetCurrentId()) : 0, true);
    LogDiagnostic("CMessageScene::Update() scenario %s has ended",
                  runner != nullptr ? runner->GetFileName().c_str() : "");
    CScriptToolLink* tool = m_Owner->GetToolLink();
    // With a script tool attached in start mode 0 the end of the scenario closes the game instead
    // of going on to the flow.
    if (tool->IsAttached() && tool->GetStartMode() == 0) {
        if (CGameMain* game = _Game())
            game->ForceClose();
        return;
    }
    m_Owner->ChangeSubScene(GAMEMODE_SUB_FLOW);
}
