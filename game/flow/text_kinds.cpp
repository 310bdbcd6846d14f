/*
 * Runs the commands for text, window, waiting, flash and all-clear. A text line goes to the
 * window, then its voice to the voice channel, then both to the backlog, and last the message
 * scene is told to refresh its buttons and start the auto wait. The wait and the flash share the
 * owner's wait counter. The window and all-clear commands also update cells of the live store,
 * which hold the window and quake state.
 */
#include "game/flow/text_kinds.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "adv/adv_command.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/mode/message_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "platform/kernel/log.h"

namespace {

constexpr unsigned kDefaultFramesPerSecond = 60;

}  // namespace

int CTextTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_WAIT;
    const std::string& name = command->GetString(0);
    const std::string& text = command->GetString(1);
    // The limited values go to both the voice channel and the backlog, so the two agree on how the
    // line sounded.
    const int volume = std::clamp(command->GetInt(0), 0, 100);
    const int pan = std::clamp(command->GetInt(1), -100, 100);

    // The panel is shown for every line, so text brings back a window that a hide command put
    // away, and the cell below is set to match.
    m_Owner->GetTextWindowPanel()->Show();
    CMessageWindow* window = m_Owner->GetMessageWindow();
    window->Show(name, text);
    window->StartShow();
    m_Owner->GetLiveStore()->GetInt(story_cells::kWindowShown) = 1;

    if (!command->GetString(2).empty()) {
        const std::string voice = command->GetString(2);
        CSoundChannelManager* channels = m_Owner->GetChannels();
        if (channels != nullptr) {
            // The master volume depends on the voice file as well as the settings, so it is worked
            // out anew for each voiced line.
            channels->SetVoiceMasterVolume(VoiceMasterVolume(*m_Owner->GetSettingsStore(), voice));
            if (channels->Load(VoiceChannel, voice)) {
                channels->SetVolume(VoiceChannel, volume);
                channels->SetPan(VoiceChannel, pan);
                channels->Play(VoiceChannel, 1);
            } else {
                LogDiagnostic("text command %u: voice %s could not be read, the line goes on without it",
                              static_cast<unsigned>(command->m_Id), voice.c_str());
                // This has to come before the backlog entry, which reads str2 again and so records
                // the line without a voice.
                command->SetString(2, "");
            }
        }
    }
    m_Owner->GetBacklog()->AddEntry(name, text, command->GetString(2), volume, pan);
    if (CMessageScene* scene = m_Owner->GetMessageScene()) {
        scene->RefreshPanelButtons();
        scene->StartAutoWait();
    }
    return ADVRESULT_WAIT;
}

int CWindowTranslator::_Run(CAdvCommand*)
{
    if (m_Owner == nullptr)
        return ADVRESULT_NEXT;
    if (m_Show)
        m_Owner->GetTextWindowPanel()->Show();
    else
        m_Owner->GetTextWindowPanel()->Hide();
    m_Owner->GetLiveStore()->GetInt(story_cells::kWindowShown) = m_Show ? 1 : 0;
    return ADVRESULT_NEXT;
}

int CWaitTranslator::WaitFrames(int milliseconds, unsigned framesPerSecond)
{
    // 250 ms at 60 gives 15000 / 1000 = 15 frames, and 16 ms gives 960 / 1000 = 0, no wait. A
    // 32-bit rate times a positive int stays below 2 to the 63rd, so the product cannot wrap.
    if (milliseconds <= 0)
        return 0;
    const std::uint64_t frames = static_cast<std::uint64_t>(framesPerSecond) * static_cast<std::uint64_t>(milliseconds) / 1000;
    return frames > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(frames);
}

int CWaitTranslator::_Run(CAdvCommand* command)
{
    if (m_Owner == nullptr)
        return ADVRESULT_WAIT;
    CGameMain* game = m_Owner->GetGameMain();
    const unsigned rate = game != nullptr ? game->GetFrameRate()->GetFPS() : kDefaultFramesPerSecond;
    m_Owner->GetWaitCounter() = WaitFrames(command->GetInt(0), rate);
    return ADVRESULT_WAIT;
}

int CFlashTranslator::_Run(CAdvCommand*)
{
    if (m_Owner == nullptr)
        return ADVRESULT_WAIT;
    if (CGameMain* game = m_Owner->GetGameMain())
        game->GetScreenTransition()->Start(FillMode, FillFrames);
    // WaitFrames is this class's constant 7, not the wait translator's function of the same name.
    // It overwrites whatever the counter held.
    m_Owner->GetWaitCounter() = WaitFrames;
    return ADVRESULT_WAIT;
}

int CAllClearTranslator::Execute(CAdvCommand* command)
{
    // The cell is cleared here, ahead of the common step, and the quake layer itself is not told.
    if (m_Owner != nullptr)
        m_Owner->GetLiveStore()->GetInt(story_cells::kQuake) = 0;
    return CScenarioTranslator::Execute(command);
}

int CAllClearTranslator::_Run(CAdvCommand*)
{
    if (m_Owner == nullptr)
        return ADVRESULT_WAIT;
    m_Owner->GetMessageWindow()->Clear();
    if (CAdvStage* stage = m_Owner->GetStage())
        stage->RemoveAll();
    if (CSoundChannelManager* channels = m_Owner->GetChannels()) {
        // The loop runs over all of the manager's channels, so a voice still speaking fades out
        // with the music and effects.
        for (int channel = 0; channel < CSoundChannelManager::ChannelCount; ++channel)
            channels->FadeOut(channel, FadeOutMs);
    }
    return ADVRESULT_WAIT;
}
