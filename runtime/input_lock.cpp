/*
 * One mode and one amount serve both locks: a time lock compares its stopwatch with the amount, a
 * frame lock counts it down and opens at the CountDown that finds 0.
 */
#include "runtime/input_lock.h"

void CInputLock::LockMs(DWORD milliseconds)
{
    if (milliseconds == 0) {
        m_Mode = 0;
        return;
    }
    m_Mode = 1;
    m_Amount = milliseconds;
    m_Stopwatch.Restart();
}

void CInputLock::LockFrames(DWORD frames)
{
    if (frames == 0) {
        m_Mode = 0;
        return;
    }
    m_Mode = 2;
    m_Amount = frames;
}

void CInputLock::CountDown()
{
    if (m_Mode == 1) {
        if (m_Stopwatch.GetTime() >= m_Amount) m_Mode = 0;
    } else if (m_Mode == 2) {
        if (m_Amount == 0) {
            m_Mode = 0;
        } else {
            --m_Amount;
        }
    }
}
