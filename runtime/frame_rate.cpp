/*
 * Paces a frame loop against a planned start time, which Wait moves on by whole milliseconds while
 * the 16.16 remainder is carried along.
 */
#include "runtime/frame_rate.h"

#include "platform/kernel/thread.h"
#include "platform/winmm/winmm.h"

namespace {
constexpr DWORD kOneSecondFixed = 65536000;  // 1000 ms in 16.16
}  // namespace

CFrameRate::CFrameRate() : CFrameRate(60) {}

CFrameRate::CFrameRate(DWORD fps)
{
    SetFPS(fps == 0 ? 1 : fps);
    Reset();
}

void CFrameRate::Start() { m_Stopwatch.Restart(); }

DWORD CFrameRate::Measure()
{
    const DWORD t = m_Stopwatch.GetTime();
    // At 60 frames a second the whole part is 16, so an update of 32 ms resets.
    if (t >= 2 * (m_FrameTime >> 16)) {
        Reset();
        return 0;
    }
    return t;
}

void CFrameRate::Reset()
{
    m_Stopwatch.Restart();
    m_FrameStart = timeGetTime();
    m_FrameTime = kOneSecondFixed / m_FPS;
    m_Carry = 0;
    m_Skip = false;
}

void CFrameRate::SetFPS(DWORD fps)
{
    if (fps == 0 || fps == m_FPS) return;
    m_FPS = fps;
    Reset();
}

DWORD CFrameRate::_NextFrameLength()
{
    // At 60, m_FrameTime is 1092266: the first frame gives 16 and carries 43690, the second sums
    // to 1135956 and gives 17.
    const DWORD sum = (m_Carry & 0xFFFF) + m_FrameTime;
    m_Carry = sum;
    return sum >> 16;
}

void CFrameRate::_Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }

void CFrameRate::Wait()
{
    const DWORD now = timeGetTime();
    const DWORD length = _NextFrameLength();
    const DWORD lag = now - m_FrameStart;
    // A planned start still ahead of now would make the unsigned lag huge; the signed difference
    // catches it, also across the timer's wrap-around.
    if (static_cast<LONG>(m_FrameStart - now) > 0 || lag <= length) {
        _Sleep(m_FrameStart + length - now);
        m_FrameStart += length;
        m_Skip = false;
        return;
    }
    // Late by at most one more frame: skip the next drawing and plan the frame after this one
    // (its length is computed again by the next Wait, the carry not being advanced for it).
    const DWORD next = ((m_Carry & 0xFFFF) + m_FrameTime) >> 16;
    if (lag <= length + next) {
        m_Skip = true;
        m_FrameStart += next;
        return;
    }
    // With length 16, a lag of 120 leaves 104: at least 96, so drawing is skipped and the debt is
    // kept. A lag of 300 leaves 284, which is forgiven, and the plan restarts at now.
    DWORD over = lag - length;
    if (over > ForgivenLag) over = 0;
    m_Skip = over >= 6 * length;
    m_FrameStart = now - over;
}

void CFrameRateStrict::Wait()
{
    const DWORD now = timeGetTime();
    const DWORD length = _NextFrameLength();
    const DWORD lag = now - m_FrameStart;
    if (lag < length) {
        _Sleep(length - lag);
        m_FrameStart += length;
        m_Skip = false;
        return;
    }
    DWORD over = lag - length;
    if (over > ForgivenLag) over = 0;
    m_Skip = over >= 3 * length;
    m_FrameStart = now - over;
}
