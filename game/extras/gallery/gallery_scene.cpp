/*
 * Runs the gallery screen: a bar of buttons, one of three viewers (CG, replay, anime) and help
 * captions, all drawn through one render list. A button press reaches OnButton through its
 * listener and becomes a category, page or viewer change, which the scene passes on to every
 * viewer that exists. Changing viewer creates the new one at once while the old one hides; until
 * the old one is retired, Update takes no button input. The render list and input group are given
 * plain pointers, so an object has to leave them before it is destroyed.
 */
#include "game/extras/gallery/gallery_scene.h"

#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/extras/gallery/gallery_views.h"
#include "game/game_main.h"
#include "game/title/title_backdrop.h"

namespace {

constexpr int kCrossFade = 1;

struct ButtonSpec {
    const char* image;  // null: the button has no picture and never shows
    POINT at;
};

// Indexed by the button's enum value, so the rows must keep the order of the enum. A row with a
// null image is never loaded in Enter, though its position and alpha are still set.
constexpr ButtonSpec kButtons[CGalleryScene::BUTTON_COUNT] = {
    {"obj\\e_003_000.bmp", {240, 545}}, {"obj\\e_003_001.bmp", {292, 545}}, {"obj\\e_003_002.bmp", {344, 545}},
    {"obj\\e_003_003.bmp", {396, 545}}, {"obj\\e_003_004.bmp", {448, 545}}, {"obj\\e_003_005.bmp", {504, 560}},
    {"obj\\e_003_006.bmp", {532, 560}}, {"obj\\e_003_007.bmp", {560, 560}}, {nullptr, {588, 560}},
    {nullptr, {616, 560}},              {nullptr, {644, 560}},              {"obj\\e_003_011.bmp", {576, 545}},
    {"obj\\e_003_012.bmp", {628, 545}}, {"obj\\d_003_008.bmp", {738, 545}}, {"obj\\e_007_001.bmp", {680, 545}},
};

struct HelpSpec {
    const char* image;
    POINT at;
};

constexpr HelpSpec kHelp[CGalleryScene::HELP_COUNT] = {
    {"obj\\e_006_000.bmp", {224, 512}},
    {"obj\\e_006_001.bmp", {224, 512}},
    {"obj\\e_006_002.bmp", {290, 512}},
    {"obj\\e_007_002.bmp", {160, 512}},
};

}  // namespace

void CGalleryButtonListener::OnPress(CButton*)
{
    if (m_Scene != nullptr) m_Scene->OnButton(this);
}

void CGalleryButtonListener::OnRelease(CButton*)
{
    if (m_Scene != nullptr) m_Scene->OnButtonRelease(this);
}

void CGalleryButtonListener::OnHover(CButton*)
{
    if (m_Scene != nullptr) m_Scene->OnButtonHover();
}

CGalleryScene::CGalleryScene(CGameMain* owner, bool startInCgView, bool startInAnimeView)
    : CGameScene(owner), m_StartInCgView(startInCgView), m_StartInAnimeView(startInAnimeView)
{
    // A listener is told apart by its place in m_Listeners, which is the index of its button;
    // _IndexOf compares addresses, so buttons must be given the array's own elements, not copies.
    for (CGalleryButtonListener& listener : m_Listeners) listener = CGalleryButtonListener(this);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        // BACK is the one button that acts on release (see OnButtonRelease), so it gets a
        // different class from the rest, which act on press.
        if (i == BACK)
            m_Buttons[static_cast<size_t>(i)] = std::make_unique<CFadeClickButton>();
        else
            m_Buttons[static_cast<size_t>(i)] = std::make_unique<CFadeButton>();
    }
}

CGalleryScene::~CGalleryScene()
{
    for (CSprite& help : m_HelpSprites) help.Release();
    // Both lists are emptied while the buttons and viewers they point to still exist; only then
    // are those destroyed.
    m_InputGroup.Clear();
    m_RenderList.RemoveAll();
    for (auto& button : m_Buttons) button.reset();
    m_CgView.reset();
    m_PlayView.reset();
    m_AnimeView.reset();
}

CButton* CGalleryScene::GetButton(int index)
{
    return index >= 0 && index < BUTTON_COUNT ? m_Buttons[static_cast<size_t>(index)].get() : nullptr;
}

CSprite* CGalleryScene::GetHelpSprite(int index)
{
    return index >= 0 && index < HELP_COUNT ? &m_HelpSprites[static_cast<size_t>(index)] : nullptr;
}

