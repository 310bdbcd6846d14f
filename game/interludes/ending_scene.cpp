/*
 * Plays the ending as a state machine advanced by Update: _StepTitles runs the title reveal, then
 * _StartCredits hands m_Step and m_Wait over to _StepCredits, which works through kCredits and
 * ends by raising the black cover. The steps start background and credit fades by setting
 * m_CrossFade or m_CreditFade; Update then moves the alphas and clears those fields, and later
 * steps wait for that. Enter puts the member sprites into m_RenderList, which refers to them until
 * the destructor empties it. Leaving is a request to change to the flow chart, after which m_Left
 * stops all further updates.
 */
#include "game/interludes/ending_scene.h"

#include <algorithm>
#include <cstdio>

#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/transition/rule/rule_image.h"
#include "platform/kernel/log.h"

namespace {

// The two background layers trade these priorities at each change, so the incoming picture gets
// the front one and the outgoing picture stays behind it.
constexpr int kBackPriority = -501, kFrontPriority = -500;
constexpr int kBackdropPriority = -700, kPlatePriority = -350, kTitlePriority = -349;
constexpr int kNoisePriority = -300, kOverlayPriority = -100, kCreditPriority = 0;
constexpr POINT kPlateAt{252, 152};
constexpr POINT kTitleAt{376, 272};
// At 17 an update the reveal takes 61 updates: 60 steps reach only 1020, and the last is clamped
// to 1024.
constexpr int kRevealStep = 17, kRevealEnd = 1024;
// Alpha runs from 0 to 256, so a background cross-fade takes 64 updates, a credit fade 32 and the
// closing fade to black 128.
constexpr int kCrossFadeStep = 4, kCreditFadeStep = 8, kEndFadeStep = 2;
constexpr int kRuleBlend = 4;

// The jitter carries on from one ending to the next for the whole run, as the picture's own
// unsteadiness would.
struct Jitter {
    int swayCountdown = 0;
    int joltCountdown = 0;
    int x = 0;
    int y = 0;
};
Jitter g_Jitter;

std::string Numbered(const char* pattern, int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), pattern, n);
    return name;
}

// Credit-phase steps.
enum CreditStep {
    // m_Step holds these values only once _StartCredits has run; in the title phase the same field
    // counts from 0 to 12.
    CREDITS_FILL,
    CREDITS_FIRST_BACKGROUND,
    CREDITS_SHOW,
    CREDITS_FADED_IN,
    CREDITS_FADE_OUT,
    CREDITS_FADED_OUT,
    CREDITS_BACKGROUND,
    CREDITS_NEXT,
    CREDITS_MUSIC_OUT,
    CREDITS_BLACK,
    CREDITS_DONE,
};

}  // namespace

// The index is both the showing order and the number in the credit's file name, so inserting an
// entry shifts the pictures of those after it. Background 0 is not listed because CREDITS_FILL
// starts it. The last entry's background is not read, as the sequence goes to the closing fade
// first. Keep the count equal to kCreditCount: missing entries would be zero-filled, with no
// standing time and background 0.
const std::array<CEndingScene::Credit, CEndingScene::kCreditCount> CEndingScene::kCredits = {{
    {{152, 224}, 200, kNoBackground}, {{320, 272}, 200, 1},  {{200, 288}, 350, 2},
    {{176, 288}, 350, 3},             {{264, 288}, 350, 4},  {{264, 288}, 350, 5},
    {{264, 272}, 200, 6},             {{184, 288}, 260, kNoBackground}, {{56, 288}, 260, 7},
    {{192, 288}, 260, kNoBackground}, {{168, 288}, 260, 8},  {{208, 288}, 260, kNoBackground},
    {{200, 144}, 260, kNoBackground}, {{16, 208}, 260, 9},   {{224, 288}, 260, kNoBackground},
    {{224, 248}, 260, 10},            {{200, 248}, 260, kNoBackground}, {{160, 288}, 260, 11},
    {{160, 288}, 260, kNoBackground}, {{104, 288}, 260, 12}, {{224, 288}, 260, kNoBackground},
    {{160, 288}, 260, 13},            {{200, 288}, 260, kNoBackground}, {{216, 288}, 350, 14},
    {{344, 272}, 350, kNoBackground},
}};

