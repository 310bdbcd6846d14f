/*
 * Runs the script commands that change, show and shake the picture. The base Execute does the
 * common step and calls _Run, which reaches the stage through the owner and addresses it by slot:
 * 0 for the background, event picture or movie, 1 to 3 for characters. Load and delete commands
 * answer NEXT, so several can gather before the screen update commits them and answers WAIT. The
 * quake commands also keep a cell of the live store in step with the quake layer.
 */
#include "game/flow/picture_kinds.h"

#include <climits>
#include <cstdint>

#include "adv/adv_command.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "game/stage/adv_stage.h"
#include "game/stage/picture_names.h"
#include "graphics/transition/rule/rule_image.h"

namespace {

// The transition mode of the rule image.
constexpr int kRuleTransition = 2;
constexpr unsigned kDefaultFramesPerSecond = 60;
constexpr int kQuakingBit = 0x10000;

CAdvStage* Stage(CGameModeScene* owner) { return owner != nullptr ? owner->GetStage() : nullptr; }

// The owner must not be null. Callers get here after Stage() has returned a stage, which it cannot
// do without an owner.
void MarkCgSeen(CGameModeScene* owner, const std::string& name)
{
    if (CGameMain* game = owner->GetGameMain())
        game->SetCgSeen(name);
}

// Stage slots 1 to 3 hold the script's character positions 0 to 2; -1 for any other position.
int CharacterSlot(int position) { return position >= 0 && position <= 2 ? position + 1 : -1; }

CQuakeLayer* Quake(CGameModeScene* owner)
{
    CMessageScene* scene = owner->GetMessageScene();
    return scene != nullptr ? scene->GetQuakeLayer() : nullptr;
}

}  // namespace

bool AreScreenEffectsOn(CGameModeScene* owner)
{
    return owner == nullptr || owner->GetSettingsStore()->GetInt(SETTING_EFFECTS) != 0;
}

int CBackgroundLoadTranslator::_Run(CAdvCommand* command)
{
    if (CAdvStage* stage = Stage(m_Owner)) {
        stage->SetLayer(0, command->GetString(0));
        // The picture counts as seen as soon as it is queued, before any screen update commits it.
        MarkCgSeen(m_Owner, command->GetString(0));
    }
    return ADVRESULT_NEXT;
}

int CBackgroundDeleteTranslator::_Run(CAdvCommand*)
{
    if (CAdvStage* stage = Stage(m_Owner))
        stage->RemoveLayer(0);
    return ADVRESULT_NEXT;
}

int CCharacterLoadTranslator::_Run(CAdvCommand* command)
{
    CAdvStage* stage = Stage(m_Owner);
    const int slot = CharacterSlot(command->GetInt(0));
    if (stage == nullptr || slot < 0)
        return ADVRESULT_NEXT;
    if (command->GetInt(1) != 0)
        stage->ChangeLayer(slot, command->GetString(0));
    else
        stage->SetLayer(slot, command->GetString(0));
    return ADVRESULT_NEXT;
}

int CCharacterDeleteTranslator::_Run(CAdvCommand* command)
{
    CAdvStage* stage = Stage(m_Owner);
    const int slot = CharacterSlot(command->GetInt(0));
    if (stage != nullptr && slot >= 0)
        stage->RemoveLayer(slot);
    return ADVRESULT_NEXT;
}

int CCharacterDeleteAllTranslator::_Run(CAdvCommand*)
{
    if (CAdvStage* stage = Stage(m_Owner))
        stage->RemoveCharacters();
    return ADVRESULT_NEXT;
}

int CImageDeleteAllTranslator::_Run(CAdvCommand*)
{
    if (CAdvStage* stage = Stage(m_Owner))
        stage->RemoveAll();
    return ADVRESULT_NEXT;
}

