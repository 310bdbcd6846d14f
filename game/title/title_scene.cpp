/*
 * Runs the title screen and the menu it leads to. The title screen waits, fades the logo in and
 * blinks a prompt until a decide press opens the menu. The menu keeps its buttons loaded and shows
 * one of three sets of them: each set is a state whose steps fade the buttons in and then enable
 * them. Button reports change the state or ask the scene manager for another screen. Both scenes
 * borrow the game main object's one backdrop, and m_Left stops either from asking twice.
 */
#include "game/title/title_scene.h"

#include <algorithm>
#include <vector>

#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/title/title_backdrop.h"
#include "graphics/transition/rule/rule_image.h"

namespace {

constexpr int kCrossFade = 1;
constexpr int kRuleTransition = 2;
constexpr int kOffScreen = -5555;

// Render-list priorities: the backdrop under the pictures, the buttons on top.
constexpr int kBackdropPriority = 0;
constexpr int kPicturePriority = 10;
constexpr int kPromptPriority = 20;
constexpr int kButtonPriority = 20;

}  // namespace

// ---- content ----

TitleContent TitleContent::Probe()
{
    TitleContent content;
    content.animePack = HasAnimePack();
    content.fullPack = HasAnimeFullPack();
    content.cfgPackMissing = IsCfgPackMissing();
    return content;
}

const char* TitleContent::LogoName() const
{
    if (!animePack) return "obj\\c_001_000.bmp";
    return fullPack ? "obj\\c_003_001.bmp" : "obj\\c_003_000.bmp";
}

const char* TitleContent::StripName() const
{
    if (!animePack) return "obj\\c_001_001.bmp";
    return cfgPackMissing ? "obj\\c_003_002.bmp" : "obj\\c_003_003.bmp";
}

// ---- title screen ----

CTitleScene::~CTitleScene()
{
    // The backdrop belongs to the game main object; it only leaves this screen's list.
    m_RenderList.RemoveAll();
}

void CTitleScene::Enter()
{
    CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget();
    const SIZE screen = target != nullptr ? target->GetSize() : SIZE{0, 0};
    // The rule image is shared state that the change to the menu uses later, so it is loaded here
    // at the size of the screen; Update only sets its softness.
    TransitionRuleImage.Load(kTitleRuleName, screen.cx, screen.cy);

    if (CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop()) {
        // The menu sets up this same object at its own level, so the full level has to be asked
        // for again here. Resume is needed because Setup leaves a pause in force.
        backdrop->Setup(CTitleBackdrop::kFullLevel);
        backdrop->Resume();
        m_RenderList.Add(backdrop, kBackdropPriority);
    }
    const TitleContent content = TitleContent::Probe();
    struct Picture {
        CSprite* sprite;
        const char* name;
        POINT position;
        int priority;
    };
    const Picture pictures[] = {
        {&m_Logo, content.LogoName(), kTitleLogoPosition, kPicturePriority},
        {&m_Strip, content.StripName(), kTitleStripPosition, kPicturePriority},
        {&m_Prompt, kTitlePromptName, kTitlePromptPosition, kPromptPriority},
    };
    for (const Picture& p : pictures) {
        // A missing picture leaves its sprite empty; the screen works without it.
        p.sprite->LoadImage(p.name, 0, false);
        p.sprite->SetPosition(p.position.x, p.position.y);
        p.sprite->SetAlpha(0);
        m_RenderList.Add(p.sprite, p.priority);
    }
}

