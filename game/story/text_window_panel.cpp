/*
 * Runs the story window's frame, its buttons and a caption picture for the button under the
 * pointer. Each Update passes the pointer and the decide input to the input group; button reports
 * arrive by index in _OnPress, _OnRelease and _OnHover, which play sounds, call the panel's
 * listener or open the settings. The same Update then picks the caption to fade in and steps the
 * fades. Show and Hide switch drawing and input together. The game is reached through the owner,
 * and without one the panel sees no pointer and plays no sound.
 */
#include "game/story/text_window_panel.h"

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/mode/game_mode_scene.h"
#include "ui/button_variants.h"

namespace {

// Captions 4 and 5 show the pictures numbered the other way round.
const CTextWindowPanel::ButtonInfo kButtons[CTextWindowPanel::ButtonCount] = {
    {false, "obj\\h_001_000.bmp", {706, 439}, "obj\\h_002_000.bmp", {684, 500}},
    {false, "obj\\h_001_001.bmp", {730, 484}, "obj\\h_002_001.bmp", {672, 500}},
    {true, "obj\\h_001_002.bmp", {706, 529}, "obj\\h_002_002.bmp", {672, 500}},
    {true, "obj\\h_001_003.bmp", {655, 529}, "obj\\h_002_003.bmp", {672, 500}},
    {false, "obj\\h_001_004.bmp", {631, 484}, "obj\\h_002_005.bmp", {680, 500}},
    {false, "obj\\h_001_005.bmp", {655, 439}, "obj\\h_002_004.bmp", {680, 500}},
    {false, "obj\\h_001_006.bmp", {755, 439}, nullptr, {0, 0}},
};

// One index runs through kButtons, m_Buttons, m_Captions and m_CaptionStates; the accessors that
// take an index from outside test it here first.
bool ValidIndex(int index) { return index >= 0 && index < CTextWindowPanel::ButtonCount; }

}  // namespace

const CTextWindowPanel::ButtonInfo& CTextWindowPanel::GetButtonInfo(int index)
{
    // An index outside the table gets row 0, so the returned reference is valid for every
    // argument.
    return kButtons[ValidIndex(index) ? index : 0];
}

CTextWindowPanel::CTextWindowPanel()
{
    // A picture that does not load leaves its sprite or button empty; the rest works.
    m_Frame.LoadImage(FrameFile, 0, false);
    m_Frame.SetPosition(FrameX, FrameY);
    m_Frame.SetAlpha(0);
    m_RenderList.AddOnTop(&m_Frame);

    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonInfo& info = kButtons[i];
        std::unique_ptr<CButton> button;
        if (info.toggle)
            button = std::make_unique<CFadeToggleButton>();
        else
            button = std::make_unique<CFadeClickButton>();
        button->Load(info.image, 1, 5, 0, false);
        button->SetPixelHitTest(true);
        button->SetAlpha(0);
        // Set before the input group takes the button: the group passes the reports on to it.
        m_Listeners[i] = std::make_unique<CButtonListener>(this, i);
        button->SetListener(m_Listeners[i].get());
        // The list and the group get raw pointers while m_Buttons takes ownership below; moving
        // the unique_ptr leaves the button at its address, so the pointers stay good.
        m_RenderList.AddOnTop(button.get());
        m_InputGroup.Add(button.get(), false);
        m_Buttons[i] = std::move(button);
    }
    // A second loop, so that the captions lie above all the buttons. The last row has no caption
    // picture, yet its sprite joins the list as well, and loops over the captions need no special
    // case.
    for (int i = 0; i < ButtonCount; ++i) {
        CSprite& caption = m_Captions[i];
        if (kButtons[i].caption != nullptr && caption.LoadImage(kButtons[i].caption, 0, false))
            caption.SetPosition(kButtons[i].captionPosition.x, kButtons[i].captionPosition.y);
        caption.SetAlpha(0);
        m_RenderList.AddOnTop(&caption);
    }
    // Invisible buttons must not take the pointer either: until the first Show they would sit at
    // the screen's corner and answer clicks there.
    Hide();
}

CTextWindowPanel::~CTextWindowPanel()
{
    // The group and the list let go of the buttons before these are deleted; the other order would
    // leave them holding dangling pointers. The final RemoveAll takes out what is left, the frame.
    m_InputGroup.Clear();
    for (auto& button : m_Buttons)
        m_RenderList.Remove(button.get());
    for (auto& caption : m_Captions)
        m_RenderList.Remove(&caption);
    for (auto& button : m_Buttons)
        button.reset();
    m_RenderList.RemoveAll();
}

