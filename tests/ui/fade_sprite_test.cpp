// Fade sprites: the drawn rectangle and alpha pushed from position, local rectangle and the two
// alphas; the phases of the instant and the alpha variants.
#include "ui/fade_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(FadeSprite, TheDrawnAlphaIsTheProductOfBothAlphas)
{
    CInstantFadeSprite s;
    ASSERT_TRUE(s.CreateImage(16, 16, 32, false));
    s.SetAlpha(200);
    // An effect alpha of 255 reads back as 256, so the division by 256 loses nothing at full
    // strength: 256 * 200 / 256 is 200.
    s.SetEffectAlpha(255);
    EXPECT_EQ(s.GetEffectAlpha(), 256);
    EXPECT_EQ(s.GetAlpha(), 200);
    // 254 is stored as given, and the integer division rounds down: 50800 / 256 gives 198.
    s.SetEffectAlpha(254);
    EXPECT_EQ(s.GetAlpha(), 254 * 200 / 256);
    // A negative effect alpha draws as 0; without a lower bound -5 * 200 / 256 would give -3.
    s.SetEffectAlpha(-5);
    EXPECT_EQ(s.GetAlpha(), 0);
    s.SetEffectAlpha(256);
    s.SetAlpha(300);
    EXPECT_EQ(s.GetAlpha(), 300) << "unclamped";
}

TEST(FadeSprite, PositionAndLocalRectanglePlaceIt)
{
    CInstantFadeSprite s;
    ASSERT_TRUE(s.CreateImage(16, 16, 32, false));
    s.SetLocalRect(0, 0, 16, 16);
    // The size comes from the local rectangle, not from the two zeros: 10 + 16 is 26 and 20 + 16
    // is 36.
    s.SetDestRect(10, 20, 0, 0);
    const RECT r = s.GetDestRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 26);
    EXPECT_EQ(r.bottom, 36);
    // The local offset adds to the position and keeps the size: left is 10 + 2, bottom is 20 + 3 +
    // 16.
    s.SetLocalPosition(2, 3);
    EXPECT_EQ(s.GetDestRect().left, 12);
    EXPECT_EQ(s.GetDestRect().bottom, 39);

    // A new image keeps the old local rectangle until the next placement.
    CSurface big;
    ASSERT_TRUE(big.Create(40, 40, 32, false));
    ASSERT_TRUE(s.SetImage(&big));
    EXPECT_EQ(s.GetDestRect().right - s.GetDestRect().left, 16);
    // Placing the sprite takes the local rectangle from the new image, and the earlier offset of 2
    // no longer counts, so the right edge is 40 and not 42.
    s.SetPosition(0, 0);
    EXPECT_EQ(s.GetDestRect().right, 40);
}

TEST(FadeSprite, ANewSpriteDrawsNothingUntilAnAlphaOrAPhase)
{
    CSurface picture;
    ASSERT_TRUE(picture.Create(8, 8, 32, false));
    CInstantFadeSprite s;
    ASSERT_TRUE(s.SetImage(&picture));
    // The user alpha starts at 256, so it is the effect alpha of 0 that makes the product 0.
    EXPECT_EQ(s.GetAlpha(), 0);
    EXPECT_EQ(s.GetUserAlpha(), 256);
    s.StartIn();
    s.Update();
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(s.GetAlpha(), 256);
    s.StartOut();
    EXPECT_EQ(s.GetAlpha(), 256) << "an instant fade keeps its alpha until the next frame";
    s.Update();
    EXPECT_EQ(s.GetAlpha(), 0);
}

TEST(FadeSprite, AnAlphaFadeStepsOverItsSpeed)
{
    // Step i of speed 5 lands on i * 256 / 5 rounded down, and the last step is exactly 256, not 5
    // * 51 = 255. Speeds 0 and 1 both finish in one update, and -4 runs like 4 in steps of 64.
    const struct {
        int speed;
        std::vector<int> alphas;
    } cases[] = {
        {5, {51, 102, 153, 204, 256}},
        {0, {256}},
        {1, {256}},
        {-4, {64, 128, 192, 256}},
    };
    for (const auto& c : cases) {
        CAlphaFadeSprite s;
        ASSERT_TRUE(s.CreateImage(4, 4, 32, false));
        s.SetSpeed(c.speed);
        s.StartIn();
        EXPECT_EQ(s.GetEffectAlpha(), 0);
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            // Checked before each update, the last included: the phase ends in the very update
            // that reaches 256.
            EXPECT_TRUE(s.IsAppearing()) << c.speed << " step " << i;
            s.Update();
            EXPECT_EQ(s.GetEffectAlpha(), c.alphas[i]) << c.speed << " step " << i;
        }
        EXPECT_FALSE(s.IsActive()) << c.speed;
    }
}

TEST(FadeSprite, StartingAPhaseEndsTheRunningOneThroughItsEndHook)
{
    CAlphaFadeSprite s;
    ASSERT_TRUE(s.CreateImage(4, 4, 32, false));
    s.SetSpeed(8);
    s.StartIn();
    s.Update();
    EXPECT_EQ(s.GetEffectAlpha(), 32);
    // Ending the fade-in first raises the alpha from 32 to 256, so the fade-out starts from full
    // and its first step gives 256 - 32 = 224.
    s.StartOut();
    EXPECT_TRUE(s.IsDisappearing());
    EXPECT_EQ(s.GetEffectAlpha(), 256);
    s.Update();
    EXPECT_EQ(s.GetEffectAlpha(), 224);
    // Stopping jumps to the end value of the running phase, here 0 for a fade-out.
    s.Stop();
    EXPECT_EQ(s.GetEffectAlpha(), 0);
    EXPECT_FALSE(s.IsActive());
}

TEST(FadeSprite, TheFactoryMakesAnAlphaFadeForType1)
{
    std::unique_ptr<CFadeSprite> alpha(CreateFadeSprite(1)), instant(CreateFadeSprite(7));
    EXPECT_NE(dynamic_cast<CAlphaFadeSprite*>(alpha.get()), nullptr);
    EXPECT_NE(dynamic_cast<CInstantFadeSprite*>(instant.get()), nullptr);
    EXPECT_NE(dynamic_cast<CInstantFadeSprite*>(std::unique_ptr<CFadeSprite>(CreateFadeSprite(0)).get()), nullptr);
}