void CTitleScene::_Blink()
{
    // One phase is worked per call: up by BlinkStep, hold, down, hold, and round again. The ends
    // are clamped because a step need not land on them exactly: with a step of 10, the 26th would
    // give 260.
    switch (m_BlinkPhase) {
    case 0:
        m_BlinkAlpha = 0;
        m_BlinkPhase = 1;
        break;
    case 1:
        m_BlinkAlpha += BlinkStep;
        if (m_BlinkAlpha >= 256) {
            m_BlinkAlpha = 256;
            m_BlinkPhase = 2;
        }
        break;
    case 2:
        m_BlinkCounter = BlinkShownFrames;
        m_BlinkPhase = 3;
        break;
    case 3:
        if (--m_BlinkCounter <= 0) m_BlinkPhase = 4;
        break;
    case 4:
        m_BlinkAlpha -= BlinkStep;
        if (m_BlinkAlpha <= 0) {
            m_BlinkAlpha = 0;
            m_BlinkPhase = 5;
        }
        break;
    case 5:
        m_BlinkCounter = BlinkHiddenFrames;
        m_BlinkPhase = 6;
        break;
    default:
        if (--m_BlinkCounter <= 0) m_BlinkPhase = 0;
        break;
    }
    m_Prompt.SetAlpha(m_BlinkAlpha);
}

int CTitleScene::Update()
{
    CScreenTransition* transition = m_Owner->GetScreenTransition();
    const bool press = m_Owner->IsDecidePressed();
    bool skipped = false;
    // This also ends a fade still running from the screen before. The skipped flag keeps this same
    // press from reaching the last case, where it would open the menu at once.
    if (m_Phase < 4 && (press || m_Owner->IsCancelPressed())) {
        // The press only cuts the opening short; the next one opens the menu.
        transition->End();
        m_Logo.SetAlpha(256);
        m_Strip.SetAlpha(256);
        m_Phase = 4;
        skipped = true;
    }
    if (!skipped) {
        switch (m_Phase) {
        case 0:
            if (!transition->IsActive()) {
                m_Counter = WaitFrames;
                m_Phase = 1;
            }
            break;
        case 1:
            if (--m_Counter <= 0) m_Phase = 2;
            break;
        case 2:
            // Start comes before the pictures turn visible, so the cross-fade runs from the bare
            // backdrop to the backdrop with logo and strip.
            transition->Start(kCrossFade, LogoFadeFrames);
            m_Logo.SetAlpha(256);
            m_Strip.SetAlpha(256);
            m_Phase = 3;
            break;
        case 3:
            if (!transition->IsActive()) m_Phase = 4;
            break;
        default:
            if (m_Left) break;
            if (press) {
                // From here on _Blink no longer runs, so the prompt is left at full alpha rather
                // than wherever the blink had brought it.
                m_Prompt.SetAlpha(256);
                m_Owner->GetSceneManager()->RequestChange(GAMESCENE_TITLE_MENU);
                TransitionRuleImage.SetSoftness(MenuRuleSoftness);
                transition->Start(kRuleTransition, MenuRuleFrames);
                m_Left = true;
            } else {
                _Blink();
            }
            break;
        }
    }
    m_RenderList.Update();
    return 0;
}

