/*
 * Wraps one DirectSound buffer so that callers get a bool, or 1, -1 and 0 where a lost buffer
 * matters, instead of an HRESULT. Calls on the buffer first check that both the device and the
 * buffer exist, so before Create and after Release they fail without reaching DirectSound. Create
 * drops the buffer held before and leaves none behind on failure. Secondary buffers take part of
 * their capabilities from process-wide switches read at creation, so changing a switch does not
 * alter buffers that already exist.
 */
#include "media/sound_buffer.h"

#include <cstring>

#include "media/direct_sound.h"
#include "runtime/lock.h"

bool CDirectSoundBuffer::_Usable() const { return m_Device != nullptr && m_Buffer != nullptr; }

CDirectSoundBuffer::~CDirectSoundBuffer() { Release(); }

void CDirectSoundBuffer::Release()
{
    if (m_Buffer) m_Buffer->Release();
    // Cleared so that a second Release, such as the destructor's after an explicit one, does not
    // drop the reference twice.
    m_Buffer = nullptr;
}

// DirectSound accepts this on a primary buffer only, and wants at least the priority cooperative
// level for it.
bool CDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    return _Usable() && SUCCEEDED(m_Buffer->SetFormat(format));
}

bool CDirectSoundBuffer::GetFormat(WAVEFORMATEX* format)
{
    // The size limits the copy to the plain structure; extra bytes of a longer format are not
    // fetched.
    return _Usable() && format != nullptr && SUCCEEDED(m_Buffer->GetFormat(format, sizeof(WAVEFORMATEX), nullptr));
}

bool CDirectSoundBuffer::SetVolume(LONG attenuation) { return _Usable() && SUCCEEDED(m_Buffer->SetVolume(attenuation)); }
bool CDirectSoundBuffer::GetVolume(LONG* attenuation) { return _Usable() && SUCCEEDED(m_Buffer->GetVolume(attenuation)); }
// Needs a buffer created with DSBCAPS_CTRLPAN, so it fails if the pan switch was off at that time.
bool CDirectSoundBuffer::SetPan(LONG pan) { return _Usable() && SUCCEEDED(m_Buffer->SetPan(pan)); }
bool CDirectSoundBuffer::GetPan(LONG* pan) { return _Usable() && SUCCEEDED(m_Buffer->GetPan(pan)); }
bool CDirectSoundBuffer::SetFrequency(DWORD hertz) { return _Usable() && SUCCEEDED(m_Buffer->SetFrequency(hertz)); }
bool CDirectSoundBuffer::GetFrequency(DWORD* hertz) { return _Usable() && SUCCEEDED(m_Buffer->GetFrequency(hertz)); }

// The offset is in bytes, not milliseconds.
bool CDirectSoundBuffer::SetCurrentPosition(DWORD offset)
{
    return _Usable() && SUCCEEDED(m_Buffer->SetCurrentPosition(offset));
}

bool CDirectSoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    return _Usable() && SUCCEEDED(m_Buffer->GetCurrentPosition(playCursor, writeCursor));
}

int CDirectSoundBuffer::Play(bool loop)
{
    if (!_Usable()) return 0;
    const HRESULT result = m_Buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    if (SUCCEEDED(result)) return 1;
    return result == DSERR_BUFFERLOST ? -1 : 0;
}

bool CDirectSoundBuffer::Stop() { return _Usable() && SUCCEEDED(m_Buffer->Stop()); }

// The range may run past the end of the buffer and go on at its start, hence two parts. Locking
// 300 bytes at offset 900 of a 1000-byte buffer gives parts of 100 and 200; without a wrap the
// second is null with size 0.
int CDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* size1, void** part2, DWORD* size2)
{
    if (!_Usable()) return 0;
    const HRESULT result = m_Buffer->Lock(offset, bytes, part1, size1, part2, size2, 0);
    if (SUCCEEDED(result)) return 1;
    return result == DSERR_BUFFERLOST ? -1 : 0;
}

bool CDirectSoundBuffer::Unlock(void* part1, DWORD size1, void* part2, DWORD size2)
{
    return _Usable() && SUCCEEDED(m_Buffer->Unlock(part1, size1, part2, size2));
}

int CDirectSoundBuffer::GetStatus(DWORD* flags)
{
    if (!_Usable() || flags == nullptr) return 0;
    if (FAILED(m_Buffer->GetStatus(flags))) return 0;
    // The flags are filled in for a lost buffer too, so -1 still comes with a valid status.
    return (*flags & DSBSTATUS_BUFFERLOST) ? -1 : 1;
}

