#include "runtime/frame_rate.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/time.h"

namespace {

DWORD g_now = 5000;
DWORD TestClock() { return g_now; }

// A governor on the injected clock whose sleeps move the clock on.
template <class Base>
class Governor : public Base {
public:
    using Base::Base;
    DWORD FrameStart() const { return this->m_FrameStart; }
    std::vector<DWORD> slept;

protected:
    void _Sleep(DWORD milliseconds) override
    {
        slept.push_back(milliseconds);
        g_now += milliseconds;
    }
};

class FrameRateTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetTestClock(&TestClock); }
    void TearDown() override { platform::SetTestClock(nullptr); }
};

TEST_F(FrameRateTest, FramesOfFiveMillisecondsSleepTheRestAndAverageTheExactFrameTime)
{
    Governor<CFrameRate> governor(60);
    const DWORD start = governor.FrameStart();
    for (int i = 0; i < 12; ++i) {
        governor.Start();
        g_now += 5;
        EXPECT_EQ(governor.Measure(), 5u);
        governor.Wait();
        EXPECT_FALSE(governor.IsSkip());
    }
    EXPECT_EQ(governor.slept, (std::vector<DWORD>{11, 12, 11, 12, 12, 11, 12, 12, 11, 12, 12, 11}))
        << "frames of 16, 17, 16, 17, 17, 16 ... ms";
    EXPECT_EQ(governor.FrameStart() - start, 199u);
    EXPECT_EQ(g_now - start, 199u);
}

TEST_F(FrameRateTest, LateFramesSkipForgiveAndCatchUp)
{
    // The first frame of a fresh governor is 16 ms long and the one after it 17 ms.
    const struct {
        DWORD lag;
        bool skip;
        DWORD advance;  // of the frame start
    } cases[] = {
        {16, false, 16},   // on time: sleeps 0
        {20, true, 17},    // late by at most one more frame: skip, the next frame planned
        {33, true, 17},
        {34, false, 16},   // later still: 18 ms over, too little to skip; no sleep until caught up
        {111, false, 16},  // 95 ms over: below six frame times
        {112, true, 16},   // 96 ms over: six frame times, drawing is skipped
        {266, true, 16},   // 250 ms over: kept
        {267, false, 267}, // 251 ms over: forgiven, the next frame starts now
        {400, false, 400},
    };
    for (const auto& c : cases) {
        Governor<CFrameRate> governor(60);
        const DWORD start = governor.FrameStart();
        g_now += c.lag;
        governor.Wait();
        EXPECT_EQ(governor.IsSkip(), c.skip) << c.lag;
        EXPECT_EQ(governor.FrameStart() - start, c.advance) << c.lag;
        EXPECT_EQ(governor.slept, (c.lag == 16 ? std::vector<DWORD>{0} : std::vector<DWORD>{})) << c.lag;
    }
}

TEST_F(FrameRateTest, ABacklogIsWorkedOffWithoutSleeping)
{
    Governor<CFrameRate> governor(60);
    const DWORD start = governor.FrameStart();
    g_now += 150;  // 134 ms over a 16 ms frame
    governor.Wait();
    EXPECT_TRUE(governor.IsSkip());
    int frames = 0;
    while (governor.slept.empty() && frames < 20) {
        g_now += 1;
        governor.Wait();
        ++frames;
    }
    EXPECT_GT(frames, 1) << "the following frames ran without sleeping";
    EXPECT_FALSE(governor.IsSkip());
    EXPECT_EQ(governor.FrameStart(), g_now) << "on time again";
    EXPECT_GT(governor.FrameStart(), start + 150);
}

TEST_F(FrameRateTest, ALongUpdateResetsAndIsDrawn)
{
    Governor<CFrameRate> governor(60);
    g_now += 20;
    governor.Wait();
    ASSERT_TRUE(governor.IsSkip());
    governor.Start();
    g_now += 31;
    EXPECT_EQ(governor.Measure(), 31u) << "below two frame times";
    governor.Start();
    g_now += 40;
    EXPECT_EQ(governor.Measure(), 0u);
    EXPECT_FALSE(governor.IsSkip());
    EXPECT_EQ(governor.FrameStart(), g_now) << "pacing starts afresh";
}

TEST_F(FrameRateTest, SettingTheRateResetsOnlyWhenItChanges)
{
    Governor<CFrameRate> governor;
    EXPECT_EQ(governor.GetFPS(), 60u);
    const DWORD start = governor.FrameStart();
    g_now += 100;
    governor.SetFPS(60);
    EXPECT_EQ(governor.FrameStart(), start);
    governor.SetFPS(0);
    EXPECT_EQ(governor.GetFPS(), 60u) << "a rate of 0 is refused";
    governor.SetFPS(30);
    EXPECT_EQ(governor.GetFPS(), 30u);
    EXPECT_EQ(governor.FrameStart(), g_now);
    g_now += 10;
    governor.Wait();
    EXPECT_EQ(governor.slept, (std::vector<DWORD>{23})) << "33 ms frames at 30";
}

TEST_F(FrameRateTest, TheStrictVariantSkipsOnlyAtThreeFrameTimes)
{
    const struct {
        DWORD lag;
        bool skip;
        DWORD advance;
        bool sleeps;
    } cases[] = {
        {10, false, 16, true}, {16, false, 16, false}, {20, false, 16, false},
        {63, false, 16, false}, {64, true, 16, false}, {300, false, 300, false},
    };
    for (const auto& c : cases) {
        Governor<CFrameRateStrict> governor(60);
        const DWORD start = governor.FrameStart();
        g_now += c.lag;
        governor.Wait();
        EXPECT_EQ(governor.IsSkip(), c.skip) << c.lag;
        EXPECT_EQ(governor.FrameStart() - start, c.advance) << c.lag;
        EXPECT_EQ(!governor.slept.empty(), c.sleeps) << c.lag;
    }
}

}  // namespace
