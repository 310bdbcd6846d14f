/*
 * Fills the two tables that map a command's kind to the object that executes it, and hands those
 * objects out through the factories. A factory looks up the kind, sets its own game mode as the
 * translator's owner and returns the pointer. The translators are shared, one per slot, and keep
 * no data of a single command beyond that owner. The owner bound last is therefore the one a
 * translator works for, whichever factory bound it.
 */
#include "game/flow/translator_tables.h"

#include "game/flow/adv_command_kind.h"
#include "game/flow/picture_kinds.h"
#include "game/flow/sound_kinds.h"
#include "game/flow/text_kinds.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/game_mode_scene.h"
#include "runtime/lock.h"

// Kinds 0 to 29, 38 and 50 to 52 are filled. The other slots stay null, among them 30 to 37, which
// the flow table serves.
CScenarioTranslatorTable::CScenarioTranslatorTable()
{
    m_Slots[ADV_CMD_START] = std::make_unique<CScenarioStopTranslator>();
    m_Slots[ADV_CMD_COMMENT] = std::make_unique<CScenarioStopTranslator>();
    m_Slots[ADV_CMD_KIND13] = std::make_unique<CScenarioStopTranslator>();
    // Kind 38 stands in both tables with different classes, because each has to move the position
    // of its own runner.
    m_Slots[ADV_CMD_IS_REPLAY] = std::make_unique<CScenarioIsReplayTranslator>();
    m_Slots[ADV_CMD_BG_LOAD] = std::make_unique<CBackgroundLoadTranslator>();
    m_Slots[ADV_CMD_CG_LOAD] = std::make_unique<CBackgroundLoadTranslator>();
    m_Slots[ADV_CMD_BG_DELETE] = std::make_unique<CBackgroundDeleteTranslator>();
    m_Slots[ADV_CMD_CHARA_LOAD] = std::make_unique<CCharacterLoadTranslator>();
    m_Slots[ADV_CMD_CHARA_DELETE] = std::make_unique<CCharacterDeleteTranslator>();
    m_Slots[ADV_CMD_CHARA_DELETE_ALL] = std::make_unique<CCharacterDeleteAllTranslator>();
    m_Slots[ADV_CMD_IMAGE_DELETE_ALL] = std::make_unique<CImageDeleteAllTranslator>();
    m_Slots[ADV_CMD_SCREEN_UPDATE] = std::make_unique<CScreenUpdateTranslator>();
    m_Slots[ADV_CMD_QUAKE] = std::make_unique<CQuakeTranslator>();
    m_Slots[ADV_CMD_QUAKE_STOP] = std::make_unique<CQuakeStopTranslator>();
    m_Slots[ADV_CMD_MOVIE_LOAD] = std::make_unique<CMovieLoadTranslator>();
    m_Slots[ADV_CMD_KIND51] = std::make_unique<CBackgroundDeleteTranslator>();
    m_Slots[ADV_CMD_KIND52] = std::make_unique<CMovieStillTranslator>();
    // The first argument is the group's first channel: 0 for music, 10 for effects. It must agree
    // with the ranges given to the stop-all commands, or those would miss channels of the group.
    m_Slots[ADV_CMD_BGM_PLAY] = std::make_unique<CSoundPlayTranslator>(0, true);
    m_Slots[ADV_CMD_BGM_STOP] = std::make_unique<CSoundStopTranslator>(0);
    m_Slots[ADV_CMD_BGM_STOP_ALL] = std::make_unique<CSoundStopRangeTranslator>(0, 9);
    m_Slots[ADV_CMD_BGM_VOLUME] = std::make_unique<CSoundLevelTranslator>(0, false);
    m_Slots[ADV_CMD_BGM_PAN] = std::make_unique<CSoundLevelTranslator>(0, true);
    m_Slots[ADV_CMD_SE_PLAY] = std::make_unique<CSoundPlayTranslator>(10, false);
    m_Slots[ADV_CMD_SE_STOP] = std::make_unique<CSoundStopTranslator>(10);
    m_Slots[ADV_CMD_SE_STOP_ALL] = std::make_unique<CSoundStopRangeTranslator>(10, 19);
    m_Slots[ADV_CMD_SE_VOLUME] = std::make_unique<CSoundLevelTranslator>(10, false);
    m_Slots[ADV_CMD_SE_PAN] = std::make_unique<CSoundLevelTranslator>(10, true);
    // This range goes past music and effects and so takes in the voice channel, 20.
    m_Slots[ADV_CMD_SOUND_STOP_ALL] = std::make_unique<CSoundStopRangeTranslator>(0, 29);
    m_Slots[ADV_CMD_TEXT] = std::make_unique<CTextTranslator>();
    m_Slots[ADV_CMD_SHOW_WINDOW] = std::make_unique<CWindowTranslator>(true);
    m_Slots[ADV_CMD_HIDE_WINDOW] = std::make_unique<CWindowTranslator>(false);
    m_Slots[ADV_CMD_WAIT] = std::make_unique<CWaitTranslator>();
    m_Slots[ADV_CMD_FLASH] = std::make_unique<CFlashTranslator>();
    m_Slots[ADV_CMD_ALL_CLEAR] = std::make_unique<CAllClearTranslator>();
}

