// The grid and list selectors: the hover highlight jumps to the first cell it meets and glides
// from where it stands to the next, its strength grows to a top that holds the highlight opaque
// for a while after the pointer leaves, and a click chooses a cell and freezes the selector.
#include "game/selector/selector.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/compose/surface_facade.h"
#include "platform/kernel/folders.h"

namespace {

constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }

// Three cells in a row, far enough apart that a glide passes through the space between them.
class GridSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Selector.CreateImages());
        for (int i = 0; i < 3; ++i) m_Selector.AddCell(kCellX[i], kCellY);
    }
    // Pointer over the middle of a cell, or away from every cell.
    void Over(int cell, int frames = 1, bool click = false)
    {
        // The point 70, 50 lies inside the 144 by 108 box, and a click comes only with the last
        // frame, so the frames before it are plain hovering.
        for (int i = 0; i < frames; ++i)
            m_Selector.Update(kCellX[cell] + 70, kCellY + 50, click && i == frames - 1);
    }
    void Away(int frames = 1)
    {
        // The cells end at x 564 and y 208, well short of this point.
        for (int i = 0; i < frames; ++i) m_Selector.Update(700, 580, false);
    }
    POINT Hover() { return m_Selector.GetHoverHighlight()->GetPosition(); }
    int HoverAlpha() { return m_Selector.GetHoverHighlight()->GetAlpha(); }

    static constexpr int kCellX[3] = {20, 220, 420};
    static constexpr int kCellY = 100;
    CGridSelector m_Selector;
};

TEST_F(GridSelectorTest, TheHighlightsAreTranslucentBoxesOfTheirOwnColours)
{
    for (auto [highlight, colour] : {std::pair{m_Selector.GetHoverHighlight(), Rgb(0x55, 0x80, 0xD1)},
                                     std::pair{m_Selector.GetChosenHighlight(), Rgb(0xD1, 0x55, 0x69)}}) {
        ASSERT_TRUE(highlight->IsValid());
        EXPECT_EQ(highlight->GetSize().cx, 144);
        EXPECT_EQ(highlight->GetSize().cy, 108);
        EXPECT_EQ(highlight->GetBaseColor(), colour);
        EXPECT_EQ(highlight->GetImage()->GetPixel(70, 50), colour);
        EXPECT_TRUE(highlight->GetImage()->IsAlphaEnabled());
        // Two alphas are at work: 90 is stored in the image's pixels and makes the box
        // translucent, while the sprite's own alpha runs from 0 to 256 and fades the whole box in
        // and out.
        EXPECT_EQ(highlight->GetImage()->GetAlpha(70, 50), 90);
        EXPECT_EQ(highlight->GetAlpha(), 0);
    }
    EXPECT_EQ(m_Selector.GetHoverHighlight()->GetAmplitude(), CPulseSprite::kAmplitude);
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetAmplitude(), 1);

    // Frame by frame the hover breathes widely, the chosen place barely.
    int hoverSwing = 0, chosenSwing = 0;
    for (int frame = 0; frame < 128; ++frame) {
        m_Selector.Update();
        const auto swing = [](DWORD now, DWORD base) {
            return std::abs(static_cast<int>(now >> 8 & 0xFF) - static_cast<int>(base >> 8 & 0xFF));
        };
        hoverSwing = std::max(hoverSwing, swing(m_Selector.GetHoverHighlight()->GetColor(), 0x005580D1));
        chosenSwing = std::max(chosenSwing, swing(m_Selector.GetChosenHighlight()->GetColor(), 0x00D15569));
    }
    EXPECT_EQ(hoverSwing, 38);
    EXPECT_LE(chosenSwing, 1);
}

TEST_F(GridSelectorTest, TheFirstCellIsReachedAtOnceAndTheStrengthPeaksAfterThirtyTwoFrames)
{
    // A hovered frame adds 12: one frame gives 12, 21 frames 252, 22 frames 264 with the alpha
    // held at 256, and 32 frames the top of 384.
    Over(1);
    EXPECT_EQ(m_Selector.GetHoveredIndex(), 1);
    EXPECT_EQ(Hover().x, kCellX[1]);
    EXPECT_EQ(Hover().y, kCellY);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 12);
    EXPECT_EQ(HoverAlpha(), 12);
    Over(1, 20);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 252);
    Over(1);
    EXPECT_EQ(HoverAlpha(), 256) << "the alpha stops at 256";
    Over(1, 10);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 384) << "32 frames";
    Over(1, 5);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 384);

    // Leaving: sixteen frames fully shown, then the fade of 8 a frame.
    for (int frame = 1; frame <= 16; ++frame) {
        // Strength falls by 8 from 384, and 384 - 16 * 8 = 256, so the alpha stays full until the
        // seventeenth frame shows 248. After 48 frames the strength is 0.
        Away();
        EXPECT_EQ(HoverAlpha(), 256) << frame;
    }
    EXPECT_EQ(m_Selector.GetHoveredIndex(), -1);
    Away();
    EXPECT_EQ(HoverAlpha(), 248);
    Away(31);
    EXPECT_EQ(HoverAlpha(), 0);
    Away();
    EXPECT_EQ(m_Selector.GetHoverStrength(), 0) << "floored at 0";
    EXPECT_EQ(Hover().x, kCellX[1]) << "a fading highlight stays where it was";
}