std::string CEndingScene::CreditPicture(int n) { return Numbered("obj\\K_001_%03d.bmp", n); }
std::string CEndingScene::BackgroundPicture(int k) { return Numbered("obj\\K_000_%03d.bmp", k); }
std::string CEndingScene::TitlePicture(int i) { return Numbered("obj\\k_004_%03d.bmp", i); }

CEndingScene::CEndingScene(CGameModeScene* owner) : CInterludeScene(owner) {}

CEndingScene::~CEndingScene()
{
    m_GameMode->GetSettingsStore()->GetInt(kSkipSetting) = 1;
    // A virtual call in a destructor reaches this class's version, even when a derived class
    // overrides it.
    _FadeOutMusic(500);
    // The sprites are declared after the list and so are destroyed before it; emptying the list
    // first keeps it from holding pointers to dead sprites.
    m_RenderList.RemoveAll();
    // The rule image is shared outside this object. _StepTitles releases it on the way to the
    // credits, so only an exit during the titles has to do it here.
    if (m_Phase == PHASE_TITLES)
        EffectRuleImage.Release();
}

SIZE CEndingScene::_ClientSize()
{
    CGameMain* game = _Game();
    return game != nullptr ? game->GetClientSize() : SIZE{800, 600};
}

void CEndingScene::_PlayMusic()
{
    CGameMain* game = _Game();
    CFadeSound* music = game != nullptr ? game->GetMusicPlayer(0) : nullptr;
    if (music == nullptr)
        return;
    // Without its music the credits run silent, on the same time.
    if (!music->Load(kMusic)) {
        LogDiagnostic("CEndingScene::_PlayMusic() %s does not load", kMusic);
        return;
    }
    // The setting is scaled by ten, so 7 becomes level 70.
    music->SetVolumeLevel(m_GameMode->GetSettingsStore()->GetInt(kMusicVolumeSetting) * 10);
    music->Play(true, 0);
}

void CEndingScene::_FadeOutMusic(int milliseconds)
{
    CGameMain* game = _Game();
    if (CFadeSound* music = game != nullptr ? game->GetMusicPlayer(0) : nullptr)
        music->FadeOut(milliseconds);
}

void CEndingScene::Enter()
{
    const SIZE size = _ClientSize();
    if (m_Overlay.LoadImage(kOverlay, 0, false))
        m_Overlay.GetImage()->SetColorKeyEnabled(true);
    m_Overlay.SetPosition(0, 0);
    m_Overlay.SetAlpha(256);
    m_Noise.Show();

    // Both background layers join the list while still empty, because _FillBackground and
    // _CrossFadeTo only change their priorities and do not add them.
    m_RenderList.Add(&m_Layers[0], kFrontPriority);
    m_RenderList.Add(&m_Layers[1], kBackPriority);
    m_RenderList.Add(&m_Noise, kNoisePriority);
    m_RenderList.Add(&m_Overlay, kOverlayPriority);
    m_RenderList.Add(&m_CreditSprite, kCreditPriority);
    // The cover stays fully transparent until CREDITS_BLACK raises its alpha. Being on top, it
    // then darkens the noise, overlay and credit along with the backgrounds.
    if (m_Cover.CreateImage(size.cx, size.cy, 0, false))
        m_Cover.GetImage()->FillAll(0);
    m_Cover.SetPosition(0, 0);
    m_Cover.SetAlpha(0);
    m_RenderList.AddOnTop(&m_Cover);

    m_Phase = PHASE_TITLES;
    m_Step = 0;
    m_Wait = 0;
    m_Progress = 0;
    m_Backdrop.SetRect(0, 0, size.cx, size.cy);
    m_Backdrop.SetColor(kGrey);
    m_Plate.LoadImage(kTitlePlate, 0, false);
    m_Plate.SetPosition(kPlateAt.x, kPlateAt.y);
    m_Plate.SetAlpha(0);
    for (int i = 0; i < kTitleCount; ++i) {
        CSprite& title = m_Titles[static_cast<size_t>(i)];
        title.LoadImage(TitlePicture(i).c_str(), 0, false);
        title.SetPosition(kTitleAt.x, kTitleAt.y);
        title.SetAlpha(0);
    }
    if (EffectRuleImage.Load(kTitleRule, 0, 0))
        EffectRuleImage.SetSoftness(10);
    m_RenderList.Add(&m_Backdrop, kBackdropPriority);
    m_RenderList.Add(&m_Plate, kPlatePriority);
    for (int i = 0; i < kTitleCount; ++i)
        m_RenderList.Add(&m_Titles[static_cast<size_t>(i)], kTitlePriority + i);
}

