#include "game/flow/translator_tables.h"

#include "game/flow/adv_command_kind.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/game_mode_scene.h"
#include "runtime/lock.h"

CScenarioTranslatorTable::CScenarioTranslatorTable()
{
    m_Slots[ADV_CMD_START] = std::make_unique<CScenarioStopTranslator>();
    m_Slots[ADV_CMD_COMMENT] = std::make_unique<CScenarioStopTranslator>();
    m_Slots[ADV_CMD_KIND13] = std::make_unique<CScenarioStopTranslator>();
    m_Slots[ADV_CMD_IS_REPLAY] = std::make_unique<CScenarioIsReplayTranslator>();
    _InstallPendingKinds();
}

// The text, window, timing, picture and sound kinds stop for a frame, as a kind the table does not
// know does, until their own translators take these slots.
void CScenarioTranslatorTable::_InstallPendingKinds()
{
    for (int kind = ADV_CMD_TEXT; kind <= ADV_CMD_ALL_CLEAR; ++kind) {
        if (!m_Slots[static_cast<size_t>(kind)])
            m_Slots[static_cast<size_t>(kind)] = std::make_unique<CScenarioStopTranslator>();
    }
    for (int kind = ADV_CMD_MOVIE_LOAD; kind <= ADV_CMD_KIND52; ++kind)
        m_Slots[static_cast<size_t>(kind)] = std::make_unique<CScenarioStopTranslator>();
}

CScenarioTranslatorTable::~CScenarioTranslatorTable()
{
    for (auto& slot : m_Slots)
        slot.reset();
}

CGameTranslator* CScenarioTranslatorTable::Get(int kind) const
{
    return kind >= 0 && kind < SlotCount ? m_Slots[static_cast<size_t>(kind)].get() : nullptr;
}

CScenarioTranslatorTable* CScenarioTranslatorTable::GetInstance()
{
    return CLazySingleton<CScenarioTranslatorTable>::GetInstance();
}

CFlowTranslatorTable::CFlowTranslatorTable()
{
    m_Slots[ADV_CMD_START] = std::make_unique<CFlowPassTranslator>();
    m_Slots[ADV_CMD_COMMENT] = std::make_unique<CFlowPassTranslator>();
    m_Slots[ADV_CMD_SCRIPT_PLAY] = std::make_unique<CScriptPlayTranslator>();
    m_Slots[ADV_CMD_FLOW_JUMP] = std::make_unique<CFlowRequestTranslator>(FLOWREQ_JUMP);
    m_Slots[ADV_CMD_FLOW_CALL] = std::make_unique<CFlowRequestTranslator>(FLOWREQ_CALL);
    m_Slots[ADV_CMD_SELECT] = std::make_unique<CSelectTranslator>();
    m_Slots[ADV_CMD_CONDITION] = std::make_unique<CConditionTranslator>();
    m_Slots[ADV_CMD_VARIABLE] = std::make_unique<CVariableTranslator>();
    m_Slots[ADV_CMD_REPLAY_POINT] = std::make_unique<CReplayPointTranslator>();
    m_Slots[ADV_CMD_REPLAY_END] = std::make_unique<CReplayEndTranslator>();
    m_Slots[ADV_CMD_IS_REPLAY] = std::make_unique<CFlowIsReplayTranslator>();
    m_Slots[ADV_CMD_COUNTER] = std::make_unique<CSubSceneTranslator>(GAMEMODE_SUB_COUNTER, ADVRESULT_WAIT);
    m_Slots[ADV_CMD_ENDING] = std::make_unique<CSubSceneTranslator>(GAMEMODE_SUB_ENDING, ADVRESULT_NEXT);
}

CFlowTranslatorTable::~CFlowTranslatorTable()
{
    for (auto& slot : m_Slots)
        slot.reset();
}

CGameTranslator* CFlowTranslatorTable::Get(int kind) const
{
    return kind >= 0 && kind < SlotCount ? m_Slots[static_cast<size_t>(kind)].get() : nullptr;
}

CFlowTranslatorTable* CFlowTranslatorTable::GetInstance()
{
    return CLazySingleton<CFlowTranslatorTable>::GetInstance();
}

IAdvTranslator* CScenarioTranslatorFactory::Create(int kind)
{
    CScenarioTranslatorTable* table = CScenarioTranslatorTable::GetInstance();
    CGameTranslator* translator = table->Get(kind >= 0 && kind < CScenarioTranslatorTable::SlotCount ? kind : 0);
    if (translator != nullptr)
        translator->SetOwner(m_Owner);
    return translator;
}

IAdvTranslator* CFlowTranslatorFactory::Create(int kind)
{
    CGameTranslator* translator = CFlowTranslatorTable::GetInstance()->Get(kind);
    if (translator != nullptr)
        translator->SetOwner(m_Owner);
    return translator;
}