TEST_F(GridSelectorTest, TheGlideStartsFromWhereTheHighlightStands)
{
    // A highlight must already be visible on cell 0; otherwise cell 1 would be reached at once
    // without a glide.
    Over(0, 5);
    Over(1);  // the glide from cell 0 to cell 1 begins and takes its first step
    CQuadTween towardsOne;
    // The same tween is run beside the selector to predict its place: 12 steps from start to
    // target, the first taken in the frame that meets the new cell.
    towardsOne.Set(kCellX[0], kCellX[1], -12);
    towardsOne.Next();
    EXPECT_EQ(Hover().x, towardsOne.GetValue());
    EXPECT_GT(Hover().x, kCellX[0]);
    Over(1, 3);
    const POINT between = Hover();
    ASSERT_GT(between.x, kCellX[0]);
    ASSERT_LT(between.x, kCellX[1]);

    // Quickly on to cell 2: from the point between cells 0 and 1, not from cell 1.
    Over(2);
    CQuadTween towardsTwo;
    // The new glide has its full 12 steps again, although it starts partway: 1 + 10 steps fall
    // short of the cell and one more reaches it.
    towardsTwo.Set(between.x, kCellX[2], -12);
    towardsTwo.Next();
    EXPECT_EQ(Hover().x, towardsTwo.GetValue());
    EXPECT_EQ(Hover().y, kCellY);
    Over(2, 10);
    EXPECT_LT(Hover().x, kCellX[2]) << "twelve steps";
    Over(2);
    EXPECT_EQ(Hover().x, kCellX[2]);
    Over(2, 3);
    EXPECT_EQ(Hover().x, kCellX[2]);
}

TEST_F(GridSelectorTest, AGlideAlsoRunsDownAndUp)
{
    // Both cells share x 20, so only y may change; twelve frames cover the distance from 20 to
    // 400.
    m_Selector.ClearCells();
    m_Selector.AddCell(20, 20);
    m_Selector.AddCell(20, 400);
    m_Selector.Update(30, 30, false);
    m_Selector.Update(30, 30, false);
    for (int i = 0; i < 12; ++i) m_Selector.Update(30, 410, false);
    EXPECT_EQ(Hover().y, 400);
    EXPECT_EQ(Hover().x, 20);
}

TEST_F(GridSelectorTest, AfterTheHighlightFadedOutTheNextCellIsReachedAtOnce)
{
    Over(0, 3);
    // Three frames give 36, which fades out in five frames; 50 is ample. With the strength at 0
    // the next cell counts as the first again.
    Away(50);
    ASSERT_EQ(m_Selector.GetHoverStrength(), 0);
    Over(2);
    EXPECT_EQ(Hover().x, kCellX[2]);
}

TEST_F(GridSelectorTest, AClickChoosesTheCellUnderThePointerEvenWhileGliding)
{
    Away();
    m_Selector.Update(5, 5, true);
    EXPECT_FALSE(m_Selector.IsSelected()) << "a click on no cell";

    Over(0, 5);
    Over(1, 2);
    // Only three of the twelve steps are done when the click comes, yet the chosen highlight
    // stands exactly on the cell, not where the hover highlight had got to.
    Over(1, 1, true);
    ASSERT_TRUE(m_Selector.IsSelected());
    EXPECT_EQ(m_Selector.GetSelectedIndex(), 1);
    EXPECT_EQ(m_Selector.GetHoveredIndex(), -1);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 0);
    EXPECT_EQ(HoverAlpha(), 0);
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetAlpha(), 256);
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetPosition().x, kCellX[1]);
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetPosition().y, kCellY);

    // Frozen until the choice is taken back.
    Over(2, 5, true);
    EXPECT_EQ(m_Selector.GetSelectedIndex(), 1);
    EXPECT_EQ(HoverAlpha(), 0);
    m_Selector.Deselect();
    EXPECT_FALSE(m_Selector.IsSelected());
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetAlpha(), 0);
    Over(2, 1, true);
    EXPECT_EQ(m_Selector.GetSelectedIndex(), 2);
}

