// The quake layer: the offsets of each kind frame by frame, the picture drawn displaced with black
// where it leaves the screen, and the ways it stops.
#include "game/stage/quake_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/adv/adv_screen_support.h"
#include "ui/sprite.h"

namespace {

using picture_test::Colorref;
using picture_test::Rgb;

[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

constexpr int kW = 120, kH = 80;

class QuakeLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        background.SetRect(0, 0, kW, kH);
        background.SetColor(Colorref(Rgb(200, 200, 200)));
        child.Add(&background, 0);
        quake.SetChild(&child);
        quake.SetSize(kW, kH);
        target.Create(kW, kH, 0, false);
    }

    // The offsets after each of n frames' updates.
    std::vector<POINT> Offsets(int frames)
    {
        std::vector<POINT> out;
        for (int i = 0; i < frames; ++i) {
            quake.Update();
            out.push_back(quake.GetOffset());
        }
        return out;
    }

    CColorBox background;
    CRenderList child;
    CQuakeLayer quake;
    CSurface target;
};

// A step comes every second frame; kind 2 follows the sine, one pixel further on the negative side.
TEST_F(QuakeLayer, KindTwoSwingsAlongTheSineEverySecondFrame)
{
    quake.Start(2);
    ASSERT_TRUE(quake.IsActive());
    const int steps[] = {0, 12, 22, 29, 32, 29, 22, 12, 0, -13, -23, -30, -32, -30, -23, -13, 0, 12};
    const std::vector<POINT> offsets = Offsets(2 * 18);
    for (int step = 0; step < 18; ++step) {
        EXPECT_EQ(offsets[2 * step].x, step == 0 ? 0 : steps[step - 1]) << "frame " << 2 * step + 1;
        EXPECT_EQ(offsets[2 * step + 1].x, steps[step]) << "frame " << 2 * step + 2;
        EXPECT_EQ(offsets[2 * step + 1].y, 0);
    }
}

struct KindCase {
    int kind;
    std::vector<int> x, y;  // the offsets after frames 2, 4, 6 and 8
};

class QuakeKinds : public QuakeLayer, public ::testing::WithParamInterface<KindCase> {};

TEST_P(QuakeKinds, MoveTheirOwnDirection)
{
    quake.Start(GetParam().kind);
    const std::vector<POINT> offsets = Offsets(8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(offsets[2 * i + 1].x, GetParam().x[i]) << "step " << i;
        EXPECT_EQ(offsets[2 * i + 1].y, GetParam().y[i]) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuakeKinds,
                         ::testing::Values(KindCase{0, {2, -2, 2, -2}, {0, 0, 0, 0}}, KindCase{1, {0, 0, 0, 0}, {2, -2, 2, -2}},
                                           KindCase{3, {0, 0, 0, 0}, {0, 12, 22, 29}},
                                           // Unknown kinds keep the picture still.
                                           KindCase{4, {0, 0, 0, 0}, {0, 0, 0, 0}}, KindCase{99, {0, 0, 0, 0}, {0, 0, 0, 0}}));

TEST_F(QuakeLayer, ThePictureIsDrawnDisplacedWithBlackWhereItLeavesTheScreen)
{
    quake.Start(0);
    quake.Update();
    quake.Update();  // x = +2
    ASSERT_EQ(quake.GetOffset().x, 2);
    target.FillAll(Colorref(Rgb(9, 9, 9)));
    quake.DrawAll(&target);
    EXPECT_EQ(target.GetPixel(0, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.GetPixel(1, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.GetPixel(2, 10) & 0xFFFFFF, Rgb(200, 200, 200));
    EXPECT_EQ(target.GetPixel(kW - 1, 10) & 0xFFFFFF, Rgb(200, 200, 200));
    quake.Update();
    quake.Update();  // x = -2
    quake.Draw(&target, 0, 0, kW, kH);
    EXPECT_EQ(target.GetPixel(kW - 3, 10) & 0xFFFFFF, Rgb(200, 200, 200));
    EXPECT_EQ(target.GetPixel(kW - 2, 10) & 0xFFFFFF, 0u);
    quake.Stop();
    quake.DrawAll(&target);
    EXPECT_EQ(target.GetPixel(kW - 1, 10) & 0xFFFFFF, Rgb(200, 200, 200));
}

// While quaking the layer reports the whole picture on step frames only; a still kind too.
TEST_F(QuakeLayer, ReportsTheWholePictureEverySecondFrameEvenWhenKeptStill)
{
    quake.Start(5);
    for (int frame = 1; frame <= 6; ++frame) {
        quake.Update();
        EXPECT_EQ(quake.GetDirtyRectCount(), frame % 2 == 0 ? 1 : 0) << "frame " << frame;
        quake.DrawAll(&target);
    }
    RECT r;
    quake.Update();
    quake.Update();
    quake.GetDirtyRect(&r, 0);
    EXPECT_EQ(r.right, kW);
    EXPECT_EQ(r.bottom, kH);
}

TEST_F(QuakeLayer, StopAtCycleEndStopsOnceThePhaseIsBackAtZero)
{
    quake.Start(0);
    quake.Update();
    quake.Update();  // step 1: phase 1
    quake.StopAtCycleEnd();
    quake.Update();
    EXPECT_TRUE(quake.IsActive());
    quake.Update();  // step 2: phase 0
    EXPECT_FALSE(quake.IsActive());
    EXPECT_EQ(quake.GetOffset().x, 0);

    // Kind 2 one step into its wave: the fifteen steps left, two frames each.
    quake.Start(2);
    quake.Update();
    quake.Update();
    quake.StopAtCycleEnd();
    int frames = 0;
    while (quake.IsActive() && frames < 100) {
        quake.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
}

TEST_F(QuakeLayer, WithoutAChildItNeverQuakes)
{
    CQuakeLayer alone;
    alone.SetSize(kW, kH);
    alone.Start(2);
    EXPECT_FALSE(alone.IsActive());
    EXPECT_FALSE(alone.IsValid());
    alone.Update();
    alone.DrawAll(&target);
    EXPECT_EQ(alone.GetDirtyRectCount(), 0);
}

}  // namespace
