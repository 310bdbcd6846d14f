/*
 * Pins down how the four tweens move an integer from a start to an end: the value at each step,
 * the way back, the exact ends and a restart. Tests build a curve through Make or directly, call
 * Set, and then move it with Next, Prev or SetTime. The size of the step count is the number of
 * steps; its sign picks the bend, so a negative count reverses the easing of Quad, Sine and Log
 * and leaves Linear as it is.
 */
#include "ui/tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

enum class Curve { Linear, Quad, Sine, Log };

std::unique_ptr<ITween> Make(Curve curve)
{
    switch (curve) {
    case Curve::Linear: return std::make_unique<CLinearTween>();
    case Curve::Quad: return std::make_unique<CQuadTween>();
    case Curve::Sine: return std::make_unique<CSineTween>();
    case Curve::Log: return std::make_unique<CLogTween>();
    }
    // Reached only by a value outside the enum. Callers use the result unchecked, so a new curve
    // needs a case here and a name in the table test's name generator.
    return nullptr;
}

// Every value from t = 0 to the end, stepping with Next.
std::vector<int> Values(ITween& tween)
{
    std::vector<int> values{tween.GetValue()};
    while (!tween.IsEnd()) {
        tween.Next();
        values.push_back(tween.GetValue());
    }
    return values;
}

// values holds one more number than the magnitude of steps, since time 0 counts too: 12 steps give
// 13 values.
struct CurveCase {
    Curve curve;
    int start, end, steps;
    std::vector<int> values;
};

class TweenCurves : public testing::TestWithParam<CurveCase> {};

TEST_P(TweenCurves, GiveTheirValuesFromStartToEnd)
{
    const CurveCase& c = GetParam();
    auto tween = Make(c.curve);
    tween->Set(c.start, c.end, c.steps);
    EXPECT_EQ(Values(*tween), c.values);
    // Running backwards gives the same values in reverse.
    std::vector<int> back{tween->GetValue()};
    // Values has left the tween at its end, so this walk starts there and must not be moved ahead
    // of it.
    while (!tween->IsStart()) {
        tween->Prev();
        back.insert(back.begin(), tween->GetValue());
    }
    EXPECT_EQ(back, c.values);
}

// The tables fix the rounding: the fraction is cut from the change, not from the value. From 100
// to 0 in 3 steps the first change is -33.3, cut to -33, which gives 67 and not 66.
INSTANTIATE_TEST_SUITE_P(
    Tables, TweenCurves,
    testing::Values(
        CurveCase{Curve::Linear, 0, 1024, 12, {0, 85, 170, 256, 341, 426, 512, 597, 682, 768, 853, 938, 1024}},
        CurveCase{Curve::Linear, 100, 0, 3, {100, 67, 34, 0}},
        CurveCase{Curve::Linear, 100, 0, -3, {100, 67, 34, 0}},
        CurveCase{Curve::Quad, 0, 100, 10, {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100}},
        CurveCase{Curve::Quad, 0, 8, -10, {0, 1, 2, 4, 5, 6, 6, 7, 7, 7, 8}},
        CurveCase{Curve::Sine, 0, 100, 10, {0, 15, 30, 45, 58, 70, 80, 89, 95, 98, 100}},
        CurveCase{Curve::Sine, 0, 100, -10, {0, 1, 4, 10, 19, 29, 41, 54, 69, 84, 100}},
        CurveCase{Curve::Log, 0, 100, 10, {0, 28, 45, 57, 67, 74, 81, 86, 91, 96, 100}},
        CurveCase{Curve::Log, 0, 100, -10, {0, 3, 8, 13, 18, 25, 32, 42, 54, 71, 100}}),
    [](const testing::TestParamInfo<CurveCase>& info) {
        const CurveCase& c = info.param;
        const char* curve = c.curve == Curve::Linear ? "Linear" : c.curve == Curve::Quad ? "Quad" : c.curve == Curve::Sine ? "Sine" : "Log";
        // GoogleTest wants unique names without a '-', so the sign becomes a word:
        // LinearMinus3StepsFrom100To0 stands beside Linear3StepsFrom100To0. Start and end are
        // printed as they are and must not be negative.
        return std::string(curve) + (c.steps < 0 ? "Minus" : "") +
               std::to_string(c.steps < 0 ? -c.steps : c.steps) + "StepsFrom" + std::to_string(c.start) + "To" +
               std::to_string(c.end);
    });

TEST(Tween, ZeroStepsBehaveAsOneStepForEveryCurve)
{
    for (Curve curve : {Curve::Linear, Curve::Quad, Curve::Sine, Curve::Log}) {
        auto tween = Make(curve);
        tween->Set(7, -3, 0);
        EXPECT_EQ(tween->GetSteps(), 1);
        EXPECT_EQ(tween->GetValue(), 7);
        tween->Next();
        EXPECT_EQ(tween->GetValue(), -3);
        EXPECT_TRUE(tween->IsEnd());
    }
}

TEST(Tween, StepsStopAtBothEndsAndSetTimeTakesTheMagnitudeClamped)
{
    CQuadTween tween;
    tween.Set(0, 8, -10);
    EXPECT_EQ(tween.GetSteps(), 10);
    tween.Prev();  // at the start: nothing
    EXPECT_EQ(tween.GetTime(), 0);
    EXPECT_EQ(tween.GetValue(), 0);

    // Time 3 of 10 on the reversed square is 8 * (1 - 0.7 * 0.7) = 4.08, cut to 4.
    tween.SetTime(-3);
    EXPECT_EQ(tween.GetTime(), 3);
    EXPECT_EQ(tween.GetValue(), 4);
    tween.SetTime(25);
    EXPECT_EQ(tween.GetTime(), 10);
    EXPECT_EQ(tween.GetValue(), 8);
    tween.Next();  // at the end: nothing
    EXPECT_EQ(tween.GetTime(), 10);
    EXPECT_EQ(tween.GetStart(), 0);
    EXPECT_EQ(tween.GetEnd(), 8);
}

TEST(Tween, EndsAreExactWhereTheCurveWouldRoundAway)
{
    // ln, sine and squares of these spans do not land on the ends by themselves.
    for (Curve curve : {Curve::Quad, Curve::Sine, Curve::Log}) {
        for (int steps : {7, -7, 1000, -1000}) {
            auto tween = Make(curve);
            tween->Set(-10000, 3, steps);
            EXPECT_EQ(tween->GetValue(), -10000);
            tween->SetTime(steps);
            EXPECT_EQ(tween->GetValue(), 3);
        }
    }
}

TEST(Tween, SetStartsOverFromTimeZero)
{
    CLinearTween tween;
    tween.Set(0, 10, 5);
    tween.SetTime(4);
    tween.Set(50, 60, 10);
    EXPECT_EQ(tween.GetTime(), 0);
    EXPECT_EQ(tween.GetValue(), 50);
}

}  // namespace
