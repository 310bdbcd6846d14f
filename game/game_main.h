// The game-wide object. The application thread builds it once the main window exists, runs its frame
// loop until the application stops and destroys it on the way out. It owns everything that lives as
// long as the game: the input, the top-level scene stack, the frame governor, the full-screen
// transition, the twelve system sound players, the title backdrop, the live, global and settings
// stores, the gallery lists, the choice history and the persistent game-mode scene. Every top-level
// scene keeps a pointer to it (game_scene.h) and reaches all of these through it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/store/choice_history.h"
#include "game/store/save_store.h"
#include "graphics/compose/screen/presenter.h"
#include "graphics/transition/screen/screen_transition.h"
#include "media/direct_sound.h"
#include "media/fade_sound.h"
#include "runtime/app_interfaces.h"
#include "runtime/frame_rate.h"
#include "runtime/keyboard.h"
#include "runtime/main_loop.h"
#include "runtime/mouse.h"

class CSceneManager;
class CGameModeScene;
class CChoiceScene;
class CTitleBackdrop;

// Settings store items the shell reads and writes; the stores' other fixed indices are used where
// they belong.
enum GameSetting {
    SETTING_DISPLAY_MODE = 0,   // 0 window; 16, 24 or 32 full screen at that depth
    SETTING_EFFECTS = 1,
    SETTING_ASK = 2,            // ask before quitting or returning to the title
    SETTING_TEXT_SPEED = 3,
    SETTING_AUTO_WAIT = 4,
    SETTING_SKIP_MODE = 5,
    SETTING_MUSIC_VOLUME = 6,   // 0 to 100
    SETTING_SE_VOLUME = 7,
    SETTING_VOICE_VOLUME = 8,
    SETTING_CHARACTER_VOICE = 9,  // 9 to 12: voice volume of characters 0 to 3, percent of item 8
    SETTING_UNUSED_13 = 13,
    SETTING_RIGHT_CLICK = 14,
    SETTING_STILL_MOVIES = 15,
    SETTING_BGM_HEARD = 30,     // 30 + music id
    SETTING_REPLAY_SEEN = 50,   // 50 + replay id
    SETTING_CG_SEEN = 550,      // 550 + CG id
};

// The id ranges whose unlock flags fit between their settings item and the next range.
inline constexpr int kMaxBgmId = 19;
inline constexpr int kMaxReplayId = 499;
inline constexpr int kMaxCgId = 1449;

// The phase of an input test.
enum InputPhase { INPUT_PRESSED, INPUT_HELD, INPUT_RELEASED };

// Decide: the left button, or Space unless a save/load scene is current. Cancel: the right button,
// Esc, or Enter unless a save/load scene is current (there Space and Enter belong to the comment
// entry).
bool IsDecideInput(IMouse& mouse, IKeyboard& keyboard, int currentScene, InputPhase phase);
bool IsCancelInput(IMouse& mouse, IKeyboard& keyboard, int currentScene, InputPhase phase);

// The speaking character (0 to 3) of a voice file, by the three-letter prefix of its name or of the
// name inside "voice\"; -1 for any other name.
int GetVoiceCharacter(const std::string& voiceFile);

class CGameMain : public CMainLoop, public IMessageListener {
public:
    struct CgEntry {
        int id;
        std::string name;
    };
    struct BgmEntry {
        int id;
        std::string name;
    };
    struct ReplayEntry {
        int id;
        int category;  // the list file's number counted from 0
        int item;
    };

    static constexpr int MusicPlayerCount = 3;
    static constexpr int EffectPlayerCount = 6;
    static constexpr int VoicePlayerCount = 3;
    static constexpr int SystemPlayerCount = MusicPlayerCount + EffectPlayerCount + VoicePlayerCount;
    // The effect players of the system sounds.
    static constexpr int PressSoundPlayer = 3;   // "se\se_234.ogg"
    static constexpr int HoverSoundPlayer = 4;   // "se\se_233.ogg"
    static constexpr int ThirdSoundPlayer = 5;   // "se\se_236.ogg"

    static constexpr const char* LiveStoreFile = "save\\save00.sav";
    static constexpr const char* GlobalStoreFile = "save\\global.sav";
    static constexpr const char* SettingsStoreFile = "save\\cfg.sav";
    static constexpr int LiveIntCount = 1000, LiveStringCount = 100;
    static constexpr int GlobalIntCount = 100, GlobalStringCount = 30;
    static constexpr int SettingsIntCount = 2000, SettingsStringCount = 100;

    // Builds and loads everything; the window must exist.
    CGameMain();
    ~CGameMain() override;

    // The frame loop; returns when the application stops.
    void Loop() override;

    // Deletes the game-mode scene if there is one and builds a new one owned by this object.
    void CreateGameModeScene();

    // The decide and cancel input of this frame, as seen by the current top-level scene.
    bool IsDecidePressed();
    bool IsDecideHeld();
    bool IsDecideReleased();
    bool IsCancelPressed();
    bool IsCancelHeld();
    bool IsCancelReleased();

