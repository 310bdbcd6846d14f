/*
 * Adds timed fades and counted loops to CLockedSound by registering timers whose callbacks run on
 * the timer thread. A start records its tween or loop count under m_FadeLock, adds the timer with
 * the lock released, then hands the id to _AdoptTimer, which compares generation counts to learn
 * whether that activity ended meanwhile. Load, Close, Play, PlayLoop and Stop cancel whatever is
 * running, so a fade has to be started after the play it belongs to. The callbacks call the
 * CLockedSound versions of the sound methods, since the overrides here would cancel the very
 * activity being served.
 */
#include "media/fade_sound.h"

#include <array>
#include <cstdlib>

#include "platform/kernel/log.h"
#include "runtime/app_interfaces.h"
#include "runtime/app_manager.h"
#include "runtime/callback.h"
#include "runtime/timer_thread.h"

namespace {

constexpr int kLevels = 1000;

// Drops the sign and caps at 1000, so a level of -1500 counts as 1000 and the tweens are not asked
// for a time beyond their length.
int Magnitude(int level)
{
    const int m = level < 0 ? -level : level;
    return m > kLevels ? kLevels : m;
}

// Every level's value, for reading a level back from an attenuation or a pan.
struct LevelTables {
    // The reverse lookups take the first entry that reaches their target, so they need this table
    // to run from silence upwards and the pan tables from the centre outwards.
    std::array<LONG, kLevels + 1> volume;
    std::array<LONG, kLevels + 1> panRight;  // pan of level i
    std::array<LONG, kLevels + 1> panLeft;   // pan of level -i
    LevelTables()
    {
        for (int i = 0; i <= kLevels; ++i) {
            volume[i] = CFadeSound::VolumeLevelToAttenuation(i);
            panRight[i] = CFadeSound::PanLevelToPan(i);
            panLeft[i] = CFadeSound::PanLevelToPan(-i);
        }
    }
};

// Built once, at the first call. The CFadeSound constructor makes that call, so the 3003 tween
// evaluations do not fall on a later level query.
const LevelTables& Tables()
{
    static const LevelTables tables;
    return tables;
}

}  // namespace

LONG CFadeSound::VolumeLevelToAttenuation(int level)
{
    CLogTween tween;
    tween.Set(-10000, 0, kLevels);
    tween.SetTime(Magnitude(level));
    return tween.GetValue();
}

// The sign only picks the end of the tween and the magnitude the place on it: level -250 is time
// 250 on the way from 0 to -10000.
LONG CFadeSound::PanLevelToPan(int level)
{
    CLogTween tween;
    tween.Set(0, level < 0 ? -10000 : 10000, -kLevels);
    tween.SetTime(Magnitude(level));
    return tween.GetValue();
}

// Returns the lowest level whose attenuation is at least the given one, so a value between two
// levels goes to the louder. A value above the whole table gives 0.
int CFadeSound::AttenuationToVolumeLevel(LONG attenuation)
{
    const auto& table = Tables().volume;
    for (int i = 0; i <= kLevels; ++i)
        if (table[i] >= attenuation) return i;
    return 0;
}

int CFadeSound::PanToPanLevel(LONG pan)
{
    // The centre is answered here because neither test in the loop accepts a pan of 0. Left pans
    // fall as the level grows, hence the reversed comparison for them.
    if (pan == 0) return 0;
    const LevelTables& tables = Tables();
    for (int i = 0; i <= kLevels; ++i) {
        if (pan < 0 && tables.panLeft[i] <= pan) return -i;
        if (pan > 0 && tables.panRight[i] >= pan) return i;
    }
    return 0;
}

// m_Timer reads m_App, which works because m_App is declared first in the class. Without an
// application the timer stays null: fades are refused and a counted loop plays once.
CFadeSound::CFadeSound() : m_App(CAppManager::GetApp()), m_Timer(m_App ? m_App->GetTimerThread() : nullptr)
{
    Tables();
}

