// The frame-statistics overlay: averages over 16 frames, the frames a second shown, the dirty
// rectangles listed, and the overlay drawn and reported.
#include "runtime/frame_statistics/frame_statistics.h"

#include <gtest/gtest.h>

#include "graphics/compose/surface_facade.h"
#include "platform/kernel/time.h"
#include "ui/font.h"

namespace {

// Milliseconds on the test clock. It moves only when a test or Frame() adds to it, and SetUp()
// puts it back to 1000 so that no test starts from another's time.
DWORD g_Now = 1000;
DWORD Now() { return g_Now; }

class FrameStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Now = 1000;
        platform::SetTestClock(&Now);
        ASSERT_TRUE(m_Screen.Create(800, 600, 32, true));
        m_Screen.FillAll(0x123456);
    }
    void TearDown() override { platform::SetTestClock(nullptr); }

    // One frame: 2 ms of messages, 5 of moving, 8 of drawing, 1 of sleep, 20 in all.
    void Frame(CFrameStatistics& s)
    {
        s.BeginMsg();
        g_Now += 2;
        EXPECT_EQ(s.EndMsg(), 2u);
        s.BeginMove();
        g_Now += 5;
        s.EndMove();
        s.BeginDraw();
        g_Now += 8;
        s.EndDraw();
        s.BeginSleep();
        g_Now += 1;
        s.EndSleep();
        // These 4 ms fall outside the measured sections: 2 + 5 + 8 + 1 make 16, and only the frame
        // total sees all 20.
        g_Now += 4;
        // Draw() comes last because it closes the frame, measuring from the previous Draw() to
        // this one.
        s.Draw(&m_Screen);
    }

    CSurface m_Screen;
    CFrameRate m_Rate{60};
};

}  // namespace

TEST_F(FrameStatisticsTest, ValuesStayZeroUntilTheSixteenthFrameThenShowAverages)
{
    CFrameStatistics s;
    s.SetFrameRate(&m_Rate);
    s.Draw(&m_Screen);  // the first frame's watch starts here
    // Fourteen frames after the Draw() above make fifteen, one short of the sixteen that bring new
    // values.
    for (int i = 1; i < 15; ++i) Frame(s);
    EXPECT_EQ(s.GetText(), "FPS :  0 / 60\nMSG   :     0mSec\nMOVE  :     0mSec\nDRAW  :     0mSec\nSLEEP :     0mSec\n"
                           "FRAME :     0mSec");
    // The divisions drop their remainders: 30 / 16 shows as 1 and 15 / 16 as 0. The rate comes
    // from the truncated frame time, 1000 / 18 = 55, where 18.75 would have given 53.
    Frame(s);  // the 16th
    // Sums over 16 frames of which 15 had work: 30, 75, 120, 15 and 300 ms, divided by 16; 1000 / 18.
    EXPECT_EQ(s.GetText(), "FPS : 55 / 60\nMSG   :     1mSec\nMOVE  :     4mSec\nDRAW  :     7mSec\nSLEEP :     0mSec\n"
                           "FRAME :    18mSec");
    // Now all 16 frames had work, so the sums 32, 80, 128, 16 and 320 give exact averages. Sums
    // carried over from the first round would show here as larger values.
    for (int i = 0; i < 16; ++i) Frame(s);
    EXPECT_EQ(s.GetText(), "FPS : 50 / 60\nMSG   :     2mSec\nMOVE  :     5mSec\nDRAW  :     8mSec\nSLEEP :     1mSec\n"
                           "FRAME :    20mSec");
}

TEST_F(FrameStatisticsTest, DrawsNothingWhenDisabledOrWithoutAGovernor)
{
    CFrameStatistics s;
    EXPECT_TRUE(s.IsEnabled());
    // Enabled, but with no governor there is no rate to show, so the text is not even built.
    s.Draw(&m_Screen);
    EXPECT_EQ(s.GetText(), "");
    s.SetFrameRate(&m_Rate);
    s.SetEnabled(false);
    s.Draw(&m_Screen);
    s.Draw(nullptr);
    EXPECT_EQ(s.GetText(), "");
    EXPECT_EQ(m_Screen.GetPixel(0, 0), 0x563412u);
}

TEST_F(FrameStatisticsTest, TheOverlayIsDrawnOpaqueAndItsAreaReported)
{
    CDirtyRectList dirty;
    dirty.AddRect(100, 200, 110, 210);
    CFrameStatistics s;
    s.SetFrameRate(&m_Rate);
    s.SetDirtyRectList(&dirty);
    s.SetShowDirtyRects(true);
    s.Draw(&m_Screen);
    const std::string& text = s.GetText();
    EXPECT_NE(text.find("\nDIRTY_RECT : Left=100 Top=200 Right=110 Botton=210"), std::string::npos);
    EXPECT_NE(text.find("\nDIRTY_RECT : Left=  0 Top=  0 Right=  0 Botton=  0"), std::string::npos);
    CFont font;
    font.SetSize(10, 0);
    const SIZE extent = font.GetTextExtent(text);
    // The six lines of averages and five rectangle lines make 11, so unused rectangle lines are
    // still printed, with zeros.
    EXPECT_EQ(extent.cy, 11 * font.GetTextExtent("A").cy);
    // Black background and white text in the measured area only.
    int black = 0;
    bool white = false;
    for (int y = 0; y < extent.cy; ++y)
        for (int x = 0; x < extent.cx; ++x) {
            const DWORD p = m_Screen.GetPixel(x, y);
            black += p == 0;
            // Equal colour bytes above 0xC0 count as white, for example 0xF0F0F0, so smoothed
            // glyph edges do not fail the test.
            white |= (p & 0xFF) > 0xC0 && p == (p & 0xFF) * 0x010101u;
        }
    // A third leaves room for the pixels that the glyphs cover.
    EXPECT_GT(black, extent.cx * extent.cy / 3);
    EXPECT_TRUE(white);
    EXPECT_EQ(m_Screen.GetPixel(extent.cx + 1, 1), 0x563412u) << "the fill colour is COLORREF, the pixel RGB";
    EXPECT_EQ(m_Screen.GetPixel(1, extent.cy + 1), 0x563412u);
    RECT r{};
    bool covered = false;
    for (int i = 0; i < dirty.GetCount(); ++i) {
        dirty.GetRect(&r, i);
        // One rectangle has to contain the whole text area on its own; it may be larger.
        covered |= r.left == 0 && r.top == 0 && r.right >= extent.cx && r.bottom >= extent.cy;
    }
    EXPECT_TRUE(covered);
}

TEST_F(FrameStatisticsTest, TheMeasuredRateNeverExceedsTheGovernors)
{
    CFrameStatistics s;
    s.SetFrameRate(&m_Rate);
    for (int i = 0; i < 16; ++i) {
        g_Now += 5;
        s.Draw(&m_Screen);
    }
    EXPECT_EQ(s.GetText().substr(0, 13), "FPS : 60 / 60") << "200 measured";
}