void CEndingScene::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    // The cover's black is painted rather than loaded from a file, so it is painted again here.
    if (ISurface* cover = m_Cover.GetImage())
        cover->FillAll(0);
}

void CEndingScene::Draw()
{
    if (CSurface* target = _GetDrawTarget())
        m_RenderList.DrawAll(target);
}

int CEndingScene::Update()
{
    // Once the change has been requested nothing may advance, or cancel could request it a second
    // time and restart the transition.
    if (m_Left)
        return 0;
    if (m_GameMode->GetSettingsStore()->GetInt(kSkipSetting) != 0 && _IsCancelPressed()) {
        m_Left = true;
        m_GameMode->ChangeSubScene(GAMEMODE_SUB_FLOW);
        _StartTransition(1, 20);
        return 0;
    }
    if (m_Phase == PHASE_TITLES)
        _StepTitles();
    else if (m_Phase == PHASE_CREDITS)
        _StepCredits();

    // The fades run after the step methods, so a fade started in this update already takes its
    // first step in it.
    if (m_CrossFade) {
        CSprite& current = m_Layers[static_cast<size_t>(m_Current)];
        const int alpha = std::min(current.GetAlpha() + kCrossFadeStep, 256);
        current.SetAlpha(alpha);
        if (alpha >= 256) {
            // The outgoing picture is released only now, because it shows through the incoming one
            // until that is opaque.
            m_Layers[static_cast<size_t>(1 - m_Current)].Release();
            m_CrossFade = false;
        }
    }
    if (m_CreditFade == 1) {
        const int alpha = std::min(m_CreditSprite.GetAlpha() + kCreditFadeStep, 256);
        m_CreditSprite.SetAlpha(alpha);
        if (alpha >= 256)
            m_CreditFade = 0;
    } else if (m_CreditFade == 2) {
        const int alpha = std::max(m_CreditSprite.GetAlpha() - kCreditFadeStep, 0);
        m_CreditSprite.SetAlpha(alpha);
        if (alpha <= 0)
            m_CreditFade = 0;
    }
    _Jitter();
    m_RenderList.Update();
    return 0;
}

