// The text sprite: rendering a string makes it the sprite's picture at (0, 0), opaque.
#include "ui/text_sprite.h"

#include <gtest/gtest.h>

// A string is rendered into the sprite's own surface, and its size, position, alpha and drawn
// pixels are checked. Rendering again replaces the picture and resets position and alpha, while a
// failed rendering takes the picture away. Shadow settings made beforehand take part in the next
// rendering, and a colour set afterwards repaints the finished picture.
TEST(TextSprite, SetTextShowsTheRenderedStringAtTheOrigin)
{
    CTextSprite s;
    s.GetFont()->SetSize(22, 0);
    s.GetFont()->SetColor(0xFFFFFF);
    ASSERT_TRUE(s.SetText("Name", 8, 32, false));
    const SIZE size = s.GetSize();
    const SIZE extent = s.GetFont()->GetTextExtent("Name");
    EXPECT_EQ(size.cx, extent.cx + 2);
    EXPECT_EQ(size.cy, extent.cy + 2);
    s.SetPosition(42, 444);
    s.SetAlpha(0);
    ASSERT_TRUE(s.SetText("Other", 8, 32, false));
    EXPECT_EQ(s.GetPosition().x, 0);
    EXPECT_EQ(s.GetPosition().y, 0);
    EXPECT_EQ(s.GetAlpha(), 256);

    CSurface screen;
    ASSERT_TRUE(screen.Create(200, 40, 32, false));
    screen.FillAll(0);
    s.Draw(&screen, 0, 0, 200, 40);
    bool lit = false;
    for (int y = 0; y < 40 && !lit; ++y)
        for (int x = 0; x < 200 && !lit; ++x) {
            const DWORD p = screen.GetPixel(x, y);
            // Blue above 0xC0 and all three channels equal: a bright grey or white pixel.
            lit = (p & 0xFF) > 0xC0 && p == (p & 0xFF) * 0x010101u;
        }
    EXPECT_TRUE(lit) << "white text drawn";
}

TEST(TextSprite, FailuresLeaveItWithoutAPicture)
{
    CTextSprite s;
    // A good picture first, so the failure below must also remove it.
    ASSERT_TRUE(s.SetText("A", 0, 32, false));
    EXPECT_FALSE(s.SetText("", 0, 32, false));
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetSize().cx, 0);
    EXPECT_FALSE(s.SetText("A", 9, 32, false));
    EXPECT_FALSE(s.IsValid());
    CSurface other;
    other.Create(4, 4, 32, false);
    EXPECT_FALSE(s.SetImage(&other));
    EXPECT_FALSE(s.LoadImage("x.bmp", 32, false));
    EXPECT_FALSE(s.CreateImage(4, 4, 32, false));
    EXPECT_FALSE(s.IsValid());
}

TEST(TextSprite, SettingsReachTheSurface)
{
    CTextSprite s;
    s.SetShadowOffset(-3, 4);
    s.SetShadowColor(0x123456);
    // Out of range on purpose; it is clamped to 255.
    s.SetShadowAlpha(999);
    int x = 0, y = 0;
    s.GetShadowOffset(&x, &y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(s.GetShadowColor(), 0x123456u);
    EXPECT_EQ(s.GetShadowAlpha(), 255);
    ASSERT_TRUE(s.SetText("A", 3, 32, false));
    // The shadow's x offset of -3 widens the picture by its magnitude, 3.
    EXPECT_EQ(s.GetSize().cx, s.GetFont()->GetTextExtent("A").cx + 3);
    s.SetColor(0x00FF00);
    EXPECT_EQ(s.GetColor(), 0x00FF00u);
    EXPECT_EQ(s.GetImage()->GetPixel(0, 0), 0x00FF00u);
}
