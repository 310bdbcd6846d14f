// DirectSound buffers behind a small interface that answers bool and reports a lost buffer apart
// (-1), so that the players can rebuild it; and the switches that decide new buffers' capabilities.
#pragma once

#include "platform/dsound/dsound.h"
#include "platform/types.h"

class CDirectSound;

class CDirectSoundBuffer {
public:
    explicit CDirectSoundBuffer(CDirectSound* device) : m_Device(device) {}

    virtual bool Create(const WAVEFORMATEX* format, DWORD bytes) = 0;
    virtual void Release();
    virtual bool SetFormat(const WAVEFORMATEX* format);
    virtual bool GetFormat(WAVEFORMATEX* format);
    virtual bool SetVolume(LONG attenuation);
    virtual bool GetVolume(LONG* attenuation);
    virtual bool SetPan(LONG pan);
    virtual bool GetPan(LONG* pan);
    virtual bool SetFrequency(DWORD hertz);
    virtual bool GetFrequency(DWORD* hertz);
    virtual bool SetCurrentPosition(DWORD offset);
    virtual bool GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor);
    // 1 playing, -1 buffer lost, 0 other failure.
    virtual int Play(bool loop);
    virtual bool Stop();
    // 1 locked, -1 buffer lost, 0 other failure.
    virtual int Lock(DWORD offset, DWORD bytes, void** part1, DWORD* size1, void** part2, DWORD* size2);
    virtual bool Unlock(void* part1, DWORD size1, void* part2, DWORD size2);
    // 1 read and not lost, -1 read and lost, 0 not read.
    virtual int GetStatus(DWORD* flags);
    // 1 restored, -1 still lost, 0 other failure.
    virtual int Restore();
    virtual ~CDirectSoundBuffer();

    IDirectSoundBuffer* GetInterface() const { return m_Buffer; }

    CDirectSoundBuffer(const CDirectSoundBuffer&) = delete;
    CDirectSoundBuffer& operator=(const CDirectSoundBuffer&) = delete;

protected:
    bool _Usable() const;

    CDirectSound* m_Device;
    IDirectSoundBuffer* m_Buffer = nullptr;
};

// The device's primary buffer: only fixes the output format (the byte count is not used).
class CDirectSoundPrimaryBuffer : public CDirectSoundBuffer {
public:
    using CDirectSoundBuffer::CDirectSoundBuffer;
    bool Create(const WAVEFORMATEX* format, DWORD bytes) override;
};

// A buffer a player writes its sound into; silent once created.
class CDirectSoundSecondaryBuffer : public CDirectSoundBuffer {
public:
    using CDirectSoundBuffer::CDirectSoundBuffer;
    bool Create(const WAVEFORMATEX* format, DWORD bytes) override;
};

// The four process-wide switches that decide the capabilities of every new secondary buffer.
class CDirectSoundSetting {
public:
    static bool IsPanControl();           // on: DSBCAPS_CTRLPAN (default on)
    static void SetPanControl(bool on);
    static bool IsFrequencyControl();     // on: DSBCAPS_CTRLFREQUENCY (default off)
    static void SetFrequencyControl(bool on);
    static bool IsGlobalFocus();          // on: DSBCAPS_GLOBALFOCUS (default on)
    static void SetGlobalFocus(bool on);
    static bool IsHardwareAllowed();      // off: DSBCAPS_LOCSOFTWARE (default on)
    static void SetHardwareAllowed(bool on);
    // The capability bits the switches add.
    static DWORD GetCapabilityFlags();
};

// The byte that is silence in a buffer of the format: 0x80 for 8-bit PCM, else 0.
inline BYTE SilenceByte(const WAVEFORMATEX* format)
{
    return format != nullptr && format->wBitsPerSample == 8 ? 0x80 : 0;
}
