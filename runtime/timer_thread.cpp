/*
 * Keeps a list of software timers and fires the due ones from a loop on the object's own thread.
 * Callers and the loop meet on one lock. Removing a timer only marks its entry dead; the entry and
 * its callback are freed at the start or end of a pass, or in the destructor, which keeps the
 * iterator of a running pass valid when a callback removes timers.
 */
#include "runtime/timer_thread.h"

#include <new>

#include "platform/kernel/thread.h"
#include "platform/winmm/winmm.h"

namespace {
// Ids from here on are never handed out; the counter wraps to 1.
constexpr DWORD kFirstReservedId = 0xFFFFFFFE;
}  // namespace

CTimerThread::CTimerThread() : CTimerThread(DeferredStart{})
{
    Start();
    SetPriority(THREAD_PRIORITY_HIGHEST);
}

CTimerThread::CTimerThread(DeferredStart) { m_Timers.clear(); }

CTimerThread::~CTimerThread()
{
    RemoveAllTimers();
    {
        CCriticalLock lock(&m_TimerLock);
        _DeleteRemovedTimers();
    }
    // The lock is released by now: the thread may need it to finish a pass, and joining while
    // holding it would deadlock.
    StopAndWait();
}

DWORD CTimerThread::AddTimer(function_callback* callback, DWORD firstDelay, DWORD interval, DWORD repeatCount)
{
    if (!callback) return 0;
    CCriticalLock lock(&m_TimerLock);
    auto* holder = new (std::nothrow) CCallbackHolder(callback);
    auto* entry = new (std::nothrow) TimerEntry;
    if (!holder || !entry) {
        if (holder)
            holder->Release();
        else
            delete callback;
        delete entry;
        return 0;
    }
    DWORD id = m_IdCounter + 1;
    m_IdCounter = id;
    // The counter starts at 1, so the first timer gets id 2. After 0xFFFFFFFD the next id would be
    // 0xFFFFFFFE and becomes 1 instead, which also keeps 0 free as the failure answer.
    if (id >= kFirstReservedId) m_IdCounter = id = 1;
    *entry = TimerEntry{true, id, holder, firstDelay, interval, repeatCount, timeGetTime(), 0, false, 0};
    m_Timers.push_back(entry);
    return id;
}

void CTimerThread::RemoveTimer(DWORD id)
{
    CCriticalLock lock(&m_TimerLock);
    for (TimerEntry* entry : m_Timers) {
        if (entry->id == id) {
            entry->alive = false;
            return;
        }
    }
}

void CTimerThread::RemoveAllTimers()
{
    CCriticalLock lock(&m_TimerLock);
    for (TimerEntry* entry : m_Timers) entry->alive = false;
}

void CTimerThread::PauseTimer(DWORD id)
{
    CCriticalLock lock(&m_TimerLock);
    for (TimerEntry* entry : m_Timers) {
        if (entry->id == id && !entry->paused) {
            entry->paused = true;
            entry->pauseStart = timeGetTime();
            return;
        }
    }
}

void CTimerThread::ResumeTimer(DWORD id)
{
    CCriticalLock lock(&m_TimerLock);
    for (TimerEntry* entry : m_Timers) {
        if (entry->id == id && entry->paused) {
            entry->paused = false;
            // Shifts lastTime by the length of the pause: last fired at 1000, paused at 1300,
            // resumed at 2000 gives 1700, so the 300 ms already waited still count.
            entry->lastTime += timeGetTime() - entry->pauseStart;
        }
    }
}

void CTimerThread::_DeleteRemovedTimers()
{
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
        TimerEntry* entry = *it;
        if (entry->alive) {
            ++it;
            continue;
        }
        entry->callback->Release();
        delete entry;
        it = m_Timers.erase(it);
    }
}

void CTimerThread::Run()
{
    while (IsRunning()) Sleep(_RunPass());
}

DWORD CTimerThread::_RunPass()
{
    DWORD wait = IdlePassInterval;
    CCriticalLock lock(&m_TimerLock);
    _DeleteRemovedTimers();
    // Callbacks may append timers while this runs; appending leaves the iterator valid and the new
    // timers are visited later in this pass.
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
        TimerEntry& timer = **it;
        if (!timer.alive || timer.paused) continue;  // removed during this pass: never fires again
        const DWORD now = timeGetTime();
        // Unsigned subtraction stays right when timeGetTime wraps past zero.
        const DWORD elapsed = now - timer.lastTime;
        const DWORD period = timer.firedCount == 0 ? timer.firstDelay : timer.interval;
        if (elapsed < period) {
            if (period - elapsed <= wait) wait = BusyPassInterval;
            continue;
        }
        // Set before the call, so the next interval runs from the start of this callback; firings
        // missed through a late pass are not made up.
        timer.lastTime = now;
        timer.callback->Invoke();
        ++timer.firedCount;
        if (timer.repeatCount != 0 && timer.repeatCount == static_cast<DWORD>(timer.firedCount)) {
            RemoveTimer(timer.id);
            continue;
        }
        const DWORD since = timeGetTime() - timer.lastTime;
        // The first test keeps the subtraction from going below zero when the callback outlasted
        // the interval.
        if (since >= timer.interval || timer.interval - since <= IdlePassInterval) wait = BusyPassInterval;
    }
    _DeleteRemovedTimers();
    return wait;
}