// Builds the screen from back to front, as each AddOnTop covers what was added before: backdrop,
// buttons, first viewer, captions. SetCategory comes last because it needs the viewer to exist in
// order to fill it.
void CGalleryScene::Enter()
{
    m_Category = 0;
    m_Page = 0;
    if (CTitleBackdrop* backdrop = m_Owner->GetTitleBackdrop()) {
        if (backdrop->Setup(CTitleBackdrop::kFullLevel)) {
            backdrop->Pause();
            m_RenderList.AddOnTop(backdrop);
            m_BackdropShown = true;
        }
    }
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CButton* button = m_Buttons[static_cast<size_t>(i)].get();
        const ButtonSpec& spec = kButtons[i];
        if (spec.image != nullptr) button->Load(spec.image, 1, 5, 0, false);
        button->SetPosition(spec.at.x, spec.at.y);
        button->SetAlpha(256);
    }
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CButton* button = m_Buttons[static_cast<size_t>(i)].get();
        // A button that did not become valid gets no listener and joins neither list, so it is
        // neither drawn nor given input.
        if (!button->IsValid()) continue;
        button->SetListener(&m_Listeners[static_cast<size_t>(i)]);
        m_RenderList.AddOnTop(button);
        m_InputGroup.Add(button, i == BACK);
    }

    CGalleryView* first = nullptr;
    // The anime flag wins if both start flags are set; with neither, the replay viewer opens.
    if (m_StartInAnimeView) {
        CreateAnimeView();
        first = m_AnimeView.get();
        _SetModeButtons(MODE_ANIME);
    } else if (m_StartInCgView) {
        CreateCgView();
        first = m_CgView.get();
        _SetModeButtons(MODE_CG);
    } else {
        CreatePlayView();
        first = m_PlayView.get();
        _SetModeButtons(MODE_REPLAY);
    }
    if (first != nullptr) {
        m_RenderList.AddOnTop(first);
        first->Show();
    }

    for (int i = 0; i < HELP_COUNT; ++i) {
        CSprite& help = m_HelpSprites[static_cast<size_t>(i)];
        help.LoadImage(kHelp[i].image, 0, false);
        help.SetPosition(kHelp[i].at.x, kHelp[i].at.y);
        // Captions start invisible; _FadeHelpImages raises the one that m_HelpIndex names.
        help.SetAlpha(0);
    }
    m_HelpIndex = -1;
    for (CSprite& help : m_HelpSprites) m_RenderList.AddOnTop(&help);

    // Has to follow _SetModeButtons, which writes normal or pressed to all three mode buttons and
    // would undo the disabled state.
    if (IsCfgPackMissing()) {
        m_Buttons[MODE_CG]->SetStateQuiet(CButton::kDisabled);
        m_Buttons[MODE_REPLAY]->SetStateQuiet(CButton::kDisabled);
    }
    m_Mode = MODE_IDLE;
    SetCategory(0);
}

// The mode buttons work as a radio group: exactly one is left pressed.
void CGalleryScene::_SetModeButtons(int pressed)
{
    for (int i : {MODE_CG, MODE_REPLAY, MODE_ANIME})
        m_Buttons[static_cast<size_t>(i)]->SetStateQuiet(i == pressed ? CButton::kPressed : CButton::kNormal);
}

std::array<CGalleryView*, 3> CGalleryScene::_Views() { return {m_CgView.get(), m_PlayView.get(), m_AnimeView.get()}; }

void CGalleryScene::CreateCgView()
{
    // The old viewer is destroyed before the new one is built, so two of a kind never exist
    // together. If the old one was in the render list, the caller must have removed it first.
    m_CgView.reset();
    m_CgView = std::make_unique<CCgView>(m_Owner, this);
}

void CGalleryScene::CreatePlayView()
{
    m_PlayView.reset();
    m_PlayView = std::make_unique<CPlayView>(m_Owner, this);
}

void CGalleryScene::CreateAnimeView()
{
    m_AnimeView.reset();
    m_AnimeView = std::make_unique<CAnimeView>(m_Owner, this);
}

// Leaves the first count page buttons usable and hides the rest: 3 keeps PAGE_0 to PAGE_0 + 2, 0
// hides them all, and a count above kPageButtons just keeps them all.
void CGalleryScene::EnablePageButtons(int count)
{
    for (int p = 0; p < kPageButtons; ++p) {
        CButton* button = m_Buttons[static_cast<size_t>(PAGE_0 + p)].get();
        if (p < count) {
            m_InputGroup.Enable(button);
            m_InputGroup.Show(button);
            button->SetStateQuiet(CButton::kNormal);
        } else {
            m_InputGroup.Disable(button);
            m_InputGroup.Hide(button);
            button->SetStateQuiet(CButton::kDisabled);
        }
    }
}

