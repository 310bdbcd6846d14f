// The screen page: window or full screen at a depth the display offers, screen effects, the exit
// question and stills for movies. The stored display mode always follows the mode in use.
#include "game/content_tests.h"
#include "game/extras/config/config_pages.h"
#include "game/game_main.h"

namespace {

// The order matches the three depth buttons, so a button's distance from BUTTON_DEPTH_16 is its
// index here.
constexpr int kDepths[3] = {16, 24, 32};

}  // namespace

CConfigScreenPage::CConfigScreenPage(CConfigScene* screen)
    : CConfigButtonPage(screen, "obj\\i_001_004.bmp", POINT{217, 128},
                        {{"obj\\i_006_000.bmp", {333, 186}, false},
                         {"obj\\i_006_001.bmp", {447, 186}, false},
                         {"obj\\i_006_002.bmp", {333, 230}, false},
                         {"obj\\i_006_003.bmp", {385, 230}, false},
                         {"obj\\i_006_004.bmp", {437, 230}, false},
                         {"obj\\i_006_005.bmp", {333, 274}, false},
                         {"obj\\i_006_006.bmp", {385, 274}, false},
                         {"obj\\i_006_005.bmp", {333, 318}, false},
                         {"obj\\i_006_006.bmp", {385, 318}, false},
                         {"obj\\i_002_002.bmp", {247, 408}, true},
                         {"obj\\i_010_000.bmp", {332, 362}, false, 2, 0},
                         {"obj\\i_010_000.bmp", {414, 362}, false, 2, 1}},
                        false)
{
    m_Depth = _CurrentDepth();
    LoadImages();
    SetState(STATE_CLOSED);
}

CConfigScreenPage::~CConfigScreenPage() = default;

// Zero stands for a window and is also the answer when there is no game.
int CConfigScreenPage::_CurrentDepth() const
{
    CGameMain* game = _Game();
    return game != nullptr ? game->GetFullScreenBpp() : 0;
}

void CConfigScreenPage::_AfterLoad()
{
    if ((HasAnimeFullPack() || HasAnimePartPack()) && IsCfgPackMissing()) {
        _Show(BUTTON_STILLS_ON, CButton::kDisabled);
        _Show(BUTTON_STILLS_OFF, CButton::kDisabled);
    }
}

void CConfigScreenPage::Update()
{
    CConfigPage::Update();
    // Catches a change of mode that did not come from these buttons: a difference such as 32
    // against 0 stores the new mode and sets the buttons again.
    const int depth = _CurrentDepth();
    if (depth != m_Depth) {
        m_Depth = depth;
        Synchronise();
    }
    for (int i = 0; i < GetButtonCount(); ++i)
        GetButton(i)->Invalidate();
}

// Relies on the caller for a game that is not null and for the Synchronise afterwards, which
// replaces the depth stored here by the one really in use.
void CConfigScreenPage::_SwitchTo(int depth)
{
    CGameMain* game = _Game();
    // Read before the switch, because a refusal changes it. Going from 32 to a refused 16, the
    // depth read after the failure is 0 instead of 32, so 32 is set again. Starting from a window,
    // this is 0 and there is nothing to restore.
    const int before = game->GetFullScreenBpp();
    game->GetSetting(SETTING_DISPLAY_MODE) = depth;
    // A refused full-screen depth sends the window back to the desktop; a screen that was full
    // screen at another depth goes back to it, so that a refusal keeps the display as it was.
    if (!game->SetFullScreen(depth) && depth != 0 && before != 0 && game->GetFullScreenBpp() != before)
        game->SetFullScreen(before);
}

