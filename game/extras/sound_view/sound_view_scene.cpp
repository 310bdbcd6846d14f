/*
 * Runs the music room as a small state machine over one music player. Enter stacks the drawables,
 * makes the buttons, reads the track list and selects the first heard track; it has to run before
 * Update, which uses the volume knob without a null test. Each frame Update handles cancel, the
 * knob and the pointer, fades the help pictures, and ends in _CheckEnd, which keeps the clock and
 * moves on to the next track. Button events come back through the listeners to OnPress and
 * OnClick, which call the track operations. Those share m_Playing, m_Paused and m_Selected, and
 * m_Paused is only set while m_Playing is.
 */
#include "game/extras/sound_view/sound_view_scene.h"

#include <cctype>

#include "adv/scene_manager.h"
#include "files/file.h"
#include "files/text_table_reader.h"
#include "game/game_main.h"
#include "game/title/title_backdrop.h"
#include "runtime/text.h"

namespace {

constexpr int kCrossFade = 1;

struct ControlSpec {
    const char* image;
    int rows;
    POINT at;
    // An index into kHelp, which has an order of its own: play is control 0 but shows help 2.
    int help;  // the help sprite shown while the pointer is over the button
};

// Indexed by CSoundViewScene::Control, so the rows must stay in the order of that enum. Play and
// pause may share one position because only one of them is shown at a time.
constexpr ControlSpec kControls[CSoundViewScene::CONTROL_COUNT] = {
    {"obj\\g_002_000.bmp", 5, {416, 528}, 2},  // play
    {"obj\\g_002_001.bmp", 5, {416, 528}, 3},  // pause, in play's place
    {"obj\\g_002_002.bmp", 5, {360, 528}, 1},  // stop
    {"obj\\g_002_003.bmp", 5, {472, 528}, 4},  // next
    {"obj\\g_002_004.bmp", 5, {304, 528}, 0},  // previous
    {"obj\\g_002_005.bmp", 5, {744, 528}, 6},  // back
    {"obj\\g_002_006.bmp", 3, {540, 536}, 5},  // volume knob
};

struct HelpSpec {
    const char* image;
    int x;
};

constexpr int kHelpY = 462;
constexpr HelpSpec kHelp[CSoundViewScene::CONTROL_COUNT] = {
    {"obj\\g_005_000.bmp", 326}, {"obj\\g_005_001.bmp", 335}, {"obj\\g_005_002.bmp", 335},
    {"obj\\g_005_003.bmp", 313}, {"obj\\g_005_004.bmp", 326}, {"obj\\g_005_005.bmp", 319},
    {"obj\\e_006_002.bmp", 290},
};

// Below the panel the backdrop is tinted; the strip above stays as it is.
constexpr int kTintTop = 72;
constexpr COLORREF kTintColor = 0x4F6CF2;
constexpr int kTintAlpha = 50;
// The bottom edge, 496, is where the black box and the panel begin.
constexpr RECT kBackdropClip{0, 0, 800, 496};

// A track id: a number whose heard flag lies in the settings' range of music flags. Any other row
// keeps its place in the list but is never offered, as the unlock list never marks it.
bool ParseTrackId(const std::string& field, int& id)
{
    // The scan only makes sure that a number starts the field, so "x7" and an empty field are
    // refused before the conversion. A sign is let through here, and a negative id such as "-5"
    // then fails the range test. The range matters because the caller adds the id to
    // SETTING_BGM_HEARD to form a settings index.
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i >= field.size() || !std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    id = StringToInt(field);
    return id >= 0 && id <= kMaxBgmId;
}

}  // namespace

void CSoundViewListener::OnPress(CButton*)
{
    // Hands over the listener rather than the button, as the scene finds the source by comparing
    // listener addresses. A default-made listener has no scene and ignores its events.
    if (m_Scene != nullptr) m_Scene->OnPress(this);
}

void CSoundViewListener::OnRelease(CButton*)
{
    if (m_Scene != nullptr) m_Scene->OnClick(this);
}

CSoundViewScene::CSoundViewScene(CGameMain* owner) : CGameScene(owner)
{
    // The array elements start without a scene and are filled in place, so their addresses stay
    // fixed for the buttons that point to them later.
    for (CSoundViewListener& listener : m_Listeners) listener = CSoundViewListener(this);
}

