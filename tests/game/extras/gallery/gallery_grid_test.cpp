// The thumbnail grid: composing cells, the strips of a page and the 48-frame slide.
#include "game/extras/gallery/gallery_grid.h"

#include "gallery_fixture.h"

namespace {

using gallery_test::DigitColour;
using gallery_test::GalleryTest;
using gallery_test::kFrameColour;
using gallery_test::Rgb;

constexpr DWORD kLineA = Rgb(250, 250, 0), kLineB = Rgb(0, 0, 250);

class GalleryGridTest : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        Game();
        PutPicture("ev\\a.bmp", kLineA, kLineB);
    }
    static DWORD At(CSurface* image, int x, int y) { return image->GetPixel(x, y); }
    // How many of the 16 line pairs below (x, y) show the same colour.
    static int EqualPairs(CSurface* image, int x, int y)
    {
        int equal = 0;
        for (int i = 0; i < 16; ++i) equal += At(image, x, y + i) == At(image, x, y + i + 1);
        return equal;
    }
    // Updates until the grid rests; the number of updates.
    static int Settle(CGalleryGrid& grid)
    {
        int frames = 0;
        while (grid.IsSliding() && frames < 500) {
            grid.Update();
            ++frames;
        }
        return frames;
    }
};

TEST_F(GalleryGridTest, ACellShowsItsThumbnailAndCountsOrAMosaicWithoutCounts)
{
    CGalleryGrid grid;
    grid.AddCell("ev\\a.bmp", false, 1, 3);
    grid.AddCell("ev\\a.bmp", true);
    CGalleryCell* seen = grid.GetCell(1, 0);
    CGalleryCell* locked = grid.GetCell(1, 1);
    CSurface* image = seen->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image, 2, 2), kFrameColour);
    // The thumbnail at (8, 18), drawn line by line.
    EXPECT_EQ(At(image, 20, 30), kLineA);
    EXPECT_EQ(At(image, 20, 31), kLineB);
    EXPECT_EQ(EqualPairs(image, 20, 30), 0);
    // "01" of "03": tens and units of each count, the separator between them.
    const struct {
        int place;
        int digit;
    } counts[] = {{0, 0}, {1, 1}, {2, 10}, {3, 0}, {4, 3}};
    for (const auto& c : counts) {
        const POINT at = CGalleryCell::kCountPlaces[c.place];
        EXPECT_EQ(At(image, at.x + 2, at.y + 2), DigitColour(c.digit)) << c.place;
    }

    CSurface* mosaic = locked->GetImage();
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_GE(EqualPairs(mosaic, 20, 30), 12) << "blocks of 8 lines of one colour";
    for (const POINT& at : CGalleryCell::kCountPlaces) {
        const DWORD c = At(mosaic, at.x + 2, at.y + 2);
        for (int d = 0; d <= 10; ++d) EXPECT_NE(c, DigitColour(d)) << "no count digit on a locked cell";
    }
    EXPECT_FALSE(locked->HitTest(20, 64 + 30));
}

TEST_F(GalleryGridTest, CountsOfAHundredOrMoreShowAsNinetyNine)
{
    // The digit pictures are indexed by count / 10: 150 would pick picture 15 of 11.
    CGalleryGrid grid;
    grid.AddCell("ev\\a.bmp", false, 150, 1000);
    CGalleryCell* cell = grid.GetCell(1, 0);
    for (int place : {0, 1, 3, 4}) EXPECT_EQ(cell->GetCountImage(place), cell->GetCountImage(1)) << place;
    const POINT at = CGalleryCell::kCountPlaces[0];
    EXPECT_EQ(At(cell->GetImage(), at.x + 2, at.y + 2), DigitColour(9));
    EXPECT_EQ(At(cell->GetImage(), CGalleryCell::kCountPlaces[4].x + 2, at.y + 2), DigitColour(9));
}

TEST_F(GalleryGridTest, AMissingThumbnailLeavesTheBareFrame)
{
    CGalleryGrid grid;
    grid.AddCell("ev\\nothing.bmp", false, 1, 1);
    CGalleryCell* cell = grid.GetCell(1, 0);
    EXPECT_FALSE(cell->HasThumbnail());
    EXPECT_EQ(At(cell->GetImage(), 40, 60), kFrameColour);
    EXPECT_FALSE(cell->HitTest(40, 64 + 60));
}

