// The story's translators: one long-lived object per command kind, shared by every runner and bound
// to the game mode that runs the command each time a factory hands it out. Every scenario translator
// runs the common scenario step before its own work, every flow translator the common flow step.
#pragma once

#include <string>

#include "adv/adv_translator.h"

class CAdvCommand;
class CAdvCommandControl;
class CGameModeScene;

// Two commands stand for the same place of a replay range: the same kind and the same strings
// str0 to str30, and str31 too for the start node and comments (whose text is str31).
bool IsSameMarkedCommand(const CAdvCommand& a, const CAdvCommand& b);

class CGameTranslator : public IAdvTranslator {
public:
    void SetOwner(CGameModeScene* owner) { m_Owner = owner; }
    CGameModeScene* GetOwner() const { return m_Owner; }

protected:
    CGameModeScene* m_Owner = nullptr;
};

class CScenarioTranslator : public CGameTranslator {
public:
    int Execute(CAdvCommand* command) override;
    // The executing command to the script tool, its id into the read list, and the end of a
    // replay range noted for the message scene.
    static void RunCommonStep(CGameModeScene* owner, CAdvCommand* command);

protected:
    virtual int _Run(CAdvCommand* command) = 0;
};

class CFlowTranslator : public CGameTranslator {
public:
    int Execute(CAdvCommand* command) override;
    // The executing flow command to the script tool.
    static void RunCommonStep(CGameModeScene* owner, CAdvCommand* command);

protected:
    virtual int _Run(CAdvCommand* command) = 0;
};

// ---- scenario kinds ----

// The common step, then a stop for the frame: the start node met again, comments, kind 13 and every
// kind beyond the table.
class CScenarioStopTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand*) override { return ADVRESULT_WAIT; }
};

// Kind 38 in a scenario: in replay mode the scenario goes on at link 0.
class CScenarioIsReplayTranslator : public CScenarioTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// ---- flow kinds ----

// Kinds 0 and 1: the common step only.
class CFlowPassTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand*) override { return ADVRESULT_NEXT; }
};

// Kind 30: the scenario str0 in the message scene.
class CScriptPlayTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kinds 31 and 32: asks the flow chart for a jump or a call to str0, carried out after the step.
class CFlowRequestTranslator : public CFlowTranslator {
public:
    explicit CFlowRequestTranslator(int request) : m_Request(request) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    int m_Request;
};

// Kind 33: the choice texts str0.. into the live store, then the choice sub-scene (or, in replay
// mode, the choice the history decides).
class CSelectTranslator : public CFlowTranslator {
public:
    // The choice screen has places for four choices.
    static constexpr int MaxChoices = 4;

protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 34: to link 0 when the condition str0 holds.
class CConditionTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 35: a variable operation.
class CVariableTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 36: a replay scene becomes pending.
class CReplayPointTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 37: the end of a replay; the pending scene is recorded as seen.
class CReplayEndTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kind 38 in a flow chart.
class CFlowIsReplayTranslator : public CFlowTranslator {
protected:
    int _Run(CAdvCommand* command) override;
};

// Kinds 39 and 40: the counter and the ending sub-scenes.
class CSubSceneTranslator : public CFlowTranslator {
public:
    CSubSceneTranslator(int subScene, int result) : m_SubScene(subScene), m_Result(result) {}

protected:
    int _Run(CAdvCommand* command) override;

private:
    int m_SubScene;
    int m_Result;
};
