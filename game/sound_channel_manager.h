// The story's thirty sound channels: 0-9 music, 10-19 sound effects, 20-29 voices. Every channel's
// own volume is scaled by its group's master volume (the settings), and each channel's file,
// volume, pan and endless loop are mirrored in the live store, so that loading a save brings the
// music and the loops back.
#pragma once

#include <array>
#include <string>

#include "media/fade_sound.h"

class CGameMain;
class CSaveStore;

class CSoundChannelManager {
public:
    static constexpr int ChannelCount = 30;
    static constexpr int GroupSize = 10;
    // Live-store cells.
    static constexpr int FileStringBase = 10;  // strings 10-39: the file of channel n
    static constexpr int LoopBitsBase = 106;   // ints 106-108: endless-loop bits per group
    static constexpr int VolumeIntBase = 110;  // ints 110-139: the stored volume of channel n
    static constexpr int PanIntBase = 160;     // ints 160-189: the pan of channel n
    static constexpr int RestoreFadeMs = 500;

    explicit CSoundChannelManager(CGameMain* owner);
    // Closes the music, effect and voice groups, in that order.
    virtual ~CSoundChannelManager();

    // 0 to 100; a value equal to the current master changes nothing, else every channel of the
    // group gets its stored volume again at the new scale.
    virtual void SetBgmMasterVolume(int volume);
    virtual void SetSeMasterVolume(int volume);
    virtual void SetVoiceMasterVolume(int volume);
    // Every channel operation answers false and touches nothing for a channel number outside 0-29.
    virtual bool Load(int channel, const std::string& file);
    virtual bool Close(int channel);
    virtual void CloseBgm();
    virtual void CloseSe();
    virtual void CloseVoice();
    virtual void CloseAll();
    virtual bool SetVolume(int channel, int volume);
    virtual bool SetPan(int channel, int pan);
    // loops 0: endless (recorded, so that a save restarts it).
    virtual bool Play(int channel, int loops);
    virtual bool FadeIn(int channel, int loops, int milliseconds);
    virtual bool Stop(int channel);
    virtual bool FadeOut(int channel, int milliseconds);
    virtual void StopAll();
    virtual void FadeOutAll(int milliseconds);
    // Fades every channel out without touching the flags or the live cells.
    virtual void FadeOutAllKeep(int milliseconds);
    virtual bool FadeVolume(int channel, int volume, int milliseconds);
    virtual bool FadePan(int channel, int pan, int milliseconds);
    virtual bool IsPlaying(int channel);
    virtual bool IsActive(int channel);
    // Rebuilds the channels from the live store after a save was loaded into it.
    virtual void Restore();

    // The level (0 to 1000) handed to a channel: its volume x its group's master / 100 x 10.
    static int ScaleLevel(int volume, int master);
    // The group master (-1 before the first setting) and the stored volume of a channel.
    int GetMasterVolume(int group) const;
    int GetStoredVolume(int channel) const;
    CFadeSound* GetChannel(int channel);

    CSoundChannelManager(const CSoundChannelManager&) = delete;
    CSoundChannelManager& operator=(const CSoundChannelManager&) = delete;

private:
    static bool _IsValid(int channel) { return channel >= 0 && channel < ChannelCount; }
    static int _Group(int channel) { return channel / GroupSize; }
    static int _Index(int channel) { return channel % GroupSize; }
    CSaveStore* _Live();
    void _SetMaster(int group, int volume);
    void _SetLoopBit(int channel, bool on);
    bool _GetLoopBit(int channel);
    int _ScaledLevel(int channel) const;

    CGameMain* m_Owner;
    std::array<CFadeSound, ChannelCount> m_Channels;
    std::array<int, ChannelCount> m_Volumes{};
    std::array<int, 3> m_Masters{-1, -1, -1};
    std::array<bool, ChannelCount> m_Active{};
};
