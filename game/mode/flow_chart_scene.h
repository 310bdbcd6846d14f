// Game-mode sub-scene 3: runs the flow-chart script (a file under "cfg\flow\") on the game mode's
// flow runner, one step a frame. The flow commands start scenarios, offer choices and switch to the
// counter and ending sub-scenes; each of those hands control back here. It also carries out the
// jumps and calls between flow files, keeps the call stack in the live store, finds the replay point
// the gallery asks for, and ends the story when the top-level flow file ends. It draws nothing.
#pragma once

#include <string>

#include "adv/scene.h"

class CGameModeScene;

// A request of the jump and call commands, carried out after the step that made it.
enum FlowChartRequest {
    FLOWREQ_NONE = 0,
    FLOWREQ_JUMP = 1,
    FLOWREQ_CALL = 2,
};

class CFlowChartScene : public CScene {
public:
    // Return paths are live strings 80 to 99: twenty levels.
    static constexpr int MaxCallDepth = 20;
    static constexpr int ReplayFileCount = 7;
    static const char* const ReplayFiles[ReplayFileCount];

    explicit CFlowChartScene(CGameModeScene* owner) : m_Owner(owner) {}
    ~CFlowChartScene() override = default;

    void Enter() override {}
    int Update() override;
    void Draw() override {}
    void Invalidate() override {}
    void InvalidateAll() override {}
    virtual void Reinit() {}
    // After a load: the saved flow file at its saved command; a saved call depth outside 0-20 is
    // brought into that range.
    virtual void Resume();

    // Loads the flow file at the command; false (runner empty) when it cannot be read.
    bool JumpTo(unsigned id, const std::string& path, bool record);
    bool Jump(bool record, const std::string& path);
    // Remembers the current file as the one to return to, then jumps. At the full depth the call is
    // refused and carried out as a plain jump.
    bool Call(const std::string& path);
    // Back to the calling file at its start node; nothing at depth 0.
    void Return();
    // The first replay point (flow kind 36) of the category and item in the replay files, in their
    // order; nothing changes when none holds it.
    void FindReplayPoint(int category, int item);

    void SetRequest(int request, const std::string& path)
    {
        m_Request = request;
        m_RequestPath = path;
    }
    int GetRequest() const { return m_Request; }
    const std::string& GetRequestPath() const { return m_RequestPath; }
    // Live int 142 brought into 0-20.
    int GetDepth();

private:
    void _EndStory();

    CGameModeScene* m_Owner;
    int m_Request = FLOWREQ_NONE;
    std::string m_RequestPath;
};