CGameMain* CTextWindowPanel::_Game() { return m_Owner != nullptr ? m_Owner->GetGameMain() : nullptr; }

CButton* CTextWindowPanel::GetButton(int index) { return ValidIndex(index) ? m_Buttons[index].get() : nullptr; }

CSprite* CTextWindowPanel::GetCaption(int index) { return ValidIndex(index) ? &m_Captions[index] : nullptr; }

int CTextWindowPanel::GetCaptionState(int index) const { return ValidIndex(index) ? m_CaptionStates[index] : 0; }

void CTextWindowPanel::Update()
{
    // Without a game the pointer stays far off the screen, where no button lies.
    POINT pointer{-65536, -65536};
    bool decide = false;
    if (CGameMain* game = _Game()) {
        game->GetMouse()->GetCursorPos(&pointer);
        decide = game->IsDecidePressed();
    }
    m_InputGroup.Dispatch(pointer.x, pointer.y, decide);

    int hit = -1;
    // The search stops at the first hit, so the lowest index wins where buttons overlap.
    for (int i = 0; i < ButtonCount && hit < 0; ++i) {
        if (m_Buttons[i]->HitTest(pointer.x, pointer.y))
            hit = i;
    }
    // The hide-window button brings up no caption, and neither does a disabled or invisible
    // button; whatever caption is still visible fades out.
    if (hit < 0 || hit == BUTTON_HIDE_WINDOW || m_Buttons[hit]->GetState() == CButton::kDisabled ||
        m_Buttons[hit]->GetAlpha() == 0) {
        _FadeOutCaptions(-1);
    } else {
        // A fully shown caption stands at 256 and is left alone; one caught while fading out turns
        // back from the alpha it has reached.
        if (m_Captions[hit].GetAlpha() < 255)
            m_CaptionStates[hit] = CAPTION_FADING_IN;
        _FadeOutCaptions(hit);
    }
    if (!IsCursorOverButton())
        _FadeOutCaptions(-1);
    _StepCaptions();
    m_RenderList.Update();
}

void CTextWindowPanel::_FadeOutCaptions(int except)
{
    for (int i = 0; i < ButtonCount; ++i) {
        // Captions at alpha 0 are skipped, as they have nothing left to fade.
        if (i != except && m_Captions[i].GetAlpha() != 0)
            m_CaptionStates[i] = CAPTION_FADING_OUT;
    }
}

void CTextWindowPanel::_StepCaptions()
{
    for (int i = 0; i < ButtonCount; ++i) {
        CSprite& caption = m_Captions[i];
        if (m_CaptionStates[i] == CAPTION_FADING_IN) {
            const int alpha = caption.GetAlpha() + CaptionFadeIn;
            // Reaching 255 ends the fade at 256, the same alpha Show gives the frame and buttons,
            // and the test for less than 255 in Update then does not start it again.
            if (alpha >= 255) {
                caption.SetAlpha(256);
                m_CaptionStates[i] = CAPTION_SHOWN;
            } else {
                caption.SetAlpha(alpha);
            }
        } else if (m_CaptionStates[i] == CAPTION_FADING_OUT) {
            // Steps down only while at least 1 remains: if the step were 16, alpha 17 would go to
            // 1, and 16 straight to 0 and idle.
            if (caption.GetAlpha() >= CaptionFadeOut + 1) {
                caption.SetAlpha(caption.GetAlpha() - CaptionFadeOut);
            } else {
                caption.SetAlpha(0);
                m_CaptionStates[i] = CAPTION_IDLE;
            }
        }
    }
}

void CTextWindowPanel::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_RenderList.Draw(target, left, top, right, bottom);
}

void CTextWindowPanel::Invalidate() { m_RenderList.Invalidate(); }
void CTextWindowPanel::InvalidateAll() { m_RenderList.InvalidateAll(); }
int CTextWindowPanel::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CTextWindowPanel::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }

// Gives an empty rectangle without asking the render list; out must not be null.
RECT* CTextWindowPanel::GetClip(RECT* out)
{
    *out = RECT{0, 0, 0, 0};
    return out;
}

bool CTextWindowPanel::IsValid() { return m_RenderList.IsValid(); }

void CTextWindowPanel::SetListener(ITextWindowPanelListener* listener) { m_Listener = listener; }

void CTextWindowPanel::Show()
{
    m_Frame.SetAlpha(256);
    for (int i = 0; i < ButtonCount; ++i) {
        // The buttons get their places from the table at every Show, the first one included. The
        // frame is not moved here; ShowHome does that.
        m_Buttons[i]->SetPosition(kButtons[i].position.x, kButtons[i].position.y);
        m_Buttons[i]->SetAlpha(256);
    }
    m_InputGroup.EnableAll();
}

