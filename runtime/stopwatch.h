// Millisecond stopwatches, and the process-wide choice of the clock they read: the multimedia clock
// when a fine timer period could be begun, else the system tick count. All arithmetic is unsigned
// 32-bit, so intervals across the wrap of the millisecond counter measure correctly.
#pragma once

#include "platform/types.h"

class IStopwatch {
public:
    virtual void Reset() = 0;             // stopped at 0
    virtual void Restart() = 0;           // running from 0
    virtual void Stop() = 0;              // folds the running interval into the total and stops
    virtual void Pause() = 0;             // the same as Stop
    virtual void Resume() = 0;            // a new interval starts now
    virtual DWORD GetTime() = 0;          // Pause, then Resume; answers the total
    virtual void SetTime(DWORD ms) = 0;   // running from ms
    virtual ~IStopwatch() = default;
};

// The two clocks' stopwatches; only CStopwatch uses them. While not running start is 0, so Stop,
// Pause and GetTime on a stopwatch that is not running add the raw clock reading to the total (the
// frame statistics' first reading relies on nothing else).
template <DWORD (*Now)()>
class CClockStopwatch : public IStopwatch {
public:
    void Reset() override { m_Total = m_Start = 0; }
    void Restart() override
    {
        m_Total = 0;
        m_Start = Now();
    }
    void Stop() override
    {
        m_Total += Now() - m_Start;
        m_Start = 0;
    }
    void Pause() override { Stop(); }
    void Resume() override { m_Start = Now(); }
    DWORD GetTime() override
    {
        Pause();
        Resume();
        return m_Total;
    }
    void SetTime(DWORD ms) override
    {
        m_Total = ms;
        m_Start = Now();
    }

private:
    DWORD m_Total = 0;
    DWORD m_Start = 0;
};

DWORD StopwatchTimeGetTime();
DWORD StopwatchGetTickCount();

class CTimeGetTimeStopwatch : public CClockStopwatch<&StopwatchTimeGetTime> {
public:
    CTimeGetTimeStopwatch();  // makes sure the period request was made before this clock is read
};

class CTickCountStopwatch : public CClockStopwatch<&StopwatchGetTickCount> {
};

// The stopwatch every user embeds: reads the clock the process chose. Without an implementation
// (out of memory) every operation does nothing and GetTime answers 0.
class CStopwatch : public IStopwatch {
public:
    CStopwatch();
    ~CStopwatch() override;
    void Reset() override;
    void Restart() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    DWORD GetTime() override;
    void SetTime(DWORD ms) override;

    CStopwatch(const CStopwatch&) = delete;
    CStopwatch& operator=(const CStopwatch&) = delete;

private:
    IStopwatch* m_Impl = nullptr;
};

// Asks once per process for the finest multimedia timer period (when it is below 8 ms) and ends it at
// exit.
class CTimerResolution {
public:
    CTimerResolution();
    virtual ~CTimerResolution();

    static CTimerResolution* GetInstance();
    static bool IsPeriodSet();

    CTimerResolution(const CTimerResolution&) = delete;
    CTimerResolution& operator=(const CTimerResolution&) = delete;

private:
    bool m_PeriodSet = false;
    UINT m_PeriodMin = 0;
    UINT m_PeriodMax = 0;
};
