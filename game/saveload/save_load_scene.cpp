/*
 * Runs the screen on which the player picks a slot to save to or load from, turns pages of slots
 * and comments on them. Enter reads every slot file into a store in memory, and the pages are
 * drawn from those stores onto one page picture. Update steps a state machine: choosing goes to
 * loading, to confirming and saving, or to commenting; loading ends in leaving the screen, while
 * the others find their way back to choosing. m_Page and m_Row together name the slot in hand, so
 * a state must not change them before it has finished with that slot.
 */
#include "game/saveload/save_load_scene.h"

#include <cstdio>

#include "adv/scene_manager.h"
#include "runtime/app_manager.h"
#include "files/file.h"
#include "game/extras/thumbnail_name.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "game/title/title_backdrop.h"
#include "platform/kernel/thread.h"
#include "platform/user/input.h"
#include "platform/kernel/log.h"
#include "runtime/system.h"

namespace {

constexpr int kCrossFade = 1;
constexpr int kLeaveFrames = 20;
constexpr int kShowFrames = 15;
constexpr int kLoadFrames = 30;
constexpr int kDarkLevel = 128;
constexpr int kSoundFadeMs = 200;
// Milliseconds for Sleep, which holds up the calling thread and with it the frame.
constexpr int kOverwritePause = 100;
// Alpha added or taken in one frame. The test comes before the step, so a hint rising from 0 takes
// six frames, the last step starting at 250.
constexpr int kHintStep = 50;
// For images 0 to 14 the index in m_Images is also the number in the file name, so digit 7 is
// image 9.
constexpr int kDigitImage = 2;   // "obj\d_002_002.bmp" is 0
constexpr int kEmptyMark = 14;   // the dash of an empty slot's counter
constexpr int kCurrentMark = 15; // "obj\d_004_000.bmp"
constexpr int kFrameImage = 16;  // "obj\d_005_000.bmp"

struct ButtonSpec {
    const char* image;
    POINT at;
};

// Indexed by button number, so the order must follow the scene's enum: the mode buttons, the page
// tabs, then the comment buttons, which share one image and stand 126 pixels apart.
constexpr ButtonSpec kButtons[CSaveLoadScene::BUTTON_COUNT] = {
    {"obj\\d_003_006.bmp", {738, 434}}, {"obj\\d_003_007.bmp", {738, 480}}, {"obj\\d_003_008.bmp", {738, 545}},
    {"obj\\d_003_001.bmp", {696, 67}},  {"obj\\d_003_002.bmp", {696, 101}}, {"obj\\d_003_003.bmp", {696, 135}},
    {"obj\\d_003_004.bmp", {696, 169}}, {"obj\\d_003_005.bmp", {696, 203}}, {"obj\\d_003_000.bmp", {590, 126}},
    {"obj\\d_003_000.bmp", {590, 252}}, {"obj\\d_003_000.bmp", {590, 378}}, {"obj\\d_003_000.bmp", {590, 504}},
};

// One source for all instances of the scene. SetDateSource replaces it, and passing null puts the
// system's local time back.
CSaveLoadScene::DateSource g_DateSource = &GetLocalDateTime;

// Both range tests rely on the tabs being numbered directly before the comment buttons, and those
// being last.
bool IsTab(int button) { return button >= CSaveLoadScene::BUTTON_TAB && button < CSaveLoadScene::BUTTON_COMMENT; }
bool IsComment(int button) { return button >= CSaveLoadScene::BUTTON_COMMENT && button < CSaveLoadScene::BUTTON_COUNT; }

}  // namespace

// ---- the slot list ----

bool CSaveSlotSelector::CreateImages()
{
    // A bar that cannot be made does not stop the other one from being made; the result is false
    // if either failed.
    bool made = true;
    for (auto [highlight, colour] : {std::pair{&m_Hover, kHoverColor}, std::pair{&m_Chosen, kChosenColor}}) {
        if (!highlight->Create(kWidth, kHeight, colour, 0, false)) {
            made = false;
            continue;
        }
        // The whole bar gets one constant alpha plane, which makes it translucent. The sprite's
        // own alpha starts at 0, so the bar is not seen at first.
        ISurface* image = highlight->GetImage();
        image->SetAlphaEnabled(true);
        image->FillAlpha(kHighlightAlpha);
        highlight->SetPosition(kLeft, 0);
        highlight->SetAlpha(0);
    }
    m_FixedLeft = kLeft;
    return made;
}

void CSaveSlotSelector::InvalidateAll()
{
    // A display change loses the alpha planes the bars were given.
    for (CPulseSprite* highlight : {&m_Hover, &m_Chosen}) {
        // A bar whose creation failed may have no image, hence the test.
        if (ISurface* image = highlight->GetImage()) {
            image->SetAlphaEnabled(true);
            image->FillAlpha(kHighlightAlpha);
        }
    }
    CCellSelector::InvalidateAll();
}

// ---- listeners ----

