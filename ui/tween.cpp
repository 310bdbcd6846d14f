/*
 * Moves an integer from a start to an end value in a number of steps along a linear, quadratic,
 * sine or logarithmic curve. Set stores the range and goes back to time 0; each change of time
 * then recomputes the value, asking the virtual Curve only between the two ends.
 */
#include "ui/tween.h"

#include <cmath>
#include <cstdlib>

void CTween::Set(int start, int end, int steps)
{
    m_Start = start;
    m_End = end;
    m_Steps = steps == 0 ? 1 : steps;
    SetTime(0);
}

void CTween::Next()
{
    if (m_Time == m_Steps) return;
    ++m_Time;
    _Recompute();
}

void CTween::Prev()
{
    if (m_Time == 0) return;
    --m_Time;
    _Recompute();
}

void CTween::SetTime(int t)
{
    // A negative time counts by its size, so -3 means 3; times past the end are then cut to
    // m_Steps.
    m_Time = t < 0 ? -t : t;
    _Recompute();
}

int CTween::Curve(int t) { return t; }

void CTween::_Recompute()
{
    if (m_Time < 0) m_Time = 0;
    if (m_Time > m_Steps) m_Time = m_Steps;
    // The ends bypass Curve, so rounding in a curve cannot make the tween miss its exact start or
    // end.
    if (m_Time == 0)
        m_Value = m_Start;
    else if (m_Time == m_Steps)
        m_Value = m_End;
    else
        m_Value = Curve(m_Time);
}

void CLinearTween::Set(int start, int end, int steps)
{
    CTween::Set(start, end, steps < 0 ? -steps : (steps == 0 ? 1 : steps));
}

int CLinearTween::Curve(int t)
{
    // 64-bit so that wide ranges cannot overflow; equal to the 32-bit result wherever that fits.
    return static_cast<int>(m_Start + static_cast<long long>(m_End - m_Start) * t / m_Steps);
}

namespace {
// A count of 0 becomes 1; a negative one asks for the mirrored curve and is stored positive.
int StepCount(int steps, bool& mirrored)
{
    mirrored = steps < 0;
    if (steps == 0) return 1;
    return steps < 0 ? -steps : steps;
}
}  // namespace

void CQuadTween::Set(int start, int end, int steps)
{
    const int n = StepCount(steps, m_Mirrored);
    const int square = n * n;
    m_Base = m_Mirrored ? end : start;
    m_Factor = m_Mirrored ? static_cast<double>(start - end) / square : static_cast<double>(end - start) / square;
    CTween::Set(start, end, n);
}

int CQuadTween::Curve(int t)
{
    // From 0 to 100 in 10 steps, time 5 gives 25; with -10 steps the curve runs backwards from the
    // end and gives 75.
    const int u = m_Mirrored ? m_Steps - t : t;
    return static_cast<int>(u * u * m_Factor + m_Base);
}

void CSineTween::Set(int start, int end, int steps)
{
    const int n = StepCount(steps, m_Mirrored);
    CTween::Set(start, end, n);
}

int CSineTween::Curve(int t)
{
    const int u = m_Mirrored ? m_Steps - t : t;
    // A quarter of a sine wave: halfway from 0 to 100 is 70, or 29 when mirrored.
    const double x = std::sin(u * 90.0 / m_Steps * 0.017453292519943295);
    if (m_Mirrored) return static_cast<int>(x * (m_Start - m_End) + m_End);
    return static_cast<int>(x * (m_End - m_Start) + m_Start);
}

void CLogTween::Set(int start, int end, int steps)
{
    const int n = StepCount(steps, m_Mirrored);
    m_Base = m_Mirrored ? end : start;
    const double span = m_Mirrored ? static_cast<double>(start - end) : static_cast<double>(end - start);
    // Scaled so that u = 0 adds nothing and u = n adds the whole span. From 0 to 100 in 7 steps,
    // time 1 gives 33.
    m_Factor = span / std::log(n + 1.0);
    CTween::Set(start, end, n);
}

int CLogTween::Curve(int t)
{
    const int u = m_Mirrored ? m_Steps - t : t;
    return static_cast<int>(std::log(u + 1.0) * m_Factor + m_Base);
}