void CGalleryScene::UpdateButtonStates()
{
    for (int i = 0; i < 5; ++i)
        m_Buttons[static_cast<size_t>(TAB_0 + i)]->SetStateQuiet(i == m_Category ? CButton::kPressed : CButton::kNormal);
    for (int p = 0; p < kPageButtons; ++p) {
        m_Buttons[static_cast<size_t>(PAGE_0 + p)]->SetStateQuiet(p == m_Page ? CButton::kPressed : CButton::kNormal);
    }
}

// A new category always opens on its first page. The viewers get the category before the page, so
// that page 0 is a page of the new category.
void CGalleryScene::SetCategory(int category)
{
    for (CGalleryView* view : _Views())
        if (view != nullptr) view->SetCategory(category);
    m_Category = category;
    UpdateButtonStates();
    for (CGalleryView* view : _Views())
        if (view != nullptr) view->SetPage(0);
    m_Page = 0;
    UpdateButtonStates();
}

void CGalleryScene::SetPage(int page)
{
    for (CGalleryView* view : _Views())
        if (view != nullptr) view->SetPage(page);
    m_Page = page;
    UpdateButtonStates();
}

// Only starts the hiding. The viewers stay alive and in the render list until _Retire takes them
// out.
void CGalleryScene::_StartHideOthers(CGalleryView* keep)
{
    for (CGalleryView* view : _Views())
        if (view != nullptr && view != keep) view->StartHide();
}

void CGalleryScene::_ShowView(CGalleryView* view)
{
    view->Show();
    m_RenderList.AddOnTop(view);
    // The help captions stay above the viewers.
    for (CSprite& help : m_HelpSprites) {
        m_RenderList.Remove(&help);
        m_RenderList.AddOnTop(&help);
    }
    // A new viewer knows nothing of the scene's selection, so it is given the category first and
    // then the page within it.
    view->SetCategory(m_Category);
    view->SetPage(m_Page);
}

void CGalleryScene::ShowCgView()
{
    _StartHideOthers(m_CgView.get());
    // ShowCgView and its two siblings take the old viewer out of the render list before the create
    // call destroys it, or the list would keep a dangling pointer. Pressing the button of the
    // viewer already shown therefore rebuilds that viewer.
    if (m_CgView != nullptr) m_RenderList.Remove(m_CgView.get());
    CreateCgView();
    _ShowView(m_CgView.get());
}

void CGalleryScene::ShowPlayView()
{
    _StartHideOthers(m_PlayView.get());
    if (m_PlayView != nullptr) m_RenderList.Remove(m_PlayView.get());
    CreatePlayView();
    _ShowView(m_PlayView.get());
}

void CGalleryScene::ShowAnimeView()
{
    _StartHideOthers(m_AnimeView.get());
    if (m_AnimeView != nullptr) m_RenderList.Remove(m_AnimeView.get());
    CreateAnimeView();
    _ShowView(m_AnimeView.get());
}

int CGalleryScene::_IndexOf(const CGalleryButtonListener* listener) const
{
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (listener == &m_Listeners[static_cast<size_t>(i)]) return i;
    return -1;
}

// The press sound is played for every button, BACK included, which otherwise does nothing until
// its release. An unknown listener gives index -1 and matches no branch.
void CGalleryScene::OnButton(CGalleryButtonListener* listener)
{
    m_Owner->PlayPressSound();
    const int i = _IndexOf(listener);
    if (i >= TAB_0 && i < TAB_0 + 5) {
        SetCategory(i - TAB_0);
    } else if (i >= PAGE_0 && i < PAGE_0 + kPageButtons) {
        SetPage(i - PAGE_0);
    } else if (i == MODE_CG || i == MODE_REPLAY || i == MODE_ANIME) {
        // Cleared before the viewer is made, because _ShowView passes m_Page on. The category is
        // kept: from category 2, page 3, the next viewer opens at category 2, page 0.
        m_Page = 0;
        if (i == MODE_CG) {
            m_Mode = MODE_TO_CG;
            ShowCgView();
        } else if (i == MODE_REPLAY) {
            m_Mode = MODE_TO_REPLAY;
            ShowPlayView();
        } else {
            m_Mode = MODE_TO_ANIME;
            ShowAnimeView();
        }
        UpdateButtonStates();
        _SetModeButtons(i);
    }
}

