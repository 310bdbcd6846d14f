// Sprites, cell sprites and colour boxes: geometry, dirty areas and drawing.
#include "ui/sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/rect.h"

namespace {

// Copies the pending dirty areas out without clearing them, so a test can look at them after a
// change.
std::vector<RECT> Dirty(IDrawable& d)
{
    std::vector<RECT> out;
    for (int i = 0; i < d.GetDirtyRectCount(); ++i) {
        RECT r;
        out.push_back(*d.GetDirtyRect(&r, i));
    }
    return out;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Drawing empties the sprite's dirty list even when the area to draw is empty. This gets rid of
// the areas left by creating and placing the sprite without needing a real target.
void Clean(CSprite& s)
{
    CSurface target;
    target.Create(1, 1, 32, false);
    s.Draw(&target, 0, 0, 0, 0);
}

}  // namespace

TEST(Sprite, UnchangedValuesAddNoDirtyArea)
{
    CSprite s;
    ASSERT_TRUE(s.CreateImage(100, 50, 32, false));
    EXPECT_EQ(s.GetAlpha(), 256);
    Clean(s);
    s.SetAlpha(256);
    s.SetDestRect(0, 0, 100, 50);
    s.SetSourceRect(0, 0, 100, 50);
    EXPECT_EQ(s.GetDirtyRectCount(), 0);
    s.SetPosition(20, 10);
    const std::vector<RECT> d = Dirty(s);
    ASSERT_EQ(d.size(), 1u) << "old and new area touch and merge";
    // The move goes from (0, 0, 100, 50) to (20, 10, 120, 60). The merged area is the box around
    // both, including corners that neither covers.
    EXPECT_TRUE(Same(d[0], RECT{0, 0, 120, 60}));
}

TEST(Sprite, SetPositionUndoesScaling)
{
    CSprite s;
    ASSERT_TRUE(s.CreateImage(100, 50, 32, false));
    // Stretches the 100 x 50 picture to twice its size; SetPosition then goes back to the
    // picture's own size, 10 + 100 and 10 + 50.
    s.SetDestRect(0, 0, 200, 100);
    s.SetPosition(10, 10);
    EXPECT_TRUE(Same(s.GetDestRect(), RECT{10, 10, 110, 60}));
    EXPECT_EQ(s.GetPosition().x, 10);
}

TEST(Sprite, AlphaDrawsLikeAnOpacityAndZeroLeavesTheTarget)
{
    CSprite s;
    ASSERT_TRUE(s.CreateImage(4, 4, 32, false));
    // Fills take COLORREF order, so 0x0000FF is red here and reads back from GetPixel as 0xFF0000.
    s.GetImage()->FillAll(0x0000FF);
    auto drawAt = [&](int alpha) {
        // A fresh green target for each call keeps one alpha's result from showing through in the
        // next.
        CSurface target;
        target.Create(8, 8, 32, false);
        target.FillAll(0x00FF00);
        s.SetAlpha(alpha);
        s.Draw(&target, 0, 0, 8, 8);
        return target.GetPixel(1, 1);
    };
    EXPECT_EQ(drawAt(256), 0xFF0000u);
    EXPECT_EQ(drawAt(255), 0xFF0000u);
    // Values above 256 count as full opacity.
    EXPECT_EQ(drawAt(1000), 0xFF0000u);
    EXPECT_EQ(drawAt(0), 0x00FF00u);
    const DWORD half = drawAt(128);
    EXPECT_NE(half, 0xFF0000u);
    EXPECT_NE(half, 0x00FF00u);
}

TEST(Sprite, AClipThatMissesTheAreaDrawsNothing)
{
    CSprite s;
    ASSERT_TRUE(s.CreateImage(4, 4, 32, false));
    s.GetImage()->FillAll(0x0000FF);
    s.SetClip(10, 10, 20, 20);
    CSurface target;
    target.Create(8, 8, 32, false);
    target.FillAll(0);
    s.Draw(&target, 0, 0, 8, 8);
    EXPECT_EQ(target.GetPixel(1, 1), 0u);
    EXPECT_TRUE(s.HasClip());
    // The drawing was clipped away completely, but it still emptied the dirty list.
    EXPECT_EQ(s.GetDirtyRectCount(), 0);
    // The old area (0, 0, 4, 4) lies outside the clip and adds nothing, so the new area is left
    // alone in the list.
    s.SetPosition(12, 12);
    const std::vector<RECT> d = Dirty(s);
    ASSERT_EQ(d.size(), 1u) << "only the part inside the clip is dirty";
    EXPECT_TRUE(Same(d[0], RECT{12, 12, 16, 16}));
}

TEST(Sprite, BorrowedImagesAreShownAndNeverReleased)
{
    CSurface picture;
    ASSERT_TRUE(picture.Create(30, 20, 32, false));
    CSprite s;
    // A position set before there is an image does not last: SetImage places the picture at (0, 0)
    // again.
    s.SetPosition(5, 5);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetSize().cx, 0);
    ASSERT_TRUE(s.SetImage(&picture));
    EXPECT_TRUE(Same(s.GetDestRect(), RECT{0, 0, 30, 20})) << "a new image is shown at (0, 0)";
    s.Release();
    EXPECT_FALSE(s.IsValid());
    // The sprite drops its link to the surface, which stays with its owner and must outlive its
    // use in the sprite.
    EXPECT_TRUE(picture.IsCreated());
    EXPECT_FALSE(s.LoadImage("no such file.bmp", 32, false));
}