CScenarioTranslatorTable::~CScenarioTranslatorTable()
{
    // Resetting in a loop destroys the translators from kind 0 upward; left to itself the array
    // would destroy them from the last slot down.
    for (auto& slot : m_Slots)
        slot.reset();
}

CGameTranslator* CScenarioTranslatorTable::Get(int kind) const
{
    // The range is tested before the cast, since a negative kind would turn into a huge index.
    // Here 99 is the last valid kind, and 100 gives null.
    return kind >= 0 && kind < SlotCount ? m_Slots[static_cast<size_t>(kind)].get() : nullptr;
}

CScenarioTranslatorTable* CScenarioTranslatorTable::GetInstance()
{
    return CLazySingleton<CScenarioTranslatorTable>::GetInstance();
}

// Kinds 0, 1 and 30 to 40 are filled. The picture, sound and text kinds between them are null
// here, as are 41 to 49.
CFlowTranslatorTable::CFlowTranslatorTable()
{
    m_Slots[ADV_CMD_START] = std::make_unique<CFlowPassTranslator>();
    m_Slots[ADV_CMD_COMMENT] = std::make_unique<CFlowPassTranslator>();
    m_Slots[ADV_CMD_SCRIPT_PLAY] = std::make_unique<CScriptPlayTranslator>();
    // Jump and call share one class and differ in the request code they pass to the flow chart.
    m_Slots[ADV_CMD_FLOW_JUMP] = std::make_unique<CFlowRequestTranslator>(FLOWREQ_JUMP);
    m_Slots[ADV_CMD_FLOW_CALL] = std::make_unique<CFlowRequestTranslator>(FLOWREQ_CALL);
    m_Slots[ADV_CMD_SELECT] = std::make_unique<CSelectTranslator>();
    m_Slots[ADV_CMD_CONDITION] = std::make_unique<CConditionTranslator>();
    m_Slots[ADV_CMD_VARIABLE] = std::make_unique<CVariableTranslator>();
    m_Slots[ADV_CMD_REPLAY_POINT] = std::make_unique<CReplayPointTranslator>();
    m_Slots[ADV_CMD_REPLAY_END] = std::make_unique<CReplayEndTranslator>();
    m_Slots[ADV_CMD_IS_REPLAY] = std::make_unique<CFlowIsReplayTranslator>();
    // The second argument is the result the translator answers after changing the sub-scene: WAIT
    // for the counter, NEXT for the ending.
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
    // The fallback covers kinds outside the table and not empty slots: 120 is looked up as 0 and
    // gets the stop translator, while 45 is looked up as 45 and gives null. Callers must therefore
    // still expect null.
    CGameTranslator* translator = table->Get(kind >= 0 && kind < CScenarioTranslatorTable::SlotCount ? kind : 0);
    if (translator != nullptr)
        translator->SetOwner(m_Owner);
    return translator;
}

IAdvTranslator* CFlowTranslatorFactory::Create(int kind)
{
    // There is no fallback to kind 0 here. An empty slot and a kind outside the table both give
    // null.
    CGameTranslator* translator = CFlowTranslatorTable::GetInstance()->Get(kind);
    if (translator != nullptr)
        translator->SetOwner(m_Owner);
    return translator;
}