void CSaveLoadListener::OnPress(CButton*)
{
    // The scene and the button number are assigned in the scene's constructor; a listener without
    // a scene ignores its events.
    if (m_Scene != nullptr) m_Scene->OnButtonPress(m_Button);
}
void CSaveLoadListener::OnRelease(CButton*)
{
    if (m_Scene != nullptr) m_Scene->OnButtonRelease(m_Button);
}
void CSaveLoadListener::OnHover(CButton*)
{
    if (m_Scene != nullptr) m_Scene->OnButtonHover(m_Button);
}

// ---- the scene ----

void CSaveLoadScene::SetDateSource(DateSource source) { g_DateSource = source != nullptr ? source : &GetLocalDateTime; }

// Only ties each listener to its button number. Files, pictures and buttons wait for Enter.
CSaveLoadScene::CSaveLoadScene(CGameMain* owner, bool load, bool fromTitle)
    : CGameScene(owner), m_LoadMode(load), m_FromTitle(fromTitle), m_Dialog(owner)
{
    for (int i = 0; i < BUTTON_COUNT; ++i) m_Listeners[static_cast<size_t>(i)] = CSaveLoadListener(this, i);
}

// Writes what is still unwritten first, while the stores are whole, then takes the screen apart.
CSaveLoadScene::~CSaveLoadScene()
{
    // Only what the player saved or commented on here is written; every other slot file stays as
    // it is, above all one that could not be read.
    for (int slot = 0; slot < save_slot::kSlotCount; ++slot)
        if (m_Unwritten[static_cast<size_t>(slot)]) _SaveSlot(slot);
    // The application holds plain pointers to the entries, so they must leave its listener list
    // before they are destroyed.
    for (CTextInput& entry : m_Comments) {
        entry.Deactivate();
        CAppManager::RemoveMessageListener(&entry);
    }
    // The input group and the render list point at members of this scene, so both are emptied
    // before the buttons and sprites they point to are released.
    m_InputGroup.Clear();
    m_RenderList.RemoveAll();
    m_Dialog.Reset();
    for (auto& button : m_Buttons) button.reset();
    for (CSprite& hint : m_Hints) hint.Release();
    m_SlotList.ReleaseImages();
    m_Header.Release();
    m_PageSprite.Release();
    m_Background.Release();
    // The backdrop was paused only if _MakeBackground managed to set it up, so only then is it
    // resumed.
    if (m_BackdropShown && m_Owner != nullptr) {
        if (CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop()) backdrop->Resume();
    }
}

// Null for a slot number out of range, so callers must test the result.
CSaveStore* CSaveLoadScene::GetSlot(int slot)
{
    return slot >= 0 && slot < save_slot::kSlotCount ? &m_Slots[static_cast<size_t>(slot)] : nullptr;
}

CTextInput* CSaveLoadScene::GetCommentEntry(int row)
{
    return row >= 0 && row < save_slot::kRowsPerPage ? &m_Comments[static_cast<size_t>(row)] : nullptr;
}

CButton* CSaveLoadScene::GetButton(int button)
{
    return button >= 0 && button < BUTTON_COUNT ? m_Buttons[static_cast<size_t>(button)].get() : nullptr;
}

// The unwritten flag is cleared only on success. After a failed write it stays set, and the
// destructor tries that slot once more.
bool CSaveLoadScene::_SaveSlot(int slot)
{
    CSaveStore& store = m_Slots[static_cast<size_t>(slot)];
    const bool written = store.Save();
    if (written)
        m_Unwritten[static_cast<size_t>(slot)] = false;
    else
        LogDiagnostic("save/load: the slot file %s could not be written", store.GetFileName().c_str());
    return written;
}

