/*
 * Passes each stopwatch call on to one of two clock-specific implementations, chosen in
 * CStopwatch's constructor. That choice asks CTimerResolution, whose singleton makes the period
 * request when it is first needed and then keeps the outcome unchanged. Every CStopwatch in the
 * process therefore reads the same clock.
 */
#include "runtime/stopwatch.h"

#include <new>

#include "platform/kernel/time.h"
#include "platform/winmm/winmm.h"
#include "runtime/lock.h"

namespace {
// The period is asked for only when the timer can do better than this.
constexpr UINT kCoarsestUsefulPeriod = 8;
}  // namespace

DWORD StopwatchTimeGetTime() { return timeGetTime(); }
DWORD StopwatchGetTickCount() { return GetTickCount(); }

CTimeGetTimeStopwatch::CTimeGetTimeStopwatch() { CTimerResolution::GetInstance(); }

CStopwatch::CStopwatch()
{
    if (CTimerResolution::IsPeriodSet())
        m_Impl = new (std::nothrow) CTimeGetTimeStopwatch;
    else
        m_Impl = new (std::nothrow) CTickCountStopwatch;
}

CStopwatch::~CStopwatch() { delete m_Impl; }

void CStopwatch::Reset()
{
    if (m_Impl) m_Impl->Reset();
}

void CStopwatch::Restart()
{
    if (m_Impl) m_Impl->Restart();
}

void CStopwatch::Stop()
{
    if (m_Impl) m_Impl->Stop();
}

void CStopwatch::Pause()
{
    if (m_Impl) m_Impl->Pause();
}

void CStopwatch::Resume()
{
    if (m_Impl) m_Impl->Resume();
}

DWORD CStopwatch::GetTime() { return m_Impl ? m_Impl->GetTime() : 0; }

void CStopwatch::SetTime(DWORD ms)
{
    if (m_Impl) m_Impl->SetTime(ms);
}

CTimerResolution::CTimerResolution()
{
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) return;
    m_PeriodMin = caps.wPeriodMin;
    m_PeriodMax = caps.wPeriodMax;
    // A finest period of 8 ms or more leaves m_PeriodSet false, so stopwatches read the tick
    // count; a device that offers 1 ms goes on to timeBeginPeriod(1).
    if (m_PeriodMin >= kCoarsestUsefulPeriod) return;
    m_PeriodSet = timeBeginPeriod(m_PeriodMin) == TIMERR_NOERROR;
}

CTimerResolution::~CTimerResolution()
{
    // timeEndPeriod must get the same value as timeBeginPeriod did, so m_PeriodMin has to stay
    // unchanged until here.
    if (m_PeriodSet) timeEndPeriod(m_PeriodMin);
}

CTimerResolution* CTimerResolution::GetInstance() { return CLazySingleton<CTimerResolution>::GetInstance(); }

bool CTimerResolution::IsPeriodSet() { return GetInstance()->m_PeriodSet; }
