/*
 * Plays sounds on thirty numbered channels, ten each for music, effects and voices, and records
 * file, volume, pan and endless looping in the live store, so that a loaded save can bring its
 * sounds back. The level sent to a sound joins the channel's volume with the master of its group.
 * m_Active tells which channels were started and not yet stopped or faded out, and decides whether
 * volume changes reach the sound at once. After a load, Restore reads the record and starts the
 * looping channels again.
 */
#include "game/sound_channel_manager.h"

#include "game/game_main.h"
#include "game/store/save_store.h"

CSoundChannelManager::CSoundChannelManager(CGameMain* owner) : m_Owner(owner) {}

// Closing clears loop bits in the live store, so the owner must still be able to answer
// GetLiveStore at this point.
CSoundChannelManager::~CSoundChannelManager()
{
    CloseBgm();
    CloseSe();
    CloseVoice();
}

// Without a store the channels still play; their state is just not recorded.
CSaveStore* CSoundChannelManager::_Live() { return m_Owner != nullptr ? m_Owner->GetLiveStore() : nullptr; }

// The division comes before the factor of ten, so results move in steps of ten: volume 80 under
// master 50 gives 400, and 55 under 50 gives 270, not 275.
int CSoundChannelManager::ScaleLevel(int volume, int master) { return volume * master / 100 * 10; }

int CSoundChannelManager::_ScaledLevel(int channel) const
{
    return ScaleLevel(m_Volumes[static_cast<size_t>(channel)], m_Masters[static_cast<size_t>(_Group(channel))]);
}

int CSoundChannelManager::GetMasterVolume(int group) const
{
    return group >= 0 && group < 3 ? m_Masters[static_cast<size_t>(group)] : -1;
}

int CSoundChannelManager::GetStoredVolume(int channel) const
{
    return _IsValid(channel) ? m_Volumes[static_cast<size_t>(channel)] : 0;
}

CFadeSound* CSoundChannelManager::GetChannel(int channel)
{
    return _IsValid(channel) ? &m_Channels[static_cast<size_t>(channel)] : nullptr;
}

void CSoundChannelManager::_SetLoopBit(int channel, bool on)
{
    CSaveStore* live = _Live();
    if (live == nullptr)
        return;
    // Each group has one integer with a bit per channel: channel 13 is bit 3, value 8, of the
    // second one. The reference lets the assignment below change the store itself.
    int& bits = live->GetInt(LoopBitsBase + _Group(channel));
    const int bit = 1 << _Index(channel);
    bits = on ? (bits | bit) : (bits & ~bit);
}

bool CSoundChannelManager::_GetLoopBit(int channel)
{
    CSaveStore* live = _Live();
    return live != nullptr && (live->GetInt(LoopBitsBase + _Group(channel)) & (1 << _Index(channel))) != 0;
}

void CSoundChannelManager::_SetMaster(int group, int volume)
{
    if (m_Masters[static_cast<size_t>(group)] == volume)
        return;
    m_Masters[static_cast<size_t>(group)] = volume;
    for (int i = 0; i < GroupSize; ++i) {
        const int channel = group * GroupSize + i;
        // Setting each volume to its own value sends the new level to active channels; the others
        // pick it up when they start.
        SetVolume(channel, m_Volumes[static_cast<size_t>(channel)]);
    }
}

void CSoundChannelManager::SetBgmMasterVolume(int volume) { _SetMaster(0, volume); }
void CSoundChannelManager::SetSeMasterVolume(int volume) { _SetMaster(1, volume); }
void CSoundChannelManager::SetVoiceMasterVolume(int volume) { _SetMaster(2, volume); }

bool CSoundChannelManager::Load(int channel, const std::string& file)
{
    if (!_IsValid(channel))
        return false;
    // Closing comes before the new name is recorded and clears the loop bit, so the new file does
    // not inherit the looping of the old one.
    if (m_Active[static_cast<size_t>(channel)])
        Close(channel);
    // Recorded even when the load fails, so that a restored save tries the same file again.
    if (CSaveStore* live = _Live())
        live->GetString(FileStringBase + channel) = file;
    return m_Channels[static_cast<size_t>(channel)].Load(file);
}