// Builds the screen bottom to top, since each AddOnTop covers what came before: background, page,
// header, slot list, buttons, hints, comment entries, dialog. The stores are filled first because
// drawing a page reads them.
void CSaveLoadScene::Enter()
{
    m_Entered = true;
    m_Dialog.SetOwner(m_Owner);
    for (int i = 0; i < 15; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "obj\\d_002_%03d.bmp", i);
        m_Images[static_cast<size_t>(i)].Load(name, 0, false);
    }
    m_Images[kCurrentMark].Load("obj\\d_004_000.bmp", 0, false);
    // With the colour key on, the frame leaves the page visible where it has its key colour.
    if (m_Images[kFrameImage].Load("obj\\d_005_000.bmp", 0, false)) m_Images[kFrameImage].SetColorKeyEnabled(true);

    CSaveStore* live = m_Owner->GetLiveStore();
    for (int slot = 0; slot < save_slot::kSlotCount; ++slot) {
        CSaveStore& store = m_Slots[static_cast<size_t>(slot)];
        store.SetFileName(save_slot::SlotFileName(slot));
        // Each slot store is sized like the live store, because the two are copied into each other
        // on saving and loading.
        store.SetIntCount(live->GetIntCount());
        store.SetStringCount(live->GetStringCount());
        // A file that cannot be read shows as an empty slot; the store keeps the file aside.
        store.Load();
    }

    _MakeBackground();
    if (m_PageSprite.LoadImage("obj\\d_006_000.bmp", 0, false)) {
        ISurface* image = m_PageSprite.GetImage();
        // _DrawPage switches both settings off while it draws and puts these remembered values
        // back afterwards.
        m_PageKeyed = image->IsColorKeyEnabled();
        m_PageBlended = image->IsAlphaEnabled();
        _CopyCleanPage();
    }
    m_PageSprite.SetPosition(kPageX, kPageY);
    m_PageSprite.SetAlpha(256);
    m_RenderList.AddOnTop(&m_PageSprite);
    m_Header.SetPosition(292, 32);
    m_RenderList.AddOnTop(&m_Header);
    m_SlotList.CreateImages();
    m_RenderList.AddOnTop(&m_SlotList);

    _CreateButtons();
    for (int i = 0; i < kModeButtonCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "obj\\d_011_%03d.bmp", i);
        CSprite& hint = m_Hints[static_cast<size_t>(i)];
        hint.LoadImage(name, 0, false);
        hint.SetPosition(729, 390);
        hint.SetAlpha(0);
        m_RenderList.AddOnTop(&hint);
    }

    m_State = STATE_CHOOSING;
    m_StateEntered = true;
    // The screen opens on the page that holds the slot saved last. m_Page must be set before
    // SetMode, which shows that page.
    m_Page = save_slot::FirstPage(m_Owner->GetSetting(kLastSavedSetting));
    // Needs the buttons to exist, as it enables them and sets the tabs. It also starts the
    // cross-fade that brings the screen in.
    SetMode(m_LoadMode);
    for (size_t k = 0; k < m_Comments.size(); ++k) {
        CTextInput& entry = m_Comments[k];
        entry.GetFont()->SetSize(16, 0);
        entry.GetCompositionFont()->SetSize(16, 0);
        entry.GetTextObject()->SetLineLength(save_slot::kCommentBytes);
        entry.SetPosition(265, 161 + kRowHeight * static_cast<int>(k));
        // The entry listens from its construction when a window was there already; listed twice,
        // it would take every typed character twice.
        CAppManager::RemoveMessageListener(&entry);
        CAppManager::AddMessageListener(&entry);
        m_RenderList.AddOnTop(&entry);
    }
    // Added last so that the question lies over the comment entries too.
    m_RenderList.AddOnTop(&m_Dialog);
    // SetMode has already drawn the page, but before the entries had their font sizes and line
    // length; this pass gives them their texts again.
    _DrawPage();
}

// Keeps a copy of the page picture without any slot data, from which _DrawPage starts each time.
// If the copy cannot be made, the function returns without one and _DrawPage skips that step.
void CSaveLoadScene::_CopyCleanPage()
{
    ISurface* image = m_PageSprite.GetImage();
    if (image == nullptr || !image->IsCreated()) return;
    const SIZE size = image->GetSize();
    // The surface is used again while the size matches, so a new one is created only when the page
    // picture's size has changed.
    if (!m_CleanPage.IsCreated() || m_CleanPage.GetSize().cx != size.cx || m_CleanPage.GetSize().cy != size.cy) {
        m_CleanPage.Release();
        if (!m_CleanPage.Create(size.cx, size.cy, image->GetBpp(), false)) return;
    }
    // Keying and blending are switched off during the copy so that every pixel is taken as it is;
    // otherwise key-coloured pixels would be left out of the copy.
    const bool keyed = image->IsColorKeyEnabled(), blended = image->IsAlphaEnabled();
    image->SetColorKeyEnabled(false);
    image->SetAlphaEnabled(false);
    m_CleanPage.Blt(image, 0, 0, 256);
    image->SetColorKeyEnabled(keyed);
    image->SetAlphaEnabled(blended);
}

// Coming from the title, the darkened title backdrop lies behind the screen. In a game it is a
// still picture of the stage, drawn once here and again after a display change.
void CSaveLoadScene::_MakeBackground()
{
    if (m_FromTitle) {
        CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop();
        // If the setup fails, no background layer is added and m_BackdropShown stays false, so the
        // destructor leaves the backdrop alone.
        if (backdrop != nullptr && backdrop->Setup(kDarkLevel)) {
            backdrop->Pause();
            m_RenderList.AddOnTop(backdrop);
            m_BackdropShown = true;
        }
        return;
    }
    const SIZE client = m_Owner->GetClientSize();
    if (!m_BackgroundImage.Create(client.cx, client.cy, 0, false)) return;
    m_BackgroundImage.FillAll(0);
    CGameModeScene* mode = m_Owner->GetGameModeScene();
    CAdvStage* stage = mode != nullptr ? mode->GetStage() : nullptr;
    if (stage != nullptr) {
        // The stage is drawn whole into a picture of its own and then blended over black in one
        // step. At 128, where 256 is a full copy, a colour value of 200 comes out near 100.
        CSurface picture;
        if (picture.Create(client.cx, client.cy, 0, false)) {
            picture.FillAll(0);
            stage->InvalidateAll();
            stage->Draw(&picture, 0, 0, client.cx, client.cy);
            m_BackgroundImage.Blt(&picture, 0, 0, kDarkLevel);
        }
    }
    // Without a stage the picture stays black, but it is still added as the bottom layer.
    m_Background.SetImage(&m_BackgroundImage);
    m_Background.SetPosition(0, 0);
    m_Background.SetAlpha(256);
    m_RenderList.AddOnTop(&m_Background);
}

