// The lock of the mouse and the keyboard: for a number of milliseconds or of frames their queries
// answer nothing, so that a click or a key that ended one screen does not act on the next.
#pragma once

#include "platform/types.h"
#include "runtime/stopwatch.h"

class CInputLock {
public:
    // 0 ends any lock; a new lock replaces the one before.
    void LockMs(DWORD milliseconds);
    void LockFrames(DWORD frames);
    bool IsLocked() const { return m_Mode != 0; }
    // Once per frame, first in the input's Update: a lock of milliseconds ends once they have run;
    // a lock of n frames holds through the next n updates and ends in the update after them.
    void CountDown();

private:
    int m_Mode = 0;  // 0 none, 1 milliseconds, 2 frames
    DWORD m_Amount = 0;
    CStopwatch m_Stopwatch;
};
