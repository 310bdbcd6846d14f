// The noise layer: a jump every third frame to an offset drawn from a freshly seeded generator,
// and a noise picture smaller than twice the screen, which leaves the picture below visible.
#include "game/stage/noise_layer.h"

#include <gtest/gtest.h>

#include "runtime/random.h"
#include "tests/adv/adv_screen_support.h"

namespace {

using picture_test::CComposedScreen;
using picture_test::Colorref;
using picture_test::Rgb;

[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

constexpr DWORD kBelow = Rgb(1, 200, 3);

// Noise pixel (x, y): red x, green y (each & 255), blue 77, so a pixel tells where it came from.
DWORD NoisePixel(int x, int y) { return Rgb(x & 255, y & 255, 77); }

// The offset a jump seeded with seed gives: first y, then x.
POINT Expected(DWORD seed)
{
    CRandom random;
    random.SetSeed(seed);
    const int y = static_cast<int>(random.Rand(600));
    const int x = static_cast<int>(random.Rand(800));
    return POINT{-x, -y};
}

class NoiseLayer : public picture_test::ScratchData {
protected:
    void SetUp() override
    {
        ScratchData::SetUp();
        below.SetRect(0, 0, 800, 600);
        below.SetColor(Colorref(kBelow));
        list.Add(&below, 0);
        list.Add(&noise, 10);
        noise.SetSeedSource([this] { return seeds[static_cast<std::size_t>(next++) % seeds.size()]; });
    }

    std::vector<DWORD> seeds{4357, 12345, 777};
    int next = 0;
    CColorBox below;
    CNoiseLayer noise;
    CRenderList list;
};

TEST_F(NoiseLayer, JumpsEveryThirdFrameToTheOffsetOfAFreshlySeededGenerator)
{
    Picture("obj\\noise2.bmp", 1600, 1200, NoisePixel);
    noise.Show();
    ASSERT_TRUE(noise.IsShown());
    POINT expected{0, 0};
    for (int frame = 1; frame <= 9; ++frame) {
        noise.Update();
        if (frame % 3 == 0) expected = Expected(seeds[static_cast<std::size_t>(frame / 3 - 1)]);
        EXPECT_EQ(noise.GetNoiseOffset().x, expected.x) << "frame " << frame;
        EXPECT_EQ(noise.GetNoiseOffset().y, expected.y) << "frame " << frame;
    }
    // What is drawn is the noise picture at that offset.
    CComposedScreen out(&list);
    out.Draw();
    EXPECT_EQ(out.Pixel(10, 20), NoisePixel(10 - expected.x, 20 - expected.y));
    EXPECT_EQ(out.Pixel(799, 599), NoisePixel(799 - expected.x, 599 - expected.y));
}

TEST_F(NoiseLayer, ShowingAgainReloadsAndRestartsTheRhythm)
{
    Picture("obj\\noise2.bmp", 1600, 1200, NoisePixel);
    noise.Show();
    noise.Update();
    noise.Update();
    noise.Show();
    EXPECT_EQ(noise.GetNoiseOffset().x, 0);
    noise.Update();
    noise.Update();
    EXPECT_EQ(noise.GetNoiseOffset().x, 0);
    noise.Update();
    EXPECT_EQ(noise.GetNoiseOffset().x, Expected(seeds[0]).x);
}

TEST_F(NoiseLayer, ThePositionItIsGivenDoesNotMoveTheNoise)
{
    Picture("obj\\noise2.bmp", 1600, 1200, NoisePixel);
    noise.Show();
    noise.SetPosition(100, 50);
    EXPECT_EQ(noise.GetPosition().x, 100);
    EXPECT_EQ(noise.GetNoiseOffset().x, 0);
    EXPECT_EQ(noise.GetSize().cx, 800);
    EXPECT_EQ(noise.GetSize().cy, 600);
}

// A picture smaller than 1600 x 1200 covers only what it reaches; the rest shows the picture below.
TEST_F(NoiseLayer, ASmallNoisePictureLeavesThePictureBelowWhereItDoesNotReach)
{
    Picture("obj\\noise2.bmp", 1000, 700, NoisePixel);
    noise.Show();
    for (int i = 0; i < 3; ++i) noise.Update();
    const POINT at = Expected(seeds[0]);
    ASSERT_EQ(noise.GetNoiseOffset().x, at.x);
    CComposedScreen out(&list);
    out.Draw();
    const int right = 1000 + at.x, bottom = 700 + at.y;  // where the noise ends on the screen
    ASSERT_LT(right, 800);
    ASSERT_LT(bottom, 600);
    EXPECT_EQ(out.Pixel(right - 1, bottom - 1), NoisePixel(999, 699));
    EXPECT_EQ(out.Pixel(right, 10), kBelow);
    EXPECT_EQ(out.Pixel(10, bottom), kBelow);
    EXPECT_EQ(out.Pixel(799, 599), kBelow);
}

TEST_F(NoiseLayer, AMissingNoisePictureShowsNothing)
{
    noise.Show();
    for (int i = 0; i < 3; ++i) noise.Update();
    CComposedScreen out(&list);
    out.Draw();
    EXPECT_EQ(out.Pixel(400, 300), kBelow);
    noise.Hide();
    EXPECT_FALSE(noise.IsShown());
}

}  // namespace
