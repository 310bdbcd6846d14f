// The title backdrop: its darkening levels (level 0 fully dark), the frame and cross-fade it shows
// in each phase, the timing of its steps, pausing, clipping and the redo of the darkening.
#include "game/title/title_backdrop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/kernel/folders.h"

namespace {

constexpr int kFrame = 12;  // each frame kFrame x kFrame; the picture is three of them side by side
constexpr DWORD kFrameColour[3] = {0xC80000, 0x00C800, 0x0000C8};  // 0x00RRGGBB

// These unpack 0x00RRGGBB, the order GetPixel returns. The RGB macro packs red into the low byte
// instead, so a colour from kFrameColour has to be split here and packed again before it goes to
// Fill.
int Red(DWORD c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(DWORD c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(DWORD c) { return static_cast<int>(c & 0xFF); }

class TitleBackdropTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/zt-backdrop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        std::filesystem::create_directories(m_Root + "/obj");
        // The folders are set before SaveBmp, because the picture is saved and later loaded by a
        // relative name that has to land in this test's own obj folder.
        platform::SetDataFolder(m_Root);
        platform::SetSaveFolder(m_Root + "/save");
        CSurface picture;
        ASSERT_TRUE(picture.Create(3 * kFrame, kFrame, 32, false));
        for (int f = 0; f < 3; ++f) {
            const DWORD c = kFrameColour[f];
            // The right and bottom edges are exclusive: frame 1 fills columns 12 to 23.
            picture.Fill(RGB(Red(c), Green(c), Blue(c)), f * kFrame, 0, (f + 1) * kFrame, kFrame);
        }
        ASSERT_TRUE(picture.SaveBmp(CTitleBackdrop::kPictureName));
        ASSERT_TRUE(m_Screen.Create(kFrame, kFrame, picture.GetBpp(), false));
    }
    void TearDown() override
    {
        m_Backdrop.Release();
        std::filesystem::remove_all(m_Root);
    }

    // What the backdrop draws at a point of a screen filled with grey first.
    DWORD Shown(int x = kFrame / 2, int y = kFrame / 2)
    {
        // 77 is 0x4D, so a pixel that reads 0x4D4D4D afterwards was not touched by the backdrop.
        m_Screen.FillAll(RGB(77, 77, 77));
        m_Backdrop.Draw(&m_Screen, 0, 0, kFrame, kFrame);
        return m_Screen.GetPixel(x, y);
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i) m_Backdrop.Update();
    }

    std::string m_Root;
    CSurface m_Screen;
    CTitleBackdrop m_Backdrop;
};