// Brings back the buffer's memory but not its sound, which has to be written again before playing.
int CDirectSoundBuffer::Restore()
{
    if (!_Usable()) return 0;
    const HRESULT result = m_Buffer->Restore();
    if (SUCCEEDED(result)) return 1;
    return result == DSERR_BUFFERLOST ? -1 : 0;
}

bool CDirectSoundPrimaryBuffer::Create(const WAVEFORMATEX* format, DWORD)
{
    Release();
    if (m_Device == nullptr || m_Device->GetInterface() == nullptr) return false;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    // A primary buffer must be described without size or format, so the format is set in a
    // separate call afterwards.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    if (FAILED(m_Device->GetInterface()->CreateSoundBuffer(&desc, &m_Buffer, nullptr))) {
        m_Buffer = nullptr;
        return false;
    }
    if (SetFormat(format)) return true;
    Release();
    return false;
}

bool CDirectSoundSecondaryBuffer::Create(const WAVEFORMATEX* format, DWORD bytes)
{
    Release();
    if (m_Device == nullptr || m_Device->GetInterface() == nullptr || format == nullptr) return false;
    // The description wants a pointer to a non-const format, so a local copy is lent for the call.
    WAVEFORMATEX record = *format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 | CDirectSoundSetting::GetCapabilityFlags();
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &record;
    if (FAILED(m_Device->GetInterface()->CreateSoundBuffer(&desc, &m_Buffer, nullptr))) {
        m_Buffer = nullptr;
        return false;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    // Locking the whole buffer from offset 0 cannot wrap, so the first part covers all of it and
    // filling that one is enough.
    if (Lock(0, bytes, &part1, &size1, &part2, &size2) == 1) {
        // Silence is the mid value for 8-bit PCM: zero bytes there would be full negative scale.
        std::memset(part1, SilenceByte(format), size1);
        if (Unlock(part1, size1, part2, size2)) return true;
    }
    Release();
    return false;
}

namespace {

struct SoundSwitches {
    CCriticalSection lock;
    bool panControl = true;
    bool frequencyControl = false;
    bool globalFocus = true;
    bool hardwareAllowed = true;
};

SoundSwitches& Switches() { return *CLazySingleton<SoundSwitches>::GetInstance(); }

// The pointer to member lets one locked reader, and one writer below, serve all four switches.
bool Read(bool SoundSwitches::*field)
{
    SoundSwitches& s = Switches();
    CCriticalLock lock(&s.lock);
    return s.*field;
}

void Write(bool SoundSwitches::*field, bool on)
{
    SoundSwitches& s = Switches();
    CCriticalLock lock(&s.lock);
    s.*field = on;
}

}  // namespace

bool CDirectSoundSetting::IsPanControl() { return Read(&SoundSwitches::panControl); }
void CDirectSoundSetting::SetPanControl(bool on) { Write(&SoundSwitches::panControl, on); }
bool CDirectSoundSetting::IsFrequencyControl() { return Read(&SoundSwitches::frequencyControl); }
void CDirectSoundSetting::SetFrequencyControl(bool on) { Write(&SoundSwitches::frequencyControl, on); }
bool CDirectSoundSetting::IsGlobalFocus() { return Read(&SoundSwitches::globalFocus); }
void CDirectSoundSetting::SetGlobalFocus(bool on) { Write(&SoundSwitches::globalFocus, on); }
bool CDirectSoundSetting::IsHardwareAllowed() { return Read(&SoundSwitches::hardwareAllowed); }
void CDirectSoundSetting::SetHardwareAllowed(bool on) { Write(&SoundSwitches::hardwareAllowed, on); }

// Reads the four switches under one lock, so a buffer never gets a mix from before and after a
// change. The defaults give DSBCAPS_CTRLPAN | DSBCAPS_GLOBALFOCUS.
DWORD CDirectSoundSetting::GetCapabilityFlags()
{
    SoundSwitches& s = Switches();
    CCriticalLock lock(&s.lock);
    DWORD flags = 0;
    if (s.panControl) flags |= DSBCAPS_CTRLPAN;
    if (s.frequencyControl) flags |= DSBCAPS_CTRLFREQUENCY;
    if (s.globalFocus) flags |= DSBCAPS_GLOBALFOCUS;
    // The one switch that adds its bit when off. When it is on, no location is asked for and
    // DirectSound chooses.
    if (!s.hardwareAllowed) flags |= DSBCAPS_LOCSOFTWARE;
    return flags;
}
