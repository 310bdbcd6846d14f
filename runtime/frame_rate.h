// The frame-rate governor: keeps the planned start of each frame, sleeps away the rest of a frame
// that finished early, and tells the loop to skip drawing the next frame when frames run late. The
// frame time is kept in 16.16 fixed-point milliseconds and its fraction carried from frame to
// frame, so that whole-millisecond frames average to the exact frame time (16 and 17 ms at 60).
//
// Once per pass of a frame loop: Start before the update, Measure after it, IsSkip to decide on
// drawing, Wait at the end of every pass.
#pragma once

#include "platform/types.h"
#include "runtime/stopwatch.h"

class IFrameRate {
public:
    virtual void Start() = 0;
    virtual DWORD Measure() = 0;
    virtual void Wait() = 0;
    virtual bool IsSkip() = 0;
    virtual void Reset() = 0;
    virtual void SetFPS(DWORD fps) = 0;
    virtual DWORD GetFPS() = 0;
    virtual ~IFrameRate() = default;
};

class CFrameRate : public IFrameRate {
public:
    CFrameRate();  // 60 frames a second
    explicit CFrameRate(DWORD fps);
    ~CFrameRate() override = default;

    void Start() override;
    // The update's time in ms; an update of two frame times or more resets the governor and
    // answers 0, so that frame is drawn and pacing starts afresh.
    DWORD Measure() override;
    void Wait() override;
    bool IsSkip() override { return m_Skip; }
    void Reset() override;
    // A new rate resets; the same rate, and 0 (a rate must be at least 1), change nothing.
    void SetFPS(DWORD fps) override;
    DWORD GetFPS() override { return m_FPS; }

    // A lag of more than this beyond the frame is forgiven.
    static constexpr DWORD ForgivenLag = 250;

    CFrameRate(const CFrameRate&) = delete;
    CFrameRate& operator=(const CFrameRate&) = delete;

protected:
    // The length of this frame in whole ms, advancing the carried fraction.
    DWORD _NextFrameLength();
    // The sleep of a frame that finished early (a test replaces it to follow an injected clock).
    virtual void _Sleep(DWORD milliseconds);

    DWORD m_FPS = 0;
    DWORD m_FrameStart = 0;
    DWORD m_FrameTime = 0;
    DWORD m_Carry = 0;
    bool m_Skip = false;
    CStopwatch m_Stopwatch;
};

// The simpler variant with one skip rule: it never skips for a single late frame, and skips when
// the remaining lag reaches three frame times.
class CFrameRateStrict : public CFrameRate {
public:
    CFrameRateStrict() = default;
    explicit CFrameRateStrict(DWORD fps) : CFrameRate(fps) {}
    void Wait() override;
};