TEST_F(TitleBackdropTest, LevelsDarkenThePictureInPlaceAndLevelZeroIsFullyDark)
{
    struct Case {
        int level;
        int storedLevel;
        int red;  // of frame 0 (200 at full brightness), with a tolerance of 2
    };
    // The stored level is clamped to 0 at the bottom, and 255 or more counts as full brightness.
    // Red follows 200 * level / 256: level 128 gives 100, level 76 gives 59.
    const Case cases[] = {
        {256, 256, 200}, {300, 256, 200}, {255, 256, 200}, {254, 254, 198}, {128, 128, 100},
        {76, 76, 59},    {1, 1, 0},       {0, 0, 0},       {-7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The same object is set up again for each case without a Release, so Setup has to begin
        // from the undarkened picture. Level 76 laid over the result of level 128 would leave red
        // near 30 instead of 59.
        ASSERT_TRUE(m_Backdrop.Setup(c.level));
        EXPECT_EQ(m_Backdrop.GetLevel(), c.storedLevel);
        const DWORD shown = Shown();
        EXPECT_NEAR(Red(shown), c.red, 2);
        EXPECT_EQ(Green(shown), 0);
        EXPECT_EQ(Blue(shown), 0);
    }
}

TEST_F(TitleBackdropTest, DarkeningOpacityStaysBelowTheWrapOfTheAlphaPlane)
{
    // The opacity is 256 - level, as in 256 - 76 = 180, but held at 255 for level 0: 256 would
    // wrap to 0 in an 8-bit alpha and leave the picture bright.
    EXPECT_EQ(CTitleBackdrop::DarkeningOpacity(0), 255);
    EXPECT_EQ(CTitleBackdrop::DarkeningOpacity(1), 255);
    EXPECT_EQ(CTitleBackdrop::DarkeningOpacity(2), 254);
    EXPECT_EQ(CTitleBackdrop::DarkeningOpacity(76), 180);
    EXPECT_EQ(CTitleBackdrop::DarkeningOpacity(128), 128);
    EXPECT_EQ(CTitleBackdrop::DarkeningOpacity(255), 1);
}

TEST_F(TitleBackdropTest, InvalidateAllRedoesTheDarkeningWithoutDarkeningTwice)
{
    ASSERT_TRUE(m_Backdrop.Setup(128));
    const DWORD before = Shown();
    m_Backdrop.InvalidateAll();
    // Checked before the next Shown, whose Draw would empty the dirty list.
    EXPECT_GT(m_Backdrop.GetDirtyRectCount(), 0);
    // A second darkening over the first would halve red again, from about 100 to about 50.
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(m_Backdrop.GetLevel(), 128);
}

TEST_F(TitleBackdropTest, ItStepsEveryFourthUpdateAndCrossFadesThroughTheFramesInTurn)
{
    ASSERT_TRUE(m_Backdrop.Setup(256));
    EXPECT_EQ(m_Backdrop.GetPhase(), 0);
    EXPECT_EQ(Shown(), kFrameColour[0]);
    Updates(3);
    EXPECT_EQ(m_Backdrop.GetPhase(), 0) << "three updates do not step";
    Updates(1);
    EXPECT_EQ(m_Backdrop.GetPhase(), 1);
    // The step that enters a fade already counts as its first: progress 1 of 30 gives 1024 / 30 =
    // 34.
    EXPECT_EQ(m_Backdrop.GetBlend(), 1024 / 30);

    // Each cross-fade takes 30 steps of 4 updates; the plain frame between two takes one step.
    const int frames[8] = {0, -1, 1, -1, 2, -1, 1, -1};
    // Odd phases are fades, even ones plain frames (-1 in the table marks a fade). Each round
    // starts at progress 1 of its fade and has to end at progress 1 of the next one.
    for (int phase = 1; phase < 8; phase += 2) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        ASSERT_EQ(m_Backdrop.GetPhase(), phase);
        const int from = frames[phase - 1];
        // The modulo closes the circle: phase 7 fades from frame 2 back to frame 0.
        const int to = frames[(phase + 1) % 8];
        Updates(4 * 14);  // progress 15 / 30: about half way
        EXPECT_EQ(m_Backdrop.GetPhase(), phase);
        EXPECT_EQ(m_Backdrop.GetBlend(), 1024 * 15 / 30);
        const DWORD mixed = Shown();
        const DWORD a = kFrameColour[from], b = kFrameColour[to];
        EXPECT_NEAR(Red(mixed), (Red(a) + Red(b)) / 2, 3);
        EXPECT_NEAR(Green(mixed), (Green(a) + Green(b)) / 2, 3);
        EXPECT_NEAR(Blue(mixed), (Blue(a) + Blue(b)) / 2, 3);
        Updates(4 * 15);  // the 30th step ends the fade
        EXPECT_EQ(m_Backdrop.GetPhase(), (phase + 1) % 8);
        EXPECT_EQ(Shown(), kFrameColour[to]);
        Updates(4);  // the plain frame lasts one step
        EXPECT_EQ(m_Backdrop.GetPhase(), (phase + 2) % 8);
    }
    EXPECT_EQ(m_Backdrop.GetPhase(), 1) << "after phase 7 it starts again";
}

