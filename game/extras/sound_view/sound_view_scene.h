// The music room (top-level scene 14, pushed by the title menu): the tracks of "cfg\soundview.txt"
// that the player has heard in the story, as buttons in columns of fifteen rows; play, pause, stop,
// next and previous; a volume knob that sets the music volume of the settings; a caption strip
// naming the playing track and its elapsed time. The game's first music player plays; at a
// track's end the next heard track starts. Back or cancel returns to the title menu, fading the
// music out.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/extras/sound_view/sound_view_parts.h"
#include "game/game_scene.h"
#include "graphics/compose/render_list.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/sprite.h"

class CSoundViewScene;

// Binds one button to the scene: the press reports OnPress and the release OnClick, and the scene
// tells the buttons apart by the listener.
class CSoundViewListener : public IButtonListener {
public:
    explicit CSoundViewListener(CSoundViewScene* scene = nullptr) : m_Scene(scene) {}
    void OnPress(CButton*) override;
    void OnRelease(CButton*) override;

private:
    CSoundViewScene* m_Scene;
};

// One row of the list file.
struct CSoundViewTrack {
    explicit CSoundViewTrack(CSoundViewScene* scene) : listener(scene) {}

    bool heard = false;
    std::string music;
    std::string caption;
    CFadeButton button;
    CSoundViewListener listener;
};

class CSoundViewScene : public CGameScene {
public:
    enum Control { PLAY = 0, PAUSE, STOP, NEXT, PREVIOUS, BACK, KNOB, CONTROL_COUNT };

    static constexpr const char* kListFile = "cfg\\soundview.txt";
    static constexpr int kKnobX = 540, kKnobY = 536, kKnobStep = 12;
    static constexpr int kFirstRowX = 24, kFirstRowY = 104, kRowHeight = 24, kColumnWidth = 400, kColumnRows = 15;
    static constexpr int kLeaveFrames = 20;
    static constexpr int kFadeOutMs = 800;
    static constexpr int kBackdropLevel = 128;
    static constexpr int kHelpStep = 50;

    explicit CSoundViewScene(CGameMain* owner);
    ~CSoundViewScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int) override {}

    // ---- the track operations the buttons reach ----
    void Play();
    void Stop();
    void Pause();
    void Resume();
    void Select(int index);
    void SelectNext();
    void SelectPrevious();
    void SetVolume(int volume);

    // ---- button events ----
    void OnPress(CSoundViewListener* listener);
    void OnClick(CSoundViewListener* listener);

    // ---- state, for the screen's tests ----
    bool IsPlaying() const { return m_Playing; }
    bool IsPaused() const { return m_Paused; }
    int GetSelected() const { return m_Selected; }
    int GetHovered() const { return m_Hovered; }
    const std::vector<std::unique_ptr<CSoundViewTrack>>& GetTracks() const { return m_Tracks; }
    CButton* GetControl(int index);
    CSprite* GetHelpSprite(int index);
    CPlayTimeDisplay* GetTimeDisplay() { return &m_TimeDisplay; }
    CNowPlayingCaption* GetCaption() { return &m_Caption; }
    CInputGroup* GetInputGroup() { return &m_InputGroup; }

private:
    void _CreateButtons();
    void _ReadScript();
    void _CheckEnd();
    void _Leave();
    void _TintBackdrop();
    void _PlayPressSound();
    // Heard, and its music file can be found: next and previous pass over a track that cannot.
    bool _IsPlayable(int index);
    void _Step(int direction);
    bool _IsCursorOver(CButton* button);

    CRenderList m_RenderList;
    CColorBox m_BottomBox;
    CSprite m_Panel;
    CSprite m_Label;
    CSprite m_Title;
    CPlayTimeDisplay m_TimeDisplay;
    CNowPlayingCaption m_Caption;
    CInputGroup m_InputGroup;
    std::array<std::unique_ptr<CButton>, CONTROL_COUNT> m_Controls;
    std::array<CSoundViewListener, CONTROL_COUNT> m_Listeners;
    bool m_Playing = false;
    bool m_Paused = false;
    int m_Selected = 0;
    std::vector<std::unique_ptr<CSoundViewTrack>> m_Tracks;
    std::array<CSprite, CONTROL_COUNT> m_HelpSprites;
    int m_Hovered = -1;
    bool m_BackdropShown = false;
    bool m_Entered = false;
};