CSoundViewScene::~CSoundViewScene()
{
    for (CSprite& help : m_HelpSprites) help.Release();
    // Leaving the room ends the music softly. A scene that was made but never entered (a probe of
    // whether the factory makes it) leaves the music alone.
    if (m_Entered && m_Owner != nullptr) {
        if (CFadeSound* music = m_Owner->GetMusicPlayer(0)) music->FadeOut(kFadeOutMs);
    }
    // Both lists were given plain pointers to the buttons and sprites, so they are emptied before
    // the controls and tracks are destroyed.
    m_InputGroup.Clear();
    m_RenderList.RemoveAll();
    for (auto& control : m_Controls) control.reset();
    // The backdrop belongs to the game and goes on after this scene, so the clip that Enter
    // narrowed is widened again. Nothing is touched if Enter never set it.
    if (m_BackdropShown && m_Owner != nullptr) {
        if (CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop()) {
            // The screen image may be gone already when the game ends (the presenter goes before
            // the scenes), so the clip is the window's client area.
            const SIZE size = m_Owner->GetClientSize();
            backdrop->SetClip(0, 0, size.cx > 0 ? size.cx : 800, size.cy > 0 ? size.cy : 600);
        }
    }
    m_Tracks.clear();
}

CButton* CSoundViewScene::GetControl(int index)
{
    // Null for an index outside the enum, and for every control until Enter has made the buttons.
    return index >= 0 && index < CONTROL_COUNT ? m_Controls[static_cast<size_t>(index)].get() : nullptr;
}

CSprite* CSoundViewScene::GetHelpSprite(int index)
{
    return index >= 0 && index < CONTROL_COUNT ? &m_HelpSprites[static_cast<size_t>(index)] : nullptr;
}

void CSoundViewScene::_TintBackdrop()
{
    // The tint is blended into the backdrop's own picture, so a second call on the same picture
    // would colour it twice. Call it once for each freshly loaded picture.
    CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop();
    if (backdrop == nullptr) return;
    CSurface* picture = backdrop->GetPicture();
    if (picture == nullptr || !picture->IsCreated()) return;
    const SIZE size = picture->GetSize();
    // A picture 72 rows high or less has nothing to tint and would give the tint surface no
    // height. One of 600 rows gets a tint 528 rows high, laid from y 72 down.
    if (size.cy <= kTintTop) return;
    CSurface tint;
    if (!tint.Create(size.cx, size.cy - kTintTop, picture->GetBpp(), false)) return;
    tint.FillAll(kTintColor);
    tint.SetAlphaEnabled(true);
    tint.FillAlpha(kTintAlpha);
    picture->Blt(&tint, 0, kTintTop, 256);
}

