// The game's sound channel: an ISound with volume levels 0 to 1000 and pan levels -1000 to 1000,
// timed volume and pan fades, fade-in and fade-out, and counted loops. Fades and loop watches run as
// callbacks on the timer thread of the application that built the channel.
#pragma once

#include "media/window_sound.h"
#include "ui/tween.h"

class IApp;
class ITimerThread;

class CFadeSound : public CLockedSound {
public:
    CFadeSound();
    ~CFadeSound() override;

    bool Load(const std::string& file) override;
    void Close() override;
    bool Play(bool loop, int from) override;
    bool Stop() override;
    bool Pause() override;
    bool Replay() override;
    bool SetVolume(LONG attenuation) override;
    bool SetPan(LONG pan) override;

    // count 0 (or below): loop without end; 1: once; n: n plays in all, the first from `from`.
    virtual bool PlayLoop(int count, int from);
    virtual bool FadeIn(int count, int time, int from);
    // Fades to level 0 and stops the sound at the end.
    virtual bool FadeOut(int time);
    virtual bool FadeVolume(int level, int time);
    virtual bool FadePan(int level, int time);
    virtual bool SetVolumeLevel(int level);
    virtual int GetVolumeLevel();
    virtual bool SetPanLevel(int level);
    virtual int GetPanLevel();

    // The level maps: volume level to attenuation and back, pan level to pan and back.
    static LONG VolumeLevelToAttenuation(int level);
    static int AttenuationToVolumeLevel(LONG attenuation);
    static LONG PanLevelToPan(int level);
    static int PanToPanLevel(LONG pan);

    static constexpr DWORD FadeFirstDelay = 10;
    static constexpr DWORD FadeInterval = 15;

private:
    bool _FadeVolume(int level, int time, bool stopAtEnd);
    void _CancelVolumeFade();
    void _CancelPanFade();
    void _CancelLoopWatch();
    void _VolumeCallback();
    void _PanCallback();
    void _LoopCallback();
    // Stores a new timer's id unless the fade or watch it belongs to was cancelled meanwhile, in
    // which case the timer is removed again.
    void _AdoptTimer(DWORD id, DWORD& slot, const bool& running, const unsigned& generation, unsigned expected);

    bool m_VolumeFading = false;
    bool m_PanFading = false;
    bool m_LoopWatching = false;
    DWORD m_VolumeTimer = 0;
    DWORD m_PanTimer = 0;
    DWORD m_LoopTimer = 0;
    CLinearTween m_VolumeTween;
    CLinearTween m_PanTween;
    bool m_StopAtFadeEnd = false;
    int m_LoopsLeft = 0;
    IApp* m_App;            // the application of the constructing thread
    ITimerThread* m_Timer;  // its timer thread, which runs every callback
    // Guards the fade and loop state above. Taken before the handle's lock, and never held while this
    // thread calls into the timer thread from outside a timer callback.
    CCriticalSection m_FadeLock;
    unsigned m_VolumeGeneration = 0;
    unsigned m_PanGeneration = 0;
    unsigned m_LoopGeneration = 0;
};