    // Presents the screen image now; a presenter failure asks every scene for a full redraw.
    bool Present();

    // The modal yes/no questions; true (yes) at once when settings item 2 is 0.
    bool ConfirmQuit();
    bool ConfirmReturnToTitle();

    // Closes the input-method editor on a key press, except in the save/load screens; always 0.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- settings, system sounds and unlock lists ----
    // Pushes the display mode and the three volumes into the window, the players whose value
    // changed, and the story's channel masters.
    void ApplySettings();
    // Writes the defaults of settings items 0 to 15.
    void SetDefaultSettings();
    // Brings the settings read from a file into their ranges.
    void ClampSettings();
    // Empties and refills the CG, BGM and replay lists from their files.
    void LoadGalleryLists();
    // Marks the first matching list entry unlocked; nothing when none matches.
    void SetCgSeen(const std::string& name);
    void SetBgmHeard(const std::string& name);
    void SetReplaySeen(int category, int item);

    // ---- what the scenes reach through their owner ----
    CSceneManager* GetSceneManager() { return m_SceneManager.get(); }
    CScreenTransition* GetScreenTransition() { return &m_ScreenTransition; }
    CKeyboard* GetKeyboard() { return &m_Keyboard; }
    CMouse* GetMouse() { return &m_Mouse; }
    IPresenter* GetPresenter() { return m_Presenter.get(); }
    CFrameRate* GetFrameRate() { return &m_FrameRate; }
    CDirectSoundHolder* GetSoundHolder() { return &m_SoundHolder; }
    CSaveStore* GetLiveStore() { return &m_LiveStore; }
    CSaveStore* GetGlobalStore() { return &m_GlobalStore; }
    CSaveStore* GetSettingsStore() { return &m_SettingsStore; }
    // Settings item n (a cell that reads 0 outside the store).
    int& GetSetting(int item) { return m_SettingsStore.GetInt(item); }
    CFadeSound* GetMusicPlayer(int index);   // 0 to 2, else null
    CFadeSound* GetEffectPlayer(int index);  // 0 to 5, else null
    CFadeSound* GetVoicePlayer(int index);   // 0 to 2, else null
    // The system sounds every button plays.
    void PlayPressSound();
    void PlayHoverSound();
    // The settings value last applied to system player n (music 0-2, effects 3-8, voices 9-11);
    // -1 before the first ApplySettings.
    int GetAppliedVolume(int player) const;
    CTitleBackdrop* GetTitleBackdrop() { return m_TitleBackdrop.get(); }
    CGameModeScene* GetGameModeScene() { return m_GameMode.get(); }
    const std::vector<CgEntry>& GetCgList() const { return m_CgList; }
    const std::vector<BgmEntry>& GetBgmList() const { return m_BgmList; }
    const std::vector<ReplayEntry>& GetReplayList() const { return m_ReplayList; }
    CChoiceHistory* GetChoiceHistory() { return &m_ChoiceHistory; }
    // Set by the choice sub-scene while it exists.
    CChoiceScene* GetCurrentChoiceScene() { return m_CurrentChoiceScene; }
    void SetCurrentChoiceScene(CChoiceScene* scene) { m_CurrentChoiceScene = scene; }
    // Set while the anime gallery replays a scene: movie layers then play even when settings item 15
    // asks for still pictures.
    bool IsAnimeReplay() const { return m_AnimeReplay; }
    void SetAnimeReplay(bool on) { m_AnimeReplay = on; }
    // The number of the current top-level scene (-1 without one).
    int GetCurrentSceneType();

    // The game main object of the calling application thread (null when none exists).
    static CGameMain* GetInstance();

    CGameMain(const CGameMain&) = delete;
    CGameMain& operator=(const CGameMain&) = delete;

private:
    bool _Ask(int question);
    void _LoadSystemSounds();

    std::unique_ptr<IPresenter> m_Presenter;
    CDirectSoundHolder m_SoundHolder;
    CKeyboard m_Keyboard;
    CMouse m_Mouse;
    std::unique_ptr<CSceneManager> m_SceneManager;
    CFrameRate m_FrameRate;
    CScreenTransition m_ScreenTransition;
    CChoiceScene* m_CurrentChoiceScene = nullptr;
    std::array<CFadeSound, MusicPlayerCount> m_MusicPlayers;
    std::array<CFadeSound, EffectPlayerCount> m_EffectPlayers;
    std::array<CFadeSound, VoicePlayerCount> m_VoicePlayers;
    std::array<int, SystemPlayerCount> m_AppliedVolumes;
    std::unique_ptr<CGameModeScene> m_GameMode;
    std::unique_ptr<CTitleBackdrop> m_TitleBackdrop;
    CSaveStore m_LiveStore;
    CSaveStore m_GlobalStore;
    CSaveStore m_SettingsStore;
    std::vector<CgEntry> m_CgList;
    std::vector<BgmEntry> m_BgmList;
    std::vector<ReplayEntry> m_ReplayList;
    CChoiceHistory m_ChoiceHistory;
    bool m_AnimeReplay = false;
};
