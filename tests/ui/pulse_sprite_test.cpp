// The pulse sprite: its colour swings around the base colour frame by frame, the screen shows the
// current colour, and an unseen pulse redraws nothing.
#include "ui/pulse_sprite.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/kernel/folders.h"
#include "screen_fixture.h"

using namespace testing_support;

namespace {

// The channels are picked for a swing of 38: red 240 would reach 278 and hits the top at 255, blue
// 10 would fall to -28 and hits 0, and green 100 has room both ways, from 62 to 138.
constexpr DWORD kBase = Rgb(240, 100, 10);
// It must match the 44 x 27 image that SetUp creates: 74 - 30 = 44 and 57 - 30 = 27.
constexpr RECT kArea{30, 30, 74, 57};

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Pulse.Create(44, 27, kBase, 0, false));
        m_Pulse.SetPosition(kArea.left, kArea.top);
        m_Screen.Add(&m_Pulse);
    }
    // Reads a pixel inside kArea from the screen image, so it answers what was last drawn there
    // and not what the sprite holds.
    DWORD Shown() { return m_Screen.Pixel(40, 40); }

    CScreen m_Screen;
    CPulseSprite m_Pulse;
};

int Channel(DWORD c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

}  // namespace

// Draw runs without the list's update, so the pulse has not taken a step yet.
TEST_F(PulseTest, TheScreenShowsTheBaseColourBeforeTheFirstFrame)
{
    m_Screen.Draw();
    EXPECT_EQ(Shown(), kBase);
    EXPECT_EQ(m_Pulse.GetBaseColor(), kBase);
}

// The Draw before the Frame uses up the dirty area left by creating and placing the sprite. What
// the Frame redraws then comes from the colour step alone.
TEST_F(PulseTest, TheFirstFrameAlreadyChangesTheColour)
{
    m_Screen.Draw();
    EXPECT_TRUE(Covers(m_Screen.Frame(), kArea));
    EXPECT_EQ(Shown(), Rgb(241, 101, 11)) << "phase 4: one step up";
}

TEST_F(PulseTest, AChannelSwingsThirtyEightEachWayClampedToItsRange)
{
    // The highs start at 0 and the lows at 255, so the first frame replaces them all.
    int redHigh = 0, redLow = 255, greenHigh = 0, greenLow = 255, blueLow = 255;
    for (int frame = 0; frame < 128; ++frame) {
        m_Screen.Frame();
        const DWORD c = Shown();
        redHigh = std::max(redHigh, Channel(c, 16));
        redLow = std::min(redLow, Channel(c, 16));
        greenHigh = std::max(greenHigh, Channel(c, 8));
        greenLow = std::min(greenLow, Channel(c, 8));
        blueLow = std::min(blueLow, Channel(c, 0));
    }
    EXPECT_EQ(redHigh, 255);
    EXPECT_EQ(redLow, 202);
    EXPECT_EQ(greenHigh, 138);
    EXPECT_EQ(greenLow, 62);
    EXPECT_EQ(blueLow, 0);
    EXPECT_EQ(Shown(), kBase) << "a whole swing takes 128 frames";
}

TEST_F(PulseTest, AnUnseenPulseRedrawsNothing)
{
    m_Pulse.SetAlpha(0);
    // Setting the alpha dirties the area once. Without this frame the loop below would count that
    // redraw as the pulse's.
    m_Screen.Frame();  // the change to alpha 0 itself
    for (int frame = 0; frame < 20; ++frame) EXPECT_TRUE(m_Screen.Frame().empty()) << frame;
    m_Pulse.SetAlpha(90);
    // This frame takes up the redraw for the new alpha, so the next one can cover the area only
    // because the colour moved.
    m_Screen.Frame();
    EXPECT_TRUE(Covers(m_Screen.Frame(), kArea)) << "seen again, it pulses again";
}

TEST_F(PulseTest, LoadTakesTheMiddlePixelAndAFailureLeavesItEmpty)
{
    CPulseSprite pulse;
    EXPECT_FALSE(pulse.Load("no such highlight.bmp", 0, false));
    EXPECT_FALSE(pulse.IsValid());
    EXPECT_EQ(pulse.GetBaseColor(), 0u);

    // mkdtemp writes the name over the X's, so this has to be a writable array and not a pointer
    // to a literal.
    char folder[] = "/tmp/zt-pulse-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    platform::SetDataFolder(folder);
    ASSERT_TRUE(m_Pulse.Create(10, 10, Rgb(1, 2, 3), 0, false));
    // In a 10 x 10 image the middle is (10 / 2, 10 / 2). This one pixel differs from the rest, so
    // a base colour taken from elsewhere would be (1, 2, 3).
    m_Pulse.GetImage()->SetPixel(5, 5, Rgb(40, 50, 60));
    ASSERT_TRUE(m_Pulse.GetImage()->SaveBmp("middle.bmp"));
    const bool loaded = pulse.Load("middle.bmp", 0, false);
    // The folder goes before the result is asserted, so a failed load does not leave it behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(pulse.GetBaseColor(), Rgb(40, 50, 60));
    pulse.Release();
    EXPECT_FALSE(pulse.IsValid());
    EXPECT_EQ(pulse.GetBaseColor(), 0u);
}
