// The two buffer players behind a device-bound sound: streaming (2000 ms and more) and static.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "media/sound.h"
#include "media/sound_buffer.h"
#include "media/wave_source.h"
#include "runtime/lock.h"
#include "runtime/thread.h"

class CDirectSound;

// Says, when the log is on, why no buffer of the format could be made for the file: the fields of
// the format the device was asked for.
void LogRefusedFormat(const char* where, const std::string& file, const WAVEFORMATEX* format, DWORD bytes);

class IWaveSoundPlayer : public IRestorableSound {
public:
    // Loads the sound from a source already open on the file.
    virtual bool _LoadSource(const std::string& file, IWaveSource* source) = 0;
};

// A sound decoded whole into one secondary buffer. No lock of its own: its owner serialises calls.
class CWaveSoundDSStatic : public IWaveSoundPlayer {
public:
    explicit CWaveSoundDSStatic(CDirectSound* device);
    ~CWaveSoundDSStatic() override;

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
    bool IsPause() override { return m_Paused; }
    bool IsLoop() override { return m_Loop; }
    int GetLength() override { return m_Length; }
    std::string GetFileName() override { return m_FileName; }
    bool Restore() override;
    bool _LoadSource(const std::string& file, IWaveSource* source) override;

    CDirectSoundSecondaryBuffer* GetBuffer() const { return m_Buffer.get(); }

private:
    bool _Ready() const { return m_Device != nullptr && m_Buffer != nullptr; }
    static bool _PlayingBits(DWORD status);

    CDirectSound* m_Device;
    std::unique_ptr<CDirectSoundSecondaryBuffer> m_Buffer;
    std::string m_FileName;
    int m_Length = 0;
    DWORD m_BytesPerSecond = 0;
    DWORD m_BlockAlign = 0;
    bool m_Loop = false;
    bool m_Paused = false;
};

// A sound streamed from its file through a three-second ring by a thread of its own, which keeps
// about two seconds written ahead of the write cursor. Every public operation and the thread share
// one lock.
//
// Locks, always taken in this order:
//   1. m_ControlLock: held for the whole of every operation that starts or ends the thread or makes
//      or drops the buffer (Load, Close, Play, Stop, Pause, Replay, Restore, and IsPlaying, which may
//      restore). Never taken by the thread.
//   2. m_Lock: the buffer, the source and the fields; taken by the thread for each of its steps.
// Ending the thread releases every level of m_Lock while it waits, so that the thread can finish
// the step it is waiting to lock for; m_ControlLock stays held, so no other caller can start a
// thread or drop the buffer in that moment.
class CWaveSoundDSStream : public IWaveSoundPlayer {
public:
    explicit CWaveSoundDSStream(CDirectSound* device);
    ~CWaveSoundDSStream() override;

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
    bool IsPause() override { return m_Paused; }
    bool IsLoop() override { return m_Loop; }
    int GetLength() override;
    std::string GetFileName() override;
    bool Restore() override;
    bool _LoadSource(const std::string& file, IWaveSource* source) override;

    // The thread body.
    void ThreadProc();

    CDirectSoundSecondaryBuffer* GetBuffer() const { return m_Buffer.get(); }
    // The longest time, in microseconds, that one step of the thread held the lock.
    unsigned GetLongestLockHold() const { return m_LongestHold.load(); }

private:
    bool _Ready() const { return m_Device != nullptr && m_Buffer != nullptr; }
    bool _StartThread(const char* diagnostic);
    // Waits for the thread with every level of m_Lock released, then takes them again, so that the
    // thread can finish the step it is waiting to lock for. The caller holds m_ControlLock.
    void _StopThreadAndWait();
    int _FillBuffer(DWORD offset, DWORD bytes, DWORD& count);
    int _WriteBufferZero(DWORD offset, DWORD bytes);
    bool _Rebuild();
    // Makes the lost buffer again at the position heard, with its volume, pan and frequency (the
    // playback flags and the saved position stay as they are); false when it cannot be made.
    bool _RecreateBuffer(const WAVEFORMATEX* format);
    void _ClearPlayback(bool keepLoop);
    bool _StopRequested() { return !m_Thread.IsRunning(); }

    CThread m_Thread;
    CDirectSound* m_Device;
    std::unique_ptr<CDirectSoundSecondaryBuffer> m_Buffer;
    std::string m_FileName;
    CWaveSource m_Source;
    std::atomic<bool> m_Loop{false};
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_StartPending{false};
    DWORD m_DataEnd = 0;
    int m_SavedPosition = 0;
    int m_Length = 0;
    // Ring size R (three seconds), refill threshold T and fill target F.
    DWORD m_RingBytes = 0;
    DWORD m_Threshold = 0;
    DWORD m_FillTarget = 0;
    DWORD m_BytesPerSecond = 0;
    CCriticalSection m_ControlLock;
    CCriticalSection m_Lock;
    std::atomic<unsigned> m_LongestHold{0};
};
