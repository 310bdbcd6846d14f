/*
 * Makes DirectSound devices through COM and keeps at most one per window. A device tries the
 * priority level with a primary buffer in the wanted format and settles for the normal level when
 * either fails. The manager's static functions reach its single instance and guard the device list
 * with its lock. The holder ties the application window's device to its own lifetime: it creates
 * the device before registering itself with the application, and undoes the two in the opposite
 * order.
 */
#include "media/direct_sound.h"

#include <algorithm>

#include "media/sound_buffer.h"
#include "media/wave_sound_ds.h"
#include "platform/com/com.h"
#include "platform/kernel/log.h"
#include "runtime/app_manager.h"
#include "runtime/com_apartment.h"

// The last two fields follow from the others and must change with them: 2 channels of 16 bits make
// 4 bytes a block, and 44100 blocks a second make 176400 bytes.
WAVEFORMATEX CDirectSound::DefaultFormat()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    return format;
}

// The result of _Initialize is not kept; the manager learns of a failure by finding GetInterface
// null.
CDirectSound::CDirectSound(HWND window, const WAVEFORMATEX* format) : m_hWnd(window) { _Initialize(format); }

CDirectSound::~CDirectSound() { _Release(); }

bool CDirectSound::SetCooperativeLevel(DWORD level)
{
    return m_DirectSound != nullptr && SUCCEEDED(m_DirectSound->SetCooperativeLevel(m_hWnd, level));
}

bool CDirectSound::_Initialize(const WAVEFORMATEX* format)
{
    if (!ComInitialize()) return false;
    m_ComInitialized = true;
    if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                                reinterpret_cast<void**>(&m_DirectSound)))) {
        LogDiagnostic("CDirectSound::_Initialize() CoCreateInstanceに失敗しました");
        m_DirectSound = nullptr;
        ComUninitialize();
        m_ComInitialized = false;
        return false;
    }
    // An object made with CoCreateInstance must be initialized before its other methods work; null
    // selects the default device.
    if (FAILED(m_DirectSound->Initialize(nullptr))) {
        LogDiagnostic("CDirectSound::_Initialize() Initializeに失敗しました");
        m_DirectSound->Release();
        m_DirectSound = nullptr;
        ComUninitialize();
        m_ComInitialized = false;
        return false;
    }
    // DirectSound lets the primary buffer's format be set only at priority level or above, so the
    // level comes first.
    if (SetCooperativeLevel(DSSCL_PRIORITY)) {
        const WAVEFORMATEX fallback = DefaultFormat();
        m_PrimaryBuffer = new CDirectSoundPrimaryBuffer(this);
        if (m_PrimaryBuffer->Create(format ? format : &fallback, 0)) return true;
        LogDiagnostic("CDirectSound::_Initialize() PrimaryBuffer作成に失敗しました");
        delete m_PrimaryBuffer;
        m_PrimaryBuffer = nullptr;
    } else {
        LogDiagnostic("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_PRIORITY)に失敗しました");
    }
    // Reached when the priority level or the primary buffer failed; success here leaves a usable
    // device with m_PrimaryBuffer null.
    if (SetCooperativeLevel(DSSCL_NORMAL)) return true;
    LogDiagnostic("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_NORMAL)に失敗しました");
    _Release();
    return false;
}

// The buffer goes before the device it was made from, and COM is closed last. Each step clears its
// member, so a second call does nothing.
void CDirectSound::_Release()
{
    delete m_PrimaryBuffer;
    m_PrimaryBuffer = nullptr;
    if (m_DirectSound) {
        SetCooperativeLevel(DSSCL_NORMAL);
        m_DirectSound->Release();
        m_DirectSound = nullptr;
    }
    if (m_ComInitialized) {
        ComUninitialize();
        m_ComInitialized = false;
    }
}

CDirectSoundManager::CDirectSoundManager()
{
    // The layer's DirectSound class is made through COM, like the system's own device.
    platform::RegisterDirectSound();
}

CDirectSoundManager::~CDirectSoundManager()
{
    CCriticalLock lock(&m_Lock);
    if (!m_Devices.empty()) LogDiagnostic("CDirectSoundManager::~CDirectSoundManager() DirectSoundが解放されずにいるものがあります");
    for (CDirectSound* device : m_Devices) delete device;
    m_Devices.clear();
}

CDirectSoundManager* CDirectSoundManager::GetInstance() { return CLazySingleton<CDirectSoundManager>::GetInstance(); }

// Takes no lock itself; callers hold m_Lock.
CDirectSound* CDirectSoundManager::_Find(HWND window)
{
    for (CDirectSound* device : m_Devices)
        if (device->GetWindow() == window) return device;
    return nullptr;
}

bool CDirectSoundManager::Initialize(HWND window, const WAVEFORMATEX* format)
{
    CDirectSoundManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    if (self->_Find(window)) {
        LogDiagnostic("CDirectSoundManager::Initialize() hWndにDirectSoundが複数作成されようとしました");
        return false;
    }
    // The lock stays held while the device is made, so two threads cannot both find the window
    // free and add a device.
    auto* device = new CDirectSound(window, format);
    if (device->GetInterface() == nullptr) {
        delete device;
        return false;
    }
    self->m_Devices.push_back(device);
    return true;
}

// The lock ends with the call, so the pointer is good only until Release is called for that
// window.
CDirectSound* CDirectSoundManager::Find(HWND window)
{
    CDirectSoundManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    return self->_Find(window);
}

void CDirectSoundManager::Release(HWND window)
{
    CDirectSoundManager* self = GetInstance();
    CCriticalLock lock(&self->m_Lock);
    CDirectSound* device = self->_Find(window);
    if (device == nullptr) return;
    // The sounds on this device are closed while it still exists.
    CWaveSoundDSManager::CloseAll(device);
    self->m_Devices.erase(std::find(self->m_Devices.begin(), self->m_Devices.end(), device));
    delete device;
}

CDirectSoundHolder::CDirectSoundHolder() : m_hWnd(CAppManager::GetHWnd())
{
    CDirectSoundManager::Initialize(m_hWnd);  // without a device the game runs silent
    CAppManager::SetSoundDevice(this);
}

CDirectSoundHolder::~CDirectSoundHolder()
{
    CAppManager::RemoveSoundDevice(this);
    CDirectSoundManager::Release(m_hWnd);
}