bool CSoundChannelManager::Close(int channel)
{
    if (!_IsValid(channel))
        return false;
    // Stop calls back into Close with the active flag cleared, so for an active channel the steps
    // below run twice. File name, volume and pan stay in the store.
    if (m_Active[static_cast<size_t>(channel)])
        Stop(channel);
    _SetLoopBit(channel, false);
    m_Active[static_cast<size_t>(channel)] = false;
    m_Channels[static_cast<size_t>(channel)].Close();
    return true;
}

void CSoundChannelManager::CloseBgm()
{
    for (int channel = 0; channel < 10; ++channel)
        Close(channel);
}

void CSoundChannelManager::CloseSe()
{
    for (int channel = 10; channel < 20; ++channel)
        Close(channel);
}

void CSoundChannelManager::CloseVoice()
{
    for (int channel = 20; channel < 30; ++channel)
        Close(channel);
}

void CSoundChannelManager::CloseAll()
{
    CloseBgm();
    CloseSe();
    CloseVoice();
}

bool CSoundChannelManager::SetVolume(int channel, int volume)
{
    if (!_IsValid(channel))
        return false;
    if (CSaveStore* live = _Live())
        live->GetInt(VolumeIntBase + channel) = volume;
    m_Volumes[static_cast<size_t>(channel)] = volume;
    // An inactive channel only remembers the volume; Play and FadeIn work out the level afresh.
    // This also keeps a channel that is fading out from being turned up again.
    if (m_Active[static_cast<size_t>(channel)])
        m_Channels[static_cast<size_t>(channel)].SetVolumeLevel(_ScaledLevel(channel));
    return true;
}

bool CSoundChannelManager::SetPan(int channel, int pan)
{
    if (!_IsValid(channel))
        return false;
    if (CSaveStore* live = _Live())
        live->GetInt(PanIntBase + channel) = pan;
    // Sent even to an inactive channel, unlike the volume, because Play and FadeIn do not set the
    // pan again.
    m_Channels[static_cast<size_t>(channel)].SetPanLevel(pan * 10);
    return true;
}

bool CSoundChannelManager::Play(int channel, int loops)
{
    if (!_IsValid(channel))
        return false;
    // A loop count of 0 means endless, and only such channels are marked for Restore to start
    // again.
    if (loops == 0)
        _SetLoopBit(channel, true);
    m_Active[static_cast<size_t>(channel)] = true;
    CFadeSound& sound = m_Channels[static_cast<size_t>(channel)];
    sound.Stop();
    sound.SetVolumeLevel(_ScaledLevel(channel));
    return sound.PlayLoop(loops, 0);
}

bool CSoundChannelManager::FadeIn(int channel, int loops, int milliseconds)
{
    if (!_IsValid(channel))
        return false;
    if (loops == 0)
        _SetLoopBit(channel, true);
    m_Active[static_cast<size_t>(channel)] = true;
    CFadeSound& sound = m_Channels[static_cast<size_t>(channel)];
    sound.Stop();
    sound.SetVolumeLevel(_ScaledLevel(channel));
    return sound.FadeIn(loops, milliseconds, 0);
}

bool CSoundChannelManager::Stop(int channel)
{
    if (!_IsValid(channel))
        return false;
    _SetLoopBit(channel, false);
    // This has to be cleared before Close, which calls Stop for an active channel; otherwise the
    // two would call each other without end.
    m_Active[static_cast<size_t>(channel)] = false;
    m_Channels[static_cast<size_t>(channel)].Stop();
    return Close(channel);
}