// The button's class follows its range: mode buttons, tabs and comment buttons each get their own
// kind.
void CSaveLoadScene::_CreateButtons()
{
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        std::unique_ptr<CButton> button;
        if (i < kModeButtonCount)
            button = std::make_unique<CFadeClickButton>();
        else if (IsTab(i))
            button = std::make_unique<CSaveSlotButton>();
        else
            button = std::make_unique<CFadeButton>();
        button->Load(kButtons[i].image, 1, 5, 0, false);
        button->SetPosition(kButtons[i].at.x, kButtons[i].at.y);
        button->SetAlpha(256);
        button->SetListener(&m_Listeners[static_cast<size_t>(i)]);
        m_InputGroup.Add(button.get(), i < kModeButtonCount);
        m_RenderList.AddOnTop(button.get());
        // The group and the list were given the raw pointer above. Moving the owner into the array
        // does not move the button, so those pointers stay good.
        m_Buttons[static_cast<size_t>(i)] = std::move(button);
    }
    // From the title the screen stays in the mode it was opened with, so the two mode buttons are
    // neither shown nor usable.
    if (m_FromTitle) {
        for (int i : {BUTTON_SAVE_MODE, BUTTON_LOAD_MODE}) {
            m_InputGroup.Disable(m_Buttons[static_cast<size_t>(i)].get());
            m_InputGroup.Hide(m_Buttons[static_cast<size_t>(i)].get());
        }
    }
}

// Switches between saving and loading. The button of the current mode is disabled, and the page is
// shown again because the two modes differ in which rows can be picked.
void CSaveLoadScene::SetMode(bool load)
{
    m_LoadMode = load;
    m_Header.LoadImage(m_LoadMode ? "obj\\d_001_001.bmp" : "obj\\d_001_000.bmp", 0, false);
    m_Header.SetPosition(292, 32);
    m_Header.SetAlpha(256);
    if (!m_FromTitle) {
        CButton* save = m_Buttons[BUTTON_SAVE_MODE].get();
        CButton* loadButton = m_Buttons[BUTTON_LOAD_MODE].get();
        if (m_LoadMode) {
            m_InputGroup.Enable(save);
            m_InputGroup.Disable(loadButton);
        } else {
            m_InputGroup.Disable(save);
            m_InputGroup.Enable(loadButton);
        }
    }
    ShowPage(m_Page);
    m_Owner->GetScreenTransition()->Start(kCrossFade, kShowFrames);
}

// A page number out of range falls back to page 0. Afterwards the tabs, the page picture and the
// selectable cells all agree with m_Page.
void CSaveLoadScene::ShowPage(int page)
{
    if (page < 0 || page >= save_slot::kPageCount) page = 0;
    m_Page = page;
    for (int k = 0; k < save_slot::kPageCount; ++k) {
        CButton* tab = m_Buttons[static_cast<size_t>(BUTTON_TAB + k)].get();
        // The current tab is shown whole, while the others lose a strip on the left. Tab 2 stands
        // at 696 and is clipped from 711 + 4 = 715, so 19 pixels are cut off.
        tab->SetStateQuiet(k == page ? CButton::kPressed : CButton::kNormal);
        if (k == page)
            tab->SetClip(0, 0, 800, 600);
        else
            tab->SetClip(711 + 2 * k, 0, 800, 600);
    }
    _DrawPage();
    _FillRows();
}

// Makes one cell for each row, so a cell's index is always its row. _StepChoosing relies on this
// when it takes the selected index as m_Row.
void CSaveLoadScene::_FillRows()
{
    m_SlotList.ClearCells();
    for (int k = 0; k < save_slot::kRowsPerPage; ++k) {
        const int slot = m_Page * save_slot::kRowsPerPage + k;
        // In load mode an empty slot cannot be picked. Its cell is parked far off the screen
        // rather than left out, which would shift the indices of the rows below.
        if (m_LoadMode && m_Slots[static_cast<size_t>(slot)].GetInt(kUsedInt) == 0)
            m_SlotList.AddCell(-5000, -5000);
        else
            m_SlotList.AddCell(RowPosition(k).x, RowPosition(k).y);
    }
}

// Coordinates are relative to the page picture, not the screen. A picture that did not load is
// skipped and leaves a gap.
void CSaveLoadScene::_DrawImage(ISurface* image, int x, int y)
{
    ISurface* page = m_PageSprite.GetImage();
    if (page == nullptr || image == nullptr || !image->IsCreated()) return;
    static_cast<CSurface*>(page)->Blt(image, x, y, 256);
}

// A value outside 0 to 9 draws nothing.
void CSaveLoadScene::_DrawDigit(int digit, int x, int y)
{
    if (digit < 0 || digit > 9) return;
    _DrawImage(&m_Images[static_cast<size_t>(kDigitImage + digit)], x, y);
}

