/*
 * Runs the settings screen from entry to leaving. Enter stacks a black floor, the title backdrop
 * or a dimmed picture of the story, and the hidden tabs. Once the opening fade is over, Update
 * starts the slide that brings the tabs in from the left, and they take input only after it ends.
 * A tab press creates its page on first use, opens it and closes the others. Every way out except
 * leaving a replay goes through CloseAll, whose slide ends by starting a fade and requesting the
 * scene's removal. Slide state and phase are shared by these steps, and _StepSlide advances them
 * once per update.
 */
#include "game/extras/config/config_scene.h"

#include <new>

#include "adv/scene_manager.h"
#include "game/extras/config/config_pages.h"
#include "game/extras/config/config_story_link.h"
#include "game/game_main.h"
#include "game/title/title_backdrop.h"

namespace {

constexpr int kCrossFade = 1;
// The brightness of the title backdrop behind the screen, held still.
constexpr int kBackdropLevel = 128;
// The story's picture is shown on black at this opacity.
constexpr int kStoryOpacity = 128;
// Tabs start and end just off the left edge.
constexpr int kOffLeft = -4;
constexpr int kStoryFadeOutMs = 500;

constexpr POINT kTabPositions[CConfigScene::kTabCount] = {{26, 6}, {138, 3}, {253, 10}, {366, 6}, {476, 8}, {585, 5}, {700, 6}};
constexpr const char* kTabPictures[CConfigScene::kTabCount] = {
    "obj\\i_000_000.bmp", "obj\\i_000_001.bmp", "obj\\i_000_002.bmp", "obj\\i_000_003.bmp",
    "obj\\i_000_004.bmp", "obj\\i_000_005.bmp", "obj\\i_000_006.bmp",
};

}  // namespace

void CConfigTabListener::OnPress(CButton*)
{
    if (m_Scene != nullptr)
        m_Scene->OnTab(this);
}

void CConfigTabListener::OnRelease(CButton*)
{
    if (m_Scene != nullptr)
        m_Scene->OnTabRelease(this);
}

CConfigScene::CConfigScene(CGameMain* owner, bool fromTitle) : CGameScene(owner), m_FromTitle(fromTitle)
{
    // The leave tab acts on its release, so it is a click button, while the others stay pressed to
    // mark the open page. A failed allocation leaves a null slot, which is why later loops test
    // the tab before using it.
    for (int i = 0; i < kTabCount; ++i) {
        if (i == kLeaveTab)
            m_Tabs[static_cast<size_t>(i)].reset(new (std::nothrow) CFadeClickButton);
        else
            m_Tabs[static_cast<size_t>(i)].reset(new (std::nothrow) CFadeButton);
    }
}

CConfigScene::~CConfigScene()
{
    // The backdrop belongs to the game main object; it only leaves this screen's list.
    m_RenderList.RemoveAll();
    for (std::unique_ptr<CConfigPage>& page : m_Pages)
        page.reset();
    m_InputGroup.Clear();
    for (std::unique_ptr<CButton>& tab : m_Tabs) {
        // The listeners are members of this scene, so each tab lets go of its listener before it
        // is destroyed.
        if (tab != nullptr)
            tab->SetListener(nullptr);
        tab.reset();
    }
    m_EndReplay.SetListener(nullptr);
    m_EndReplay.Release();
    m_Background.Release();
    m_StoryPicture.Release();
}

POINT CConfigScene::GetTabPosition(int index)
{
    if (index < 0 || index >= kTabCount)
        return POINT{0, 0};
    return kTabPositions[index];
}

const char* CConfigScene::GetTabPicture(int index)
{
    if (index < 0 || index >= kTabCount)
        return nullptr;
    return kTabPictures[index];
}

CButton* CConfigScene::GetTab(int index) const
{
    if (index < 0 || index >= kTabCount)
        return nullptr;
    return m_Tabs[static_cast<size_t>(index)].get();
}

CConfigPage* CConfigScene::GetPage(int kind) const
{
    if (kind < 0 || kind >= kPageCount)
        return nullptr;
    return m_Pages[static_cast<size_t>(kind)].get();
}

