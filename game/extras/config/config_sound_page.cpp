// The sound page: seven volumes, each a bar of up to ten segments with a minus and a plus button.
#include "game/extras/config/config_pages.h"
#include "game/game_main.h"

namespace {

// Bars 0 to 3 are the left column from top to bottom and 4 to 6 the right one, in the same order
// as kBarPositions. Bar 5, second on the right, is therefore SETTING_CHARACTER_VOICE + 1.
constexpr int kItems[CConfigSoundPage::kBarCount] = {SETTING_MUSIC_VOLUME, SETTING_CHARACTER_VOICE, SETTING_CHARACTER_VOICE + 2,
                                                     SETTING_VOICE_VOLUME, SETTING_SE_VOLUME, SETTING_CHARACTER_VOICE + 1,
                                                     SETTING_CHARACTER_VOICE + 3};
// The columns lie 225 apart and the rows 44, the same distances ArrowPosition uses; moving a bar
// means moving its arrows there too.
constexpr POINT kBarPositions[CConfigSoundPage::kBarCount] = {{280, 191}, {280, 235}, {280, 279}, {280, 323},
                                                              {505, 191}, {505, 235}, {505, 279}};
// The bar of each arrow pair: the pairs run left, right, left, right down the rows.
constexpr int kPairBars[CConfigSoundPage::kBarCount] = {0, 4, 1, 5, 2, 6, 3};
constexpr COLORREF kKey = 0x00FF00;  // green in either order
constexpr int kRows = 5;
// The back button's holder comes right after those of the arrows, so an index below this one is an
// arrow.
constexpr int kBackHolder = CConfigSoundPage::kArrowCount;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

CConfigSoundPage::CConfigSoundPage(CConfigScene* screen) : CConfigPage(screen)
{
    // Sized once, before LoadImages hands the addresses of the holders to the buttons; a later
    // resize could move them and leave the buttons with dangling listeners.
    m_Holders.resize(kArrowCount + 1);
    for (CConfigPageListener& holder : m_Holders)
        holder.Bind(this);
    LoadImages();
    SetState(STATE_CLOSED);
}

CConfigSoundPage::~CConfigSoundPage()
{
    // The lists and buttons let go of their pointers before the sprites, buttons and holders they
    // point to are destroyed.
    m_RenderList.RemoveAll();
    m_InputGroup.Clear();
    for (CFadeClickButton& arrow : m_Arrows)
        arrow.SetListener(nullptr);
    m_Back.SetListener(nullptr);
    ReleaseImages();
}

int CConfigSoundPage::ItemOfBar(int bar) { return bar >= 0 && bar < kBarCount ? kItems[bar] : -1; }

int CConfigSoundPage::BarOfPair(int pair) { return pair >= 0 && pair < kBarCount ? kPairBars[pair] : -1; }

POINT CConfigSoundPage::BarPosition(int bar) { return bar >= 0 && bar < kBarCount ? kBarPositions[bar] : POINT{0, 0}; }

// Even arrows are the minus and odd ones the plus of a pair, and pairs alternate between the
// columns. Arrow 7 is the plus of pair 3, in row 1 and column 1, so it sits at 371 + 225 = 596 and
// 191 + 44 = 235, beside bar 5 at (505, 235).
POINT CConfigSoundPage::ArrowPosition(int arrow)
{
    if (arrow < 0 || arrow >= kArrowCount)
        return POINT{0, 0};
    const int pair = arrow / 2;
    const int row = pair / 2;
    const int column = pair % 2;
    return POINT{(arrow % 2 == 0 ? 261 : 371) + 225 * column, 191 + 44 * row};
}

CSprite* CConfigSoundPage::GetBar(int bar) { return bar >= 0 && bar < kBarCount ? &m_Bars[bar] : nullptr; }

CFadeClickButton* CConfigSoundPage::GetArrow(int arrow) { return arrow >= 0 && arrow < kArrowCount ? &m_Arrows[arrow] : nullptr; }

void CConfigSoundPage::LoadImages()
{
    m_Background.LoadImage("obj\\i_001_002.bmp", 0, false);
    m_Background.SetPosition(169, 128);
    m_RenderList.AddOnTop(&m_Background);
    for (CSprite& bar : m_Bars)
        m_RenderList.AddOnTop(&bar);
    // Must be loaded before RefreshLevels, which takes the height of the bars from it and draws
    // them with it.
    m_Segment.Load("obj\\i_004_001.bmp", 0, false);
    RefreshLevels();
    for (int k = 0; k < kArrowCount; ++k) {
        CFadeClickButton& arrow = m_Arrows[k];
        arrow.Load(k % 2 == 0 ? "obj\\i_004_002.bmp" : "obj\\i_004_003.bmp", 1, kRows, 0, false);
        const POINT at = ArrowPosition(k);
        arrow.SetPosition(at.x, at.y);
        arrow.SetAlpha(256);
        arrow.SetListener(&m_Holders[static_cast<size_t>(k)]);
        m_RenderList.AddOnTop(&arrow);
        m_InputGroup.Add(&arrow, true);
    }
    // Below the last row of the left column, where the other pages keep their back buttons; it
    // locks the arrows like they lock each other, so no level changes while the screen leaves.
    m_Back.Load("obj\\i_002_002.bmp", 1, kRows, 0, false);
    m_Back.SetPosition(kBackPosition.x, kBackPosition.y);
    m_Back.SetListener(&m_Holders[kBackHolder]);
    m_RenderList.AddOnTop(&m_Back);
    m_InputGroup.Add(&m_Back, true);
}

void CConfigSoundPage::ReleaseImages()
{
    m_Background.Release();
    for (CSprite& bar : m_Bars)
        bar.Release();
    for (CFadeClickButton& arrow : m_Arrows)
        arrow.Release();
    m_Segment.Release();
    m_Back.Release();
}

// More than a redraw: each value goes through SetLevel, so one outside 0 to 100 is corrected in
// the store and the settings are applied.
void CConfigSoundPage::RefreshLevels()
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    for (int bar = 0; bar < kBarCount; ++bar)
        SetLevel(bar, game->GetSetting(kItems[bar]));
}