// Draws the current page's slots from their stores onto the page picture and brings the comment
// entries and comment buttons into line with them.
void CSaveLoadScene::_DrawPage()
{
    auto* page = static_cast<CSurface*>(m_PageSprite.GetImage());
    if (page == nullptr || !page->IsCreated()) return;
    // Drawing changes only the colours: the page's own transparency stays as it was loaded.
    page->SetColorKeyEnabled(false);
    page->SetAlphaEnabled(false);
    // Starting from the clean page removes the digits and thumbnails of the previous drawing.
    if (m_CleanPage.IsCreated()) page->Blt(&m_CleanPage, 0, 0, 256);
    for (int k = 0; k < save_slot::kRowsPerPage; ++k) {
        const int y0 = kRowTop + kRowHeight * k;
        const int slot = m_Page * save_slot::kRowsPerPage + k;
        const CSaveStore& store = m_Slots[static_cast<size_t>(slot)];
        // Slots count from 0 but are shown from 1, so slot 0 reads 01 and slot 9 reads 10.
        const auto number = save_slot::TwoDigits(slot + 1);
        _DrawDigit(number[0], kNumberX, y0);
        _DrawDigit(number[1], kNumberX + 12, y0);
        CTextInput& entry = m_Comments[static_cast<size_t>(k)];
        CButton* comment = m_Buttons[static_cast<size_t>(BUTTON_COMMENT + k)].get();
        if (store.GetInt(kUsedInt) != 0) {
            const auto year = save_slot::FourDigits(store.GetInt(kUsedInt + 1));
            for (size_t i = 0; i < year.size(); ++i) _DrawDigit(year[i], kYearX[i], y0);
            // The fields are month, day, hour and minute, in the order _Save stores them after the
            // year. Minute is field 3: it is read from kUsedInt + 5 and drawn at kDateX[6] and
            // kDateX[7]. The stored seconds are not shown.
            for (int field = 0; field < 4; ++field) {
                const auto digits = save_slot::TwoDigits(store.GetInt(kUsedInt + 2 + field));
                _DrawDigit(digits[0], kDateX[static_cast<size_t>(2 * field)], y0);
                _DrawDigit(digits[1], kDateX[static_cast<size_t>(2 * field + 1)], y0);
            }
            const auto counter = save_slot::TwoDigits(store.GetInt(kCounterInt));
            _DrawDigit(counter[0], kCounterX, y0 + 40);
            _DrawDigit(counter[1], kCounterX + 12, y0 + 40);
            _DrawImage(&m_Images[store.GetInt(kMarkInt) == 0 ? 12 : 13], 379, y0 + 40);
            _DrawImage(&m_Images[kFrameImage], 100, y0 - 14);
            CSurface thumbnail;
            // The fallback is a global setting, so it is switched off for this one load only and
            // then given back the value it had.
            const bool fallback = g_CdRomFallback.exchange(false);
            const bool loaded = thumbnail.Load(save_slot::ThumbnailFileName(slot).c_str(), 0, false);
            g_CdRomFallback = fallback;
            // A slot whose thumbnail cannot be loaded shows a black picture of the same size
            // instead.
            if (!loaded && thumbnail.Create(save_slot::kThumbnailWidth, save_slot::kThumbnailHeight, 0, false))
                thumbnail.FillAll(0);
            _DrawImage(&thumbnail, kThumbnailX, y0 - 10);
            if (m_Owner->GetSetting(kLastSavedSetting) == slot) _DrawImage(&m_Images[kCurrentMark], 96, y0 - 16);
            // A redraw while the player types (a display change) keeps what was typed.
            if (m_State == STATE_COMMENTING && m_Row == k) continue;
            entry.SetText(store.GetString(kCommentString));
            if (comment != nullptr) comment->SetStateQuiet(CButton::kNormal);
        } else {
            // An empty slot gets placeholder pictures in place of its date and counter, and its
            // comment button is disabled because there is nothing to comment on.
            _DrawImage(&m_Images[kEmptyMark], 380, y0 + 43);
            for (int i = 0; i < 4; ++i) _DrawImage(&m_Images[0], 462 + 60 * i, y0 + 22);
            _DrawImage(&m_Images[0], 265, y0 + 62);
            _DrawImage(&m_Images[1], 378, y0 + 22);
            entry.ClearText();
            if (comment != nullptr) comment->SetStateQuiet(CButton::kDisabled);
        }
    }
    page->SetColorKeyEnabled(m_PageKeyed);
    page->SetAlphaEnabled(m_PageBlended);
    m_PageSprite.Invalidate();
    // From now on InvalidateAll has a page to draw again.
    m_PageDrawn = true;
}

// ---- buttons ----

void CSaveLoadScene::OnButtonPress(int button)
{
    // The mode buttons only sound on the press; they act on the release, in OnButtonRelease.
    if (button < kModeButtonCount) {
        m_Owner->PlayPressSound();
        return;
    }
    if (m_State != STATE_CHOOSING) return;
    // Tells _StepChoosing that a button took this click, so that the same click does not also pick
    // a slot. It is set before the test for an empty slot, as that click is used up too.
    m_AnyButtonPressed = true;
    if (IsTab(button)) {
        ShowPage(button - BUTTON_TAB);
    } else if (IsComment(button)) {
        const int row = button - BUTTON_COMMENT;
        if (m_Slots[static_cast<size_t>(m_Page * save_slot::kRowsPerPage + row)].GetInt(kUsedInt) == 0) return;
        m_Row = row;
        // This runs inside the input group's Dispatch, so _StepChoosing checks the state as soon
        // as Dispatch returns.
        _EnterState(STATE_COMMENTING);
    }
}

