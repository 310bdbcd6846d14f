// The table-driven page base and the two command pages (system, save-load).
#include <new>
#include <utility>

#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/extras/config/config_pages.h"
#include "game/extras/config/config_scene.h"
#include "game/extras/config/config_story_link.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"

namespace {

constexpr int kCrossFade = 1;
// LoadImages gives each state from kNormal to kDisabled the row of its own number.
constexpr int kRows = 5;
constexpr int kTitleFadeFrames = 40;
constexpr int kScreenFadeFrames = 20;
constexpr int kTitleSoundFadeMs = 400;

}  // namespace

// ---- the table-driven page ----

CConfigButtonPage::CConfigButtonPage(CConfigScene* screen, const char* background, POINT at, std::vector<ButtonSpec> buttons,
                                     bool exclusive)
    : CConfigPage(screen), m_BackgroundName(background), m_BackgroundAt(at), m_Specs(std::move(buttons)), m_Exclusive(exclusive)
{
    // Sized here once and not to be resized later: LoadImages hands the buttons pointers to these
    // elements, and growing the vector could move them.
    m_Holders.resize(m_Specs.size());
    for (size_t i = 0; i < m_Specs.size(); ++i) {
        // A failed allocation still leaves a null entry, so that buttons, specs and holders keep
        // the same index; this is why the other methods test each button for null.
        if (m_Specs[i].click)
            m_Buttons.emplace_back(new (std::nothrow) CFadeClickButton);
        else
            m_Buttons.emplace_back(new (std::nothrow) CFadeButton);
        m_Holders[i].Bind(this);
    }
}

CConfigButtonPage::~CConfigButtonPage()
{
    // The lists and the buttons hold bare pointers, so the page unhooks everything before the
    // pictures are released.
    m_RenderList.RemoveAll();
    m_InputGroup.Clear();
    for (std::unique_ptr<CButton>& button : m_Buttons)
        if (button != nullptr)
            button->SetListener(nullptr);
    ReleaseImages();
}

CButton* CConfigButtonPage::GetButton(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return nullptr;
    return m_Buttons[static_cast<size_t>(index)].get();
}

// Holder and button share an index, so the holder passed to a callback tells which button called.
int CConfigButtonPage::_IndexOf(const CConfigPageListener* holder) const { return FindHolder(m_Holders, holder); }

void CConfigButtonPage::_Show(int index, int state)
{
    if (CButton* button = GetButton(index))
        button->SetStateQuiet(state);
}

void CConfigButtonPage::_PlayPress()
{
    if (CGameMain* game = _Game())
        game->PlayPressSound();
}

void CConfigButtonPage::LoadImages()
{
    // A missing picture leaves its sprite or button empty; the rest of the page still works.
    m_Background.LoadImage(m_BackgroundName, 0, false);
    m_Background.SetPosition(m_BackgroundAt.x, m_BackgroundAt.y);
    m_RenderList.AddOnTop(&m_Background);
    for (size_t i = 0; i < m_Specs.size(); ++i) {
        CButton* button = m_Buttons[i].get();
        if (button == nullptr)
            continue;
        const ButtonSpec& spec = m_Specs[i];
        // A column of 0 or more picks one column of the sheet: with column 2, each state takes its
        // cell from column 2, in the row of its own number. A negative column keeps the layout
        // that Load set up. The cells are changed only after the picture has loaded.
        if (spec.picture != nullptr && button->Load(spec.picture, spec.columns, kRows, 0, false) && spec.column >= 0) {
            for (int state = CButton::kNormal; state <= CButton::kDisabled; ++state)
                button->SetStateCell(state, spec.column, state);
            button->SetStateQuiet(button->GetState());
        }
        button->SetPosition(spec.position.x, spec.position.y);
        button->SetListener(&m_Holders[i]);
        m_RenderList.AddOnTop(button);
        m_InputGroup.Add(button, m_Exclusive);
    }
    // This comes last so that a page can change the states of buttons that are already loaded and
    // placed.
    _AfterLoad();
}

// Only the pictures go; the buttons, their listeners and their places in the lists stay.
void CConfigButtonPage::ReleaseImages()
{
    m_Background.Release();
    for (std::unique_ptr<CButton>& button : m_Buttons)
        if (button != nullptr)
            button->Release();
}

// Draws the buttons over the background in the order of the specs; _ComposeEnd runs even when
// _ComposeBegin returned false.
void CConfigButtonPage::Compose()
{
    Synchronise();
    if (_ComposeBegin(&m_Background)) {
        for (std::unique_ptr<CButton>& button : m_Buttons)
            if (button != nullptr)
                _ComposeButton(button.get());
    }
    _ComposeEnd();
}

