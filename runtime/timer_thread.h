// Software timers on a thread of their own at the highest priority. Each timer calls its callback
// after a first delay and then every interval, a given number of times (0: until removed). Callbacks
// run on the timer thread with the timer lock held; since it is re-entrant they may add, remove, pause
// and resume timers, their own included. Once RemoveTimer has returned, that timer never fires again.
#pragma once

#include <list>

#include "platform/types.h"
#include "runtime/callback.h"
#include "runtime/lock.h"
#include "runtime/thread.h"

class ITimerThread {
public:
    // Takes ownership of the callback; answers the timer's id, or 0 (nothing added) for a null callback.
    virtual DWORD AddTimer(function_callback* callback, DWORD firstDelay, DWORD interval, DWORD repeatCount) = 0;
    virtual void RemoveTimer(DWORD id) = 0;
    virtual void RemoveAllTimers() = 0;
    virtual void PauseTimer(DWORD id) = 0;
    // The time spent paused does not count towards the next firing.
    virtual void ResumeTimer(DWORD id) = 0;
    virtual ~ITimerThread() = default;
};

class CTimerThread : public ITimerThread, public CThread {
public:
    // Starts the thread at once.
    CTimerThread();
    // Deletes every timer and its callback, then stops and joins the thread.
    ~CTimerThread() override;

    DWORD AddTimer(function_callback* callback, DWORD firstDelay, DWORD interval, DWORD repeatCount) override;
    void RemoveTimer(DWORD id) override;
    void RemoveAllTimers() override;
    void PauseTimer(DWORD id) override;
    void ResumeTimer(DWORD id) override;

    // The timer loop: a pass over every timer, then a sleep of 50 ms, or 1 ms while a timer is due soon.
    void Run() override;

    static constexpr DWORD IdlePassInterval = 50;
    static constexpr DWORD BusyPassInterval = 1;

protected:
    // For a class derived from this one: the thread is not started here. The derived constructor
    // calls Start once the object is whole, and its destructor StopAndWait, so that the thread never
    // calls into an object that is being built or torn down.
    struct DeferredStart {};
    explicit CTimerThread(DeferredStart);

    struct TimerEntry {
        bool alive;
        DWORD id;
        CCallbackHolder* callback;
        DWORD firstDelay;
        DWORD interval;
        DWORD repeatCount;
        DWORD lastTime;
        int firedCount;
        bool paused;
        DWORD pauseStart;
    };

    // Deletes the entries no longer alive, with their callbacks. Timer lock held.
    void _DeleteRemovedTimers();
    // One pass over every timer under the timer lock; answers how long to sleep before the next.
    DWORD _RunPass();

    std::list<TimerEntry*> m_Timers;
    DWORD m_IdCounter = 1;  // the last id handed out
    CCriticalSection m_TimerLock;
};