void CSoundViewScene::Enter()
{
    // Tells the destructor that leaving has to fade the music out.
    m_Entered = true;
    if (CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop()) {
        if (backdrop->Setup(kBackdropLevel)) {
            backdrop->SetClip(kBackdropClip.left, kBackdropClip.top, kBackdropClip.right, kBackdropClip.bottom);
            _TintBackdrop();
            backdrop->Resume();
            m_RenderList.AddOnTop(backdrop);
            m_BackdropShown = true;
        }
    }

    // From here on the order of the AddOnTop calls is the stacking order. The box fills the part
    // the backdrop clip leaves out, the caption strip lies on it, and the panel covers both,
    // letting them show where its pixels have the key colour 0.
    m_BottomBox.SetColor(0);
    m_BottomBox.SetRect(0, 496, 800, 600);
    m_RenderList.AddOnTop(&m_BottomBox);
    m_RenderList.AddOnTop(&m_Caption);
    if (m_Panel.LoadImage("obj\\g_001_000.bmp", 0, false)) {
        m_Panel.GetImage()->SetColorKey(0);
        m_Panel.GetImage()->SetColorKeyEnabled(true);
    }
    m_Panel.SetPosition(0, 496);
    m_Panel.SetAlpha(256);
    m_RenderList.AddOnTop(&m_Panel);
    m_Label.LoadImage("obj\\g_004_011.bmp", 0, false);
    m_Label.SetPosition(20, 548);
    m_Label.SetAlpha(256);
    m_RenderList.AddOnTop(&m_Label);
    m_TimeDisplay.Load();
    m_RenderList.AddOnTop(&m_TimeDisplay);
    m_Title.LoadImage("obj\\g_000_000.bmp", 0, false);
    m_Title.SetPosition(278, 23);
    m_Title.SetAlpha(256);
    m_RenderList.AddOnTop(&m_Title);
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        CSprite& help = m_HelpSprites[static_cast<size_t>(i)];
        help.LoadImage(kHelp[i].image, 0, false);
        help.SetPosition(kHelp[i].x, kHelpY);
        // Starts invisible; Update raises the alpha while the pointer is over the matching
        // control.
        help.SetAlpha(0);
        m_RenderList.AddOnTop(&help);
    }
    // The buttons must exist before the rest of Enter, which disables some of them and places the
    // knob.
    _CreateButtons();
    _ReadScript();

    if (!m_Tracks.empty()) {
        // _ReadScript empties a list without heard tracks, so this loop always finds one. With
        // rows 0 and 1 unheard and row 2 heard, it selects 2.
        for (size_t i = 0; i < m_Tracks.size(); ++i) {
            if (m_Tracks[i]->heard) {
                Select(static_cast<int>(i));
                break;
            }
        }
    } else {
        for (int i = 0; i < CONTROL_COUNT; ++i)
            if (i != BACK) m_InputGroup.Disable(m_Controls[static_cast<size_t>(i)].get());
    }
    // Writes the stored volume back unchanged; the call is made for its side effect of putting the
    // knob in place.
    SetVolume(m_Owner->GetSetting(SETTING_MUSIC_VOLUME));
}

void CSoundViewScene::_CreateButtons()
{
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        std::unique_ptr<CButton> button;
        // Pause is a toggle, as its press pauses and its release resumes. The knob needs no click
        // handling because Update moves it from the pointer position.
        switch (i) {
        case PAUSE: button = std::make_unique<CFadeToggleButton>(); break;
        case KNOB: button = std::make_unique<CFadeButton>(); break;
        default: button = std::make_unique<CFadeClickButton>(); break;
        }
        const ControlSpec& spec = kControls[i];
        button->Load(spec.image, 1, spec.rows, 0, false);
        if (ISurface* image = button->GetSprite()->GetImage()) image->SetColorKeyEnabled(true);
        button->SetPosition(spec.at.x, spec.at.y);
        button->SetAlpha(256);
        button->SetListener(&m_Listeners[static_cast<size_t>(i)]);
        m_RenderList.AddOnTop(button.get());
        m_InputGroup.Add(button.get(), i != PAUSE && i != KNOB);
        // Moving the unique_ptr leaves the button where it is, so the pointers just given to the
        // two lists stay valid.
        m_Controls[static_cast<size_t>(i)] = std::move(button);
    }
    // Matches the initial m_Playing of false: play is shown, pause is hidden and stop is disabled,
    // the same picture that Stop restores.
    m_InputGroup.Disable(m_Controls[PAUSE].get());
    m_InputGroup.Hide(m_Controls[PAUSE].get());
    m_Controls[STOP]->SetStateQuiet(CButton::kDisabled);
}

void CSoundViewScene::_ReadScript()
{
    // The old buttons are taken out of both lists before clear destroys them.
    for (auto& track : m_Tracks) {
        m_InputGroup.Remove(&track->button);
        m_RenderList.Remove(&track->button);
    }
    m_Tracks.clear();
    CTextTableReader reader;
    if (!reader.Open(kListFile)) return;

    int x = kFirstRowX, y = kFirstRowY, row = 0;
    bool anyHeard = false;
    std::string fields[4];
    // The four fields are the track id, the music file, the button picture and the caption
    // picture.
    while (reader.ReadLine(4, fields)) {
        auto track = std::make_unique<CSoundViewTrack>(this);
        track->music = fields[1];
        track->caption = fields[3];
        int id = 0;
        // ParseTrackId comes first, so the setting is only read with an id in range.
        if (ParseTrackId(fields[0], id) && m_Owner->GetSetting(SETTING_BGM_HEARD + id) != 0) {
            track->button.Load(fields[2].c_str(), 1, 5, 0, false);
            track->button.SetPosition(x, y);
            track->button.SetAlpha(256);
            track->button.SetListener(&track->listener);
            m_RenderList.AddOnTop(&track->button);
            m_InputGroup.Add(&track->button, false);
            track->heard = true;
            anyHeard = true;
        }
        // An unheard row is stored too and uses up its position, so the heard ones keep their
        // places on the screen. Row 14 stands at x 24, y 440, and row 15 starts the second column
        // at x 424, y 104.
        m_Tracks.push_back(std::move(track));
        y += kRowHeight;
        if (++row >= kColumnRows) {
            x += kColumnWidth;
            y = kFirstRowY;
            row = 0;
        }
    }
    // After this a list that isn't empty holds at least one heard track, which Enter relies on.
    if (!anyHeard) m_Tracks.clear();
}