// Items are added from bottom to top, so the floor must come first and the tabs after the
// background. Pages join the list later, when they are created.
void CConfigScene::Enter()
{
    CSurface* target = m_Owner != nullptr ? m_Owner->GetScreenTransition()->GetDrawTarget() : nullptr;
    // Without a draw target the floor is an empty rectangle.
    const SIZE screen = target != nullptr ? target->GetSize() : SIZE{0, 0};
    m_Floor.SetRect(0, 0, screen.cx, screen.cy);
    m_Floor.SetColor(0);
    m_RenderList.AddOnTop(&m_Floor);

    if (m_FromTitle) {
        if (CTitleBackdrop* backdrop = m_Owner != nullptr ? m_Owner->GetTitleBackdrop() : nullptr) {
            backdrop->Setup(kBackdropLevel);
            backdrop->Pause();
            m_RenderList.AddOnTop(backdrop);
        }
    } else {
        _CaptureStory();
    }

    for (int i = 0; i < kTabCount; ++i) {
        CButton* tab = m_Tabs[static_cast<size_t>(i)].get();
        if (tab == nullptr)
            continue;
        tab->Load(kTabPictures[i], 1, 5, 0, false);
        if (ISurface* image = tab->GetSprite()->GetImage())
            image->m_SmoothStretch = true;
        // The tabs have no position yet, so they stay invisible until the first phase of the slide
        // places them.
        tab->SetAlpha(0);
        m_TabListeners[static_cast<size_t>(i)].Bind(this);
        tab->SetListener(&m_TabListeners[static_cast<size_t>(i)]);
        m_RenderList.AddOnTop(tab);
        m_InputGroup.Add(tab, false);
        // Each tab is disabled from the start, as the slide in has to finish before it may take a
        // press.
        m_InputGroup.Disable(tab);
    }

    // Leaving a replay is offered only over the replayed story, never over the title.
    if (!m_FromTitle && m_Owner != nullptr && m_Owner->GetLiveStore()->GetInt(kReplayModeInt) != 0) {
        m_EndReplay.Load(kEndReplayPicture, 1, 5, 0, false);
        m_EndReplay.SetPosition(kEndReplayPosition.x, kEndReplayPosition.y);
        m_EndReplay.SetAlpha(256);
        // This listener is not one of the tab listeners, so _TabOf answers -1 for it. OnTab
        // therefore ignores its press, and OnTabRelease recognises it by its address.
        m_EndReplayListener.Bind(this);
        m_EndReplay.SetListener(&m_EndReplayListener);
        m_RenderList.AddOnTop(&m_EndReplay);
        m_InputGroup.Add(&m_EndReplay, true);
    }
}

// Builds the still picture behind the screen when it was opened from the story. The story is drawn
// into a temporary surface, which is then blended onto black in the background sprite.
// InvalidateAll runs it again, so it releases the earlier images first.
void CConfigScene::_CaptureStory()
{
    m_Background.Release();
    m_StoryPicture.Release();
    if (m_Owner == nullptr || m_Owner->GetGameModeScene() == nullptr)
        return;
    int width = 0, height = 0;
    if (IApp* app = m_Owner->GetApp(); app != nullptr && app->GetWindow() != nullptr)
        app->GetWindow()->GetClientSize(width, height);
    // With no window or an empty client area, the size of the draw target is used instead.
    if (width <= 0 || height <= 0) {
        if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) {
            const SIZE size = target->GetSize();
            width = size.cx;
            height = size.cy;
        }
    }
    // If the surface cannot be created, the drawing is not attempted. The background then stays
    // plain black.
    const bool drawn = m_StoryPicture.Create(width, height, 0, false) &&
                       DrawStoryPictureForSettings(m_Owner, &m_StoryPicture, width, height);
    if (m_Background.CreateImage(width, height, 0, false)) {
        if (CSurface* image = dynamic_cast<CSurface*>(m_Background.GetImage())) {
            // The black fill has to come first, since the story is blended over it at 128 of 256.
            // A colour value of 200 ends up at about 100.
            image->FillAll(0);
            if (drawn)
                image->Blt(&m_StoryPicture, 0, 0, kStoryOpacity);
        }
        m_Background.SetPosition(0, 0);
        m_Background.SetAlpha(256);
    }
    // The surface was needed only for the blend; the sprite keeps the finished picture.
    m_StoryPicture.Release();
    m_RenderList.AddOnTop(&m_Background);
    m_Background.Invalidate();
}