void CSaveLoadScene::OnButtonRelease(int button)
{
    switch (button) {
    case BUTTON_SAVE_MODE:
        if (!m_FromTitle) SetMode(false);
        break;
    case BUTTON_LOAD_MODE:
        if (!m_FromTitle) SetMode(true);
        break;
    case BUTTON_BACK:
        // Leaving asks the scene manager to pop this scene and covers the change with a
        // cross-fade.
        m_Owner->GetSceneManager()->RequestPop();
        m_Owner->GetScreenTransition()->Start(kCrossFade, kLeaveFrames);
        break;
    default: break;
    }
}

void CSaveLoadScene::OnButtonHover(int) { m_Owner->PlayHoverSound(); }

// ---- states ----

void CSaveLoadScene::_EnterState(int state)
{
    // Clearing both flags makes the new state do its entry work on its first step. That step comes
    // with the next Update, as the switch there runs once a frame.
    m_State = state;
    m_StateEntered = false;
    m_SavedFrame = false;
}

// Sets the list's selection anew from where the cursor is now, after a save or a comment during
// which the list was not updated.
void CSaveLoadScene::_ResetSelection()
{
    int x = 0, y = 0;
    m_Owner->GetMouse()->GetCursorPos(x, y);
    m_SlotList.ResetSelection(x, y);
}

int CSaveLoadScene::Update()
{
    switch (m_State) {
    case STATE_CHOOSING: _StepChoosing(); break;
    case STATE_CONFIRMING: _StepConfirming(); break;
    case STATE_SAVING: _StepSaving(); break;
    case STATE_COMMENTING: _StepCommenting(); break;
    // Loading takes two frames: the first does all the work below, the second only passes on to
    // STATE_LEAVING.
    case STATE_LOADING:
        if (!m_StateEntered) {
            m_StateEntered = true;
            m_InputGroup.DisableAll();
            CSceneManager* manager = m_Owner->GetSceneManager();
            CScreenTransition* transition = m_Owner->GetScreenTransition();
            // The screen is drawn and presented once more before its layers are removed. After
            // that the transition's target is filled with black, and the emptied render list adds
            // nothing to it.
            manager->Draw();
            transition->Draw();
            m_Owner->Present();
            transition->Start(kCrossFade, kLoadFrames);
            m_RenderList.RemoveAll();
            if (CSurface* target = transition->GetDrawTarget()) target->FillAll(0);
            if (CGameModeScene* mode = m_Owner->GetGameModeScene())
                if (CSoundChannelManager* channels = mode->GetChannels()) channels->FadeOutAll(kSoundFadeMs);
            // Only the live store changes here; the slot's own store and file stay as they are.
            m_Owner->GetLiveStore()->CopyFrom(m_Slots[static_cast<size_t>(_PickedSlot())]);
        } else {
            _EnterState(STATE_LEAVING);
        }
        break;
    case STATE_LEAVING: _StepLeaving(); break;
    default: break;
    }
    _UpdateHints();
    m_RenderList.Update();
    return 0;
}

// Fades in the hint of the mode button under the cursor and fades out the others. If the cursor
// were over several, the highest number would win.
void CSaveLoadScene::_UpdateHints()
{
    m_Hovered = -1;
    for (int i = 0; i < kModeButtonCount; ++i)
        if (m_InputGroup.IsCursorOver(m_Buttons[static_cast<size_t>(i)].get())) m_Hovered = i;
    for (int i = 0; i < kModeButtonCount; ++i) {
        CSprite& hint = m_Hints[static_cast<size_t>(i)];
        const int alpha = hint.GetAlpha();
        if (i == m_Hovered) {
            if (alpha < 255) hint.SetAlpha(alpha + kHintStep);
        } else if (alpha > 0) {
            hint.SetAlpha(alpha - kHintStep);
        }
    }
}

void CSaveLoadScene::_StepChoosing()
{
    CScreenTransition* transition = m_Owner->GetScreenTransition();
    // Input is ignored while a transition runs, so a cancel cannot ask for the pop a second time
    // during the fade out.
    if (m_Owner->IsCancelPressed() && !transition->IsActive()) {
        m_Owner->GetSceneManager()->RequestPop();
        transition->Start(kCrossFade, kLeaveFrames);
        return;
    }
    int x = 0, y = 0;
    m_Owner->GetMouse()->GetCursorPos(x, y);
    const bool clicked = m_Owner->IsDecidePressed() && !transition->IsActive();
    // The list sees the click before the buttons do, but its selection is used only after the
    // buttons have had their say: a cursor over any button or a press taken by one rules it out.
    m_SlotList.Update(x, y, clicked);
    m_AnyButtonPressed = false;
    m_InputGroup.Dispatch(x, y, clicked);
    if (m_State != STATE_CHOOSING) return;  // a comment button took the press
    if (m_InputGroup.IsCursorOverAny() || m_AnyButtonPressed || !m_SlotList.IsSelected()) return;
    m_Row = m_SlotList.GetSelectedIndex();
    _EnterState(m_LoadMode ? STATE_LOADING : STATE_CONFIRMING);
}