bool CSoundViewScene::_IsCursorOver(CButton* button) { return button != nullptr && button->IsCursorOver(); }

void CSoundViewScene::_PlayPressSound() { m_Owner->PlayPressSound(); }

// ---- tracks ----

void CSoundViewScene::Play()
{
    // Stopping first puts buttons, caption and flags in one known state, so Play can also switch
    // tracks or restart one, and a paused room starts the new track unpaused.
    Stop();
    if (m_Selected < 0 || m_Selected >= static_cast<int>(m_Tracks.size())) return;
    CSoundViewTrack& track = *m_Tracks[static_cast<size_t>(m_Selected)];
    CFadeSound* music = m_Owner->GetMusicPlayer(0);
    // If the music can't be loaded the room simply stays stopped, since m_Playing is already
    // false.
    if (music == nullptr || !music->Load(track.music)) {
        Stop();
        return;
    }
    // The setting runs from 0 to 100 on the knob, so 70 becomes level 700.
    music->SetVolumeLevel(m_Owner->GetSetting(SETTING_MUSIC_VOLUME) * 10);
    music->Play(false, 0);

    CButton* play = m_Controls[PLAY].get();
    CButton* pause = m_Controls[PAUSE].get();
    m_InputGroup.Disable(play);
    m_InputGroup.Hide(play);
    m_InputGroup.Enable(pause);
    m_InputGroup.Show(pause);
    // Pause appears exactly where play was, often under the pointer, so its look is chosen from
    // the pointer position.
    pause->SetStateQuiet(_IsCursorOver(pause) ? CButton::kHover : CButton::kNormal);
    m_Controls[STOP]->SetStateQuiet(CButton::kNormal);
    m_Playing = true;
    m_Caption.SetCaption(track.caption);
    m_Caption.Start();
}

void CSoundViewScene::Stop()
{
    m_Caption.End();
    // The caption is ended in any case, but the player and the buttons are only touched when
    // something was playing, which makes repeated calls harmless.
    if (!m_Playing) return;
    if (CFadeSound* music = m_Owner->GetMusicPlayer(0)) music->Stop();
    CButton* play = m_Controls[PLAY].get();
    CButton* pause = m_Controls[PAUSE].get();
    m_InputGroup.Enable(play);
    m_InputGroup.Show(play);
    play->SetStateQuiet(_IsCursorOver(play) ? CButton::kHover : CButton::kNormal);
    m_InputGroup.Disable(pause);
    m_InputGroup.Hide(pause);
    m_Controls[STOP]->SetStateQuiet(CButton::kDisabled);
    m_Playing = false;
    m_Paused = false;
}

void CSoundViewScene::Pause()
{
    if (!m_Playing || m_Paused) return;
    if (CFadeSound* music = m_Owner->GetMusicPlayer(0)) music->Pause();
    CButton* pause = m_Controls[PAUSE].get();
    pause->SetStateQuiet(_IsCursorOver(pause) ? CButton::kPressedHover : CButton::kPressed);
    m_Paused = true;
}

void CSoundViewScene::Resume()
{
    if (!m_Playing || !m_Paused) return;
    if (CFadeSound* music = m_Owner->GetMusicPlayer(0)) music->Replay();
    CButton* pause = m_Controls[PAUSE].get();
    pause->SetStateQuiet(_IsCursorOver(pause) ? CButton::kHover : CButton::kNormal);
    m_Paused = false;
}

