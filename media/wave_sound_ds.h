// The sound bound to one DirectSound device: it picks the streaming player for sounds of 2000 ms and
// more and the static player below that; and the registry of every such sound with its device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/sound.h"
#include "runtime/lock.h"

class CDirectSound;
class IWaveSoundPlayer;

class CWaveSoundDS : public IRestorableSound {
public:
    explicit CWaveSoundDS(CDirectSound* device);
    ~CWaveSoundDS() override;

    bool Load(const std::string& file) override;
    void Close() override;
    bool Play(bool loop, int from) override;
    bool Stop() override;
    bool Pause() override;
    bool Replay() override;
    bool SetPosition(int milliseconds) override;
    int GetPosition() override;
    bool SetVolume(LONG attenuation) override;
    LONG GetVolume() override;
    bool SetPan(LONG pan) override;
    LONG GetPan() override;
    bool SetFrequency(DWORD hertz) override;
    DWORD GetFrequency() override;
    bool IsPlaying() override;
    bool IsPause() override;
    bool IsLoop() override;
    int GetLength() override;
    std::string GetFileName() override;
    bool Restore() override;

    bool IsLoaded() const { return m_Player != nullptr; }
    CDirectSound* GetDevice() const { return m_Device; }
    // The player, for tests: a CWaveSoundDSStream or a CWaveSoundDSStatic, or null.
    IWaveSoundPlayer* GetPlayer() const { return m_Player.get(); }

    static constexpr int StreamingLength = 2000;  // ms from which a sound is streamed

private:
    friend class CWaveSoundDSManager;
    // The device is going away: closes the sound and forgets the device, so that a later Load fails
    // instead of using it.
    void _Detach();

    CDirectSound* m_Device;
    std::unique_ptr<IWaveSoundPlayer> m_Player;
};

class CWaveSoundDSManager {
public:
    static void Add(CWaveSoundDS* sound);
    static void Remove(CWaveSoundDS* sound);
    // Closes every sound of the device; they stay registered, empty.
    static void CloseAll(CDirectSound* device);
    static void RestoreAll(CDirectSound* device);

    virtual ~CWaveSoundDSManager() = default;

private:
    struct Entry {
        CDirectSound* device;
        CWaveSoundDS* sound;
    };
    static CWaveSoundDSManager* GetInstance();

    std::vector<Entry> m_Entries;
    CCriticalSection m_Lock;
};
