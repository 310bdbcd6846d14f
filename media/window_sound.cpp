/*
 * Passes sound operations down a chain of owners: CLockedSound takes its lock and runs the CSound
 * code, CSound forwards to a CWindowSound it owns, and that forwards to a CWaveSoundDS built on
 * the window's device. Load builds the chain from the outside in and Close takes it down. In both
 * CSound and CWindowSound a null m_Sound means that nothing is loaded, and the forwarding calls
 * then answer false, 0 or an empty string. Load has to succeed before the other operations have a
 * sound to act on.
 */
#include "media/window_sound.h"

#include "media/direct_sound.h"
#include "media/wave_sound_ds.h"
#include "platform/kernel/log.h"
#include "runtime/app_manager.h"

// ---- CWindowSound ----

CWindowSound::CWindowSound(HWND window) : m_hWnd(window) {}

CWindowSound::~CWindowSound() { Close(); }

// Whatever was loaded goes first, so a failed Load leaves the handle empty rather than holding the
// earlier sound.
bool CWindowSound::Load(const std::string& file)
{
    Close();
    // Looked up on each Load, so a device that appears for the window after this handle was made
    // can still be found.
    CDirectSound* device = CDirectSoundManager::Find(m_hWnd);
    if (device == nullptr) {
        LogDiagnostic("CWindowSound::Load() %s: the window has no sound device", file.c_str());
        return false;
    }
    m_Sound = std::make_unique<CWaveSoundDS>(device);
    if (m_Sound->Load(file)) return true;
    // Dropping the sound that failed to load keeps a non-null m_Sound meaning a loaded one.
    Close();
    return false;
}

void CWindowSound::Close()
{
    if (m_Sound) m_Sound->Close();
    m_Sound.reset();
}

bool CWindowSound::Play(bool loop, int from) { return m_Sound && m_Sound->Play(loop, from); }
bool CWindowSound::Stop() { return m_Sound && m_Sound->Stop(); }
bool CWindowSound::Pause() { return m_Sound && m_Sound->Pause(); }
bool CWindowSound::Replay() { return m_Sound && m_Sound->Replay(); }
bool CWindowSound::SetPosition(int milliseconds) { return m_Sound && m_Sound->SetPosition(milliseconds); }
int CWindowSound::GetPosition() { return m_Sound ? m_Sound->GetPosition() : 0; }
bool CWindowSound::SetVolume(LONG attenuation) { return m_Sound && m_Sound->SetVolume(attenuation); }
LONG CWindowSound::GetVolume() { return m_Sound ? m_Sound->GetVolume() : 0; }
bool CWindowSound::SetPan(LONG pan) { return m_Sound && m_Sound->SetPan(pan); }
LONG CWindowSound::GetPan() { return m_Sound ? m_Sound->GetPan() : 0; }
bool CWindowSound::SetFrequency(DWORD hertz) { return m_Sound && m_Sound->SetFrequency(hertz); }
DWORD CWindowSound::GetFrequency() { return m_Sound ? m_Sound->GetFrequency() : 0; }
bool CWindowSound::IsPlaying() { return m_Sound && m_Sound->IsPlaying(); }
bool CWindowSound::IsPause() { return m_Sound && m_Sound->IsPause(); }
bool CWindowSound::IsLoop() { return m_Sound && m_Sound->IsLoop(); }
int CWindowSound::GetLength() { return m_Sound ? m_Sound->GetLength() : 0; }
std::string CWindowSound::GetFileName() { return m_Sound ? m_Sound->GetFileName() : std::string(); }
bool CWindowSound::Restore() { return m_Sound && m_Sound->Restore(); }

// ---- CSound ----

CSound::CSound() : m_hWnd(CAppManager::GetHWnd()) {}

CSound::~CSound() { CSound::Close(); }

bool CSound::Load(const std::string& file)
{
    // Qualified because this may run inside CLockedSound::Load with m_Lock held; a plain Close()
    // would dispatch to CLockedSound::Close and take the lock again.
    CSound::Close();
    m_Sound = std::make_unique<CWindowSound>(m_hWnd);
    if (m_Sound->Load(file)) return true;
    CSound::Close();
    return false;
}

void CSound::Close()
{
    if (m_Sound) m_Sound->Close();
    m_Sound.reset();
}