int CScreenUpdateTranslator::TransitionFrames(int milliseconds, unsigned framesPerSecond)
{
    // Times of zero or less leave first, since a negative one cast to unsigned 64 bits would
    // become huge. The division rounds down: 500 ms at 60 gives 30000 / 1000 = 30 frames, 10 ms
    // gives 600 / 1000 = 0.
    if (milliseconds <= 0)
        return 0;
    // In 64 bits: a long time at the rate must not wrap into a short one.
    const std::uint64_t frames = static_cast<std::uint64_t>(framesPerSecond) * static_cast<std::uint64_t>(milliseconds) / 1000;
    return frames > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(frames);
}

int CScreenUpdateTranslator::_Run(CAdvCommand* command)
{
    CAdvStage* stage = Stage(m_Owner);
    if (stage == nullptr)
        return ADVRESULT_WAIT;
    CMessageScene* scene = m_Owner->GetMessageScene();
    const bool skipping = scene != nullptr && scene->IsSkipping();
    // The commit still has to happen here, or the queued changes would stay off the screen; what
    // is dropped is the transition.
    if (skipping || !AreScreenEffectsOn(m_Owner)) {
        stage->Commit(0, 0);
        return ADVRESULT_WAIT;
    }
    const int mode = command->GetInt(0);
    // The rule image is one shared object and Commit receives just the mode and the frames, so
    // mask and softness are set before it.
    if (mode == kRuleTransition) {
        // A rule image that does not load leaves an empty mask; the pictures still change at the end.
        TransitionRuleImage.Load(command->GetString(0).c_str(), 0, 0);
        TransitionRuleImage.SetSoftness(command->GetInt(2));
    }
    CGameMain* game = m_Owner->GetGameMain();
    const unsigned rate = game != nullptr ? game->GetFrameRate()->GetFPS() : kDefaultFramesPerSecond;
    stage->Commit(mode, TransitionFrames(command->GetInt(1), rate));
    return ADVRESULT_WAIT;
}

int CQuakeTranslator::Execute(CAdvCommand* command)
{
    if (!AreScreenEffectsOn(m_Owner))
        return ADVRESULT_WAIT;
    // The added bit keeps the cell nonzero even for quake kind 0: 0 is stored as 0x10000 and 2 as
    // 0x10002. A plain 0 is what the quake stop and the all-clear write.
    if (m_Owner != nullptr && command != nullptr)
        m_Owner->GetLiveStore()->GetInt(story_cells::kQuake) = command->GetInt(0) | kQuakingBit;
    return CScenarioTranslator::Execute(command);
}

int CQuakeTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner != nullptr) {
        if (CQuakeLayer* quake = Quake(m_Owner))
            quake->Start(command->GetInt(0));
    }
    return ADVRESULT_WAIT;
}

int CQuakeStopTranslator::_Run(CAdvCommand*)
{
    if (m_Owner != nullptr) {
        // The cell is cleared at once although the layer shakes on to the end of its cycle. The
        // effects setting is not consulted, so a quake begun before effects were turned off can
        // still be stopped.
        m_Owner->GetLiveStore()->GetInt(story_cells::kQuake) = 0;
        if (CQuakeLayer* quake = Quake(m_Owner))
            quake->StopAtCycleEnd();
    }
    return ADVRESULT_WAIT;
}

int CMovieLoadTranslator::_Run(CAdvCommand* command)
{
    if (CAdvStage* stage = Stage(m_Owner)) {
        // The script gives the still first and the movie second, the reverse of the order
        // SetMovieLayer takes them in.
        const std::string& still = command->GetString(0);
        const std::string& movie = command->GetString(1);
        stage->SetMovieLayer(0, movie, still, command->GetInt(0) != 0);
        // The CG list names the pictures without the folder of the larger ones.
        MarkCgSeen(m_Owner, StripHighFolder(still));
        MarkCgSeen(m_Owner, StripHighFolder(movie));
    }
    return ADVRESULT_NEXT;
}

int CMovieStillTranslator::_Run(CAdvCommand* command)
{
    if (CAdvStage* stage = Stage(m_Owner)) {
        stage->SetMovieStill(0, command->GetString(0));
        MarkCgSeen(m_Owner, StripHighFolder(command->GetString(0)));
    }
    return ADVRESULT_NEXT;
}
