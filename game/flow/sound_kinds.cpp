/*
 * Turns the music and sound effect commands into calls on the channel manager. The translators
 * differ by their constructor values: the first channel of a group, or a fixed range, and a flag
 * for music or pan. A command's channel number is checked and offset, its levels and times are
 * brought into range, and then the manager is called. Without a manager the commands do nothing
 * and still answer NEXT.
 */
#include "game/flow/sound_kinds.h"

#include <algorithm>

#include "adv/adv_command.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kMinVolume = 0, kMaxVolume = 100;
constexpr int kMinPan = -100, kMaxPan = 100;

CSoundChannelManager* Channels(CGameModeScene* owner) { return owner != nullptr ? owner->GetChannels() : nullptr; }

// The channel of a script's channel number counted from first; false for a number before the
// group or past the last channel.
bool ScriptChannel(const CAdvCommand* command, int first, int* channel)
{
    // Comparing with the count less first, rather than adding and then testing, keeps a huge
    // script number from overflowing the sum. On refusal the caller's channel stays as it was.
    const int number = command->GetInt(0);
    if (number < 0 || number >= CSoundChannelManager::ChannelCount - first) {
        LogDiagnostic("sound command %u: channel number %d refused", static_cast<unsigned>(command->m_Id), number);
        return false;
    }
    *channel = first + number;
    return true;
}

int Volume(int value) { return std::clamp(value, kMinVolume, kMaxVolume); }
int Pan(int value) { return std::clamp(value, kMinPan, kMaxPan); }
int Milliseconds(int value) { return std::max(value, 0); }

}  // namespace

// The manager must not be null; both translators that stop channels test it before calling.
void StopSoundChannel(CSoundChannelManager* channels, int channel, int milliseconds)
{
    if (milliseconds > 0) {
        channels->FadeOut(channel, milliseconds);
    } else {
        channels->Stop(channel);
        channels->Close(channel);
    }
}

int CSoundPlayTranslator::_Run(CAdvCommand* command)
{
    CSoundChannelManager* channels = Channels(m_Owner);
    int channel = 0;
    if (channels == nullptr || !ScriptChannel(command, m_First, &channel))
        return ADVRESULT_NEXT;
    const std::string& file = command->GetString(0);
    // A file that does not load leaves the channel silent; it is recorded all the same.
    channels->Load(channel, file);
    // Volume and pan are set before playback starts, so the sound does not begin at the levels
    // left by the channel's previous use.
    channels->SetVolume(channel, Volume(command->GetInt(1)));
    channels->SetPan(channel, Pan(command->GetInt(2)));
    // A loop count of 0 means endless, so music passes 0 and its int4 is ignored.
    const int loops = m_Music ? 0 : command->GetInt(4);
    const int fadeIn = Milliseconds(command->GetInt(3));
    if (fadeIn > 0)
        channels->FadeIn(channel, loops, fadeIn);
    else
        channels->Play(channel, loops);
    if (m_Music) {
        if (CGameMain* game = m_Owner->GetGameMain())
            game->SetBgmHeard(file);
    }
    return ADVRESULT_NEXT;
}

int CSoundStopTranslator::_Run(CAdvCommand* command)
{
    CSoundChannelManager* channels = Channels(m_Owner);
    int channel = 0;
    if (channels != nullptr && ScriptChannel(command, m_First, &channel))
        StopSoundChannel(channels, channel, Milliseconds(command->GetInt(1)));
    return ADVRESULT_NEXT;
}

int CSoundStopRangeTranslator::_Run(CAdvCommand* command)
{
    if (CSoundChannelManager* channels = Channels(m_Owner)) {
        // Both ends are included, so 10 and 19 stop ten channels. The range comes from the
        // constructor; the command's int0 is not read.
        for (int channel = m_First; channel <= m_Last; ++channel)
            StopSoundChannel(channels, channel, Milliseconds(command->GetInt(1)));
    }
    return ADVRESULT_NEXT;
}

int CSoundLevelTranslator::_Run(CAdvCommand* command)
{
    CSoundChannelManager* channels = Channels(m_Owner);
    int channel = 0;
    if (channels == nullptr || !ScriptChannel(command, m_First, &channel))
        return ADVRESULT_NEXT;
    // The same number is limited differently by flag: -150 becomes -100 as a pan and 0 as a
    // volume.
    const int level = m_Pan ? Pan(command->GetInt(1)) : Volume(command->GetInt(1));
    const int time = Milliseconds(command->GetInt(2));
    if (m_Pan) {
        if (time > 0)
            channels->FadePan(channel, level, time);
        else
            channels->SetPan(channel, level);
    } else {
        if (time > 0)
            channels->FadeVolume(channel, level, time);
        else
            channels->SetVolume(channel, level);
    }
    return ADVRESULT_NEXT;
}