TEST_F(GalleryGridTest, APageOfSevenFillsTwoRowsAndLeavesBareFrames)
{
    CGalleryGrid grid;
    for (int i = 0; i < 7; ++i) grid.AddCell("ev\\a.bmp", false, 1, 1);
    grid.ShowNextPage();
    EXPECT_EQ(grid.GetCurrentPanel(), 1);
    Settle(grid);
    CGalleryPage* page = grid.GetPage(1);
    ASSERT_EQ(page->GetState(), CGalleryPage::kShown);
    // Row strips of five cells, 800 x 152; row 1 holds entries 5 and 6 then three bare frames.
    CSurface* row1 = page->GetStripImage(CGalleryPage::R1);
    ASSERT_TRUE(row1->IsCreated());
    EXPECT_EQ(row1->GetSize().cx, 800);
    EXPECT_EQ(row1->GetSize().cy, 152);
    EXPECT_EQ(At(row1, 20, 30), kLineA);
    EXPECT_EQ(At(row1, 160 + 20, 30), kLineA);
    EXPECT_EQ(At(row1, 320 + 20, 30), kFrameColour);
    EXPECT_EQ(At(page->GetStripImage(CGalleryPage::R2), 20, 30), kFrameColour);
    // The mirrored strip holds the same cells in reverse order.
    EXPECT_EQ(At(page->GetStripImage(CGalleryPage::M1), 640 + 20, 30), kLineA);
    EXPECT_EQ(At(page->GetStripImage(CGalleryPage::M1), 20, 30), kFrameColour);
    // At rest the rows stand at y 64, 216 and 368; the mirrored strips are invisible.
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::R1)->GetPosition().y, 216);
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::R2)->GetAlpha(), 256);
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::M0)->GetAlpha(), 0);
    // Indices outside the page change nothing.
    CSurface* first = page->GetCellImage(0);
    page->SetCellImage(15, nullptr);
    page->SetCellImage(-1, nullptr);
    EXPECT_EQ(page->GetCellImage(0), first);
}

TEST_F(GalleryGridTest, APageChangeSettlesAfterFortyEightFrames)
{
    CGalleryGrid grid;
    grid.AddCell("ev\\a.bmp", false, 1, 1);
    grid.ShowNextPage();  // the first slide step happens at once
    EXPECT_TRUE(grid.IsSliding());
    EXPECT_EQ(Settle(grid), gallery::kSlideFrames - 1);
    // The second page: the first slides out while the second slides in, in the same 48 frames.
    grid.AddCell("ev\\a.bmp", false, 1, 1);
    grid.ShowNextPage();
    EXPECT_EQ(grid.GetPage(1)->GetState(), CGalleryPage::kLeaving);
    EXPECT_EQ(grid.GetPage(0)->GetState(), CGalleryPage::kArriving);
    for (int frame = 1; frame < gallery::kSlideFrames - 1; ++frame) {
        grid.Update();
        ASSERT_TRUE(grid.IsSliding()) << frame;
    }
    grid.Update();
    EXPECT_FALSE(grid.IsSliding());
    EXPECT_EQ(grid.GetPage(1)->GetState(), CGalleryPage::kEmpty);
    EXPECT_EQ(grid.GetPage(0)->GetState(), CGalleryPage::kShown);
    // An empty page that leaves still holds the grid for the whole slide.
    grid.HideCurrentPage();
    EXPECT_EQ(Settle(grid), gallery::kSlideFrames - 1);
}

TEST_F(GalleryGridTest, TheSlideFollowsTheSnakeThroughTheRows)
{
    CGalleryGrid grid;
    grid.AddCell("ev\\a.bmp", false, 1, 1);
    grid.ShowNextPage();
    CGalleryPage* page = grid.GetPage(1);
    // Arriving, phase 1: row 0's content enters row 2 from the right.
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::R0)->GetPosition().y, 368);
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::R0)->GetPosition().x, 800 - 50);
    for (int i = 1; i < 16; ++i) grid.Update();
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::R0)->GetPosition().x, 0);
    EXPECT_EQ(page->GetPhase(), 2);
    for (int i = 0; i < 16; ++i) grid.Update();
    // Phase 2 ended: row 0's content stands mirrored at the left of row 1.
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::M0)->GetPosition().x, 0);
    EXPECT_EQ(page->GetStripSprite(CGalleryPage::M0)->GetPosition().y, 216);
    EXPECT_EQ(page->GetPhase(), 3);
}

}  // namespace
