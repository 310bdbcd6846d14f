/*
 * Lets the player pick a story branch from the rows of an unfolding frame. Enter takes the number
 * and picture names of the choices from the live store, fills the selector's cells in the same
 * order and starts the frame. Update runs the animation, then handles wheel, backlog, right click
 * and hidden window, and last passes a selected index to _Choose, which stores it and leaves.
 * While m_CompositeShown is set, one composed picture stands for frame and rows; once m_Passed is
 * set, Update and Draw do nothing.
 */
#include "game/interludes/choice_scene.h"

#include <algorithm>

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "game/store/choice_history.h"
#include "platform/kernel/log.h"

// ---- the unfolding frame ----

void CUnfoldSprite::OnStartIn()
{
    const SIZE size = CSprite::GetSize();
    // The sign of the step count sets which end of its run the tween hurries through. Across and
    // down have opposite signs, so the width opens ahead of the height; OnStartOut swaps both
    // signs, which makes folding the reverse of unfolding.
    m_Across.Set(-size.cx / 2, 0, -kSteps);
    m_Down.Set(-size.cy / 2, 0, kSteps);
    m_Fade.Set(0, 256, kSteps);
    SetEffectAlpha(0);
}

void CUnfoldSprite::OnEndIn()
{
    SetLocalPosition(0, 0);
    SetEffectAlpha(256);
}

void CUnfoldSprite::OnStartOut()
{
    const SIZE size = CSprite::GetSize();
    m_Across.Set(0, -size.cx / 2, kSteps);
    m_Down.Set(0, -size.cy / 2, -kSteps);
    m_Fade.Set(256, 0, kSteps);
    SetEffectAlpha(256);
}

void CUnfoldSprite::OnEndOut()
{
    ClearBlend();
    SetLocalPosition(0, 0);
    SetEffectAlpha(0);
}

bool CUnfoldSprite::_Step()
{
    m_Across.Next();
    m_Down.Next();
    m_Fade.Next();
    const SIZE size = CSprite::GetSize();
    const int x = m_Across.GetValue();
    const int y = m_Down.GetValue();
    // For a picture of 600 by 200 the starting values -300 and -100 give the rectangle (300, 100,
    // 300, 100), a point in the centre; the final 0 and 0 give (0, 0, 600, 200).
    SetLocalRect(-x, -y, x + size.cx, y + size.cy);
    SetEffectAlpha(m_Fade.GetValue());
    return m_Across.IsEnd() && m_Down.IsEnd() && m_Fade.IsEnd();
}

// ---- the panel's buttons during a choice ----

void CChoiceScene::CPanelListener::OnConfig()
{
    if (CMessageScene* scene = m_Scene->m_GameMode->GetMessageScene())
        scene->StopVoice();
}

void CChoiceScene::CPanelListener::OnReplayVoice()
{
    if (CMessageScene* scene = m_Scene->m_GameMode->GetMessageScene())
        scene->ReplayVoice();
}

void CChoiceScene::CPanelListener::OnAutoMode(bool on)
{
    // The message scene is only tested, not called: the mode is switched through its cell in the
    // live store, and the cell stays as it is while there is no message scene.
    if (m_Scene->m_GameMode->GetMessageScene() != nullptr)
        m_Scene->m_GameMode->GetLiveStore()->GetInt(kAutoModeCell) = on ? 1 : 0;
}

void CChoiceScene::CPanelListener::OnSkipMode(bool on)
{
    if (m_Scene->m_GameMode->GetMessageScene() != nullptr)
        m_Scene->m_GameMode->GetLiveStore()->GetInt(kSkipModeCell) = on ? 1 : 0;
}

void CChoiceScene::CPanelListener::OnBacklogOlder()
{
    if (CMessageScene* scene = m_Scene->m_GameMode->GetMessageScene())
        scene->BacklogOlder();
}

void CChoiceScene::CPanelListener::OnBacklogNewer()
{
    if (CMessageScene* scene = m_Scene->m_GameMode->GetMessageScene())
        scene->BacklogNewer();
}

void CChoiceScene::CPanelListener::OnHideWindow() { m_Scene->HideWindow(); }

// ---- the scene ----

CChoiceScene::CChoiceScene(CGameModeScene* owner) : CInterludeScene(owner), m_Listener(this) {}