CFadeSound::~CFadeSound()
{
    // The timers hold callbacks bound to this object, so they are removed before its members go.
    Stop();
    CLockedSound::Close();
}

bool CFadeSound::Load(const std::string& file)
{
    Close();
    return CLockedSound::Load(file);
}

void CFadeSound::Close()
{
    Stop();
    CLockedSound::Close();
}

bool CFadeSound::Play(bool loop, int from)
{
    Stop();
    return CLockedSound::Play(loop, from);
}

bool CFadeSound::Stop()
{
    _CancelVolumeFade();
    _CancelPanFade();
    _CancelLoopWatch();
    return CLockedSound::Stop();
}

bool CFadeSound::Pause()
{
    DWORD ids[3] = {};
    {
        // Only the ids are collected under the fade lock. A callback holds the timer thread's lock
        // and then takes this one, so calling the timer thread from here with the lock held could
        // deadlock.
        CCriticalLock lock(&m_FadeLock);
        if (m_VolumeFading) ids[0] = m_VolumeTimer;
        if (m_PanFading) ids[1] = m_PanTimer;
        if (m_LoopWatching) ids[2] = m_LoopTimer;
    }
    if (m_Timer)
        for (DWORD id : ids)
            if (id) m_Timer->PauseTimer(id);
    return CLockedSound::Pause();
}

bool CFadeSound::Replay()
{
    DWORD ids[3] = {};
    {
        CCriticalLock lock(&m_FadeLock);
        if (m_VolumeFading) ids[0] = m_VolumeTimer;
        if (m_PanFading) ids[1] = m_PanTimer;
        if (m_LoopWatching) ids[2] = m_LoopTimer;
    }
    if (m_Timer)
        for (DWORD id : ids)
            if (id) m_Timer->ResumeTimer(id);
    return CLockedSound::Replay();
}

bool CFadeSound::SetVolume(LONG attenuation)
{
    // A running fade would overwrite the new volume at its next tick. If that fade was a FadeOut,
    // cancelling it also stops the sound.
    _CancelVolumeFade();
    return CLockedSound::SetVolume(attenuation);
}

bool CFadeSound::SetPan(LONG pan)
{
    _CancelPanFade();
    return CLockedSound::SetPan(pan);
}

bool CFadeSound::SetVolumeLevel(int level)
{
    _CancelVolumeFade();
    return CLockedSound::SetVolume(VolumeLevelToAttenuation(level));
}

int CFadeSound::GetVolumeLevel() { return AttenuationToVolumeLevel(CLockedSound::GetVolume()); }

bool CFadeSound::SetPanLevel(int level)
{
    _CancelPanFade();
    return CLockedSound::SetPan(PanLevelToPan(level));
}

int CFadeSound::GetPanLevel() { return PanToPanLevel(CLockedSound::GetPan()); }

void CFadeSound::_CancelVolumeFade()
{
    DWORD id = 0;
    bool stop = false;
    {
        CCriticalLock lock(&m_FadeLock);
        if (m_VolumeFading || m_VolumeTimer) ++m_VolumeGeneration;
        m_VolumeFading = false;
        id = m_VolumeTimer;
        m_VolumeTimer = 0;
        stop = m_StopAtFadeEnd;
        // Cleared before Stop is called below, because Stop comes back into this method; the
        // second pass finds false and the recursion ends.
        m_StopAtFadeEnd = false;
    }
    if (id && m_Timer) m_Timer->RemoveTimer(id);
    if (stop) Stop();  // a fade-out cut short still ends the sound
}

void CFadeSound::_CancelPanFade()
{
    DWORD id = 0;
    {
        CCriticalLock lock(&m_FadeLock);
        if (m_PanFading || m_PanTimer) ++m_PanGeneration;
        m_PanFading = false;
        id = m_PanTimer;
        m_PanTimer = 0;
    }
    if (id && m_Timer) m_Timer->RemoveTimer(id);
}

