/*
 * Update stores chosen index 0 when a choice is pending, then asks for the flow chart, which thus
 * resumes with an answer.
 */
#include "game/mode/pending_sub_scene.h"

#include "game/mode/game_mode_scene.h"
#include "platform/kernel/log.h"

int CPendingSubScene::Update()
{
    LogDiagnostic("CPendingSubScene::Update() sub-scene %d is not there yet, back to the flow chart", m_Number);
    if (m_Number == GAMEMODE_SUB_CHOICE)
        m_Owner->GetLiveStore()->GetInt(story_cells::kChosenIndex) = 0;
    m_Owner->ChangeSubScene(GAMEMODE_SUB_FLOW);
    return 0;
}