void CGalleryScene::OnButtonRelease(CGalleryButtonListener* listener)
{
    if (_IndexOf(listener) == BACK) _Leave();
}

void CGalleryScene::OnButtonHover() { m_Owner->PlayHoverSound(); }

// The common way out for the release of BACK and for the cancel key.
void CGalleryScene::_Leave()
{
    m_Owner->GetSceneManager()->RequestPop();
    m_Owner->GetScreenTransition()->Start(kCrossFade, kLeaveFrames);
}

// Ends a viewer change. Each frame it looks at the two viewers other than the target and destroys
// one once its grid has stopped sliding. From CG to replay, for example, m_CgView stays drawn
// while its grid slides, then goes, and the mode returns to idle.
void CGalleryScene::_Retire()
{
    auto retire = [this](auto& view) {
        if (view == nullptr || view->GetGrid()->IsSliding()) return false;
        // Removed from the render list first, since reset destroys the object the list points to.
        m_RenderList.Remove(view.get());
        view.reset();
        return true;
    };
    bool first = false, second = false;
    switch (m_Mode) {
    case MODE_TO_CG:
        // With no other viewer left there is nothing to wait for, as when the current viewer's own
        // button was pressed; the mode must still end, or the buttons would stay without input.
        if (m_PlayView == nullptr && m_AnimeView == nullptr) m_Mode = MODE_IDLE;
        first = retire(m_PlayView);
        second = retire(m_AnimeView);
        break;
    case MODE_TO_REPLAY:
        if (m_CgView == nullptr && m_AnimeView == nullptr) m_Mode = MODE_IDLE;
        first = retire(m_CgView);
        second = retire(m_AnimeView);
        break;
    case MODE_TO_ANIME:
        if (m_CgView == nullptr && m_PlayView == nullptr) m_Mode = MODE_IDLE;
        first = retire(m_CgView);
        second = retire(m_PlayView);
        break;
    default: break;
    }
    if (first || second) m_Mode = MODE_IDLE;
}

int CGalleryScene::Update()
{
    // Buttons get input only when idle. This keeps a second viewer change from starting by button
    // while the last one is still running.
    if (m_Mode == MODE_IDLE) {
        int x = 0, y = 0;
        m_Owner->GetMouse()->GetCursorPos(x, y);
        m_InputGroup.Input(x, y, m_Owner->IsDecidePressed());
    } else {
        _Retire();
    }
    // Cancel is ignored here while m_PictureOpen is set. When it is taken, the rest of this
    // frame's update, captions and render list included, is skipped.
    if (!m_PictureOpen && m_Owner->IsCancelPressed()) {
        _Leave();
        return 0;
    }
    // Chosen afresh each frame, so a caption fades as soon as the cursor leaves its button; -1
    // means none.
    m_HelpIndex = -1;
    if (m_InputGroup.IsCursorOver(m_Buttons[MODE_CG].get()))
        m_HelpIndex = HELP_CG;
    else if (m_InputGroup.IsCursorOver(m_Buttons[MODE_REPLAY].get()))
        m_HelpIndex = HELP_REPLAY;
    else if (m_InputGroup.IsCursorOver(m_Buttons[BACK].get()))
        m_HelpIndex = HELP_BACK;
    else if (m_InputGroup.IsCursorOver(m_Buttons[MODE_ANIME].get()))
        m_HelpIndex = HELP_ANIME;
    _FadeHelpImages();
    m_RenderList.Update();
    return 0;
}

// Moves each caption one step a frame, so when the cursor goes from one button to another the old
// caption sinks while the new one rises.
void CGalleryScene::_FadeHelpImages()
{
    for (int i = 0; i < HELP_COUNT; ++i) {
        CSprite& help = m_HelpSprites[static_cast<size_t>(i)];
        const int alpha = help.GetAlpha();
        if (i == m_HelpIndex) {
            if (alpha < 255) help.SetAlpha(alpha + kHelpStep);
        } else if (alpha > 0) {
            help.SetAlpha(alpha - kHelpStep);
        }
    }
}

void CGalleryScene::Draw()
{
    // A frame for which the transition offers no target is simply not drawn.
    if (CSurface* target = m_Owner->GetScreenTransition()->GetDrawTarget()) m_RenderList.DrawAll(target);
}

void CGalleryScene::Invalidate() { m_RenderList.Invalidate(); }

void CGalleryScene::InvalidateAll() { m_RenderList.InvalidateAll(); }