bool CSound::Play(bool loop, int from) { return m_Sound && m_Sound->Play(loop, from); }
bool CSound::Stop() { return m_Sound && m_Sound->Stop(); }
bool CSound::Pause() { return m_Sound && m_Sound->Pause(); }
bool CSound::Replay() { return m_Sound && m_Sound->Replay(); }
bool CSound::SetPosition(int milliseconds) { return m_Sound && m_Sound->SetPosition(milliseconds); }
int CSound::GetPosition() { return m_Sound ? m_Sound->GetPosition() : 0; }
bool CSound::SetVolume(LONG attenuation) { return m_Sound && m_Sound->SetVolume(attenuation); }
LONG CSound::GetVolume() { return m_Sound ? m_Sound->GetVolume() : 0; }
bool CSound::SetPan(LONG pan) { return m_Sound && m_Sound->SetPan(pan); }
LONG CSound::GetPan() { return m_Sound ? m_Sound->GetPan() : 0; }
bool CSound::SetFrequency(DWORD hertz) { return m_Sound && m_Sound->SetFrequency(hertz); }
DWORD CSound::GetFrequency() { return m_Sound ? m_Sound->GetFrequency() : 0; }
bool CSound::IsPlaying() { return m_Sound && m_Sound->IsPlaying(); }
bool CSound::IsPause() { return m_Sound && m_Sound->IsPause(); }
bool CSound::IsLoop() { return m_Sound && m_Sound->IsLoop(); }
int CSound::GetLength() { return m_Sound ? m_Sound->GetLength() : 0; }
std::string CSound::GetFileName() { return m_Sound ? m_Sound->GetFileName() : std::string(); }
void CSound::SetWindow(HWND window) { m_hWnd = window; }

// ---- CLockedSound ----
// Each call runs the CSound operation itself (never a virtual of this object), so that no lock of a
// derived class is taken while this one is held.

CLockedSound::~CLockedSound()
{
    // The sound is closed under the lock while m_Lock still exists; ~CSound runs Close again after
    // that member is gone and finds m_Sound null.
    CCriticalLock lock(&m_Lock);
    CSound::Close();
}

bool CLockedSound::Load(const std::string& file)
{
    // Held for the whole replacement, so a locked call from another thread waits until the load
    // has finished or failed and doesn't meet the gap between the old sound and the new.
    CCriticalLock lock(&m_Lock);
    return CSound::Load(file);
}

void CLockedSound::Close()
{
    CCriticalLock lock(&m_Lock);
    CSound::Close();
}

bool CLockedSound::Play(bool loop, int from)
{
    // CSound::Play tests m_Sound and then uses it; the lock keeps a Close on another thread from
    // resetting it between the two steps.
    CCriticalLock lock(&m_Lock);
    return CSound::Play(loop, from);
}

bool CLockedSound::Stop()
{
    CCriticalLock lock(&m_Lock);
    return CSound::Stop();
}

bool CLockedSound::Pause()
{
    CCriticalLock lock(&m_Lock);
    return CSound::Pause();
}

bool CLockedSound::Replay()
{
    CCriticalLock lock(&m_Lock);
    return CSound::Replay();
}

bool CLockedSound::SetPosition(int milliseconds)
{
    CCriticalLock lock(&m_Lock);
    return CSound::SetPosition(milliseconds);
}

int CLockedSound::GetPosition()
{
    CCriticalLock lock(&m_Lock);
    return CSound::GetPosition();
}

bool CLockedSound::SetVolume(LONG attenuation)
{
    CCriticalLock lock(&m_Lock);
    return CSound::SetVolume(attenuation);
}

LONG CLockedSound::GetVolume()
{
    CCriticalLock lock(&m_Lock);
    return CSound::GetVolume();
}

bool CLockedSound::SetPan(LONG pan)
{
    CCriticalLock lock(&m_Lock);
    return CSound::SetPan(pan);
}

LONG CLockedSound::GetPan()
{
    CCriticalLock lock(&m_Lock);
    return CSound::GetPan();
}

bool CLockedSound::SetFrequency(DWORD hertz)
{
    CCriticalLock lock(&m_Lock);
    return CSound::SetFrequency(hertz);
}

DWORD CLockedSound::GetFrequency()
{
    CCriticalLock lock(&m_Lock);
    return CSound::GetFrequency();
}

bool CLockedSound::IsPlaying()
{
    CCriticalLock lock(&m_Lock);
    return CSound::IsPlaying();
}

bool CLockedSound::IsPause()
{
    CCriticalLock lock(&m_Lock);
    return CSound::IsPause();
}

bool CLockedSound::IsLoop()
{
    CCriticalLock lock(&m_Lock);
    return CSound::IsLoop();
}

int CLockedSound::GetLength()
{
    CCriticalLock lock(&m_Lock);
    return CSound::GetLength();
}

std::string CLockedSound::GetFileName()
{
    // The returned string is built before the lock is released, since locals are destroyed after
    // the return value is made.
    CCriticalLock lock(&m_Lock);
    return CSound::GetFileName();
}

// Hides the CSound version, which isn't virtual, so the lock is taken only when the call is made
// through the CLockedSound type.
bool CLockedSound::IsLoaded()
{
    CCriticalLock lock(&m_Lock);
    return CSound::IsLoaded();
}


void CLockedSound::SetWindow(HWND window)
{
    // Load reads m_hWnd under the same lock, so a change falls either before or after a load, not
    // during it.
    CCriticalLock lock(&m_Lock);
    CSound::SetWindow(window);
}
