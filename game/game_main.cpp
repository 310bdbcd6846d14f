/*
 * Builds the game's shared objects, runs the frame loop and takes everything down in a fixed
 * order. Each turn of the loop samples the input, lets the scene manager and then the screen
 * transition advance, and draws both in the same order before presenting. Scenes ask for decide
 * and cancel input through the object, which tests mouse and keys against the scene that is
 * current at that moment. The instance pointer is set for the object's lifetime, so code without
 * an owner pointer can find it.
 */
#include "game/game_main.h"

#include <atomic>

#include "adv/scene_manager.h"
#include "adv/script_tool_link.h"
#include "game/game_scene_factory.h"
#include "game/game_scene_type.h"
#include "game/mode/game_mode_scene.h"
#include "game/title/title_backdrop.h"
#include "graphics/compose/surface_facade.h"
#include "platform/imm/imm.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {

// The main object of the running game; one exists at a time, on the application thread.
std::atomic<CGameMain*> g_GameMain{nullptr};

// Maps the phase to the matching keyboard query; a value outside the enumeration counts as no
// input.
bool KeyInPhase(IKeyboard& keyboard, int key, InputPhase phase)
{
    switch (phase) {
    case INPUT_PRESSED: return keyboard.IsPressed(key);
    case INPUT_HELD: return keyboard.IsHeld(key);
    case INPUT_RELEASED: return keyboard.IsReleased(key);
    }
    return false;
}

}  // namespace

// The button is tested first and counts in every scene; the scene number matters only for Space.
// In a save/load scene a held Space therefore gives false while a held left button gives true.
bool IsDecideInput(IMouse& mouse, IKeyboard& keyboard, int currentScene, InputPhase phase)
{
    bool button = false;
    switch (phase) {
    case INPUT_PRESSED: button = mouse.IsLeftPressed(); break;
    case INPUT_HELD: button = mouse.IsLeftHeld(); break;
    case INPUT_RELEASED: button = mouse.IsLeftReleased(); break;
    }
    if (button)
        return true;
    return !IsSaveLoadScene(currentScene) && KeyInPhase(keyboard, VK_SPACE, phase);
}

// Esc stands with the button, before the scene test, so a save/load scene can still be cancelled
// from the keyboard although Enter is withheld there.
bool IsCancelInput(IMouse& mouse, IKeyboard& keyboard, int currentScene, InputPhase phase)
{
    bool button = false;
    switch (phase) {
    case INPUT_PRESSED: button = mouse.IsRightPressed(); break;
    case INPUT_HELD: button = mouse.IsRightHeld(); break;
    case INPUT_RELEASED: button = mouse.IsRightReleased(); break;
    }
    if (button || KeyInPhase(keyboard, VK_ESCAPE, phase))
        return true;
    return !IsSaveLoadScene(currentScene) && KeyInPhase(keyboard, VK_RETURN, phase);
}

CGameMain::CGameMain()
{
    // Set before anything else is built, so code called from the rest of the constructor already
    // finds the object.
    g_GameMain = this;
    m_TitleBackdrop = std::make_unique<CTitleBackdrop>();

    CreateGameModeScene();
    LoadGalleryLists();

    m_SceneManager = std::make_unique<CSceneManager>();
    m_Presenter = std::make_unique<CImmediatePresenter>();
    m_FrameRate.SetFPS(60);
    // The transition works on the presenter's surface, so the presenter has to be created first.
    m_ScreenTransition.SetScreen(m_Presenter->GetSurface());

    // Load takes no arguments: each store needs its file name and counts set beforehand.
    m_LiveStore.SetFileName(LiveStoreFile);
    m_LiveStore.SetIntCount(LiveIntCount);
    m_LiveStore.SetStringCount(LiveStringCount);
    m_LiveStore.Load();
    m_GlobalStore.SetFileName(GlobalStoreFile);
    m_GlobalStore.SetIntCount(GlobalIntCount);
    m_GlobalStore.SetStringCount(GlobalStringCount);
    m_GlobalStore.Load();
    m_SettingsStore.SetFileName(SettingsStoreFile);
    m_SettingsStore.SetIntCount(SettingsIntCount);
    m_SettingsStore.SetStringCount(SettingsStringCount);
    if (m_SettingsStore.Load()) {
        ClampSettings();
    } else {
        // A damaged file stays on disk (the store keeps a copy aside); the game runs on defaults.
        SetDefaultSettings();
    }

    _LoadSystemSounds();
    // -1 lies outside the 0 to 100 volume range, so the first ApplySettings finds every player's
    // value changed.
    m_AppliedVolumes.fill(-1);
    CAppManager::AddMessageListener(this, GetHWnd());
}

CGameMain::~CGameMain()
{
    // Unregistered first, so no message reaches the object while its members are being released.
    CAppManager::RemoveMessageListener(this, GetHWnd());
    // The stores are written before the scenes go, so anything a scene changes in them during its
    // destruction is not saved.
    m_LiveStore.Save();
    m_GlobalStore.Save();
    m_SettingsStore.Save();
    m_Presenter.reset();
    // The scene manager releases every scene it holds through the factory, which still sees the
    // game-mode scene and so leaves it alone.
    m_SceneManager.reset();
    m_GameMode.reset();
    // compare_exchange_strong needs a variable it can write to, hence the copy of this. The
    // pointer is cleared only if it still names this object.
    CGameMain* self = this;
    g_GameMain.compare_exchange_strong(self, nullptr);
}

CGameMain* CGameMain::GetInstance() { return g_GameMain.load(); }