TEST(Sprite, ARotatingBlendDirtiesMoreThanItsRectangle)
{
    CSprite s;
    ASSERT_TRUE(s.CreateImage(40, 20, 32, false));
    s.SetPosition(100, 100);
    Clean(s);
    s.SetBlend(2, 128);  // a quarter turn
    const std::vector<RECT> d = Dirty(s);
    ASSERT_FALSE(d.empty());
    // Starting from the first area is what needs the check for an empty list above. A 40 x 20
    // picture turned upright takes 40 rows, more than the 20 between 100 and 120, so the union
    // must stick out above and below.
    RECT all = d[0];
    for (const RECT& r : d) UnionRect(&all, &all, &r);
    EXPECT_LT(all.top, 100);
    EXPECT_GT(all.bottom, 120);
    EXPECT_TRUE(s.IsBlended());
}

TEST(PatternSprite, CellsAndRelativeSourceRectangles)
{
    CPatternSprite s;
    ASSERT_TRUE(s.CreateImage(100, 90, 32, false));
    s.SetCellCount(3, 3);
    // The division drops the remainder: 100 / 3 = 33, so column 99 of the picture belongs to no
    // cell.
    EXPECT_EQ(s.GetSize().cx, 33);
    EXPECT_EQ(s.GetSize().cy, 30);
    s.SetCell(1, 2);
    EXPECT_TRUE(Same(s.GetFullSourceRect(), RECT{33, 60, 66, 90}));
    // Each index outside the grid becomes 0. It neither wraps, as 5 would to column 2, nor keeps
    // the earlier cell (1, 2).
    s.SetCell(5, -1);
    EXPECT_EQ(s.GetCell().x, 0);
    EXPECT_EQ(s.GetCell().y, 0);

    CPatternSprite p;
    ASSERT_TRUE(p.CreateImage(64, 32, 32, false));
    p.SetCellCount(2, 1);
    p.SetCell(1, 0);
    // The rectangle is relative to the cell. Cell 1 starts at x = 32, so 2 to 10 becomes 34 to 42
    // in the picture, and changing the cell moves it along.
    p.SetSourceRect(2, 2, 10, 10);
    EXPECT_TRUE(Same(p.GetFullSourceRect(), RECT{34, 2, 42, 10}));
    EXPECT_TRUE(Same(p.GetSourceRect(), RECT{2, 2, 10, 10}));
    p.SetCell(0, 0);
    EXPECT_TRUE(Same(p.GetFullSourceRect(), RECT{2, 2, 10, 10}));
    p.SetPosition(10, 20);
    // The destination takes the size of the whole 32 x 32 cell, not of the 8 x 8 source rectangle.
    EXPECT_TRUE(Same(p.GetDestRect(), RECT{10, 20, 42, 52}));
    p.SetCellCount(0, 0);
    EXPECT_EQ(p.GetCellCount().cx, 1) << "a count of 0 counts as 1";
}

TEST(ColorBox, ClipMovesAndResizesTheBoxAndDrawingFills)
{
    CColorBox box;
    box.SetRect(0, 0, 10, 10);
    box.SetColor(0x0000FF);
    // The box itself becomes the part inside the clip, (5, 6) to (8, 9), where a sprite keeps its
    // rectangle and is cut when drawn.
    box.SetClip(5, 6, 8, 9);
    EXPECT_EQ(box.GetPosition().x, 5);
    EXPECT_EQ(box.GetSize().cx, 3);
    EXPECT_EQ(box.GetSize().cy, 3);
    CSurface target;
    target.Create(12, 12, 16, false);
    target.FillAll(0);
    box.Draw(&target, 0, 0, 7, 12);
    // The 16-bit target keeps five bits of red, so 255 reads back as 0xF8.
    EXPECT_EQ(target.GetPixel(5, 6), 0xF80000u);
    // The box reaches to x = 8, but the area drawn ends before x = 7.
    EXPECT_EQ(target.GetPixel(7, 6), 0u) << "outside the area drawn";
    EXPECT_EQ(box.GetDirtyRectCount(), 0);
    box.SetPosition(0, 0);
    // The 3 x 3 box at (0, 0) does not touch its old place at (5, 6), so the two areas stay
    // separate instead of merging.
    EXPECT_EQ(box.GetDirtyRectCount(), 2);
}