int CConfigScene::Update()
{
    if (m_Owner == nullptr)
        return 0;
    if (!m_Started) {
        // The tabs wait for the fade that opened the screen.
        if (!m_Owner->GetScreenTransition()->IsActive()) {
            m_Started = true;
            OpenAll();
        }
    } else if (m_SlideState == SLIDE_IDLE && m_Owner->IsCancelPressed()) {
        // Cancel counts only while no slide is running, so it cannot cut into the tabs' entry or
        // restart their exit. CloseAll disables just the tabs; the DisableAll below also covers
        // the button that ends a replay.
        CloseAll();
        _CloseAllPages();
        m_InputGroup.DisableAll();
    }
    int x = 0, y = 0;
    m_Owner->GetMouse()->GetCursorPos(x, y);
    m_InputGroup.Dispatch(x, y, m_Owner->IsDecidePressed());
    m_RenderList.Update();
    // Stepping the slide last lets one that was started by input in this update take its first
    // step at once.
    _StepSlide();
    return 0;
}

// Works in three phases, one per call: 0 sets up the tweens and places the tabs, 1 moves them each
// frame until the end, and 2 finishes the slide. OpenAll and CloseAll only set the state and phase
// and leave the movement to this method.
void CConfigScene::_StepSlide()
{
    if (m_SlideState == SLIDE_IDLE)
        return;
    const bool in = m_SlideState == SLIDE_IN;
    switch (m_SlidePhase) {
    case 0:
        for (int i = 0; i < kTabCount; ++i) {
            CButton* tab = m_Tabs[static_cast<size_t>(i)].get();
            if (tab == nullptr)
                continue;
            // Places the right edge at -4 whatever the tab's width: a tab 100 wide waits at x =
            // -104.
            const int off = kOffLeft - tab->GetSize().cx;
            const POINT home = kTabPositions[i];
            if (in) {
                m_SlideIn[static_cast<size_t>(i)].Set(off, home.x, -kSlideInFrames);
                tab->SetPosition(off, home.y);
            } else {
                m_SlideOut[static_cast<size_t>(i)].Set(home.x, off, kSlideOutFrames);
                tab->SetPosition(home.x, home.y);
            }
            // Shown only after being placed, so that no tab flashes up at an old position.
            tab->SetAlpha(256);
        }
        m_SlidePhase = 1;
        break;
    case 1: {
        for (int i = 0; i < kTabCount; ++i) {
            CButton* tab = m_Tabs[static_cast<size_t>(i)].get();
            ITween& tween = in ? static_cast<ITween&>(m_SlideIn[static_cast<size_t>(i)]) : m_SlideOut[static_cast<size_t>(i)];
            // The tween advances even when its tab is missing, because the first tween decides
            // below when the whole slide is over.
            tween.Next();
            if (tab != nullptr)
                tab->SetPosition(tween.GetValue(), kTabPositions[i].y);
        }
        // All tweens of a direction are set to the same number of frames, so the first one can
        // speak for the rest.
        ITween& first = in ? static_cast<ITween&>(m_SlideIn[0]) : m_SlideOut[0];
        if (first.IsEnd())
            m_SlidePhase = 2;
        break;
    }
    default:
        // After sliding in, the tabs may take input. After sliding out, the fade starts and the
        // scene asks to be removed, so no caller of CloseAll has to do this itself.
        if (in) {
            for (const std::unique_ptr<CButton>& tab : m_Tabs)
                m_InputGroup.Enable(tab.get());
        } else {
            m_Owner->GetScreenTransition()->Start(kCrossFade, kLeaveFadeFrames);
            m_Owner->GetSceneManager()->RequestPop();
        }
        // Returning to idle makes the finishing step run once per slide and lets Update listen for
        // cancel again.
        m_SlideState = SLIDE_IDLE;
        m_SlidePhase = 0;
        break;
    }
}

void CConfigScene::Draw()
{
    if (m_Owner == nullptr)
        return;
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget())
        m_RenderList.DrawAll(target);
}

void CConfigScene::Invalidate() { m_RenderList.Invalidate(); }

void CConfigScene::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    // The story picture is this scene's own image and is captured anew, while the title backdrop
    // belongs to the game main object.
    if (!m_FromTitle)
        _CaptureStory();
}

