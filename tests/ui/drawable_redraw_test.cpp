// What the screen redraws when a sprite, a cell sprite, a colour box or a fade sprite changes: each
// change redraws the area the drawable covered before and the area it covers after, through the
// render list into the screen image, and a frame without a change redraws nothing.
#include <gtest/gtest.h>

#include <functional>

#include "screen_fixture.h"
#include "ui/fade_sprite.h"
#include "ui/sprite.h"

using namespace testing_support;

namespace {

constexpr DWORD kRed = Rgb(200, 20, 20);
constexpr DWORD kBlue = Rgb(20, 20, 200);
constexpr DWORD kYellow = Rgb(220, 200, 10);

}  // namespace

// Each row gives one change and the area covered after it. Scaling grows the picture to 40 x 20,
// the clip cuts off its first five columns, and a released sprite covers nothing. A new image
// starts again at (0, 0) with its own size.
TEST(SpriteRedraw, EveryChangeRedrawsTheOldAndTheNewArea)
{
    const RECT at{30, 40, 50, 50};  // a 20 x 10 picture at (30, 40)
    const struct {
        const char* name;
        std::function<void(CSprite&)> change;
        RECT after;
    } cases[] = {
        {"move", [](CSprite& s) { s.SetPosition(60, 50); }, RECT{60, 50, 80, 60}},
        {"scale", [](CSprite& s) { s.SetDestRect(30, 40, 70, 60); }, RECT{30, 40, 70, 60}},
        {"source", [](CSprite& s) { s.SetSourceRect(0, 0, 10, 10); }, at},
        {"alpha", [](CSprite& s) { s.SetAlpha(128); }, at},
        {"clip", [](CSprite& s) { s.SetClip(35, 0, 240, 160); }, RECT{35, 40, 50, 50}},
        {"blend", [](CSprite& s) { s.SetBlend(1, 0); }, at},
        {"release", [](CSprite& s) { s.Release(); }, RECT{0, 0, 0, 0}},
        {"new image", [](CSprite& s) { s.CreateImage(8, 8, 0, false); }, RECT{0, 0, 8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen and sprite for each row, so no change carries over. The sprite is declared
        // after the screen and destroyed before it.
        CScreen screen;
        CSprite sprite;
        ASSERT_TRUE(sprite.CreateImage(20, 10, 0, false));
        sprite.GetImage()->FillAll(Fill(kRed));
        sprite.SetPosition(at.left, at.top);
        screen.Add(&sprite);
        // Uses up the redraw of the first showing; what the next Draw returns then belongs to the
        // change under test.
        screen.Draw();
        ASSERT_EQ(screen.Pixel(35, 45), kRed);
        c.change(sprite);
        EXPECT_TRUE(RedrawsOldAndNew(screen.Draw(), at, c.after));
        EXPECT_TRUE(screen.Draw().empty()) << "nothing changed since";
    }
}

// The areas overlap: 10 to 30 before and 25 to 45 after. The points are one that was left, one in
// the overlap, the last pixel of the new place and the first one beyond it.
TEST(SpriteRedraw, AMovedSpriteLeavesTheBackgroundBehind)
{
    CScreen screen;
    CSprite sprite;
    ASSERT_TRUE(sprite.CreateImage(20, 10, 0, false));
    sprite.GetImage()->FillAll(Fill(kRed));
    sprite.SetPosition(10, 10);
    screen.Add(&sprite);
    screen.Draw();
    sprite.SetPosition(25, 10);
    screen.Draw();
    EXPECT_EQ(screen.Pixel(12, 12), kBackground);
    EXPECT_EQ(screen.Pixel(26, 12), kRed);
    EXPECT_EQ(screen.Pixel(44, 19), kRed);
    EXPECT_EQ(screen.Pixel(45, 12), kBackground);
}

// Sets each value to what the sprite already has; 256 is full alpha. A screen may therefore set
// the same values every frame without causing a redraw.
TEST(SpriteRedraw, UnchangedValuesRedrawNothing)
{
    CScreen screen;
    CSprite sprite;
    ASSERT_TRUE(sprite.CreateImage(20, 10, 0, false));
    sprite.SetPosition(30, 40);
    screen.Add(&sprite);
    screen.Draw();
    sprite.SetAlpha(256);
    sprite.SetPosition(30, 40);
    sprite.SetDestRect(30, 40, 50, 50);
    sprite.SetSourceRect(0, 0, 20, 10);
    sprite.Update();
    EXPECT_TRUE(screen.Frame().empty());
}

// The picture turns about its middle at (120, 85), so it then reaches from 115 to 125 across and
// from 65 to 105 down. The checked rectangle lies a little inside that, which keeps rounding at
// the edges out of the test.
TEST(SpriteRedraw, ARotatingBlendRedrawsBeyondTheRectangle)
{
    CScreen screen;
    CSprite sprite;
    ASSERT_TRUE(sprite.CreateImage(40, 10, 0, false));
    sprite.GetImage()->FillAll(Fill(kRed));
    sprite.SetPosition(100, 80);
    screen.Add(&sprite);
    screen.Draw();
    sprite.SetBlend(2, 256);  // a quarter turn (1024 a whole one): 10 wide and 40 high about the middle
    const std::vector<RECT> drawn = screen.Draw();
    EXPECT_TRUE(Covers(drawn, RECT{100, 80, 140, 90}));
    EXPECT_TRUE(Covers(drawn, RECT{118, 66, 122, 104}));
    // This point lies above the unturned picture and the next one outside the turned one, so
    // together they show that the turned shape replaced the flat one.
    EXPECT_EQ(screen.Pixel(120, 70), kRed) << "drawn turned";
    EXPECT_EQ(screen.Pixel(102, 85), kBackground);
    // Once the blend is gone the sprite's rectangle no longer tells where it was drawn, so the
    // area of the turned drawing must have been kept for this redraw.
    sprite.ClearBlend();
    EXPECT_TRUE(Covers(screen.Draw(), RECT{118, 66, 122, 104})) << "the turned area is cleaned up";
    EXPECT_EQ(screen.Pixel(120, 70), kBackground);
}

TEST(PatternSpriteRedraw, AnotherCellRedrawsItsAreaWithThatCell)
{
    CScreen screen;
    CSurface image;
    ASSERT_TRUE(MakeRows(image, 16, 8, {kRed, kBlue, kYellow}));
    CPatternSprite sprite;
    ASSERT_TRUE(sprite.SetImage(&image));
    sprite.SetCellCount(1, 3);
    sprite.SetPosition(50, 60);
    screen.Add(&sprite);
    screen.Draw();
    EXPECT_EQ(screen.Pixel(51, 61), kRed);
    sprite.SetCell(0, 2);
    EXPECT_TRUE(RedrawsOldAndNew(screen.Draw(), RECT{50, 60, 66, 68}, RECT{50, 60, 66, 68}));
    EXPECT_EQ(screen.Pixel(51, 61), kYellow);
    EXPECT_EQ(screen.Pixel(50, 68), kBackground) << "one cell high";
    EXPECT_TRUE(screen.Draw().empty());
}

// Moving keeps the size of 40 x 20, and sizing keeps the top left corner. The clip takes the place
// of the rectangle instead of cutting it: the box at (20, 20) does not touch the clip, yet
// afterwards it covers the clip's own area.
TEST(ColorBoxRedraw, EveryChangeRedrawsTheOldAndTheNewRectangle)
{
    const RECT at{20, 20, 60, 40};
    const struct {
        const char* name;
        std::function<void(CColorBox&)> change;
        RECT after;
    } cases[] = {
        {"rect", [](CColorBox& b) { b.SetRect(100, 50, 120, 60); }, RECT{100, 50, 120, 60}},
        {"position", [](CColorBox& b) { b.SetPosition(70, 30); }, RECT{70, 30, 110, 50}},
        {"size", [](CColorBox& b) { b.SetSize(10, 80); }, RECT{20, 20, 30, 100}},
        {"clip", [](CColorBox& b) { b.SetClip(0, 0, 5, 5); }, RECT{0, 0, 5, 5}},
        {"colour", [](CColorBox& b) { b.SetColor(Fill(kYellow)); }, at},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScreen screen;
        CColorBox box;
        box.SetRect(at.left, at.top, at.right, at.bottom);
        box.SetColor(Fill(kBlue));
        screen.Add(&box);
        screen.Draw();
        ASSERT_EQ(screen.Pixel(25, 25), kBlue);
        c.change(box);
        EXPECT_TRUE(RedrawsOldAndNew(screen.Draw(), at, c.after));
        const int x = c.after.left, y = c.after.top;
        // Reads the top left pixel of the new area. The name is made a std::string so that the
        // text is compared and not two pointers.
        EXPECT_EQ(screen.Pixel(x, y), std::string(c.name) == "colour" ? kYellow : kBlue);
        EXPECT_TRUE(screen.Draw().empty());
    }
}

// With speed 4 the fade takes four frames each way. Starting it changes nothing visible by itself;
// the update in each Frame moves it on, and the last one ends the phase.
TEST(FadeSpriteRedraw, AnAlphaFadeRedrawsItsAreaEveryFrameUntilItEnds)
{
    CScreen screen;
    CAlphaFadeSprite sprite;
    ASSERT_TRUE(sprite.CreateImage(12, 12, 0, false));
    sprite.GetImage()->FillAll(Fill(kRed));
    sprite.SetPosition(40, 40);
    sprite.SetSpeed(4);
    screen.Add(&sprite);
    sprite.StartIn();
    screen.Draw();
    EXPECT_EQ(screen.Pixel(45, 45), kBackground) << "an appear starts invisible";
    // The level the first frame has to exceed; after that each frame is compared with the one
    // before, so the red must rise without a pause.
    int red = 16;
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(Covers(screen.Frame(), RECT{40, 40, 52, 52}));
        const int now = static_cast<int>(screen.Pixel(45, 45) >> 16);
        EXPECT_GT(now, red);
        red = now;
    }
    EXPECT_EQ(screen.Pixel(45, 45), kRed);
    EXPECT_FALSE(sprite.IsActive());
    EXPECT_TRUE(screen.Frame().empty()) << "the phase has ended";

    sprite.StartOut();
    for (int frame = 1; frame <= 4; ++frame) EXPECT_TRUE(Covers(screen.Frame(), RECT{40, 40, 52, 52}));
    EXPECT_EQ(screen.Pixel(45, 45), kBackground);
    EXPECT_FALSE(sprite.IsActive());
}

// StartIn and StartOut only note the request, and the next update carries it out. That is why
// Draw, which does not update, finds nothing to redraw while Frame does.
TEST(FadeSpriteRedraw, AnInstantFadeShowsAndHidesAtTheNextFrame)
{
    CScreen screen;
    CSurface picture;
    ASSERT_TRUE(picture.Create(10, 10, 0, false));
    picture.FillAll(Fill(kBlue));
    // Declared after the picture it points to, so it is destroyed first.
    CInstantFadeSprite sprite;
    ASSERT_TRUE(sprite.SetImage(&picture));
    sprite.SetPosition(70, 20);
    screen.Add(&sprite);
    screen.Frame();
    EXPECT_EQ(screen.Pixel(75, 25), kBackground) << "a new fade sprite shows nothing";
    sprite.StartIn();
    EXPECT_TRUE(screen.Draw().empty()) << "nothing until the next frame";
    EXPECT_TRUE(Covers(screen.Frame(), RECT{70, 20, 80, 30}));
    EXPECT_EQ(screen.Pixel(75, 25), kBlue);
    sprite.StartOut();
    EXPECT_TRUE(Covers(screen.Frame(), RECT{70, 20, 80, 30}));
    EXPECT_EQ(screen.Pixel(75, 25), kBackground);
}

// The picture is drawn at the sum of the position and the local position, so changing either one
// moves it and both places must be redrawn.
TEST(FadeSpriteRedraw, PositionAndLocalRectangleMoveTheDrawnPicture)
{
    CScreen screen;
    CInstantFadeSprite sprite;
    ASSERT_TRUE(sprite.CreateImage(16, 16, 0, false));
    sprite.GetImage()->FillAll(Fill(kYellow));
    // A new fade sprite is invisible. Setting its effect alpha shows it at once, without running a
    // fade.
    sprite.SetEffectAlpha(256);
    sprite.SetPosition(10, 10);
    screen.Add(&sprite);
    screen.Draw();
    EXPECT_EQ(screen.Pixel(11, 11), kYellow);
    sprite.SetLocalPosition(30, 5);  // drawn at (40, 15)
    EXPECT_TRUE(RedrawsOldAndNew(screen.Draw(), RECT{10, 10, 26, 26}, RECT{40, 15, 56, 31}));
    EXPECT_EQ(screen.Pixel(11, 11), kBackground);
    EXPECT_EQ(screen.Pixel(41, 16), kYellow);
    // Only the first two values count: 100 + 30 and 100 + 5 put the corner at (130, 105), and the
    // 16 x 16 size makes (145, 120) the last pixel.
    sprite.SetDestRect(100, 100, 0, 0);  // moves the position; the size stays
    EXPECT_TRUE(RedrawsOldAndNew(screen.Draw(), RECT{40, 15, 56, 31}, RECT{130, 105, 146, 121}));
    EXPECT_EQ(screen.Pixel(145, 120), kYellow);
    // The sprite's own alpha works beside the effect alpha, so 0 hides the picture although the
    // effect alpha is still full.
    sprite.SetAlpha(0);
    EXPECT_TRUE(Covers(screen.Draw(), RECT{130, 105, 146, 121}));
    EXPECT_EQ(screen.Pixel(145, 120), kBackground);
}