void CConfigButtonPage::SetState(int state)
{
    CConfigPage::SetState(state);
    // The separate parts can be seen only in STATE_OPEN; in every other state they are at alpha 0.
    const int alpha = state == STATE_OPEN ? 256 : 0;
    m_Background.SetAlpha(alpha);
    for (std::unique_ptr<CButton>& button : m_Buttons)
        if (button != nullptr)
            button->SetAlpha(alpha);
}

// ---- system page ----

CConfigSystemPage::CConfigSystemPage(CConfigScene* screen)
    : CConfigButtonPage(screen, "obj\\i_001_000.bmp", POINT{255, 128},
                        {{"obj\\i_002_000.bmp", {285, 184}, true}, {"obj\\i_002_001.bmp", {285, 228}, true},
                         {"obj\\i_002_002.bmp", {285, 272}, true}},
                        true)
{
    LoadImages();
    SetState(STATE_CLOSED);
}

CConfigSystemPage::~CConfigSystemPage() = default;

// Pressing only plays the sound; the action waits for the release.
void CConfigSystemPage::OnButtonPress(CConfigPageListener*) { _PlayPress(); }

void CConfigSystemPage::OnButtonRelease(CConfigPageListener* holder)
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    switch (_IndexOf(holder)) {
    case BUTTON_TITLE:
        // This call blocks in the dialog's own loop, or returns true at once when asking is
        // switched off. On a no the page stays as it was.
        if (game->ConfirmReturnToTitle()) {
            FadeOutStoryKeepingLoops(game, kTitleSoundFadeMs);
            // Releasing the scenes may take this page down with its screen, so from here on only
            // the local game pointer is used.
            game->GetSceneManager()->ReleaseAll();
            game->GetSceneManager()->RequestChange(GAMESCENE_TITLE_MENU);
            game->GetScreenTransition()->Start(kCrossFade, kTitleFadeFrames);
        }
        break;
    case BUTTON_QUIT:
        if (game->ConfirmQuit())
            game->ForceClose();
        break;
    case BUTTON_BACK:
        _LeaveScreen();
        break;
    default:
        break;
    }
}

// ---- save-load page ----

CConfigSaveLoadPage::CConfigSaveLoadPage(CConfigScene* screen)
    : CConfigButtonPage(screen, "obj\\i_001_005.bmp", POINT{296, 128},
                        {{"obj\\i_007_000.bmp", {326, 184}, true}, {"obj\\i_007_001.bmp", {326, 228}, true},
                         {"obj\\i_002_002.bmp", {326, 272}, true}},
                        true)
{
    // Called from this body and not from the base constructor, where a virtual call would not yet
    // reach this class's _AfterLoad.
    LoadImages();
    SetState(STATE_CLOSED);
}

CConfigSaveLoadPage::~CConfigSaveLoadPage() = default;

int CConfigSaveLoadPage::GetSaveScreen() const
{
    // Without a screen the page counts as opened in the game.
    return m_Screen != nullptr && m_Screen->IsFromTitle() ? GAMESCENE_SAVE_FROM_TITLE : GAMESCENE_SAVE_IN_GAME;
}

int CConfigSaveLoadPage::GetLoadScreen() const
{
    return m_Screen != nullptr && m_Screen->IsFromTitle() ? GAMESCENE_LOAD_FROM_TITLE : GAMESCENE_LOAD_IN_GAME;
}

void CConfigSaveLoadPage::_AfterLoad()
{
    CGameMain* game = _Game();
    const bool replay = game != nullptr && game->GetLiveStore()->GetInt(CConfigScene::kReplayModeInt) != 0;
    if (m_Screen != nullptr && m_Screen->IsFromTitle())
        _Show(BUTTON_SAVE, CButton::kDisabled);
    if (replay || IsCfgPackMissing()) {
        _Show(BUTTON_SAVE, CButton::kDisabled);
        _Show(BUTTON_LOAD, CButton::kDisabled);
    }
}

void CConfigSaveLoadPage::OnButtonPress(CConfigPageListener*) { _PlayPress(); }

void CConfigSaveLoadPage::OnButtonRelease(CConfigPageListener* holder)
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    const int index = _IndexOf(holder);
    if (index == BUTTON_BACK) {
        _LeaveScreen();
        return;
    }
    if (index != BUTTON_SAVE && index != BUTTON_LOAD)
        return;
    const int number = index == BUTTON_SAVE ? GetSaveScreen() : GetLoadScreen();
    // Without that screen the press stays on this page instead of leaving no screen at all.
    if (!CanOpenScreenFromSettings(game, number))
        return;
    // The new screen is pushed, with no ReleaseAll as on the way to the title, so this method
    // releases no scene itself.
    game->GetSceneManager()->RequestPushKeep(number);
    game->GetScreenTransition()->Start(kCrossFade, kScreenFadeFrames);
}