void CFadeSound::_CancelLoopWatch()
{
    DWORD id = 0;
    {
        CCriticalLock lock(&m_FadeLock);
        if (m_LoopWatching || m_LoopTimer) ++m_LoopGeneration;
        m_LoopWatching = false;
        id = m_LoopTimer;
        m_LoopTimer = 0;
    }
    if (id && m_Timer) m_Timer->RemoveTimer(id);
}

// AddTimer returns after the lock was released, so the activity may have ended or been replaced by
// then. The references give the present state and `expected` the one at the start. If a fade began
// as generation 5, was cancelled (6) and another began (7), `running` is true again but 7 is not
// 5, so the old timer is removed.
void CFadeSound::_AdoptTimer(DWORD id, DWORD& slot, const bool& running, const unsigned& generation, unsigned expected)
{
    {
        CCriticalLock lock(&m_FadeLock);
        if (running && generation == expected) {
            slot = id;
            return;
        }
    }
    if (id && m_Timer) m_Timer->RemoveTimer(id);
}

bool CFadeSound::_FadeVolume(int level, int time, bool stopAtEnd)
{
    if (!IsLoaded()) return false;
    if (m_Timer == nullptr) {
        LogDiagnostic("CFadeSound::_FadeVolume() タイマースレッドがありません");
        return false;
    }
    _CancelVolumeFade();
    const int from = GetVolumeLevel();
    unsigned generation = 0;
    {
        CCriticalLock lock(&m_FadeLock);
        // The step count is whole intervals: 1000 ms / 15 gives 66. Without the cast the division
        // would be unsigned and a negative time would become a huge count.
        m_VolumeTween.Set(from, level, time / static_cast<int>(FadeInterval));
        m_StopAtFadeEnd = stopAtEnd;
        m_VolumeFading = true;
        m_VolumeTimer = 0;
        generation = ++m_VolumeGeneration;
    }
    const DWORD id = m_Timer->AddTimer(create_member_function_callback(this, &CFadeSound::_VolumeCallback),
                                       FadeFirstDelay, FadeInterval, 0);
    _AdoptTimer(id, m_VolumeTimer, m_VolumeFading, m_VolumeGeneration, generation);
    return true;
}

bool CFadeSound::FadeVolume(int level, int time) { return _FadeVolume(level, time, false); }

bool CFadeSound::FadeOut(int time) { return _FadeVolume(0, time, true); }

bool CFadeSound::FadeIn(int count, int time, int from)
{
    Stop();
    if (!IsLoaded()) return false;
    // Read before the level drops to 0, as it is the level the fade climbs back to.
    const int level = GetVolumeLevel();
    SetVolumeLevel(0);
    // PlayLoop calls Stop, which cancels volume fades, so the fade can only be started after it.
    const bool played = PlayLoop(count, from);
    return _FadeVolume(level, time, false) && played;
}

bool CFadeSound::FadePan(int level, int time)
{
    if (!IsLoaded()) return false;
    if (m_Timer == nullptr) return false;
    _CancelPanFade();
    const int from = GetPanLevel();
    unsigned generation = 0;
    {
        CCriticalLock lock(&m_FadeLock);
        m_PanTween.Set(from, level, time / static_cast<int>(FadeInterval));
        m_PanFading = true;
        m_PanTimer = 0;
        generation = ++m_PanGeneration;
    }
    const DWORD id = m_Timer->AddTimer(create_member_function_callback(this, &CFadeSound::_PanCallback),
                                       FadeFirstDelay, FadeInterval, 0);
    _AdoptTimer(id, m_PanTimer, m_PanFading, m_PanGeneration, generation);
    return true;
}