bool CSoundChannelManager::FadeOut(int channel, int milliseconds)
{
    if (!_IsValid(channel) || !m_Active[static_cast<size_t>(channel)])
        return false;
    // The channel counts as stopped as soon as the fade begins: a save made during it does not
    // bring the loop back, IsPlaying answers false, and a second FadeOut is refused. Unlike Stop,
    // this does not close the sound.
    _SetLoopBit(channel, false);
    m_Active[static_cast<size_t>(channel)] = false;
    return m_Channels[static_cast<size_t>(channel)].FadeOut(milliseconds);
}

void CSoundChannelManager::StopAll()
{
    for (int channel = 0; channel < ChannelCount; ++channel)
        Stop(channel);
}

void CSoundChannelManager::FadeOutAll(int milliseconds)
{
    for (int channel = 0; channel < ChannelCount; ++channel)
        FadeOut(channel, milliseconds);
}

void CSoundChannelManager::FadeOutAllKeep(int milliseconds)
{
    // Goes straight to the sounds, so loop bits and active flags stay as they were and the store
    // still lists the loops for Restore.
    for (CFadeSound& sound : m_Channels)
        sound.FadeOut(milliseconds);
}

bool CSoundChannelManager::FadeVolume(int channel, int volume, int milliseconds)
{
    if (!_IsValid(channel) || !m_Active[static_cast<size_t>(channel)])
        return false;
    // The target is recorded at once, so a save made halfway through the fade comes back with the
    // final volume. An inactive channel was refused above and records nothing.
    if (CSaveStore* live = _Live())
        live->GetInt(VolumeIntBase + channel) = volume;
    m_Volumes[static_cast<size_t>(channel)] = volume;
    return m_Channels[static_cast<size_t>(channel)].FadeVolume(_ScaledLevel(channel), milliseconds);
}

bool CSoundChannelManager::FadePan(int channel, int pan, int milliseconds)
{
    if (!_IsValid(channel) || !m_Active[static_cast<size_t>(channel)])
        return false;
    // As with the volume, the store gets the final pan at once, in its own unit; the sound gets
    // ten times that.
    if (CSaveStore* live = _Live())
        live->GetInt(PanIntBase + channel) = pan;
    return m_Channels[static_cast<size_t>(channel)].FadePan(pan * 10, milliseconds);
}

bool CSoundChannelManager::IsPlaying(int channel)
{
    if (!_IsValid(channel) || !m_Active[static_cast<size_t>(channel)])
        return false;
    return m_Channels[static_cast<size_t>(channel)].IsPlaying();
}

// Stays true when a sound has run out by itself; IsPlaying asks the sound as well.
bool CSoundChannelManager::IsActive(int channel)
{
    return _IsValid(channel) && m_Active[static_cast<size_t>(channel)];
}

void CSoundChannelManager::Restore()
{
    struct Recorded {
        bool loop;
        int volume;
        int pan;
        std::string file;
    };
    // Everything is copied out first because CloseAll clears the loop bits in the very store being
    // read; without the copy no channel would start again.
    Recorded recorded[ChannelCount];
    CSaveStore* live = _Live();
    for (int channel = 0; channel < ChannelCount; ++channel) {
        Recorded& r = recorded[channel];
        r.loop = _GetLoopBit(channel);
        r.volume = live != nullptr ? live->GetInt(VolumeIntBase + channel) : 0;
        r.pan = live != nullptr ? live->GetInt(PanIntBase + channel) : 0;
        r.file = live != nullptr ? live->GetString(FileStringBase + channel) : std::string();
    }
    CloseAll();
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const Recorded& r = recorded[channel];
        if (r.loop) {
            Load(channel, r.file);
            // The channel is still inactive here, so the volume is only stored, and FadeIn turns
            // it into a level. FadeIn with 0 loops also sets the loop bit again that CloseAll
            // cleared.
            SetVolume(channel, r.volume);
            SetPan(channel, r.pan);
            FadeIn(channel, 0, RestoreFadeMs);
        } else {
            // Sounds that were not looping stay silent, but their volume and pan are carried over
            // for the next Play.
            SetVolume(channel, r.volume);
            SetPan(channel, r.pan);
        }
    }
}
