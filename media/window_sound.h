// The thin sound handles between the game's channel and the device-bound sound: CSound (bound to the
// window of the thread that made it), CLockedSound (every call under one lock, so that the
// application thread and the timer thread can share it) and CWindowSound (finds its window's device
// and builds the device-bound sound in it).
#pragma once

#include <memory>
#include <string>

#include "media/sound.h"
#include "runtime/lock.h"

class CWaveSoundDS;

class CWindowSound : public IRestorableSound {
public:
    explicit CWindowSound(HWND window);
    ~CWindowSound() override;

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

    CWaveSoundDS* GetInner() const { return m_Sound.get(); }

private:
    HWND m_hWnd;
    std::unique_ptr<CWaveSoundDS> m_Sound;
};

class CSound : public ISound {
public:
    // Bound to the calling thread's application window (none when the thread has no application).
    CSound();
    ~CSound() override;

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
    // The window of the next Load; a sound already loaded stays with its window.
    virtual void SetWindow(HWND window);

    bool IsLoaded() const { return m_Sound != nullptr; }
    HWND GetWindow() const { return m_hWnd; }
    CWindowSound* GetInner() const { return m_Sound.get(); }

    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

protected:
    HWND m_hWnd;
    std::unique_ptr<CWindowSound> m_Sound;
};

class CLockedSound : public CSound {
public:
    CLockedSound() = default;
    ~CLockedSound() override;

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
    void SetWindow(HWND window) override;

    // Under the lock, since another thread may be loading.
    bool IsLoaded();

protected:
    CCriticalSection m_Lock;
};
