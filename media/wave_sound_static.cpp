/*
 * Decodes a sound once into a buffer of its whole size; after that, playing only moves the
 * buffer's cursor and starts or stops it. Milliseconds become byte offsets through the byte rate
 * that _LoadSource stores. When a status or play call returns -1, Restore loads the file again by
 * name and puts position, levels, loop and playing state back. Play, Stop, Replay and IsPlaying
 * can therefore replace m_Buffer, and a pointer from GetBuffer must not be kept across them.
 */
#include <cstring>

#include "media/direct_sound.h"
#include "media/wave_sound_player.h"
#include "platform/kernel/log.h"

CWaveSoundDSStatic::CWaveSoundDSStatic(CDirectSound* device) : m_Device(device) {}

CWaveSoundDSStatic::~CWaveSoundDSStatic() { Close(); }

bool CWaveSoundDSStatic::_PlayingBits(DWORD status) { return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0; }

bool CWaveSoundDSStatic::_LoadSource(const std::string& file, IWaveSource* source)
{
    Close();
    const WAVEFORMATEX* format = source ? source->GetFormat() : nullptr;
    if (format == nullptr || m_Device == nullptr) {
        if (format == nullptr) LogDiagnostic("CWaveSoundDSStatic::_LoadSource() %s has no format", file.c_str());
        return false;
    }
    const DWORD bytesPerSecond = format->nAvgBytesPerSec;
    // Length times byte rate needs 64 bits: 30000 ms at 176400 bytes per second is 5292000000
    // before the division by 1000, too much for a DWORD, though the result is only 5292000.
    DWORD size = 0;
    if (source->GetType() == 2) {
        // A stream may claim any length: one no buffer can hold is refused below, not wrapped.
        const double bytes = source->GetLengthSeconds() * bytesPerSecond;
        // Compared before the cast, because converting a double beyond the DWORD range is
        // undefined.
        size = bytes < 4294967295.0 ? static_cast<DWORD>(bytes) : 0xFFFFFFFFu;
    } else
        size = static_cast<DWORD>(static_cast<std::uint64_t>(source->GetLength()) * bytesPerSecond / 1000);
    if (size == 0) {
        LogDiagnostic("CWaveSoundDSStatic::_LoadSource() %s has no sound: %d ms at %u bytes per second", file.c_str(),
                      source->GetLength(), static_cast<unsigned>(bytesPerSecond));
        return false;
    }
    m_Buffer = std::make_unique<CDirectSoundSecondaryBuffer>(m_Device);
    if (!m_Buffer->Create(format, size)) {
        LogRefusedFormat("CWaveSoundDSStatic::_LoadSource()", file, format, size);
        Close();
        return false;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    // A lock of the whole buffer from offset 0 does not wrap, so the first part is all of it.
    if (m_Buffer->Lock(0, size, &part1, &size1, &part2, &size2) != 1) {
        Close();
        return false;
    }
    bool ended = false;
    source->Read(part1, size1, false, &ended);  // what is not delivered stays silent
    if (!m_Buffer->Unlock(part1, size1, part2, size2)) {
        Close();
        return false;
    }
    m_FileName = file;
    m_Length = source->GetLength();
    m_BytesPerSecond = bytesPerSecond;
    m_BlockAlign = format->nBlockAlign;
    m_Loop = false;
    m_Paused = false;
    // Needs the byte rate and block size stored above.
    SetPosition(0);
    return true;
}

bool CWaveSoundDSStatic::Load(const std::string& file)
{
    Close();
    CWaveSource source;
    if (!source.Open(file)) return false;
    return _LoadSource(file, &source);
}

void CWaveSoundDSStatic::Close()
{
    m_Buffer.reset();
    m_FileName.clear();
    m_Length = 0;
    m_BytesPerSecond = 0;
    m_BlockAlign = 0;
    m_Loop = false;
    m_Paused = false;
}

bool CWaveSoundDSStatic::Play(bool loop, int from)
{
    m_Paused = false;
    if (!_Ready()) return false;
    if (IsPlaying()) Stop();
    // After Stop, which rewinds to 0 and would undo the start position.
    SetPosition(from);
    m_Loop = loop;
    int result = m_Buffer->Play(loop);
    if (result == -1 && Restore() && m_Buffer) result = m_Buffer->Play(loop);
    return result == 1;
}

// Only a playing buffer is stopped and rewound. A paused one loses its pause flag, so Replay
// refuses it, but its cursor stays where it was.
bool CWaveSoundDSStatic::Stop()
{
    m_Paused = false;
    if (!_Ready()) return false;
    if (!IsPlaying()) return true;
    const bool stopped = m_Buffer->Stop();
    SetPosition(0);
    return stopped;
}

bool CWaveSoundDSStatic::Pause()
{
    if (!_Ready() || m_Paused) return false;
    // Set whatever the buffer's Stop returns, and also for a sound that was not playing, which
    // Replay will then start.
    m_Paused = true;
    return m_Buffer->Stop();
}

bool CWaveSoundDSStatic::Replay()
{
    if (!_Ready() || !m_Paused) return false;
    m_Paused = false;
    int result = m_Buffer->Play(m_Loop);
    if (result == -1 && Restore() && m_Buffer) result = m_Buffer->Play(m_Loop);
    return result == 1;
}

bool CWaveSoundDSStatic::SetPosition(int milliseconds)
{
    if (!_Ready() || m_BytesPerSecond == 0) return false;
    if (milliseconds < 0) milliseconds = 0;
    // At 176400 bytes per second and 4 bytes a frame, 3 ms is 529 bytes, cut to 528. GetPosition
    // turns 528 into 2 ms, as both divisions round down.
    DWORD offset = static_cast<DWORD>(static_cast<std::uint64_t>(milliseconds) * m_BytesPerSecond / 1000);
    // Whole frames only: an odd offset would start inside a sample or on the wrong channel.
    if (m_BlockAlign > 1) offset -= offset % m_BlockAlign;
    return m_Buffer->SetCurrentPosition(offset);
}

int CWaveSoundDSStatic::GetPosition()
{
    DWORD play = 0;
    if (!_Ready() || m_BytesPerSecond == 0 || !m_Buffer->GetCurrentPosition(&play, nullptr)) return 0;
    return static_cast<int>(static_cast<std::uint64_t>(play) * 1000 / m_BytesPerSecond);
}

bool CWaveSoundDSStatic::SetVolume(LONG attenuation) { return _Ready() && m_Buffer->SetVolume(attenuation); }
bool CWaveSoundDSStatic::SetPan(LONG pan) { return _Ready() && m_Buffer->SetPan(pan); }
bool CWaveSoundDSStatic::SetFrequency(DWORD hertz) { return _Ready() && m_Buffer->SetFrequency(hertz); }

LONG CWaveSoundDSStatic::GetVolume()
{
    LONG value = 0;
    return _Ready() && m_Buffer->GetVolume(&value) ? value : 0;
}

LONG CWaveSoundDSStatic::GetPan()
{
    LONG value = 0;
    return _Ready() && m_Buffer->GetPan(&value) ? value : 0;
}

DWORD CWaveSoundDSStatic::GetFrequency()
{
    DWORD value = 0;
    return _Ready() && m_Buffer->GetFrequency(&value) ? value : 0;
}

bool CWaveSoundDSStatic::IsPlaying()
{
    if (!_Ready()) return false;
    DWORD status = 0;
    int read = m_Buffer->GetStatus(&status);
    if (read == -1) {
        // Asking can thus reload the file; the status is then read once more, from the new buffer.
        if (!Restore() || !m_Buffer) return false;
        read = m_Buffer->GetStatus(&status);
    }
    return read == 1 && _PlayingBits(status);
}

bool CWaveSoundDSStatic::Restore()
{
    if (!_Ready()) return false;
    DWORD status = 0;
    if (m_Buffer->GetStatus(&status) == 1) return true;
    m_Buffer->Restore();
    // A copy, because Load clears m_FileName before it opens the file. The values below are
    // likewise read before Load destroys the old buffer.
    const std::string name = m_FileName;
    const bool panSwitch = CDirectSoundSetting::IsPanControl();
    const bool frequencySwitch = CDirectSoundSetting::IsFrequencyControl();
    const LONG volume = GetVolume();
    const LONG pan = panSwitch ? GetPan() : 0;
    const DWORD frequency = frequencySwitch ? GetFrequency() : 0;
    const int position = GetPosition();
    const bool paused = m_Paused;
    const bool loop = m_Loop;
    const bool wasPlaying = _PlayingBits(status);
    if (!Load(name)) return false;
    // Position and levels go in before the buffer starts, so that nothing is heard from the wrong
    // place or at the wrong volume.
    SetPosition(position);
    SetVolume(volume);
    if (panSwitch) SetPan(pan);
    if (frequencySwitch) SetFrequency(frequency);
    // Load has reset m_Loop and m_Paused, so both are put back here, the pause only for a sound
    // that was not playing.
    m_Loop = loop;
    if (wasPlaying)
        m_Buffer->Play(loop);
    else
        m_Paused = paused;
    return true;
}