void CGameMain::CreateGameModeScene()
{
    // The old scene is destroyed before the new one is constructed, so the two never exist
    // together. Pointers to the old scene are invalid afterwards.
    m_GameMode.reset();
    m_GameMode = std::make_unique<CGameModeScene>();
    m_GameMode->SetGameMain(this);
    m_GameMode->Reinit();
}

void CGameMain::Loop()
{
    // The factory has to be in place before the first scene is requested below, because scenes are
    // created by number through it.
    m_SceneManager->SetFactory(new CGameSceneFactory(this));
    if (CSurface* target = m_ScreenTransition.GetDrawTarget())
        target->FillAll(0);
    m_LiveStore.Clear();
    ApplySettings();
    // With the script tool attached the run starts directly in the game-mode scene, passing over
    // the boot scene.
    m_SceneManager->RequestChange(GetScriptToolLink()->IsAttached() ? GAMESCENE_GAME_MODE : GAMESCENE_BOOT);
    if (HWND window = GetHWnd())
        BringWindowToTop(window);

    while (Continue()) {
        m_Keyboard.Update();
        m_Mouse.Update();
        IApp* app = GetApp();
        IWindow* window = app != nullptr ? app->GetWindow() : nullptr;
        // An inactive window stops updates and drawing, which pauses the game, while the input is
        // still sampled and the wait below still paces the loop.
        if (window != nullptr && window->IsActive()) {
            m_FrameRate.Start();
            m_SceneManager->Update();
            m_ScreenTransition.Step();
            m_FrameRate.Measure();
            // A skipped frame loses only its drawing. Scenes and transition have already advanced,
            // so the game keeps its speed when drawing is too slow.
            if (!m_FrameRate.IsSkip()) {
                m_SceneManager->Draw();
                m_ScreenTransition.Draw();
                Present();
            }
        }
        m_FrameRate.Wait();
    }
}

bool CGameMain::Present()
{
    if (m_Presenter == nullptr)
        return true;
    // Any result but 1 counts as a failure. The scenes are only marked here; the redraw comes with
    // a later Draw, and the caller gets true either way.
    if (m_Presenter->Present() != 1 && m_SceneManager != nullptr) {
        m_SceneManager->InvalidateAll();
        m_SceneManager->InvalidateCurrent();
    }
    return true;
}

int CGameMain::GetCurrentSceneType()
{
    // The manager is missing early in the constructor and late in the destructor; -1 then stands
    // for no scene.
    return m_SceneManager != nullptr ? m_SceneManager->GetCurrentType() : -1;
}

bool CGameMain::IsDecidePressed() { return IsDecideInput(m_Mouse, m_Keyboard, GetCurrentSceneType(), INPUT_PRESSED); }
bool CGameMain::IsDecideHeld() { return IsDecideInput(m_Mouse, m_Keyboard, GetCurrentSceneType(), INPUT_HELD); }
bool CGameMain::IsDecideReleased() { return IsDecideInput(m_Mouse, m_Keyboard, GetCurrentSceneType(), INPUT_RELEASED); }
bool CGameMain::IsCancelPressed() { return IsCancelInput(m_Mouse, m_Keyboard, GetCurrentSceneType(), INPUT_PRESSED); }
bool CGameMain::IsCancelHeld() { return IsCancelInput(m_Mouse, m_Keyboard, GetCurrentSceneType(), INPUT_HELD); }
bool CGameMain::IsCancelReleased() { return IsCancelInput(m_Mouse, m_Keyboard, GetCurrentSceneType(), INPUT_RELEASED); }

LRESULT CGameMain::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // The game is played with the keys; only the save screen's comment entry takes typed text.
    if (message == WM_KEYDOWN && !IsSaveLoadScene(GetCurrentSceneType())) {
        if (HIMC context = ImmGetContext(window)) {
            // The editor is closed only when open, and the context obtained above is released in
            // both cases.
            if (ImmGetOpenStatus(context))
                ImmSetOpenStatus(context, FALSE);
            ImmReleaseContext(window, context);
        }
    }
    return 0;
}

CFadeSound* CGameMain::GetMusicPlayer(int index)
{
    // The range is checked before the cast, since a negative index would turn into a huge size_t.
    return index >= 0 && index < MusicPlayerCount ? &m_MusicPlayers[static_cast<size_t>(index)] : nullptr;
}

CFadeSound* CGameMain::GetEffectPlayer(int index)
{
    return index >= 0 && index < EffectPlayerCount ? &m_EffectPlayers[static_cast<size_t>(index)] : nullptr;
}

CFadeSound* CGameMain::GetVoicePlayer(int index)
{
    return index >= 0 && index < VoicePlayerCount ? &m_VoicePlayers[static_cast<size_t>(index)] : nullptr;
}

void CGameMain::PlayPressSound() { m_EffectPlayers[PressSoundPlayer].Play(false, 0); }

void CGameMain::PlayHoverSound() { m_EffectPlayers[HoverSoundPlayer].Play(false, 0); }

int CGameMain::GetAppliedVolume(int player) const
{
    // Players are numbered across the three groups: effect player 4 is system player 3 + 4 = 7.
    // Valid numbers run from 0 to 11, and 12 gives -1.
    return player >= 0 && player < SystemPlayerCount ? m_AppliedVolumes[static_cast<size_t>(player)] : -1;
}

// Fills effect players 3 to 5 only; players 0 to 2 get no sound here.
void CGameMain::_LoadSystemSounds()
{
    // A missing sound leaves its player empty, and playing it is silent.
    m_EffectPlayers[HoverSoundPlayer].Load("se\\se_233.ogg");
    m_EffectPlayers[PressSoundPlayer].Load("se\\se_234.ogg");
    m_EffectPlayers[ThirdSoundPlayer].Load("se\\se_236.ogg");
}