void CSoundViewScene::Select(int index)
{
    if (m_Tracks.empty()) return;
    // An index out of range or an unheard row leaves the selection as it was. The loop below still
    // runs and sets every heard row's look again, so the selected one stays pressed. Starting the
    // music is left to the caller.
    if (index >= 0 && index < static_cast<int>(m_Tracks.size()) && m_Tracks[static_cast<size_t>(index)]->heard)
        m_Selected = index;
    for (size_t i = 0; i < m_Tracks.size(); ++i) {
        CSoundViewTrack& track = *m_Tracks[i];
        if (track.heard)
            track.button.SetStateQuiet(static_cast<int>(i) == m_Selected ? CButton::kPressed : CButton::kNormal);
    }
}

bool CSoundViewScene::_IsPlayable(int index)
{
    const CSoundViewTrack& track = *m_Tracks[static_cast<size_t>(index)];
    if (!track.heard) return false;
    CFile file;
    // Really loads the file to find out, so each call costs a file access.
    return file.Load(track.music);
}

void CSoundViewScene::_Step(int direction)
{
    const int count = static_cast<int>(m_Tracks.size());
    if (count == 0) return;
    // A heard track whose file is missing is passed over; with no other, the selection stays.
    for (int n = 1; n <= count; ++n) {
        // The second modulo keeps the index positive when stepping back: from row 0 of 5, -1 % 5
        // is -1, plus 5 is 4, the last row. At n equal to count the index is back at m_Selected,
        // which is accepted without a file test, so the loop always ends in a return.
        const int i = ((m_Selected + direction * n) % count + count) % count;
        if (i == m_Selected || _IsPlayable(i)) {
            Select(i);
            return;
        }
    }
}

void CSoundViewScene::SelectNext() { _Step(1); }

void CSoundViewScene::SelectPrevious() { _Step(-1); }

void CSoundViewScene::SetVolume(int volume)
{
    // Whole steps of ten only: 70 and 75 both put the knob at 7 * 12 + 540 = 624.
    if (CButton* knob = m_Controls[KNOB].get()) knob->SetPosition(volume / 10 * kKnobStep + kKnobX, kKnobY);
    // GetSetting returns a reference, so this assignment changes the setting itself.
    m_Owner->GetSetting(SETTING_MUSIC_VOLUME) = volume;
    m_Owner->ApplySettings();
}

// ---- buttons ----

void CSoundViewScene::OnPress(CSoundViewListener* listener)
{
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        if (listener != &m_Listeners[static_cast<size_t>(i)]) continue;
        switch (i) {
        case PAUSE: Pause(); break;
        case NEXT:
        case PREVIOUS:
            // While music plays, the click that follows starts another track, so the press sound
            // is kept for the stopped room.
            if (!m_Playing) _PlayPressSound();
            break;
        case BACK: _PlayPressSound(); break;
        default: break;
        }
        return;
    }
    for (size_t i = 0; i < m_Tracks.size(); ++i) {
        CSoundViewTrack& track = *m_Tracks[i];
        if (listener != &track.listener || !track.heard) continue;
        Select(static_cast<int>(i));
        // Also true while paused, so choosing a row then starts it unpaused. Choosing the row that
        // is playing starts it again from the beginning.
        if (m_Playing)
            Play();
        else
            _PlayPressSound();
        return;
    }
}

void CSoundViewScene::OnClick(CSoundViewListener* listener)
{
    // Only the controls are looked up here; a track row has done its work on the press, and its
    // release is ignored.
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        if (listener != &m_Listeners[static_cast<size_t>(i)]) continue;
        switch (i) {
        case PLAY: Play(); break;
        case PAUSE: Resume(); break;
        case STOP: Stop(); break;
        case NEXT:
            SelectNext();
            if (m_Playing) Play();
            break;
        case PREVIOUS:
            SelectPrevious();
            if (m_Playing) Play();
            break;
        case BACK: _Leave(); break;
        default: break;
        }
        return;
    }
}

