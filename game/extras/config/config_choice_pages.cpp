// The pages of choice buttons: mouse (item 14) and text (items 3, 4 and 5). A stored value that
// no button stands for presses none of them; no value ever selects a button by its number.
#include "game/content_tests.h"
#include "game/extras/config/config_pages.h"
#include "game/game_main.h"

namespace {

// Value of item 14 per mouse-page button; -1 for the back button.
constexpr int kMouseValues[7] = {0, 1, 2, 3, -1, 4, 5};
constexpr int kMouseItem = SETTING_RIGHT_CLICK;

}  // namespace

// ---- mouse page ----

CConfigMousePage::CConfigMousePage(CConfigScene* screen)
    : CConfigButtonPage(screen, "obj\\i_001_001.bmp", POINT{255, 128},
                        {{"obj\\i_003_000.bmp", {285, 184}, false},
                         {"obj\\i_003_001.bmp", {285, 228}, false},
                         // Value 2 has no picture: its row holds the buttons of 4 and 5 instead.
                         {nullptr, {285, 272}, false},
                         {"obj\\i_003_003.bmp", {285, 316}, false},
                         {"obj\\i_002_002.bmp", {285, 360}, true},
                         {"obj\\i_003_002.bmp", {288, 274}, false},
                         {"obj\\i_003_004.bmp", {392, 274}, false}},
                        false)
{
    LoadImages();
    SetState(STATE_CLOSED);
}

CConfigMousePage::~CConfigMousePage() = default;

// Buttons 5 and 6 stand for values 4 and 5, so a button's number is not its value. The back button
// and an index outside the table, such as the -1 of an unknown holder, both answer -1, which
// callers take as "stores nothing".
int CConfigMousePage::ValueOf(int button)
{
    if (button < 0 || button >= static_cast<int>(sizeof kMouseValues / sizeof kMouseValues[0]))
        return -1;
    return kMouseValues[button];
}

// Buttons 5 and 6 exist only for content that has the pack, so they start disabled without it.
// Synchronise has to repeat this, because its loop rewrites the state of both.
void CConfigMousePage::_AfterLoad()
{
    if (IsCfgPackMissing()) {
        _Show(5, CButton::kDisabled);
        _Show(6, CButton::kDisabled);
    }
}

void CConfigMousePage::OnButtonPress(CConfigPageListener* holder)
{
    _PlayPress();
    const int value = ValueOf(_IndexOf(holder));
    // The back button reaches this point too. Its value is -1, so the setting stays as it was, and
    // leaving waits for the release.
    if (CGameMain* game = _Game(); game != nullptr && value >= 0)
        game->GetSetting(kMouseItem) = value;
    // The constructor passes false for exclusive, so it is this call that raises the previously
    // chosen button after a new value is stored.
    Synchronise();
}

void CConfigMousePage::OnButtonRelease(CConfigPageListener* holder)
{
    if (_IndexOf(holder) == kBackButton)
        _LeaveScreen();
}

// Derives every button state from the stored value rather than from the last press. With 4 stored,
// button 5 is pressed and the other choices are normal.
void CConfigMousePage::Synchronise()
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    const int value = game->GetSetting(kMouseItem);
    for (int button = 0; button < GetButtonCount(); ++button) {
        if (button == kBackButton)
            continue;
        _Show(button, ValueOf(button) == value ? CButton::kPressed : CButton::kNormal);
    }
    // Must come after the loop, which has just set buttons 5 and 6 to normal or pressed.
    if (IsCfgPackMissing()) {
        _Show(5, CButton::kDisabled);
        _Show(6, CButton::kDisabled);
    }
    game->ApplySettings();
}

// ---- text page ----

namespace {

// One setting shown as a run of neighbouring buttons. The value is the button index minus the
// first index, so the buttons of a row must stand in the order of their values.
struct ChoiceRow {
    int item;
    int first;  // the button of value 0
    // Also the limit of the valid values, which run from 0 to count - 1.
    int count;
};
// The runs must not overlap and must stay below button 8, the back button, or one press would
// store into the wrong item.
constexpr ChoiceRow kTextRows[3] = {{SETTING_TEXT_SPEED, 0, 3}, {SETTING_AUTO_WAIT, 3, 3}, {SETTING_SKIP_MODE, 6, 2}};

}  // namespace

CConfigTextPage::CConfigTextPage(CConfigScene* screen)
    : CConfigButtonPage(screen, "obj\\i_001_003.bmp", POINT{217, 128},
                        {{"obj\\i_005_000.bmp", {333, 184}, false},
                         {"obj\\i_005_001.bmp", {409, 184}, false},
                         {"obj\\i_005_002.bmp", {485, 184}, false},
                         {"obj\\i_005_000.bmp", {333, 228}, false},
                         {"obj\\i_005_001.bmp", {409, 228}, false},
                         {"obj\\i_005_002.bmp", {485, 228}, false},
                         {"obj\\i_005_003.bmp", {333, 272}, false},
                         {"obj\\i_005_004.bmp", {466, 272}, false},
                         {"obj\\i_002_002.bmp", {247, 316}, true}},
                        false)
{
    LoadImages();
    SetState(STATE_CLOSED);
}

CConfigTextPage::~CConfigTextPage() = default;

void CConfigTextPage::OnButtonPress(CConfigPageListener* holder)
{
    _PlayPress();
    const int index = _IndexOf(holder);
    CGameMain* game = _Game();
    // Button 4 falls in the row that starts at 3 and stores 1 in SETTING_AUTO_WAIT. The back
    // button (8) and an unknown holder (-1) fall in no row, so they store nothing.
    for (const ChoiceRow& row : kTextRows) {
        if (game != nullptr && index >= row.first && index < row.first + row.count)
            game->GetSetting(row.item) = index - row.first;
    }
    Synchronise();
}

void CConfigTextPage::OnButtonRelease(CConfigPageListener* holder)
{
    if (_IndexOf(holder) == kBackButton)
        _LeaveScreen();
}

void CConfigTextPage::Synchronise()
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    for (const ChoiceRow& row : kTextRows) {
        const int value = game->GetSetting(row.item);
        if (value < 0 || value >= row.count)
            continue;  // a value of no button leaves the row as it is
        for (int k = 0; k < row.count; ++k)
            _Show(row.first + k, k == value ? CButton::kPressed : CButton::kNormal);
    }
    game->ApplySettings();
}