CChoiceScene::~CChoiceScene()
{
    // Withdraws only its own registration; if another choice scene has registered since, that one
    // stays.
    if (CGameMain* game = _Game(); game != nullptr && game->GetCurrentChoiceScene() == this)
        game->SetCurrentChoiceScene(nullptr);
    // The panel comes from the game mode and points to a listener that is a member of this scene,
    // so the pointer must go before the scene does.
    m_GameMode->GetTextWindowPanel()->SetListener(nullptr);
    // Members are destroyed in reverse order of declaration, the sprites before m_RenderList;
    // emptying the list here keeps it from holding pointers to destroyed sprites.
    m_RenderList.RemoveAll();
    m_Selector.ReleaseImages();
}

const char* CChoiceScene::FramePicture(int count)
{
    switch (count) {
    case 0:
    case 1:
    case 2: return "obj\\h_000_001.bmp";
    case 3: return "obj\\h_000_002.bmp";
    case 4: return "obj\\h_000_003.bmp";
    default: return nullptr;
    }
}

CChoiceHistory* CChoiceScene::_GetChoiceHistory()
{
    CGameMain* game = _Game();
    return game != nullptr ? game->GetChoiceHistory() : nullptr;
}

void CChoiceScene::CaptureBackground()
{
    SIZE size{800, 600};
    if (CGameMain* game = _Game())
        size = game->GetClientSize();
    CSurface stage;
    if (!m_BackgroundPicture.Create(size.cx, size.cy, 0, false) || !stage.Create(size.cx, size.cy, 0, false)) {
        m_Background.Release();
        return;
    }
    stage.FillAll(0);
    if (CAdvStage* adv = m_GameMode->GetStage())
        adv->Draw(&stage, 0, 0, size.cx, size.cy);
    m_BackgroundPicture.FillAll(0);
    m_BackgroundPicture.Blt(&stage, 0, 0, 128);
    m_Background.SetImage(&m_BackgroundPicture);
    m_Background.SetPosition(0, 0);
    m_Background.SetAlpha(256);
}

void CChoiceScene::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    CaptureBackground();
}

void CChoiceScene::_Compose()
{
    SIZE size{0, 0};
    if (m_FramePicture.IsCreated())
        size = m_FramePicture.GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The surface is kept between calls, since _Compose runs again after each drawing during the
    // unfolding; it is made anew only when the size of the frame picture differs.
    if (!m_Composite.IsCreated() || m_Composite.GetSize().cx != size.cx || m_Composite.GetSize().cy != size.cy) {
        if (!m_Composite.Create(size.cx, size.cy, 0, false))
            return;
    }
    m_Composite.SetAlphaEnabled(true);
    m_Composite.FillAll(0);
    // Alpha starts at 0, so what neither frame nor rows cover stays transparent.
    m_Composite.FillAlpha(0);
    m_Composite.Blt(&m_FramePicture, 0, 0, 256);
    for (int i = 0; i < kMaxChoices; ++i)
        if (ISurface* picture = m_Choices[static_cast<size_t>(i)].GetImage())
            m_Composite.Blt(picture, kPictureLeft, kPictureTop + kRowHeight * i, 256);
}

