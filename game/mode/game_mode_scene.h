// The story mode, top-level scene 20. The game main object makes it once and it lives as long as the
// game: the factory hands out the same object every time and never deletes it, so the story's state
// survives every change away from it and back (the settings, save and load screens are pushed over
// it and it gets their OnReturn).
//
// It owns everything the story needs: the scenario runner and the flow runner with their translator
// factories, the read list of the current scenario, the picture stage, the sound channels, the text
// window with its buttons, the message window, the backlog, and a scene manager of its own on which
// its five sub-scenes run (GameModeSubScene). The current sub-scene is mirrored in live int 145 so
// that a save restores it.
#pragma once

#include <memory>
#include <string>

#include "adv/adv_command.h"
#include "adv/scene.h"
#include "game/flow/translator_tables.h"
#include "game/mode/story_cells.h"
#include "game/stage/stage_host.h"
#include "game/store/read_list.h"
#include "game/store/save_store.h"
#include "game/story/backlog_window.h"
#include "game/story/message_window.h"
#include "game/story/text_window_panel.h"

class CAdvCommandControl;
class CAdvStage;
class CFlowChartScene;
class CGameMain;
class CMessageScene;
class CSceneManager;
class CScriptToolLink;
class CSoundChannelManager;

enum GameModeSubScene {
    GAMEMODE_SUB_MESSAGE = 1,
    GAMEMODE_SUB_CHOICE = 2,
    GAMEMODE_SUB_FLOW = 3,
    GAMEMODE_SUB_COUNTER = 4,
    GAMEMODE_SUB_ENDING = 5,
};

class CGameModeScene;

// Sub-scenes 1 and 3 are the game mode's own and outlive every change; 2, 4 and 5 are made anew.
class CGameModeSceneFactory : public ISceneFactory {
public:
    explicit CGameModeSceneFactory(CGameModeScene* owner) : m_Owner(owner) {}
    CScene* Create(int number) override;
    void Release(CScene* scene) override;

private:
    CGameModeScene* m_Owner;
};

class CGameModeScene : public CScene {
public:
    static constexpr const char* FirstFlowFile = "cfg\\flow\\0.txt";
    static constexpr const char* SecondRouteFlowFile = "cfg\\flow\\1_1.txt";
    static constexpr const char* ReplayRangeFolder = "cfg\\playview\\";

    CGameModeScene();
    ~CGameModeScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int number) override;
    // Binds the parts to this scene, then Init.
    virtual void Reinit();
    // The story after a load: the stage, sounds and quake from the live store, the flow chart and
    // the scenario at their saved commands, the saved sub-scene.
    virtual void Resume();

    // (Re)builds the parts.
    void Init();

    virtual void ChangeSubScene(int number);
    virtual void PushSubScene(int number);
    virtual void PushKeepSubScene(int number);
    virtual void PopSubScene();
    // Loads the scenario into the scenario runner at its start node (see the .cpp); with record
    // the live store remembers it.
    virtual void LoadScenario(const std::string& path, bool record);
    // The replay range of the scenario from "cfg\playview\" + its file name.
    void ReadReplayRange(const std::string& path);
    // Empties the stage, fades out the sounds, hides the text window and clears the lines.
    virtual void ResetLayers();
    bool FlowJump(const std::string& path);
    bool FlowCall(const std::string& path);
    void FlowReturn();

    // The link to the script tool: the game-wide one unless another is given (tests attach a link
    // of their own, over a block of their own).
    CScriptToolLink* GetToolLink();
    void SetToolLink(CScriptToolLink* link) { m_ToolLink = link; }

    CGameMain* GetGameMain() const { return m_Owner; }
    void SetGameMain(CGameMain* owner)
    {
        m_Owner = owner;
        CScene::SetOwner(owner);
    }
    // The game main object's stores; a store of the scene's own while it has no game main object.
    CSaveStore* GetLiveStore();
    CSaveStore* GetGlobalStore();
    CSaveStore* GetSettingsStore();
    bool IsReplayMode() { return GetLiveStore()->GetInt(story_cells::kReplayMode) != 0; }

    CSceneManager* GetSubSceneManager() { return m_SubScenes.get(); }
    CAdvCommandControl* GetScenarioRunner() { return m_ScenarioRunner.get(); }
    CAdvCommandControl* GetFlowRunner() { return m_FlowRunner.get(); }
    CReadList* GetReadList() { return &m_ReadList; }
    CAdvStage* GetStage() { return m_Stage.get(); }
    CSoundChannelManager* GetChannels() { return m_Channels.get(); }
    // Puts another stage or channel manager in place of the built one until the next Init (tests
    // watch the commands through stand-ins of their own); the layers are set up again.
    void ReplaceStage(std::unique_ptr<CAdvStage> stage);
    void ReplaceChannels(std::unique_ptr<CSoundChannelManager> channels);
    CTextWindowPanel* GetTextWindowPanel() { return &m_Panel; }
    CMessageWindow* GetMessageWindow() { return &m_MessageWindow; }
    CBacklogWindow* GetBacklog() { return &m_Backlog; }
    CMessageScene* GetMessageScene() { return m_MessageScene.get(); }
    CFlowChartScene* GetFlowChart() { return m_FlowChart.get(); }
    // Frames the message scene still waits before it runs the script again.
    int& GetWaitCounter() { return m_WaitCounter; }

    bool HasBeginPoint() const { return m_BeginFound; }
    bool HasEndPoint() const { return m_EndFound; }
    const CAdvCommand& GetBeginPoint() const { return m_BeginPoint; }
    const CAdvCommand& GetEndPoint() const { return m_EndPoint; }
    // Set by the settings screen's end-replay button: the next update leaves the replay.
    void RequestLeaveReplay() { m_LeaveReplay = true; }

    CGameModeScene(const CGameModeScene&) = delete;
    CGameModeScene& operator=(const CGameModeScene&) = delete;

private:
    void _ReleaseParts();
    bool _LeaveReplayIfAsked();

    CGameMain* m_Owner = nullptr;
    std::unique_ptr<CSceneManager> m_SubScenes;
    std::unique_ptr<CAdvCommandControl> m_ScenarioRunner;
    std::unique_ptr<CAdvCommandControl> m_FlowRunner;
    CReadList m_ReadList;
    CScenarioTranslatorFactory m_ScenarioFactory;
    CFlowTranslatorFactory m_FlowFactory;
    std::unique_ptr<CAdvStage> m_Stage;
    std::unique_ptr<CSoundChannelManager> m_Channels;
    CTextWindowPanel m_Panel;
    CMessageWindow m_MessageWindow;
    CBacklogWindow m_Backlog;
    int m_WaitCounter = 0;
    std::unique_ptr<CMessageScene> m_MessageScene;
    std::unique_ptr<CFlowChartScene> m_FlowChart;
    bool m_BeginFound = false;
    bool m_EndFound = false;
    CAdvCommand m_BeginPoint;
    CAdvCommand m_EndPoint;
    bool m_LeaveReplay = false;
    CScriptToolLink* m_ToolLink = nullptr;
    // Without a game main object (tools, tests): the stores and the stage's host of its own.
    CSaveStore m_OwnLive;
    CSaveStore m_OwnGlobal;
    CSaveStore m_OwnSettings;
    std::unique_ptr<CStageHost> m_OwnHost;
};