void CSoundViewScene::_Leave()
{
    m_Owner->GetScreenTransition()->Start(kCrossFade, kLeaveFrames);
    // After a click on back, Update still runs to its end on this scene, so the scene has to
    // outlive this call.
    m_Owner->GetSceneManager()->RequestPop();
}

// ---- frame ----

int CSoundViewScene::Update()
{
    if (m_Owner->IsCancelPressed()) {
        _Leave();
        return 0;
    }

    int px = 0, py = 0;
    m_Owner->GetMouse()->GetCursorPos(px, py);
    CButton* knob = m_Controls[KNOB].get();
    const bool held = m_Owner->IsDecideHeld();
    if (held) {
        const SIZE size = knob->GetSize();
        const int quarter = size.cx / 4;
        for (int i = 0; i <= 10; ++i) {
            // Each of the eleven stops has a catch zone as wide as the knob, beginning a quarter
            // of its width to the left. The zones overlap when the knob is wider than 12, and the
            // lower stop wins: with a width of 24, x 550 lies in zones 0 and 1 and gives volume 0,
            // while x 560 gives 10.
            const int left = kKnobX + kKnobStep * i - quarter;
            if (px >= left && px < left + size.cx && py >= kKnobY && py < kKnobY + size.cy) {
                SetVolume(10 * i);
                break;
            }
        }
    }
    // Tested after SetVolume, so the knob is hit at its new position. Hover is left alone below;
    // only other states go back to normal.
    if (held && knob->HitTest(px, py)) {
        knob->SetStateQuiet(CButton::kPressed);
    } else if (knob->GetState() != CButton::kNormal && knob->GetState() != CButton::kHover) {
        knob->SetStateQuiet(CButton::kNormal);
    }

    m_InputGroup.Dispatch(px, py, m_Owner->IsDecidePressed());

    m_Hovered = -1;
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        if (m_InputGroup.IsCursorOver(m_Controls[static_cast<size_t>(i)].get())) {
            // Holds the help index, not the control index, to match the loop over the help
            // pictures.
            m_Hovered = kControls[i].help;
            break;
        }
    }
    for (int i = 0; i < CONTROL_COUNT; ++i) {
        CSprite& help = m_HelpSprites[static_cast<size_t>(i)];
        const int alpha = help.GetAlpha();
        if (i == m_Hovered) {
            // Five frames take the alpha from 0 to 250, and since 250 is below 255 a sixth step
            // follows.
            if (alpha < 255) help.SetAlpha(alpha + kHelpStep);
        } else if (alpha > 0) {
            help.SetAlpha(alpha - kHelpStep);
        }
    }

    m_RenderList.Update();
    _CheckEnd();
    return 0;
}

void CSoundViewScene::_CheckEnd()
{
    CFadeSound* music = m_Owner->GetMusicPlayer(0);
    if (!m_Playing) {
        if (m_TimeDisplay.GetSeconds() != 0) {
            m_TimeDisplay.SetSeconds(0);
            m_TimeDisplay.Invalidate();
        }
    } else if (!m_Paused && music != nullptr) {
        // The position is in milliseconds, so 61500 shows as 61 seconds. The display is
        // invalidated only when the whole second changes, and a pause leaves it standing.
        const int seconds = music->GetPosition() / 1000;
        if (seconds != m_TimeDisplay.GetSeconds()) {
            m_TimeDisplay.SetSeconds(seconds);
            m_TimeDisplay.Invalidate();
        }
    }
    // The pause test keeps a paused track from being taken for a finished one. When no other track
    // is playable, SelectNext stays on the same one and it plays again. If Play fails it leaves
    // m_Playing false, so the next frame doesn't try again.
    if (m_Playing && !m_Paused && music != nullptr && !music->IsPlaying()) {
        SelectNext();
        Play();
    }
}

void CSoundViewScene::Draw()
{
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

void CSoundViewScene::Invalidate() { m_RenderList.Invalidate(); }

void CSoundViewScene::InvalidateAll()
{
    // The tint has to come after this call, which reloads the picture, and the Invalidate at the
    // end then has the tinted picture drawn.
    m_RenderList.InvalidateAll();
    // The backdrop reloads its picture for a display change, without the tint.
    if (m_BackdropShown) _TintBackdrop();
    m_RenderList.Invalidate();
}