void CChoiceScene::Enter()
{
    if (CAdvStage* stage = m_GameMode->GetStage()) {
        stage->Commit(0, 0);
        stage->Update();
    }
    m_CompositeShown = false;
    m_Hidden = false;
    CSaveStore* live = m_GameMode->GetLiveStore();
    // The count also comes back from saves; the screen has pictures, frame and places for four.
    m_Count = std::clamp(live->GetInt(story_cells::kChoiceCount), 0, kMaxChoices);
    if (m_Count == 0) {
        // Nothing to choose would leave the story waiting here for ever: go on as a replay does.
        LogDiagnostic("CChoiceScene::Enter() no choice offered, the story goes on with the first");
        live->GetInt(story_cells::kChosenIndex) = 0;
        m_Passed = true;
        m_GameMode->ChangeSubScene(GAMEMODE_SUB_FLOW);
        return;
    }

    CTextWindowPanel* panel = m_GameMode->GetTextWindowPanel();
    panel->Show();
    live->GetInt(kWindowShownCell) = 1;
    m_Selector.CreateImages();
    CaptureBackground();

    if (const char* frame = FramePicture(m_Count))
        m_FramePicture.Load(frame, 0, false);
    // The choices have no pictures yet, so this composite holds the frame alone; the call in Draw
    // adds the rows.
    _Compose();
    if (m_Composite.IsCreated())
        m_Frame.SetImage(&m_Composite);
    m_Frame.SetPosition(kFrameLeft, kFrameTop);
    m_Frame.SetAlpha(256);
    // During the unfolding the composite carries the rows; the separate sprites stay invisible
    // until Update switches over.
    for (CSprite& choice : m_Choices)
        choice.SetAlpha(0);
    m_CompositeShown = true;
    m_Frame.StartIn();

    CChoiceHistory* history = _GetChoiceHistory();
    const int key = live->GetInt(story_cells::kChoiceCommand);
    m_Selector.ClearCells();
    for (int i = 0; i < m_Count; ++i) {
        CSprite& choice = m_Choices[static_cast<size_t>(i)];
        const std::string name = live->GetString(story_cells::kChoiceText + i);
        // In replay mode only choices found in the history can be taken. A barred one still gets a
        // cell, so that cell numbers stay equal to choice numbers: with the second of three
        // barred, the third still yields 2.
        if (m_GameMode->IsReplayMode() && (history == nullptr || !history->Contains(key, name))) {
            choice.Release();
            m_Selector.AddCell(kNowhere, kNowhere);
            continue;
        }
        // A picture that does not load leaves the place empty; its cell can still be chosen.
        choice.LoadImage(name.c_str(), 0, false);
        choice.SetPosition(kSpriteLeft, kSpriteTop + kRowHeight * i);
        choice.SetAlpha(0);
        m_Selector.AddCell(kCellLeft, kCellTop + kRowHeight * i);
    }

    // The order of these calls is the stacking order, from the background up.
    m_RenderList.AddOnTop(&m_Background);
    m_RenderList.AddOnTop(&m_Frame);
    m_RenderList.AddOnTop(&m_Selector);
    panel->SetListener(&m_Listener);
    m_RenderList.AddOnTop(panel);
    m_RenderList.AddOnTop(m_GameMode->GetBacklog());
    for (CSprite& choice : m_Choices)
        m_RenderList.AddOnTop(&choice);

    if (CMessageScene* scene = m_GameMode->GetMessageScene())
        scene->RefreshPanelButtons();
    // Paused while the player decides; _Choose resumes it.
    if (CAdvStage* stage = m_GameMode->GetStage())
        stage->GetMovieLayer()->Pause();
    if (CGameMain* game = _Game())
        game->SetCurrentChoiceScene(this);
}

void CChoiceScene::Draw()
{
    if (m_Passed)
        return;
    if (CSurface* target = _GetDrawTarget())
        m_RenderList.DrawAll(target);
    if (m_CompositeShown)
        _Compose();
}

void CChoiceScene::HideWindow()
{
    if (m_Hidden)
        return;
    m_Hidden = true;
    // The layers stay in the list, so ShowWindow need only clear the same two flags. Frame, rows
    // and selector are not touched.
    for (IDrawable* layer : {static_cast<IDrawable*>(m_GameMode->GetTextWindowPanel()),
                             static_cast<IDrawable*>(m_GameMode->GetBacklog())}) {
        m_RenderList.SetPaused(layer, true);
        m_RenderList.SetHidden(layer, true);
    }
}

void CChoiceScene::ShowWindow()
{
    if (!m_Hidden)
        return;
    m_Hidden = false;
    for (IDrawable* layer : {static_cast<IDrawable*>(m_GameMode->GetTextWindowPanel()),
                             static_cast<IDrawable*>(m_GameMode->GetBacklog())}) {
        m_RenderList.SetPaused(layer, false);
        m_RenderList.SetHidden(layer, false);
    }
}

// The right-click action of settings item 14; true when the frame's handling ends.
bool CChoiceScene::_RightClickAction(int action)
{
    CGameMain* game = _Game();
    switch (action) {
    case 2: return true;
    case 3:
        // Number 16 is the configuration screen; 10 and 9 below are the save and load screens
        // (game_scene_type.h).
        if (game != nullptr)
            game->GetSceneManager()->RequestPushKeep(16);
        _StartTransition(1, 20);
        return true;
    case 4:
    case 5:
        if (!m_GameMode->IsReplayMode()) {
            // Update returns before this call when there is no message scene, so the pointer is
            // used without a test.
            m_GameMode->GetMessageScene()->StopVoice();
            if (game != nullptr)
                game->GetSceneManager()->RequestPushKeep(action == 4 ? 10 : 9);
            _StartTransition(1, 20);
        }
        return false;
    default: return false;
    }
}