void CTitleScene::Draw()
{
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

// ---- title menu ----

CTitleMenuScene::CTitleMenuScene(CGameMain* owner) : CGameScene(owner)
{
    for (int i = 0; i < BUTTON_COUNT; ++i) m_Holders[static_cast<size_t>(i)].Bind(this, i);
}

CTitleMenuScene::~CTitleMenuScene()
{
    m_RenderList.RemoveAll();
    // The buttons go before the group they report to.
    for (CFadeClickButton& button : m_Buttons) {
        button.SetListener(nullptr);
        button.Release();
    }
    m_InputGroup.Clear();
}

const char* CTitleMenuScene::ButtonPicture(int index, const TitleContent& content)
{
    static const char* const kNames[BUTTON_COUNT] = {
        "obj\\c_002_000.bmp", "obj\\c_002_001.bmp", "obj\\c_002_002.bmp", "obj\\c_002_003.bmp",
        "obj\\c_002_004.bmp", "obj\\c_002_005.bmp", "obj\\c_002_006.bmp", "obj\\c_002_007.bmp",
        "obj\\c_002_008.bmp", "obj\\c_002_009.bmp", "obj\\c_003_004.bmp",
    };
    if (index < 0 || index >= BUTTON_COUNT) return nullptr;
    // Null tells Enter to leave the button out: it is not loaded and joins neither the input group
    // nor the render list.
    if (index == BUTTON_ANIME_GALLERY && !content.animePack) return nullptr;
    // The reduced menu's start button carries the anime gallery's picture; OnButtonRelease opens
    // that gallery from it when cfgPackMissing is set.
    if (index == BUTTON_START && content.IsReducedMenu()) return kNames[BUTTON_ANIME_GALLERY];
    return kNames[index];
}

POINT CTitleMenuScene::ButtonPosition(int index, const TitleContent& content)
{
    static constexpr POINT kPositions[BUTTON_COUNT] = {
        {329, 159}, {276, 159}, {330, 215}, {329, 215}, {348, 272}, {334, 156},
        {331, 215}, {329, 270}, {330, 326}, {317, 383}, {274, 270},
    };
    if (index < 0 || index >= BUTTON_COUNT) return POINT{kOffScreen, kOffScreen};
    // The reduced menu puts start, settings and quit in the rows 159, 215 and 272. The main
    // buttons it does not use are parked far outside the screen instead of being taken away, so
    // the fades and the input group need no special case.
    if (content.IsReducedMenu()) {
        switch (index) {
        case BUTTON_START: return POINT{274, 159};
        case BUTTON_SETTINGS: return POINT{330, 215};
        case BUTTON_QUIT: return POINT{317, 272};
        case BUTTON_ANIME_GALLERY: return kPositions[index];
        default: return POINT{kOffScreen, kOffScreen};
        }
    }
    if (index == BUTTON_MUSIC_ROOM && content.animePack) return POINT{329, 326};
    return kPositions[index];
}

void CTitleMenuScene::_BuildPictures()
{
    // The logo and the strip are shown darkened: copied onto black at a low opacity. The logo keeps
    // its own alpha plane, so its soft edges stay soft.
    struct Picture {
        CSurface* picture;
        CSprite* sprite;
        const char* name;
        POINT position;
    };
    const Picture pictures[] = {
        {&m_LogoPicture, &m_LogoSprite, m_Content.LogoName(), kTitleLogoPosition},
        {&m_StripPicture, &m_StripSprite, m_Content.StripName(), kTitleStripPosition},
    };
    for (const Picture& p : pictures) {
        // This runs again after a display change, so the earlier sprite and picture are taken down
        // first. The sprite goes before the picture it was given.
        m_RenderList.Remove(p.sprite);
        p.sprite->Release();
        p.picture->Release();
        CSurface source;
        if (source.Load(p.name, 0, false)) {
            const SIZE size = source.GetSize();
            // Noted before the source's alpha is switched off below; afterwards the test would
            // fail and the soft edges would be lost.
            const bool alpha = source.IsAlphaEnabled() && source.HasAlphaPlane();
            if (p.picture->Create(size.cx, size.cy, source.GetBpp(), false)) {
                p.picture->FillAll(0);
                // With its alpha off, the source is mixed evenly over black at PictureOpacity.
                // Left on, the soft edges would be dimmed here and again when the sprite is drawn
                // with the copied plane.
                source.SetAlphaEnabled(false);
                p.picture->Blt(&source, 0, 0, PictureOpacity);
                if (alpha) {
                    p.picture->CopyAlpha(&source, 0, 0, size.cx, size.cy, 0, 0, size.cx, size.cy);
                    p.picture->SetAlphaEnabled(true);
                }
                p.sprite->SetImage(p.picture);
            }
        }
        p.sprite->SetPosition(p.position.x, p.position.y);
        p.sprite->SetAlpha(256);
        m_RenderList.Add(p.sprite, kPicturePriority);
    }
}

void CTitleMenuScene::Enter()
{
    // Probed once and kept, so that pictures, positions and what a button does agree while the
    // menu lives.
    m_Content = TitleContent::Probe();
    if (CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop()) {
        backdrop->Setup(BackdropLevel);
        backdrop->Resume();
        m_RenderList.Add(backdrop, kBackdropPriority);
    }
    _BuildPictures();
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const char* name = ButtonPicture(i, m_Content);
        if (name == nullptr) continue;  // not placed
        CFadeClickButton& button = m_Buttons[static_cast<size_t>(i)];
        // A missing picture leaves the button empty; the menu works with the buttons that loaded.
        button.Load(name, 1, 5, 0, false);
        const POINT at = ButtonPosition(i, m_Content);
        button.SetPosition(at.x, at.y);
        button.SetListener(&m_Holders[static_cast<size_t>(i)]);
        button.SetAlpha(0);
        m_InputGroup.Add(&button, true);
        m_RenderList.Add(&button, kButtonPriority);
    }
    _ShowMainMenu();
}

