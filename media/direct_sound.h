// One DirectSound device per window, the process-wide list of them, and the holder the game keeps
// for its window's device.
#pragma once

#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/types.h"
#include "runtime/lock.h"

class CDirectSoundPrimaryBuffer;

class CDirectSound {
public:
    // Creates the window's device; with no format the primary buffer takes 44100 Hz, 16 bits, stereo.
    CDirectSound(HWND window, const WAVEFORMATEX* format = nullptr);
    virtual ~CDirectSound();

    HWND GetWindow() const { return m_hWnd; }
    IDirectSound* GetInterface() const { return m_DirectSound; }
    CDirectSoundPrimaryBuffer* GetPrimaryBuffer() const { return m_PrimaryBuffer; }
    bool SetCooperativeLevel(DWORD level);

    static WAVEFORMATEX DefaultFormat();

    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

protected:
    bool _Initialize(const WAVEFORMATEX* format);
    void _Release();

    HWND m_hWnd;
    IDirectSound* m_DirectSound = nullptr;
    CDirectSoundPrimaryBuffer* m_PrimaryBuffer = nullptr;
    bool m_ComInitialized = false;
};

// At most one device per window; a lazily built singleton destroyed at exit.
class CDirectSoundManager {
public:
    // False when the window already has a device or the device cannot be made.
    static bool Initialize(HWND window, const WAVEFORMATEX* format = nullptr);
    static CDirectSound* Find(HWND window);
    // Closes every sound of the window's device, then deletes the device.
    static void Release(HWND window);

    CDirectSoundManager();
    virtual ~CDirectSoundManager();

private:
    static CDirectSoundManager* GetInstance();
    CDirectSound* _Find(HWND window);

    std::vector<CDirectSound*> m_Devices;
    CCriticalSection m_Lock;
};

// Owned by the game-wide object for the life of the game: builds the calling thread's window's
// device and registers itself as that application's sound device.
class CDirectSoundHolder {
public:
    CDirectSoundHolder();
    virtual ~CDirectSoundHolder();

    HWND GetWindow() const { return m_hWnd; }

    CDirectSoundHolder(const CDirectSoundHolder&) = delete;
    CDirectSoundHolder& operator=(const CDirectSoundHolder&) = delete;

private:
    HWND m_hWnd;
};