void CSaveLoadScene::_StepConfirming()
{
    if (!m_StateEntered) {
        m_StateEntered = true;
        m_SlotWasUsed = m_Slots[static_cast<size_t>(_PickedSlot())].GetInt(kUsedInt) != 0;
        // The question is asked only if the setting wants it and the slot holds a save; otherwise
        // saving starts with the next frame.
        if (m_Owner->GetSetting(SETTING_ASK) == 0 || !m_SlotWasUsed) {
            _EnterState(STATE_SAVING);
            return;
        }
        m_DialogClosing = false;
        if (!m_Dialog.SetQuestion(CConfirmDialog::QUESTION_OVERWRITE)) {
            // A question that cannot be shown is a no, and the screen takes input again at once.
            LogDiagnostic("save/load: the overwrite question cannot be shown; nothing is saved");
            m_Dialog.Reset();
            m_SlotList.Deselect();
            m_InputGroup.EnableAll();
            ShowPage(m_Page);
            _EnterState(STATE_CHOOSING);
            return;
        }
        m_Dialog.Open();
        m_InputGroup.DisableAll();
        return;
    }
    // Closing starts once, on the first frame with an answer. The answer is then read only when
    // the closing animation is over, and before Reset.
    if (m_Dialog.IsAnswered() && !m_DialogClosing) {
        m_DialogClosing = true;
        m_Dialog.Close();
    }
    if (m_Dialog.IsAnimating() || !m_DialogClosing) return;
    const bool yes = m_Dialog.GetAnswer() == CConfirmDialog::ANSWER_YES;
    m_Dialog.Reset();
    if (yes) {
        _EnterState(STATE_SAVING);
        return;
    }
    // The selection is dropped so that the refused slot is not picked again on the next choosing
    // step.
    m_SlotList.Deselect();
    m_InputGroup.EnableAll();
    ShowPage(m_Page);
    _EnterState(STATE_CHOOSING);
}

// The first frame writes the save, the second shows it on the page and decides where to go next.
void CSaveLoadScene::_StepSaving()
{
    if (!m_SavedFrame) {
        m_SavedFrame = true;
        // Must be read before _Save, which marks every slot it writes as used.
        m_SlotWasUsed = m_Slots[static_cast<size_t>(_PickedSlot())].GetInt(kUsedInt) != 0;
        _Save(_PickedSlot());
        return;
    }
    _DrawPage();
    if (m_SlotWasUsed) {
        Sleep(kOverwritePause);
        m_InputGroup.EnableAll();
        ShowPage(m_Page);
        _ResetSelection();
        _EnterState(STATE_CHOOSING);
    } else {
        // A slot used for the first time goes straight on to its comment, with m_Row still naming
        // it. An overwritten slot keeps the comment it had and returns to choosing.
        _EnterState(STATE_COMMENTING);
    }
}

// Copies the live game into the slot and writes the thumbnail, the settings, the global store and
// the slot file. A failure at one of these is logged and does not stop the rest.
void CSaveLoadScene::_Save(int slot)
{
    CSaveStore& store = m_Slots[static_cast<size_t>(slot)];
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!g_DateSource(year, month, day, hour, minute, second)) {
        // A clock that cannot be read stamps zeros; the save itself goes on.
        year = month = day = hour = minute = second = 0;
        LogDiagnostic("save/load: the local time cannot be read; the slot is saved without a date");
    }
    // The slot keeps its own comment over every save.
    const std::string comment = store.GetString(kCommentString);
    store.CopyFrom(*m_Owner->GetLiveStore());
    // The used mark, the date and the comment go in after the copy, which would otherwise replace
    // them with the live store's values.
    store.GetInt(kUsedInt) = 1;
    const int stamp[6] = {year, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i) store.GetInt(kUsedInt + 1 + i) = stamp[i];
    store.GetString(kCommentString) = comment;
    // Flagged before the write, so that a failed one is tried again when the scene is destroyed.
    m_Unwritten[static_cast<size_t>(slot)] = true;
    m_Owner->GetSetting(kLastSavedSetting) = slot;

    CSurface base;
    _ComposeThumbnail(base);
    if (!save_slot::WriteThumbnail(save_slot::ThumbnailFileName(slot), &base))
        LogDiagnostic("save/load: the thumbnail %s could not be written", save_slot::ThumbnailFileName(slot).c_str());

    if (!m_Owner->GetSettingsStore()->Save()) LogDiagnostic("save/load: the settings could not be written");
    if (!m_Owner->GetGlobalStore()->Save()) LogDiagnostic("save/load: the global store could not be written");
    _SaveSlot(slot);
}