TEST_F(GridSelectorTest, ResettingTheChoiceSettlesTheHighlightOnTheCellUnderThePoint)
{
    m_Selector.ResetSelection(kCellX[2] + 10, kCellY + 10);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 0) << "nothing without a choice";
    EXPECT_EQ(m_Selector.GetHoveredIndex(), -1);

    Over(0, 1, true);
    ASSERT_TRUE(m_Selector.IsSelected());
    // The point, not the chosen cell, decides where the hover highlight appears, at full strength
    // and without a glide or a fade-in.
    m_Selector.ResetSelection(kCellX[2] + 10, kCellY + 10);
    EXPECT_FALSE(m_Selector.IsSelected());
    // The old index remains readable after the reset, so IsSelected has to be asked before the
    // index is used.
    EXPECT_EQ(m_Selector.GetSelectedIndex(), 0);
    EXPECT_EQ(m_Selector.GetHoveredIndex(), 2);
    EXPECT_EQ(Hover().x, kCellX[2]);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 384);
    EXPECT_EQ(HoverAlpha(), 256);
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetAlpha(), 0);
}

TEST_F(GridSelectorTest, ACellFarOffTheScreenKeepsItsPlaceButIsNeverHit)
{
    m_Selector.ClearCells();
    // The off-screen cell still takes index 0, which is why the cell added after it answers as 1.
    m_Selector.AddCell(-5000, -5000);
    m_Selector.AddCell(20, 100);
    // The pointer stays inside the window.
    for (POINT p : {POINT{0, 0}, POINT{799, 0}, POINT{0, 599}, POINT{799, 599}}) {
        m_Selector.Update(p.x, p.y, true);
        EXPECT_FALSE(m_Selector.IsSelected());
        EXPECT_EQ(m_Selector.GetHoveredIndex(), -1);
    }
    m_Selector.Update(30, 110, true);
    EXPECT_EQ(m_Selector.GetSelectedIndex(), 1);
}

TEST_F(GridSelectorTest, TheHitRectangleEndsBeforeTheCellsRightAndBottomEdges)
{
    struct Case {
        int x, y;
        int hovered;
    };
    // 20 + 144 = 164 and 100 + 108 = 208 are the first coordinates outside, so 163 and 207 are the
    // last that hit; 20 and 100 themselves belong to the cell.
    for (const Case& c : {Case{20, 100, 0}, Case{163, 207, 0}, Case{164, 150, -1}, Case{100, 208, -1},
                          Case{19, 150, -1}, Case{100, 99, -1}}) {
        GridSelectorTest::m_Selector.ClearCells();
        m_Selector.AddCell(20, 100);
        m_Selector.Update(c.x, c.y, false);
        EXPECT_EQ(m_Selector.GetHoveredIndex(), c.hovered) << c.x << ", " << c.y;
    }
}

TEST_F(GridSelectorTest, ADisplayChangeMakesTheImagesAgainWhereTheyStood)
{
    Over(1, 40);
    ISurface* before = m_Selector.GetHoverHighlight()->GetImage();
    ASSERT_NE(before, nullptr);
    // Spoils the stored alpha so that reading 90 afterwards proves the image was made again.
    before->FillAlpha(255);  // as a lost plane would read
    m_Selector.InvalidateAll();
    EXPECT_EQ(m_Selector.GetHoverHighlight()->GetImage()->GetAlpha(10, 10), 90);
    EXPECT_EQ(Hover().x, kCellX[1]);
    EXPECT_EQ(HoverAlpha(), 256);
    EXPECT_GT(m_Selector.GetDirtyRectCount(), 0);

    m_Selector.ReleaseImages();
    EXPECT_FALSE(m_Selector.GetHoverHighlight()->IsValid());
    EXPECT_FALSE(m_Selector.GetChosenHighlight()->IsValid());
    m_Selector.InvalidateAll();
    EXPECT_FALSE(m_Selector.GetHoverHighlight()->IsValid()) << "released images stay released";
}

// ---- list ----

class ListSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char folder[] = "/tmp/zt-selector-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        // The bars are saved under names relative to the data folder, so it has to be set, and its
        // obj folder made, before Bar is called. CreateImages is left to the tests, since one of
        // them removes the pictures first.
        platform::SetDataFolder(m_Folder);
        std::filesystem::create_directories(m_Folder + "/obj");
        Bar("obj\\h_004_000.bmp", Rgb(40, 120, 200));
        Bar("obj\\h_004_001.bmp", Rgb(200, 60, 80));
        for (int i = 0; i < 4; ++i) m_Selector.AddCell(100, kFirstY + 60 * i);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    // Makes a 480 by 40 bar whose middle pixel alone has the given colour; that pixel is where the
    // pulse's base colour is expected to come from.
    static void Bar(const char* name, DWORD colour)
    {
        CSurface bar;
        ASSERT_TRUE(bar.Create(480, 40, 24, false));
        bar.FillAll(SwapRedBlue(Rgb(10, 10, 10)));
        bar.SetPixel(240, 20, colour);
        ASSERT_TRUE(bar.SaveBmp(name));
    }
    POINT Hover() { return m_Selector.GetHoverHighlight()->GetPosition(); }

    static constexpr int kFirstY = 150;
    std::string m_Folder;
    CListSelector m_Selector;
};

TEST_F(ListSelectorTest, ThePicturesGiveThePulseColoursAndStandAtTheFixedLeftEdge)
{
    ASSERT_TRUE(m_Selector.CreateImages());
    EXPECT_EQ(m_Selector.GetHoverHighlight()->GetBaseColor(), Rgb(40, 120, 200));
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetBaseColor(), Rgb(200, 60, 80));
    // The cells were added at x 100; the hover highlight keeps to its own left edge instead.
    EXPECT_EQ(Hover().x, 156);
    EXPECT_EQ(m_Selector.GetHoverHighlight()->GetAlpha(), 0);
    EXPECT_TRUE(m_Selector.IsValid());

    CListSelector missing;
    // No highlight image can be loaded now, so the click below must do nothing even though IsValid
    // answers true.
    std::filesystem::remove_all(m_Folder + "/obj");
    EXPECT_FALSE(missing.CreateImages());
    EXPECT_TRUE(missing.IsValid()) << "the list selector always answers valid";
    missing.Update(110, kFirstY, true);
    EXPECT_FALSE(missing.IsSelected()) << "without a highlight there is nothing to hit";
}

TEST_F(ListSelectorTest, TheHitAreaStandsSevenPixelsAboveTheCellAndTheGlideIsVerticalOnly)
{
    ASSERT_TRUE(m_Selector.CreateImages());
    // The area starts at 150 - 7 = 143, so 142 misses and 143 hits.
    m_Selector.Update(110, kFirstY - 8, false);
    EXPECT_EQ(m_Selector.GetHoveredIndex(), -1);
    m_Selector.Update(110, kFirstY - 7, false);
    EXPECT_EQ(m_Selector.GetHoveredIndex(), 0);
    EXPECT_EQ(Hover().x, 156);
    EXPECT_EQ(Hover().y, kFirstY - 7);
    // The list adds 32 a frame: 8 frames give 256 and 12 give the top of 384.
    EXPECT_EQ(m_Selector.GetHoverStrength(), 32);
    for (int i = 0; i < 7; ++i) m_Selector.Update(110, kFirstY, false);
    EXPECT_EQ(m_Selector.GetHoverHighlight()->GetAlpha(), 256) << "eight frames";
    for (int i = 0; i < 4; ++i) m_Selector.Update(110, kFirstY, false);
    EXPECT_EQ(m_Selector.GetHoverStrength(), 384) << "twelve frames";

    // Cell 3 stands at 150 + 180 = 330 and its highlight at 323. The list's glide takes 15 frames,
    // against 12 in the grid, and must not arrive sooner.
    const int target = kFirstY + 180 - 7;
    for (int frame = 1; frame <= 15; ++frame) {
        m_Selector.Update(110, kFirstY + 180, false);
        EXPECT_EQ(Hover().x, 156) << frame;
        if (frame < 15) {
            EXPECT_LT(Hover().y, target) << frame;
        }
    }
    EXPECT_EQ(Hover().y, target);
    EXPECT_EQ(m_Selector.GetHoveredIndex(), 3);

    m_Selector.Update(110, kFirstY + 60, true);
    ASSERT_TRUE(m_Selector.IsSelected());
    EXPECT_EQ(m_Selector.GetSelectedIndex(), 1);
    // The chosen highlight takes the cell's x of 100, not the hover highlight's 156, but is raised
    // by the same 7 lines.
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetPosition().x, 100);
    EXPECT_EQ(m_Selector.GetChosenHighlight()->GetPosition().y, kFirstY + 60 - 7);
}

}  // namespace
