// Tweens: integer counters that a frame-driven owner steps once a frame from a start value to an end
// value over a number of steps, along a curve. The counter t runs from 0 to the step count; the value
// is exactly the start at t = 0 and exactly the end at the last step. A negative step count gives a
// curve's mirrored form (ease-in becomes ease-out and the reverse).
#pragma once

class ITween {
public:
    virtual void Set(int start, int end, int steps) = 0;
    virtual int GetValue() = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual void SetTime(int t) = 0;
    virtual int GetTime() = 0;
    virtual bool IsStart() = 0;
    virtual bool IsEnd() = 0;
    virtual int GetStart() = 0;
    virtual int GetEnd() = 0;
    virtual int GetSteps() = 0;
    virtual ~ITween() = default;
};

// The base: its curve is t itself. Only used as a base of the curves below.
class CTween : public ITween {
public:
    void Set(int start, int end, int steps) override;
    int GetValue() override { return m_Value; }
    void Next() override;
    void Prev() override;
    void SetTime(int t) override;
    int GetTime() override { return m_Time; }
    bool IsStart() override { return m_Time == 0; }
    bool IsEnd() override { return m_Time == m_Steps; }
    int GetStart() override { return m_Start; }
    int GetEnd() override { return m_End; }
    int GetSteps() override { return m_Steps; }

protected:
    // The value at a t strictly between 0 and the step count.
    virtual int Curve(int t);
    void _Recompute();

    int m_Start = 0;
    int m_End = 0;
    int m_Time = 0;
    int m_Steps = 0;
    int m_Value = 0;
};

// A straight line; a negative step count counts as positive.
class CLinearTween : public CTween {
public:
    void Set(int start, int end, int steps) override;

protected:
    int Curve(int t) override;
};

// The square of t: ease-in, or ease-out when mirrored.
class CQuadTween : public CTween {
public:
    void Set(int start, int end, int steps) override;

protected:
    int Curve(int t) override;

    double m_Factor = 0.0;
    int m_Base = 0;
    bool m_Mirrored = false;
};

// A quarter sine wave: ease-out, or ease-in when mirrored.
class CSineTween : public CTween {
public:
    void Set(int start, int end, int steps) override;

protected:
    int Curve(int t) override;

    bool m_Mirrored = false;
};

// The natural logarithm of t + 1: decelerating into the end, or accelerating from the start when
// mirrored.
class CLogTween : public CTween {
public:
    void Set(int start, int end, int steps) override;

protected:
    int Curve(int t) override;

    double m_Factor = 0.0;
    int m_Base = 0;
    bool m_Mirrored = false;
};
