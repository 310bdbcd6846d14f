// The stage's image layer: its picture enlarged to five thirds on a surface with an alpha plane,
// remembered so that it can be loaded again.
#include "game/stage/stage_layer.h"

#include <gtest/gtest.h>

#include "tests/adv/adv_screen_support.h"

namespace {

using picture_test::Rgb;

[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

using StageLayer = picture_test::ScratchData;

TEST_F(StageLayer, ShowsItsPictureEnlargedToFiveThirdsAndRemembersIt)
{
    Solid("ev\\a.bmp", 61, 31, Rgb(10, 20, 30));
    CStageLayer layer;
    ASSERT_TRUE(layer.LoadImage("ev\\a.bmp", 0, false));
    EXPECT_EQ(layer.GetSize().cx, 101);
    EXPECT_EQ(layer.GetSize().cy, 51);
    EXPECT_TRUE(layer.GetImage()->HasAlphaPlane());
    EXPECT_EQ(layer.GetFileName(), "ev\\a.bmp");
    EXPECT_EQ(layer.GetImage()->GetPixel(100, 50) & 0xFFFFFF, Rgb(10, 20, 30));
    layer.InvalidateAll();
    EXPECT_EQ(layer.GetSize().cx, 101);

    CSurface other;
    other.Create(4, 4, 0, false);
    EXPECT_FALSE(layer.SetImage(&other));
    EXPECT_FALSE(layer.CreateImage(4, 4, 0, false));
    layer.Release();
    EXPECT_FALSE(layer.IsValid());
    EXPECT_EQ(layer.GetFileName(), "");
    EXPECT_FALSE(layer.LoadImage("ev\\missing.bmp", 0, false));
    EXPECT_FALSE(layer.IsValid());
}

}  // namespace