void CTitleMenuScene::InvalidateAll()
{
    // A display change loses what was drawn into the darkened pictures.
    _BuildPictures();
    m_RenderList.InvalidateAll();
}

void CTitleMenuScene::_ShowMainMenu()
{
    m_State = MENU_MAIN;
    m_Step = 0;
    // Start and extras are the buttons that open a sub-menu, so they may still show the state of
    // that click; it is reset here without a report. All input stays off until _StepMain has faded
    // the buttons in.
    m_Buttons[BUTTON_START].SetStateQuiet(CButton::kNormal);
    m_Buttons[BUTTON_EXTRAS].SetStateQuiet(CButton::kNormal);
    m_InputGroup.DisableAll();
}

bool CTitleMenuScene::_Fade(std::initializer_list<int> shown)
{
    // Moves every button one FadeStep towards 256 when listed and towards 0 when not, so naming a
    // new set cross-fades from the old one. The result is true only when all have arrived, the
    // vanishing ones included.
    bool done = true;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CFadeClickButton& button = m_Buttons[static_cast<size_t>(i)];
        bool in = false;
        for (int s : shown) in = in || s == i;
        const int alpha = button.GetAlpha();
        if (in && alpha < 256) {
            button.SetAlpha(std::min(256, alpha + FadeStep));
        } else if (!in && alpha > 0) {
            button.SetAlpha(std::max(0, alpha - FadeStep));
        }
        done = done && button.GetAlpha() == (in ? 256 : 0);
    }
    return done;
}

void CTitleMenuScene::_EnableOnly(std::initializer_list<int> enabled)
{
    m_InputGroup.DisableAll();
    for (int i : enabled) m_InputGroup.Enable(&m_Buttons[static_cast<size_t>(i)]);
}

void CTitleMenuScene::_StepMain()
{
    switch (m_Step) {
    case 0:
        if (_Fade({BUTTON_START, BUTTON_LOAD, BUTTON_EXTRAS, BUTTON_SETTINGS, BUTTON_QUIT})) m_Step = 1;
        break;
    case 1:
        // EnableAll also turns on any button parked outside the screen, which the pointer cannot
        // reach; the loop then turns off those of the other two menus.
        m_InputGroup.EnableAll();
        for (int i : {BUTTON_FIRST_ROUTE, BUTTON_SECOND_ROUTE, BUTTON_CG_GALLERY, BUTTON_REPLAY_GALLERY,
                      BUTTON_MUSIC_ROOM, BUTTON_ANIME_GALLERY})
            m_InputGroup.Disable(&m_Buttons[static_cast<size_t>(i)]);
        m_Step = 2;
        break;
    default: break;
    }
}