int CChoiceScene::Update()
{
    if (m_Passed)
        return 0;
    CBacklogWindow* backlog = m_GameMode->GetBacklog();
    if (!m_Frame.IsAppearing()) {
        // Runs once, in the first update after the unfolding: the plain frame picture replaces the
        // composite and the choice sprites become visible. The selector is updated only from here
        // on, so nothing can be picked earlier.
        if (m_CompositeShown) {
            m_CompositeShown = false;
            if (m_FramePicture.IsCreated())
                m_Frame.SetImage(&m_FramePicture);
            m_Frame.SetPosition(kFrameLeft, kFrameTop);
            m_Frame.SetAlpha(256);
            for (CSprite& choice : m_Choices)
                choice.SetAlpha(256);
        }
        const POINT pointer = _GetPointer();
        // With the backlog open a decide press belongs to the backlog, so the selector gets only
        // the pointer.
        const bool decide = backlog->IsShown() ? false : _IsDecidePressed();
        m_Selector.Update(pointer.x, pointer.y, decide);
    }
    m_RenderList.Update();
    if (m_GameMode->GetMessageScene() == nullptr)
        return 0;

    if (!m_Hidden) {
        const int wheel = _GetWheel();
        // A negative wheel asks for older lines even while the backlog is closed; a positive one
        // counts only while it is open. A turn of -7 makes 5 steps, the limit, and each is drawn
        // and presented at once, so the lines pass one by one.
        if (wheel < 0 || (wheel > 0 && backlog->IsShown())) {
            const int steps = std::min(wheel < 0 ? -wheel : wheel, kWheelStepLimit);
            for (int i = 0; i < steps; ++i) {
                if (wheel < 0)
                    m_GameMode->GetMessageScene()->BacklogOlder();
                else
                    m_GameMode->GetMessageScene()->BacklogNewer();
                if (CGameMain* game = _Game()) {
                    game->GetSceneManager()->Draw();
                    game->Present();
                }
            }
            return 0;
        }
        if (backlog->IsShown()) {
            const bool cancel = _IsCancelPressed();
            // A decide press over a panel button does not close the backlog, so the buttons stay
            // usable while it is open.
            if (cancel || (_IsDecidePressed() && !m_GameMode->GetTextWindowPanel()->IsCursorOverButton())) {
                m_GameMode->GetMessageScene()->CloseBacklog();
                return 0;
            }
        }
        // Action 0 falls through _RightClickAction with false. Hiding the window follows below in
        // the else branch of the hidden test, so this press cannot hide the window and bring it
        // straight back.
        if (_IsCancelPressed() && !_IsTransitionActive()) {
            if (_RightClickAction(m_GameMode->GetSettingsStore()->GetInt(SETTING_RIGHT_CLICK)))
                return 0;
        }
    }
    if (m_Hidden) {
        if (_IsDecidePressed() || _IsCancelPressed()) {
            ShowWindow();
            return 0;
        }
    } else if (_IsCancelPressed() && !_IsTransitionActive() &&
               m_GameMode->GetSettingsStore()->GetInt(SETTING_RIGHT_CLICK) == 0) {
        HideWindow();
    }

    if (!backlog->IsShown() && m_Selector.IsSelected())
        _Choose(m_Selector.GetSelectedIndex());
    return 0;
}

void CChoiceScene::_Choose(int index)
{
    if (CAdvStage* stage = m_GameMode->GetStage())
        stage->GetMovieLayer()->Resume();
    // The last picture is drawn and presented before m_Passed is set, because Draw returns at once
    // afterwards.
    if (CGameMain* game = _Game()) {
        game->PlayPressSound();
        game->GetSceneManager()->Draw();
        game->GetScreenTransition()->Draw();
        game->Present();
    }
    _StartTransition(1, 30);
    CSaveStore* live = m_GameMode->GetLiveStore();
    live->GetInt(story_cells::kChosenIndex) = index;
    m_Passed = true;
    m_GameMode->ChangeSubScene(GAMEMODE_SUB_FLOW);
    // Stores the same pair of command and picture name that Enter looks up in replay mode, which
    // makes this choice available there.
    if (CChoiceHistory* history = _GetChoiceHistory())
        history->Add(live->GetInt(story_cells::kChoiceCommand), live->GetString(story_cells::kChoiceText + index));
}