// Builds the small picture from the live store's layers: layer 0 as the base, or black if it is
// hidden or missing, then layers 1 to 3 over it.
void CSaveLoadScene::_ComposeThumbnail(CSurface& base)
{
    const CSaveStore& live = *m_Owner->GetLiveStore();
    auto smallName = [&](int layer) { return CThumbnailName(live.GetString(kLayerNameString + layer)); };
    bool haveBase = false;
    if (live.GetInt(kLayerShownInt) != 0) {
        const std::string name = smallName(0);
        haveBase = !name.empty() && base.Load(name.c_str(), 0, false);
    }
    if (!haveBase) {
        if (!base.Create(save_slot::kThumbnailWidth, save_slot::kThumbnailHeight, 0, false)) return;
        base.FillAll(0);
    }
    const int width = base.GetSize().cx;
    for (int layer = 1; layer <= 3; ++layer) {
        if (live.GetInt(kLayerShownInt + layer) == 0) continue;
        const std::string name = smallName(layer);
        CSurface picture;
        if (name.empty() || !picture.Load(name.c_str(), 0, false)) continue;
        // Layer 1 is centred, layer 2 stands a quarter of the width further left and layer 3 a
        // quarter further right. On a base 160 wide, a picture 60 wide goes to 50, 10 or 90.
        int x = (width - picture.GetSize().cx) / 2;
        if (layer == 2) x -= width / 4;
        if (layer == 3) x += width / 4;
        base.Blt(&picture, x, 0, 256);
    }
}

void CSaveLoadScene::_StepCommenting()
{
    CTextInput& entry = m_Comments[static_cast<size_t>(m_Row)];
    if (!m_StateEntered) {
        m_StateEntered = true;
        // While the player types, the buttons are disabled, so a click commits the comment instead
        // of pressing one.
        m_InputGroup.DisableAll();
        entry.Activate();
        if (CButton* button = m_Buttons[static_cast<size_t>(BUTTON_COMMENT + m_Row)].get())
            button->SetStateQuiet(CButton::kPressed);
        m_WasComposing = entry.IsComposing();
        return;
    }
    const bool composing = entry.IsComposing();
    const bool wasComposing = m_WasComposing;
    m_WasComposing = composing;
    if (composing) return;
    // The Return that ends a composition belongs to the input method: in that frame wasComposing
    // is still true, so it does not commit. The next Return does.
    const bool enter = m_Owner->GetKeyboard()->IsPressed(VK_RETURN) && !wasComposing;
    // Cancel commits as well, so what was typed is kept rather than dropped.
    if (m_Owner->IsDecidePressed() || m_Owner->IsCancelPressed() || enter) _Commit();
}

// Takes the typed text into the slot and writes the slot file. The state is still STATE_COMMENTING
// when ShowPage draws, and _DrawPage then leaves this row's entry and button alone; that is why
// both are set here.
void CSaveLoadScene::_Commit()
{
    CTextInput& entry = m_Comments[static_cast<size_t>(m_Row)];
    if (CButton* button = m_Buttons[static_cast<size_t>(BUTTON_COMMENT + m_Row)].get())
        button->SetStateQuiet(CButton::kNormal);
    entry.Deactivate();
    const int slot = _PickedSlot();
    const std::string comment = save_slot::CutComment(entry.GetText());
    // The cut text goes back into the entry so that the screen shows exactly what was stored.
    entry.SetText(comment);
    m_Slots[static_cast<size_t>(slot)].GetString(kCommentString) = comment;
    m_Unwritten[static_cast<size_t>(slot)] = true;
    _SaveSlot(slot);
    m_InputGroup.EnableAll();
    ShowPage(m_Page);
    _ResetSelection();
    _EnterState(STATE_CHOOSING);
}

// Waits until the transition started by STATE_LOADING is over. Then the scenes are released and
// the game mode is requested, under a new cross-fade.
void CSaveLoadScene::_StepLeaving()
{
    CScreenTransition* transition = m_Owner->GetScreenTransition();
    if (transition->IsActive()) return;
    CSceneManager* manager = m_Owner->GetSceneManager();
    manager->ReleaseAll();
    manager->RequestChange(GAMESCENE_GAME_MODE);
    transition->Start(kCrossFade, kLoadFrames);
}

void CSaveLoadScene::Draw()
{
    // Without a draw target the frame is simply not drawn.
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

void CSaveLoadScene::Invalidate() { m_RenderList.Invalidate(); }

// Rebuilds what was drawn at run time and cannot be loaded from a file again: the stage picture
// behind the screen and the slot data on the page.
void CSaveLoadScene::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    // Before Enter there is no background to rebuild, and from the title the backdrop is not this
    // scene's own picture.
    if (m_Entered && !m_FromTitle) {
        m_RenderList.Remove(&m_Background);
        m_Background.Release();
        m_BackgroundImage.Release();
        _MakeBackground();
        // The background stays under everything else.
        m_RenderList.SetPriority(&m_Background, -100000);
    }
    if (m_PageSprite.GetImage() != nullptr) {
        // The page picture was loaded again for the display change: take its clean copy anew.
        ISurface* image = m_PageSprite.GetImage();
        m_PageKeyed = image->IsColorKeyEnabled();
        m_PageBlended = image->IsAlphaEnabled();
        _CopyCleanPage();
    }
    // The reloaded page picture carries no slot data, so the current page is drawn onto it again.
    if (m_PageDrawn) _DrawPage();
    m_RenderList.Invalidate();
}