TEST_F(TitleBackdropTest, PausedItKeepsItsBlendAndSetupRestartsAtFrameZero)
{
    ASSERT_TRUE(m_Backdrop.Setup(256));
    // Ten steps into the first fade, so the blend is 1024 * 10 / 30 = 341.
    Updates(4 * 10);
    const int blend = m_Backdrop.GetBlend();
    const DWORD shown = Shown();
    m_Backdrop.Pause();
    // 400 updates would be 100 steps, far beyond the end of this fade, if pausing did not hold it.
    Updates(400);
    EXPECT_EQ(m_Backdrop.GetPhase(), 1);
    EXPECT_EQ(m_Backdrop.GetBlend(), blend);
    EXPECT_EQ(Shown(), shown);
    m_Backdrop.Resume();
    // Four updates are enough for one step wherever the pause fell in the count of four.
    Updates(4);
    EXPECT_GT(m_Backdrop.GetBlend(), blend);

    // Setup starts again at frame 0 and leaves the paused flag as it was.
    m_Backdrop.Pause();
    ASSERT_TRUE(m_Backdrop.Setup(128));
    EXPECT_EQ(m_Backdrop.GetPhase(), 0);
    EXPECT_TRUE(m_Backdrop.IsPaused());
    m_Backdrop.Release();
    EXPECT_TRUE(m_Backdrop.IsPaused());
    EXPECT_EQ(m_Backdrop.GetLevel(), 0);
}

TEST_F(TitleBackdropTest, DrawIsCutToTheRectangleAndTheClip)
{
    ASSERT_TRUE(m_Backdrop.Setup(256));
    m_Screen.FillAll(RGB(77, 77, 77));
    m_Backdrop.Draw(&m_Screen, 0, 0, kFrame / 2, kFrame);
    // The rectangle ends at column 6, so column 1 shows frame 0 and column 11 keeps the grey.
    EXPECT_EQ(m_Screen.GetPixel(1, 1), kFrameColour[0]);
    EXPECT_EQ(m_Screen.GetPixel(kFrame - 1, 1), 0x4D4D4Du);
    EXPECT_EQ(m_Backdrop.GetDirtyRectCount(), 0) << "Draw empties the dirty list";

    // This time the rectangle is the full screen and only the clip cuts, at row 6; the far column
    // now shows the picture, the last row does not.
    m_Backdrop.SetClip(0, 0, kFrame, kFrame / 2);
    m_Screen.FillAll(RGB(77, 77, 77));
    m_Backdrop.Draw(&m_Screen, 0, 0, kFrame, kFrame);
    EXPECT_EQ(m_Screen.GetPixel(kFrame - 1, 1), kFrameColour[0]);
    EXPECT_EQ(m_Screen.GetPixel(1, kFrame - 1), 0x4D4D4Du);
    // The Draw before has emptied the list, so this call alone accounts for the one rectangle.
    m_Backdrop.Invalidate();
    RECT r{};
    ASSERT_EQ(m_Backdrop.GetDirtyRectCount(), 1);
    m_Backdrop.GetDirtyRect(&r, 0);
    EXPECT_EQ(r.bottom, kFrame / 2) << "the dirty area is bounded by the clip";
}

TEST_F(TitleBackdropTest, AMissingPictureLeavesItEmptyAndInert)
{
    std::filesystem::remove_all(m_Root + "/obj");
    EXPECT_FALSE(m_Backdrop.Setup(256));
    EXPECT_FALSE(m_Backdrop.IsValid());
    // Eight updates would be two steps and would move a loaded backdrop out of phase 0.
    Updates(8);
    EXPECT_EQ(m_Backdrop.GetPhase(), 0);
    EXPECT_EQ(Shown(), 0x4D4D4Du);
    m_Backdrop.InvalidateAll();
    EXPECT_EQ(m_Backdrop.GetDirtyRectCount(), 0);
}

}  // namespace