// Steps 0, 4 and 8 start revealing title picture 0, 1 or 2; the steps after them reveal it and wait.
void CEndingScene::_StepTitles()
{
    // Twelve is four steps for each of the three titles, so it has to change together with
    // kTitleCount. The sprites leave the render list before their images are released.
    if (m_Step == 12) {
        m_RenderList.Remove(&m_Backdrop);
        m_RenderList.Remove(&m_Plate);
        for (CSprite& title : m_Titles) {
            m_RenderList.Remove(&title);
            title.Release();
        }
        EffectRuleImage.Release();
        m_Plate.Release();
        m_Phase = PHASE_CREDITS;
        _StartCredits();
        return;
    }
    const int title = m_Step / 4;
    switch (m_Step % 4) {
    case 0:
        for (int i = 0; i < kTitleCount; ++i)
            m_Titles[static_cast<size_t>(i)].SetAlpha(i == title ? 256 : 0);
        m_Progress = 0;
        m_Plate.SetAlpha(256);
        m_Plate.SetBlend(kRuleBlend, m_Progress);
        // Moving on and falling through makes the first reveal step happen in the same update, and
        // keeps later updates from restarting the progress.
        ++m_Step;
        [[fallthrough]];
    case 1:
        m_Progress = std::min(m_Progress + kRevealStep, kRevealEnd);
        m_Plate.SetBlend(kRuleBlend, m_Progress);
        if (m_Progress >= kRevealEnd) {
            m_Wait = 10;
            m_Step += 2;  // the wait below
        }
        break;
    default:
        // The wait of 10 ends on the tenth update here, so a title takes 71 updates in all: 61 to
        // reveal and 10 to stand.
        if (--m_Wait <= 0)
            m_Step = (title + 1) * 4;
        break;
    }
}

void CEndingScene::_StartCredits()
{
    m_Step = CREDITS_FILL;
    m_Wait = 0;
    // Set before the music is loaded, so it is recorded even when the file does not load.
    m_GameMode->GetSettingsStore()->GetInt(kMusicHeardSetting) = 1;
    _PlayMusic();
}

// Puts an opaque grey picture on the idle layer and makes it the current one at once, without a
// fade. This gives background 0 something to fade in over.
void CEndingScene::_FillBackground()
{
    const SIZE size = _ClientSize();
    const int next = 1 - m_Current;
    CSprite& layer = m_Layers[static_cast<size_t>(next)];
    if (layer.CreateImage(size.cx, size.cy, 0, false))
        layer.GetImage()->FillAll(kGrey);
    layer.SetPosition(0, 0);
    layer.SetAlpha(256);
    m_RenderList.SetPriority(&layer, kFrontPriority);
    m_RenderList.SetPriority(&m_Layers[static_cast<size_t>(m_Current)], kBackPriority);
    m_Layers[static_cast<size_t>(m_Current)].Release();
    m_Current = next;
    m_CrossFade = false;
}

// Loads the idle layer at alpha 0 and makes it current, leaving the old picture visible behind it.
// It must not be called while m_CrossFade is set: the idle layer would then still be the outgoing
// picture on screen. The credit steps keep to this by waiting for the flag to clear.
void CEndingScene::_CrossFadeTo(int k)
{
    const int next = 1 - m_Current;
    CSprite& layer = m_Layers[static_cast<size_t>(next)];
    // A missing background leaves the layer empty; the cross-fade still takes its time.
    layer.LoadImage(BackgroundPicture(k).c_str(), 0, false);
    layer.SetPosition(g_Jitter.x, g_Jitter.y);
    layer.SetAlpha(0);
    m_RenderList.SetPriority(&layer, kFrontPriority);
    m_RenderList.SetPriority(&m_Layers[static_cast<size_t>(m_Current)], kBackPriority);
    m_Current = next;
    m_CrossFade = true;
    m_BackgroundIndex = k;
}

void CEndingScene::_ShowCredit(int n)
{
    m_Credit = n;
    const Credit& credit = kCredits[static_cast<size_t>(n)];
    // A missing picture leaves the place empty for the credit's time.
    m_CreditSprite.LoadImage(CreditPicture(n).c_str(), 0, false);
    m_CreditSprite.SetPosition(credit.at.x, credit.at.y);
    m_CreditSprite.SetAlpha(0);
    m_CreditFade = 1;
}

