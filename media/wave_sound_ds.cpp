/*
 * Forwards playback calls to a player chosen at load time, and keeps one shared list through which
 * the sounds of a device are closed or restored together. Load opens the file first, since the
 * length decides which player is built; without a player the playback calls answer false, 0 or an
 * empty string. A sound is listed from construction to destruction, loaded or not. The list lock
 * is held for a whole walk, so a sound destroyed on another thread waits in Remove until the walk
 * is over.
 */
#include "media/wave_sound_ds.h"

#include "media/wave_sound_player.h"

#include "platform/kernel/log.h"

// The format is read without a test, so the caller must have one. The casts fit DWORD, an unsigned
// long on Windows, to %u.
void LogRefusedFormat(const char* where, const std::string& file, const WAVEFORMATEX* format, DWORD bytes)
{
    LogDiagnostic("%s %s: no buffer of %u bytes for format tag %u, %u channels, %u Hz, %u bits, block %u, %u bytes per second",
                  where, file.c_str(), static_cast<unsigned>(bytes), format->wFormatTag, format->nChannels,
                  static_cast<unsigned>(format->nSamplesPerSec), format->wBitsPerSample, format->nBlockAlign,
                  static_cast<unsigned>(format->nAvgBytesPerSec));
}

CWaveSoundDS::CWaveSoundDS(CDirectSound* device) : m_Device(device) { CWaveSoundDSManager::Add(this); }

CWaveSoundDS::~CWaveSoundDS()
{
    // Off the list first: once Remove returns, no walk of CloseAll or RestoreAll can reach this
    // sound.
    CWaveSoundDSManager::Remove(this);
    Close();
}

void CWaveSoundDS::_Detach()
{
    Close();
    m_Device = nullptr;
}

bool CWaveSoundDS::Load(const std::string& file)
{
    Close();
    if (m_Device == nullptr) {
        LogDiagnostic("CWaveSoundDS::Load() %s: the sound device was released", file.c_str());
        return false;
    }
    CWaveSource source;
    if (!source.Open(file)) {
        Close();
        return false;
    }
    if (source.GetLength() >= StreamingLength)
        m_Player = std::make_unique<CWaveSoundDSStream>(m_Device);
    else
        m_Player = std::make_unique<CWaveSoundDSStatic>(m_Device);
    // The source lives only until Load returns: the static player decodes from it at once, the
    // streaming one opens the file again for itself.
    if (!m_Player->_LoadSource(file, &source)) {
        Close();
        return false;
    }
    return true;
}

void CWaveSoundDS::Close()
{
    if (m_Player) m_Player->Close();
    m_Player.reset();
}

bool CWaveSoundDS::Play(bool loop, int from) { return m_Player && m_Player->Play(loop, from); }
bool CWaveSoundDS::Stop() { return m_Player && m_Player->Stop(); }
bool CWaveSoundDS::Pause() { return m_Player && m_Player->Pause(); }
bool CWaveSoundDS::Replay() { return m_Player && m_Player->Replay(); }
bool CWaveSoundDS::SetPosition(int milliseconds) { return m_Player && m_Player->SetPosition(milliseconds); }
int CWaveSoundDS::GetPosition() { return m_Player ? m_Player->GetPosition() : 0; }
bool CWaveSoundDS::SetVolume(LONG attenuation) { return m_Player && m_Player->SetVolume(attenuation); }
LONG CWaveSoundDS::GetVolume() { return m_Player ? m_Player->GetVolume() : 0; }
bool CWaveSoundDS::SetPan(LONG pan) { return m_Player && m_Player->SetPan(pan); }
LONG CWaveSoundDS::GetPan() { return m_Player ? m_Player->GetPan() : 0; }
bool CWaveSoundDS::SetFrequency(DWORD hertz) { return m_Player && m_Player->SetFrequency(hertz); }
DWORD CWaveSoundDS::GetFrequency() { return m_Player ? m_Player->GetFrequency() : 0; }
bool CWaveSoundDS::IsPlaying() { return m_Player && m_Player->IsPlaying(); }
bool CWaveSoundDS::IsPause() { return m_Player && m_Player->IsPause(); }
bool CWaveSoundDS::IsLoop() { return m_Player && m_Player->IsLoop(); }
int CWaveSoundDS::GetLength() { return m_Player ? m_Player->GetLength() : 0; }
std::string CWaveSoundDS::GetFileName() { return m_Player ? m_Player->GetFileName() : std::string(); }
bool CWaveSoundDS::Restore() { return m_Player && m_Player->Restore(); }

CWaveSoundDSManager* CWaveSoundDSManager::GetInstance() { return CLazySingleton<CWaveSoundDSManager>::GetInstance(); }

void CWaveSoundDSManager::Add(CWaveSoundDS* sound)
{
    CWaveSoundDSManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    self->m_Entries.push_back(Entry{sound->GetDevice(), sound});
}

void CWaveSoundDSManager::Remove(CWaveSoundDS* sound)
{
    CWaveSoundDSManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (auto it = self->m_Entries.begin(); it != self->m_Entries.end(); ++it) {
        if (it->sound == sound) {
            self->m_Entries.erase(it);
            return;
        }
    }
}

// An entry keeps the device given at registration, so it still matches after _Detach has cleared
// the sound's own pointer. _Detach must leave the list alone, as a removal would invalidate the
// loop.
void CWaveSoundDSManager::CloseAll(CDirectSound* device)
{
    CWaveSoundDSManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (const Entry& entry : self->m_Entries)
        if (entry.device == device) entry.sound->_Detach();
}

// Results are dropped, so a sound that fails does not keep the others from being tried.
void CWaveSoundDSManager::RestoreAll(CDirectSound* device)
{
    CWaveSoundDSManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    for (const Entry& entry : self->m_Entries)
        if (entry.device == device) entry.sound->Restore();
}