void CConfigScreenPage::OnButtonPress(CConfigPageListener* holder)
{
    _PlayPress();
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    const int index = _IndexOf(holder);
    switch (index) {
    case BUTTON_FULL_SCREEN:
        // Tries the deepest mode first and stops at the first one the display offers; if it offers
        // none of them, the mode stays as it is.
        for (int depth : {32, 24, 16}) {
            if (game->IsBppSupported(depth)) {
                _SwitchTo(depth);
                break;
            }
        }
        break;
    case BUTTON_WINDOW:
        _SwitchTo(0);
        break;
    case BUTTON_DEPTH_16:
    case BUTTON_DEPTH_24:
    case BUTTON_DEPTH_32: {
        // The button for 24 lies one past BUTTON_DEPTH_16 and so gives kDepths[1].
        const int depth = kDepths[index - BUTTON_DEPTH_16];
        if (game->IsBppSupported(depth))
            _SwitchTo(depth);
        break;
    }
    case BUTTON_EFFECTS_ON:
    case BUTTON_EFFECTS_OFF:
        game->GetSetting(SETTING_EFFECTS) = index == BUTTON_EFFECTS_ON ? 1 : 0;
        break;
    case BUTTON_ASK_ON:
    case BUTTON_ASK_OFF:
        game->GetSetting(SETTING_ASK) = index == BUTTON_ASK_ON ? 1 : 0;
        break;
    case BUTTON_STILLS_ON:
    case BUTTON_STILLS_OFF:
        game->GetSetting(SETTING_STILL_MOVIES) = index == BUTTON_STILLS_ON ? 1 : 0;
        break;
    default:
        break;
    }
    // Runs after every press, so the buttons show what the store and the display hold now, even
    // when a depth was refused or not offered.
    Synchronise();
}

// Leaving waits for the release; the press of the back button has by then played its sound and
// synchronised the page.
void CConfigScreenPage::OnButtonRelease(CConfigPageListener* holder)
{
    if (_IndexOf(holder) == BUTTON_BACK)
        _LeaveScreen();
}

void CConfigScreenPage::Synchronise()
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    const int mode = _CurrentDepth();
    // The mode in use wins over the stored one, so a depth that was refused does not stay in the
    // store.
    game->GetSetting(SETTING_DISPLAY_MODE) = mode;
    m_Depth = mode;

    const bool window = mode == 0;
    // With any other depth the window, full-screen and depth buttons keep the state they had.
    const bool known = window || mode == 16 || mode == 24 || mode == 32;
    if (known) {
        _Show(BUTTON_FULL_SCREEN, window ? CButton::kNormal : CButton::kPressed);
        _Show(BUTTON_WINDOW, window ? CButton::kPressed : CButton::kNormal);
        for (int i = 0; i < 3; ++i)
            _Show(BUTTON_DEPTH_16 + i, mode == kDepths[i] ? CButton::kPressed : CButton::kNormal);
    }
    const auto pair = [&](int on, int off, int item) {
        const bool set = game->GetSetting(item) != 0;
        _Show(on, set ? CButton::kPressed : CButton::kNormal);
        _Show(off, set ? CButton::kNormal : CButton::kPressed);
    };
    pair(BUTTON_EFFECTS_ON, BUTTON_EFFECTS_OFF, SETTING_EFFECTS);
    pair(BUTTON_ASK_ON, BUTTON_ASK_OFF, SETTING_ASK);
    // Has to follow the loop above, which gives each depth button a normal or pressed state and
    // would enable an unsupported depth again.
    for (int i = 0; i < 3; ++i)
        if (!game->IsBppSupported(kDepths[i]))
            _Show(BUTTON_DEPTH_16 + i, CButton::kDisabled);
    // Sets the pair from the store first; without the pack both buttons are then disabled over
    // that, while the stored value stays untouched.
    pair(BUTTON_STILLS_ON, BUTTON_STILLS_OFF, SETTING_STILL_MOVIES);
    if (IsCfgPackMissing()) {
        _Show(BUTTON_STILLS_ON, CButton::kDisabled);
        _Show(BUTTON_STILLS_OFF, CButton::kDisabled);
    }
    game->ApplySettings();
}