// Stores the level and builds the bar's picture anew. Segment k appears once the value reaches k +
// 1 whole steps, so a part of a step shows nothing, and at zero the bar is fully transparent.
void CConfigSoundPage::SetLevel(int bar, int value)
{
    CGameMain* game = _Game();
    if (game == nullptr || bar < 0 || bar >= kBarCount)
        return;
    value = Clamp(value, 0, 100);
    game->GetSetting(kItems[bar]) = value;

    CSprite& sprite = m_Bars[bar];
    const SIZE segment = m_Segment.GetSize();
    sprite.CreateImage(kBarWidth, segment.cy, 0, false);
    sprite.SetAlpha(256);
    if (CSurface* image = dynamic_cast<CSurface*>(sprite.GetImage())) {
        // The whole picture starts in the key colour, so the gaps between segments and the places
        // of missing ones drop out when the key is enabled.
        image->FillAll(kKey);
        for (int k = 0; k < 10; ++k)
            if (value >= kStep * (k + 1))
                image->Blt(&m_Segment, kSegmentPitch * k, 0, 256);
        // What no segment covers is transparent.
        image->SetColorKey(kKey);
        image->SetColorKeyEnabled(true);
    }
    sprite.SetPosition(kBarPositions[bar].x, kBarPositions[bar].y);
    game->ApplySettings();
}

void CConfigSoundPage::SetState(int state)
{
    CConfigPage::SetState(state);
    // Any state other than open, including those in which the page is moving, makes the separate
    // sprites and buttons invisible.
    const bool open = state == STATE_OPEN;
    const int alpha = open ? 256 : 0;
    m_Background.SetAlpha(alpha);
    for (CSprite& bar : m_Bars) {
        bar.SetAlpha(alpha);
        // Alpha alone would not keep the bars away, since SetLevel puts it back to 256 even on a
        // page that is not open, as when InvalidateAll refreshes the levels.
        m_RenderList.SetHidden(&bar, !open);
    }
    m_Back.SetAlpha(alpha);
    for (CFadeClickButton& arrow : m_Arrows)
        arrow.SetAlpha(alpha);
}

// The bars are drawn at run time and have no file of their own to be loaded from, so they are
// built again from the stored levels.
void CConfigSoundPage::InvalidateAll()
{
    CConfigPage::InvalidateAll();
    RefreshLevels();
}

void CConfigSoundPage::Compose()
{
    // The parts are added in the order of the render list, so the composed picture layers them as
    // the open page does.
    if (_ComposeBegin(&m_Background)) {
        for (CSprite& bar : m_Bars)
            _ComposeSprite(&bar);
        for (CFadeClickButton& arrow : m_Arrows)
            _ComposeButton(&arrow);
        _ComposeButton(&m_Back);
    }
    _ComposeEnd();
}

void CConfigSoundPage::OnButtonPress(CConfigPageListener* holder)
{
    CGameMain* game = _Game();
    if (game == nullptr)
        return;
    game->PlayPressSound();
    const int arrow = FindHolder(m_Holders, holder);
    // The back button ends here after its sound; it acts on release.
    if (arrow < 0 || arrow >= kArrowCount)
        return;
    // Arrow 3 belongs to pair 1, which is bar 4, and being odd it raises the level.
    const int bar = BarOfPair(arrow / 2);
    // The stored value is taken inside its range before the step, whatever the store holds.
    const int current = Clamp(game->GetSetting(kItems[bar]), 0, 100);
    // SetLevel clamps again, so a minus at 0 or a plus at 100 leaves the level where it is.
    SetLevel(bar, current + (arrow % 2 == 0 ? -kStep : kStep));
}

void CConfigSoundPage::OnButtonRelease(CConfigPageListener* holder)
{
    if (FindHolder(m_Holders, holder) == kBackHolder)
        _LeaveScreen();
}