void CTitleMenuScene::_StepRoute()
{
    switch (m_Step) {
    case 0:
        // The first route's button stays at (276, 159), yet it gets tweens too, so that both
        // buttons pass the same end test. The second slides down from row 159 to 215. Setting the
        // tweens here starts the slide afresh at each opening.
        m_TweenX[BUTTON_FIRST_ROUTE].Set(276, 276, -SlideSteps);
        m_TweenY[BUTTON_FIRST_ROUTE].Set(159, 159, -SlideSteps);
        m_TweenX[BUTTON_SECOND_ROUTE].Set(330, 330, -SlideSteps);
        m_TweenY[BUTTON_SECOND_ROUTE].Set(159, 215, -SlideSteps);
        m_Step = 1;
        break;
    case 1: {
        bool moved = true;
        for (int i : {BUTTON_FIRST_ROUTE, BUTTON_SECOND_ROUTE}) {
            const size_t b = static_cast<size_t>(i);
            m_TweenX[b].Next();
            m_TweenY[b].Next();
            m_Buttons[b].SetPosition(m_TweenX[b].GetValue(), m_TweenY[b].GetValue());
            moved = moved && m_TweenX[b].IsEnd() && m_TweenY[b].IsEnd();
        }
        // _Fade has to stand first: behind moved it would not be called until the slide was over,
        // and the fade would start late.
        if (_Fade({BUTTON_FIRST_ROUTE, BUTTON_SECOND_ROUTE}) && moved) m_Step = 2;
        break;
    }
    case 2:
        _EnableOnly({BUTTON_FIRST_ROUTE, BUTTON_SECOND_ROUTE});
        m_Step = 3;
        break;
    default:
        if (m_Owner->IsCancelPressed()) _ShowMainMenu();
        break;
    }
}

void CTitleMenuScene::_StepExtras()
{
    // The extras drop out of the extras button's row into their own rows.
    std::vector<int> buttons{BUTTON_CG_GALLERY, BUTTON_REPLAY_GALLERY, BUTTON_MUSIC_ROOM};
    // rows[k] belongs to buttons[k], so both lists must keep the same order and length. With the
    // anime pack the music room goes to 326 and leaves 270 to the anime gallery.
    std::vector<int> rows{156, 215, 270};
    if (m_Content.animePack) {
        buttons.push_back(BUTTON_ANIME_GALLERY);
        rows = {156, 215, 326, 270};
    }
    switch (m_Step) {
    case 0:
        for (size_t k = 0; k < buttons.size(); ++k) {
            const size_t b = static_cast<size_t>(buttons[k]);
            m_TweenX[b].Set(334, 334, -SlideSteps);
            m_TweenY[b].Set(272, rows[k], -SlideSteps);
        }
        m_Step = 1;
        break;
    case 1: {
        bool moved = true;
        for (int i : buttons) {
            const size_t b = static_cast<size_t>(i);
            m_TweenX[b].Next();
            m_TweenY[b].Next();
            m_Buttons[b].SetPosition(m_TweenX[b].GetValue(), m_TweenY[b].GetValue());
            moved = moved && m_TweenX[b].IsEnd() && m_TweenY[b].IsEnd();
        }
        // _Fade takes an initializer list, which cannot be built from the vector, so the set is
        // written out for both cases. The call stands apart from the test below so that it runs on
        // each update of this step.
        const bool faded = m_Content.animePack
                               ? _Fade({BUTTON_CG_GALLERY, BUTTON_REPLAY_GALLERY, BUTTON_MUSIC_ROOM, BUTTON_ANIME_GALLERY})
                               : _Fade({BUTTON_CG_GALLERY, BUTTON_REPLAY_GALLERY, BUTTON_MUSIC_ROOM});
        if (faded && moved) m_Step = 2;
        break;
    }
    case 2:
        m_InputGroup.DisableAll();
        for (int i : buttons) m_InputGroup.Enable(&m_Buttons[static_cast<size_t>(i)]);
        m_Step = 3;
        break;
    default:
        if (m_Owner->IsCancelPressed()) _ShowMainMenu();
        break;
    }
}