// Disables the tabs first, so none can be pressed while it moves. The last phase of the slide
// enables them.
void CConfigScene::OpenAll()
{
    for (const std::unique_ptr<CButton>& tab : m_Tabs)
        m_InputGroup.Disable(tab.get());
    m_SlideState = SLIDE_IN;
    m_SlidePhase = 0;
}

// Begins the exit of the whole screen, not just of the tabs, since the end of this slide removes
// the scene. Pages and the button that ends a replay are left to the caller.
void CConfigScene::CloseAll()
{
    for (const std::unique_ptr<CButton>& tab : m_Tabs)
        m_InputGroup.Disable(tab.get());
    m_SlideState = SLIDE_OUT;
    m_SlidePhase = 0;
}

void CConfigScene::_CloseAllPages()
{
    for (const std::unique_ptr<CConfigPage>& page : m_Pages)
        if (page != nullptr)
            page->Close();
}

// Finds the tab by the listener's address, so the listeners must stay in the same order as the
// tabs.
int CConfigScene::_TabOf(const CConfigTabListener* listener) const
{
    for (int i = 0; i < kTabCount; ++i)
        if (&m_TabListeners[static_cast<size_t>(i)] == listener)
            return i;
    return -1;
}

// A page is built once and kept in its slot, so coming back to a tab finds the same object. The
// slot owns the page and the render list only refers to it. After a failed allocation the answer
// is null, and the next press tries again.
CConfigPage* CConfigScene::CreatePage(int kind)
{
    if (kind < 0 || kind >= kPageCount)
        return nullptr;
    std::unique_ptr<CConfigPage>& slot = m_Pages[static_cast<size_t>(kind)];
    if (slot == nullptr) {
        switch (kind) {
        case PAGE_SYSTEM: slot.reset(new (std::nothrow) CConfigSystemPage(this)); break;
        case PAGE_MOUSE: slot.reset(new (std::nothrow) CConfigMousePage(this)); break;
        case PAGE_SOUND: slot.reset(new (std::nothrow) CConfigSoundPage(this)); break;
        case PAGE_TEXT: slot.reset(new (std::nothrow) CConfigTextPage(this)); break;
        case PAGE_SCREEN: slot.reset(new (std::nothrow) CConfigScreenPage(this)); break;
        default: slot.reset(new (std::nothrow) CConfigSaveLoadPage(this)); break;
        }
        if (slot != nullptr)
            m_RenderList.AddOnTop(slot.get());
    }
    return slot.get();
}

void CConfigScene::OnTab(CConfigTabListener* listener)
{
    const int index = _TabOf(listener);
    if (index < 0)
        return;
    // The press only closes the pages. The tabs slide out on the release, in OnTabRelease.
    if (index == kLeaveTab) {
        m_Owner->PlayPressSound();
        _CloseAllPages();
        return;
    }
    // The tab buttons do not release each other, so the pressed look is moved here by hand.
    for (int j = 0; j < kTabCount; ++j)
        if (CButton* tab = m_Tabs[static_cast<size_t>(j)].get())
            tab->ChangeState(j == index ? CButton::kPressed : CButton::kNormal);
    // The tab index doubles as the page kind: tab 3 opens the text page. Tabs and page kinds must
    // therefore keep the same order.
    if (CConfigPage* page = CreatePage(index))
        page->Open();
    // Pages that are already closed are told to close as well, which leaves them closed.
    for (int kind = 0; kind < kPageCount; ++kind)
        if (kind != index && m_Pages[static_cast<size_t>(kind)] != nullptr)
            m_Pages[static_cast<size_t>(kind)]->Close();
}

// Only the leave tab and the button that ends a replay act on a release. The other tabs have done
// their work on the press.
void CConfigScene::OnTabRelease(CConfigTabListener* listener)
{
    if (_TabOf(listener) == kLeaveTab) {
        CloseAll();
        m_InputGroup.DisableAll();
        return;
    }
    if (listener != &m_EndReplayListener || m_Owner == nullptr)
        return;
    // Ending a replay clears the replay flag, resets the story and requests the removal directly,
    // so the tabs do not slide out first.
    m_Owner->GetLiveStore()->GetInt(kReplayModeInt) = 0;
    m_Owner->GetScreenTransition()->Start(kCrossFade, kLeaveFadeFrames);
    ResetStoryForLeavingReplay(m_Owner, kStoryFadeOutMs);
    m_Owner->GetSceneManager()->RequestPop();
}