void CTextWindowPanel::ShowHome()
{
    m_Frame.SetPosition(FrameX, FrameY);
    Show();
}

void CTextWindowPanel::Hide()
{
    m_Frame.SetAlpha(0);
    for (auto& button : m_Buttons)
        button->SetAlpha(0);
    // Alpha 0 only stops the drawing; the group has to be disabled as well to stop the input.
    m_InputGroup.DisableAll();
    for (int i = 0; i < ButtonCount; ++i) {
        // Captions vanish without a fade. The state must go to idle too, or a caption still fading
        // in would come back at the next _StepCaptions.
        m_CaptionStates[i] = CAPTION_IDLE;
        m_Captions[i].SetAlpha(0);
    }
}

// The frame's alpha stands for the whole panel, since Show and Hide change it along with the
// buttons.
bool CTextWindowPanel::IsShown() { return m_Frame.GetAlpha() != 0; }

void CTextWindowPanel::SetButtonState(int index, int state)
{
    // Only the five button states exist.
    if (!ValidIndex(index) || state < CButton::kNormal || state > CButton::kDisabled)
        return;
    CButton* button = m_Buttons[index].get();
    const int current = button->GetState();
    auto inPair = [](int s, int a, int b) { return s == a || s == b; };
    // A state and its hover variant count as the same: asking for kNormal while the button is in
    // kHover changes nothing, so the highlight survives. A change between the pairs, such as
    // kPressed to kNormal, goes through to SetStateQuiet.
    if (inPair(state, CButton::kNormal, CButton::kHover) && inPair(current, CButton::kNormal, CButton::kHover))
        return;
    if (inPair(state, CButton::kPressed, CButton::kPressedHover) &&
        inPair(current, CButton::kPressed, CButton::kPressedHover))
        return;
    if (state == CButton::kDisabled && current == CButton::kDisabled)
        return;
    button->SetStateQuiet(state);
}

int CTextWindowPanel::GetButtonState(int index) { return ValidIndex(index) ? m_Buttons[index]->GetState() : 0; }

bool CTextWindowPanel::IsCursorOverButton() { return m_InputGroup.IsCursorOverAny(); }

void CTextWindowPanel::_OnPress(int index)
{
    // The replay button makes no press sound; its voice is asked for on release.
    if (index != BUTTON_REPLAY_VOICE) {
        if (CGameMain* game = _Game())
            game->PlayPressSound();
    }
    if (m_Listener == nullptr)
        return;
    // For these two buttons a press means on and a release means off; the others tell the listener
    // nothing until _OnRelease.
    if (index == BUTTON_AUTO)
        m_Listener->OnAutoMode(true);
    else if (index == BUTTON_SKIP)
        m_Listener->OnSkipMode(true);
}

void CTextWindowPanel::_OnRelease(int index)
{
    // Handled before the null test below, so the settings open even without a listener; if there
    // is one, it is told first.
    if (index == BUTTON_CONFIG) {
        if (m_Listener != nullptr)
            m_Listener->OnConfig();
        _OpenSettings();
        return;
    }
    if (m_Listener == nullptr)
        return;
    switch (index) {
    case BUTTON_REPLAY_VOICE: m_Listener->OnReplayVoice(); break;
    case BUTTON_AUTO: m_Listener->OnAutoMode(false); break;
    case BUTTON_SKIP: m_Listener->OnSkipMode(false); break;
    case BUTTON_BACKLOG_NEWER: m_Listener->OnBacklogNewer(); break;
    case BUTTON_BACKLOG_OLDER: m_Listener->OnBacklogOlder(); break;
    case BUTTON_HIDE_WINDOW: m_Listener->OnHideWindow(); break;
    default: break;
    }
}

void CTextWindowPanel::_OnHover(int)
{
    if (CGameMain* game = _Game())
        game->PlayHoverSound();
}

void CTextWindowPanel::_OpenSettings()
{
    // Called before the game is looked up, so the movie hook runs even when there is no game to
    // open the settings in.
    if (m_PauseMovie)
        m_PauseMovie();
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    if (CSceneManager* scenes = game->GetSceneManager())
        scenes->RequestPushKeep(GAMESCENE_CONFIG_IN_GAME);
    // Used without a null test, like GetMouse() in Update, so a game reached through the owner
    // must have both.
    game->GetScreenTransition()->Start(SettingsFadeMode, SettingsFadeFrames);
}