void CEndingScene::_StepCredits()
{
    // The wait is spent before the step is looked at, so a wait of 20 skips 20 updates and the
    // step runs on the next one.
    if (m_Wait > 0) {
        --m_Wait;
        return;
    }
    switch (m_Step) {
    case CREDITS_FILL:
        _FillBackground();
        _CrossFadeTo(0);
        m_Step = CREDITS_FIRST_BACKGROUND;
        break;
    case CREDITS_FIRST_BACKGROUND:
        if (!m_CrossFade) {
            m_Wait = 20;
            m_Step = CREDITS_SHOW;
        }
        break;
    case CREDITS_SHOW:
        // m_Credit starts at -1, so the first pass shows credit 0.
        _ShowCredit(m_Credit + 1);
        m_Step = CREDITS_FADED_IN;
        break;
    case CREDITS_FADED_IN:
        if (m_CreditFade == 0) {
            m_Wait = kCredits[static_cast<size_t>(m_Credit)].stands;
            m_Step = CREDITS_FADE_OUT;
        }
        break;
    case CREDITS_FADE_OUT:
        m_CreditFade = 2;
        m_Step = CREDITS_FADED_OUT;
        break;
    case CREDITS_FADED_OUT:
        if (m_CreditFade != 0)
            break;
        if (m_Credit + 1 >= kCreditCount) {
            m_Step = CREDITS_MUSIC_OUT;
            break;
        }
        // The background belongs to the credit that has just gone: background 1 comes in after
        // credit 1 and before credit 2.
        if (const int background = kCredits[static_cast<size_t>(m_Credit)].background; background != kNoBackground) {
            _CrossFadeTo(background);
            m_Step = CREDITS_BACKGROUND;
        } else {
            m_Step = CREDITS_NEXT;
        }
        break;
    case CREDITS_BACKGROUND:
        if (!m_CrossFade)
            m_Step = CREDITS_NEXT;
        break;
    case CREDITS_NEXT:
        m_Wait = 10;
        m_Step = CREDITS_SHOW;
        break;
    case CREDITS_MUSIC_OUT:
        _FadeOutMusic(1500);
        m_Step = CREDITS_BLACK;
        // Falling through starts the fade to black in the same update as the music fade.
        [[fallthrough]];
    case CREDITS_BLACK:
        m_EndAlpha = std::min(m_EndAlpha + kEndFadeStep, 256);
        m_Cover.SetAlpha(m_EndAlpha);
        if (m_EndAlpha >= 256) {
            m_Step = CREDITS_DONE;
            m_Left = true;
            m_GameMode->ChangeSubScene(GAMEMODE_SUB_FLOW);
            _StartTransition(1, 30);
        }
        break;
    default: break;
    }
}

// Moves the backgrounds, the plate and the titles by one shared offset; credits, overlay, noise
// and cover keep still. The sway picks a small x at random intervals. The jolt sets y when its
// countdown is at 3, and that y holds through 2, 1 and 0.
void CEndingScene::_Jitter()
{
    Jitter& j = g_Jitter;
    if (j.swayCountdown == 0) {
        j.x = static_cast<int>(m_Random.Rand(3)) - 1;
        j.swayCountdown = static_cast<int>(m_Random.Rand(120));
    } else {
        --j.swayCountdown;
    }
    if (j.joltCountdown == 0) {
        // The old y is cleared on the next update only if this draw is above 3. A 3 jolts again at
        // once, and a smaller number lets the old y stand longer.
        j.joltCountdown = static_cast<int>(m_Random.Rand(260));
    } else if (j.joltCountdown == 3) {
        j.x = 0;
        // A draw of 15 gives -5, so the jolt goes upward more often than downward.
        j.y = static_cast<int>(m_Random.Rand(30)) - 20;
        --j.joltCountdown;
    } else if (j.joltCountdown > 3) {
        j.y = 0;
        --j.joltCountdown;
    } else {
        --j.joltCountdown;
    }
    for (CSprite& layer : m_Layers)
        layer.SetPosition(j.x, j.y);
    m_Plate.SetPosition(kPlateAt.x + j.x, kPlateAt.y + j.y);
    for (CSprite& title : m_Titles)
        title.SetPosition(kTitleAt.x + j.x, kTitleAt.y + j.y);
}