// Endless loops use the buffer's own looping. A counted loop plays without looping, and a watch
// restarts the sound each time it is found to have ended.
bool CFadeSound::PlayLoop(int count, int from)
{
    Stop();
    if (!IsLoaded()) return false;
    if (count <= 0) return CLockedSound::Play(true, from);
    if (count == 1 || m_Timer == nullptr) return CLockedSound::Play(false, from);
    _CancelLoopWatch();
    // Played first, so that the watch can never find it not yet started.
    const bool played = CLockedSound::Play(false, from);
    // A sound shorter than 20 ms is watched from the start.
    const int length = GetLength();
    // For 1500 ms the watch first looks at 1480 ms and then at 1 ms intervals, so it does not poll
    // through the whole sound.
    const DWORD delay = length > 20 ? static_cast<DWORD>(length - 20) : 0;
    unsigned generation = 0;
    {
        CCriticalLock lock(&m_FadeLock);
        m_LoopWatching = true;
        m_LoopsLeft = count - 1;
        m_LoopTimer = 0;
        generation = ++m_LoopGeneration;
    }
    const DWORD id = m_Timer->AddTimer(create_member_function_callback(this, &CFadeSound::_LoopCallback), delay, 1, 0);
    _AdoptTimer(id, m_LoopTimer, m_LoopWatching, m_LoopGeneration, generation);
    return played;
}

// The callbacks run on the timer thread, which holds its own lock; they take the fade lock, then
// (inside the sound calls) the handle's.

void CFadeSound::_VolumeCallback()
{
    CCriticalLock lock(&m_FadeLock);
    // A tick may still arrive between a cancel and the removal of its timer; it must not touch the
    // volume any more.
    if (!m_VolumeFading) return;
    CLockedSound::SetVolume(VolumeLevelToAttenuation(m_VolumeTween.GetValue()));
    if (!m_VolumeTween.IsEnd()) {
        m_VolumeTween.Next();
        return;
    }
    m_VolumeFading = false;
    ++m_VolumeGeneration;
    const bool stop = m_StopAtFadeEnd;
    m_StopAtFadeEnd = false;
    const DWORD id = m_VolumeTimer;
    m_VolumeTimer = 0;
    // The id is still 0 if the fade ends before _AdoptTimer has stored it. _AdoptTimer then sees
    // the fade is over and removes the timer itself.
    if (id) m_Timer->RemoveTimer(id);
    // Stop enters the fade lock again on this thread, so the lock has to allow nested entry by its
    // owner.
    if (stop) Stop();
}

void CFadeSound::_PanCallback()
{
    CCriticalLock lock(&m_FadeLock);
    if (!m_PanFading) return;
    CLockedSound::SetPan(PanLevelToPan(m_PanTween.GetValue()));
    if (!m_PanTween.IsEnd()) {
        m_PanTween.Next();
        return;
    }
    m_PanFading = false;
    ++m_PanGeneration;
    const DWORD id = m_PanTimer;
    m_PanTimer = 0;
    if (id) m_Timer->RemoveTimer(id);
}

void CFadeSound::_LoopCallback()
{
    CCriticalLock lock(&m_FadeLock);
    if (!m_LoopWatching || CLockedSound::IsPlaying()) return;
    // Repeats start at 0, whatever position the first play was given.
    CLockedSound::Play(false, 0);
    --m_LoopsLeft;
    const DWORD id = m_LoopTimer;
    m_LoopTimer = 0;
    if (id) m_Timer->RemoveTimer(id);
    // With count 3, two plays are left after the first. The first restart leaves 1 and sets a new
    // timer; the second leaves 0 and ends the watch while the third play runs out.
    if (m_LoopsLeft > 0) {
        const int length = GetLength();
        const DWORD delay = length > 19 ? static_cast<DWORD>(length - 19) : 0;
        // The fade lock is held from the check to this store, so a cancel cannot come between
        // adding the timer and keeping its id.
        m_LoopTimer = m_Timer->AddTimer(create_member_function_callback(this, &CFadeSound::_LoopCallback), delay, 1, 0);
    } else {
        m_LoopWatching = false;
        ++m_LoopGeneration;
    }
}