int CTitleMenuScene::Update()
{
    int x = 0, y = 0;
    m_Owner->GetMouse()->GetCursorPos(x, y);
    // Input is served before the state is stepped, so a release reported here that changes m_State
    // gets its first step in this same update. Once m_Left is set the steps stop, and the buttons
    // keep their alpha and place while the menu gives way.
    m_InputGroup.Dispatch(x, y, m_Owner->IsDecidePressed());
    if (!m_Left) {
        switch (m_State) {
        case MENU_MAIN: _StepMain(); break;
        case MENU_ROUTE: _StepRoute(); break;
        case MENU_EXTRAS: _StepExtras(); break;
        }
    }
    m_RenderList.Update();
    return 0;
}

void CTitleMenuScene::Draw()
{
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

void CTitleMenuScene::OnButtonPress(int) { m_Owner->PlayPressSound(); }

void CTitleMenuScene::OnButtonHover(int) { m_Owner->PlayHoverSound(); }

bool CTitleMenuScene::_CanMake(int number)
{
    // The test is to have the factory make the scene; the scene goes straight back to the factory
    // without being entered.
    ISceneFactory* factory = m_Owner->GetSceneManager()->GetFactory();
    if (factory == nullptr) return false;
    CScene* probe = factory->Create(number);
    if (probe == nullptr) return false;
    factory->Release(probe);
    return true;
}

void CTitleMenuScene::_Push(int number)
{
    // The screens of some numbers may not exist in this build: pushing one would release the menu
    // and leave no screen at all, so the menu stays as it is.
    if (!_CanMake(number)) return;
    m_Owner->GetScreenTransition()->Start(kCrossFade, PushFadeFrames);
    m_Owner->GetSceneManager()->RequestPush(number);
    m_Left = true;
}

void CTitleMenuScene::_StartStory(bool secondRoute)
{
    // Clear must come first, or it would wipe the route flag set below it.
    m_Owner->GetLiveStore()->Clear();
    if (secondRoute) m_Owner->GetLiveStore()->GetInt(SecondRouteLiveInt) = 1;
    m_Owner->GetScreenTransition()->Start(kCrossFade, StartFadeFrames);
    m_Owner->GetSceneManager()->RequestChange(GAMESCENE_JUMP_START);
    m_Left = true;
}

void CTitleMenuScene::OnButtonRelease(int index)
{
    // After another screen was asked for, a button may still report while the fade runs; a second
    // request must not follow the first.
    if (m_Left) return;
    switch (index) {
    case BUTTON_START:
        // Start leads three ways: to the anime gallery when cfgPackMissing is set, straight into
        // the first route while global integer 0 is 0, and otherwise to the choice of route.
        if (m_Content.cfgPackMissing) {
            _Push(GAMESCENE_GALLERY_ANIME);
        } else if (m_Owner->GetGlobalStore()->GetInt(0) == 0) {
            _StartStory(false);
        } else {
            m_State = MENU_ROUTE;
            m_Step = 0;
            m_InputGroup.DisableAll();
        }
        break;
    case BUTTON_FIRST_ROUTE: _StartStory(false); break;
    case BUTTON_SECOND_ROUTE: _StartStory(true); break;
    case BUTTON_LOAD: _Push(GAMESCENE_LOAD_FROM_TITLE); break;
    case BUTTON_EXTRAS:
        m_State = MENU_EXTRAS;
        m_Step = 0;
        m_InputGroup.DisableAll();
        break;
    case BUTTON_CG_GALLERY: _Push(GAMESCENE_GALLERY_CG); break;
    case BUTTON_REPLAY_GALLERY: _Push(GAMESCENE_GALLERY_REPLAY); break;
    case BUTTON_MUSIC_ROOM: _Push(GAMESCENE_MUSIC_ROOM); break;
    case BUTTON_SETTINGS: _Push(GAMESCENE_CONFIG_FROM_TITLE); break;
    case BUTTON_QUIT:
        // A refused question leaves the menu running. m_Left is set before ForceClose so that
        // later releases do nothing.
        if (m_Owner->ConfirmQuit()) {
            m_Left = true;
            m_Owner->ForceClose();
        }
        break;
    case BUTTON_ANIME_GALLERY: _Push(GAMESCENE_GALLERY_ANIME); break;
    default: break;
    }
}
