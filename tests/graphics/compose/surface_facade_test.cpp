/*
 * Checks how CSurface clips its draws, chooses a blit, reports the changed rectangle and replaces
 * its back end. A draw ends in OnDrawn, OnStretchDrawn or OnEffectDrawn on the destination;
 * CRecordingSurface stores those rectangles, so a test can compare the report with the pixels.
 * CDirtySurface turns draws and fills into entries of a dirty list, and the last test loads a
 * CRuleImage from a picture saved by a surface. Fills take a COLORREF, while SetPixel and GetPixel
 * use 0x00RRGGBB, so expected values look reversed.
 */
#include "graphics/compose/surface_facade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "graphics/compose/draw/surface_draw.h"
#include "graphics/surface/direct_draw.h"
#include "graphics/surface/surface_registry.h"
#include "graphics/surface/tables/blend_tables.h"
#include "tests/graphics/compose/recording_drawable.h"

namespace {

// A destination that records every change notice.
class CRecordingSurface : public CSurface {
public:
    // Stores the changed rectangle only; the other arguments are not checked.
    void OnDrawn(ISurface*, const POINT*, const RECT*, const RECT*, int, int, RECT changed) override { m_Drawn.push_back(changed); }
    void OnStretchDrawn(ISurface*, const RECT*, const RECT*, const RECT*, int, int, RECT changed) override
    {
        m_Stretched.push_back(changed);
    }
    void OnEffectDrawn(ISurface*, ISurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*, int,
                       RECT changed) override
    {
        m_Effects.push_back(changed);
    }
    // One list for each kind of notice, so a test can also tell which route a draw took.
    std::vector<RECT> m_Drawn, m_Stretched, m_Effects;
};

std::vector<RECT> Rects(CDirtyRectList* list)
{
    std::vector<RECT> rects;
    for (int i = 0; i < list->GetCount(); ++i) {
        RECT r;
        rects.push_back(*list->GetRect(&r, i));
    }
    return rects;
}

class SurfaceFacadeTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first test, so the blend tables exist before anything is drawn.
    static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(SurfaceFacadeTest, BltClipsAndReportsTheDrawnRectangle)
{
    CRecordingSurface dest;
    CSurface source;
    ASSERT_TRUE(dest.Create(640, 480, 32, false));
    ASSERT_TRUE(source.Create(100, 50, 32, false));
    source.FillAll(RGB(0, 0, 255));
    source.SetPixel(10, 20, 0x00123456);
    // Ten columns and twenty rows fall off the top left. Source pixel (10, 20) lands on (0, 0),
    // and 100 - 10 by 50 - 20 leaves 90 x 30.
    dest.Blt(&source, -10, -20, 256);
    ASSERT_EQ(dest.m_Drawn.size(), 1u);
    EXPECT_TRUE(dest.m_Drawn[0] == (RECT{0, 0, 90, 30}));
    EXPECT_EQ(dest.GetPixel(0, 0), 0x00123456u);
    // The last pixel inside the reported rectangle, whose right and bottom edges are exclusive.
    EXPECT_EQ(dest.GetPixel(89, 29), 0x000000FFu);
}

TEST_F(SurfaceFacadeTest, InvalidRectanglesDrawAndReportNothing)
{
    CRecordingSurface dest;
    CSurface source;
    ASSERT_TRUE(dest.Create(64, 64, 16, false));
    ASSERT_TRUE(source.Create(32, 32, 16, false));
    // Each of these calls has one unusable argument: a source rectangle or size with no extent, a
    // clip that is empty or ends before 0, or a null picture. None of them may reach a notice.
    dest.BltRect(&source, 0, 0, RECT{0, 0, 0, 10}, 255);
    dest.BltRectClip(&source, 0, 0, RECT{0, 0, 10, 10}, RECT{0, 0, 10, -1}, 255);
    dest.BltRect(nullptr, 0, 0, RECT{0, 0, 10, 10}, 255);
    dest.EffectBlt(0, &source, 0, 0, RECT{5, 0, 5, 10}, 255, 0);
    dest.StretchBlt(&source, RECT{0, 0, 20, 20}, RECT{0, 0, 10, 10}, RECT{-5, 0, -1, 10}, 255);
    dest.TransitionBlt(1, &source, &source, 0, 0, 0, 0, 0, 0, 10, 0, RECT{0, 0, 64, 64}, 512);
    dest.TransitionBlt(1, &source, &source, 0, 0, 0, 0, 0, 0, 10, 10, RECT{5, 0, 5, 64}, 512);
    dest.TransitionBlt(1, nullptr, &source, 512);
    EXPECT_TRUE(dest.m_Drawn.empty());
    EXPECT_TRUE(dest.m_Stretched.empty());
    EXPECT_TRUE(dest.m_Effects.empty());
    // A same-size draw clipped away still reports, with the empty rectangle.
    dest.BltRect(&source, 100, 100, RECT{0, 0, 10, 10}, 255);
    ASSERT_EQ(dest.m_Drawn.size(), 1u);
    EXPECT_TRUE(dest.m_Drawn[0] == (RECT{0, 0, 0, 0}));
}

TEST_F(SurfaceFacadeTest, StretchChoosesByTheSizes)
{
    CRecordingSurface dest;
    CSurface source;
    ASSERT_TRUE(dest.Create(64, 64, 32, false));
    ASSERT_TRUE(source.Create(32, 32, 32, false));
    source.FillAll(RGB(10, 20, 30));
    // Equal sizes: the same-size blit, reported through OnDrawn.
    dest.StretchBlt(&source, RECT{4, 4, 36, 36}, RECT{0, 0, 32, 32}, RECT{0, 0, 64, 64}, 256);
    EXPECT_EQ(dest.m_Drawn.size(), 1u);
    EXPECT_TRUE(dest.m_Stretched.empty());
    // A 1-pixel-wide source at another size draws nothing but still reports the destination cut
    // by the clip.
    dest.FillAll(0);
    // The destination starts at -10, so the clip leaves 0 to 20 of it in the report.
    dest.StretchBlt(&source, RECT{-10, 0, 20, 20}, RECT{0, 0, 1, 10}, RECT{0, 0, 64, 64}, 256);
    ASSERT_EQ(dest.m_Stretched.size(), 1u);
    EXPECT_TRUE(dest.m_Stretched[0] == (RECT{0, 0, 20, 20}));
    EXPECT_EQ(dest.GetPixel(5, 5), 0u);
    // Effect stretches: mode 5 at another size draws and reports nothing.
    dest.EffectStretchBlt(5, &source, RECT{0, 0, 64, 64}, RECT{0, 0, 32, 32}, 256, 512);
    // Still the one report from the call before.
    EXPECT_EQ(dest.m_Stretched.size(), 1u);
    EXPECT_EQ(dest.GetPixel(5, 5), 0u);
    // The same rectangles as for mode 5, so the mode alone decides whether something is drawn.
    dest.EffectStretchBlt(0, &source, RECT{0, 0, 64, 64}, RECT{0, 0, 32, 32}, 256, 0);
    EXPECT_EQ(dest.m_Stretched.size(), 2u);
    EXPECT_EQ(dest.GetPixel(5, 5), SwapRedBlue(RGB(10, 20, 30)));
}

TEST_F(SurfaceFacadeTest, EffectRectangles)
{
    CSurface dest, source;
    ASSERT_TRUE(dest.Create(640, 480, 16, false));
    ASSERT_TRUE(source.Create(100, 100, 16, false));
    // Blur of 5: the point moved by -2 and the rectangle 5 larger.
    const RECT blur = dest.GetEffectBltRect(10, &source, 100, 100, RECT{0, 0, 20, 20}, 256, 5);
    // 100 - 2 = 98 for the left and top, and a size of 20 + 5 = 25 puts the right and bottom at
    // 123.
    EXPECT_TRUE(blur == (RECT{98, 98, 123, 123}));
    const RECT plain = dest.GetEffectBltRect(0, &source, 630, 470, 256, 0);
    // The picture would reach 730 and 570, and the surface cuts it at 640 and 480.
    EXPECT_TRUE(plain == (RECT{630, 470, 640, 480}));
    // An effect number without a rectangle and a null source both give the empty rectangle, not an
    // error.
    EXPECT_TRUE(dest.GetEffectBltRect(14, &source, 0, 0, 256, 0) == (RECT{0, 0, 0, 0}));
    EXPECT_TRUE(dest.GetEffectBltRect(0, nullptr, 0, 0, 256, 0) == (RECT{0, 0, 0, 0}));
    const RECT rotated = dest.GetEffectBltRect(2, &source, 200, 200, 256, 128);
    EXPECT_LT(rotated.left, 200);  // a turned picture reaches beyond its rectangle
    EXPECT_TRUE(dest.GetEffectStretchRect(1, &source, RECT{-10, 0, 50, 50}, 256, 0) == (RECT{0, 0, 50, 50}));
    // Agrees with EffectStretchBlt, which draws nothing for mode 5 at another size.
    EXPECT_TRUE(dest.GetEffectStretchRect(5, &source, RECT{-10, 0, 50, 50}, 256, 0) == (RECT{0, 0, 0, 0}));
}

TEST_F(SurfaceFacadeTest, TransitionRectanglesByMode)
{
    CSurface dest, a, b;
    ASSERT_TRUE(dest.Create(80, 60, 16, false));
    ASSERT_TRUE(a.Create(80, 60, 16, false));
    ASSERT_TRUE(b.Create(80, 60, 16, false));
    // Runs one past each end of the accepted modes: -1 and 1 to 34 give the clip back, while 0, -2
    // and 35 give the empty rectangle.
    for (int mode = -2; mode <= 35; ++mode) {
        const RECT r = dest.GetTransitionBltRect(mode, &a, &b, RECT{10, 0, 80, 50}, 300);
        const bool empty = mode == 0 || mode < -1 || mode > 34;
        EXPECT_TRUE(r == (empty ? RECT{0, 0, 0, 0} : RECT{10, 0, 80, 50})) << mode;
    }
    EXPECT_TRUE(dest.GetTransitionBltRect(1, nullptr, &b, 300) == (RECT{0, 0, 0, 0}));
}

TEST_F(SurfaceFacadeTest, TransitionBltDrawsThroughTheDispatcher)
{
    CRecordingSurface dest;
    CSurface a, b;
    ASSERT_TRUE(dest.Create(32, 32, 32, false));
    ASSERT_TRUE(a.Create(32, 32, 32, false));
    ASSERT_TRUE(b.Create(32, 32, 32, false));
    a.FillAll(RGB(255, 0, 0));
    b.FillAll(RGB(0, 0, 255));
    // Progress 1024 is the end of the transition, so only b is visible; at 0, further down, only a
    // is.
    dest.TransitionBlt(1, &a, &b, 1024);
    EXPECT_EQ(dest.GetPixel(3, 3), 0x0000FFu);
    ASSERT_EQ(dest.m_Effects.size(), 1u);
    EXPECT_TRUE(dest.m_Effects[0] == (RECT{0, 0, 32, 32}));
    dest.TransitionBlt(1, &a, &b, RECT{0, 0, 8, 8}, 0);
    EXPECT_EQ(dest.GetPixel(3, 3), 0xFF0000u);
    // Outside the 8 x 8 rectangle, so it keeps the blue of the first call.
    EXPECT_EQ(dest.GetPixel(9, 3), 0x0000FFu);
}

TEST_F(SurfaceFacadeTest, RippleWithoutRadiusDrawsPlainAndReportsTheUnclippedCall)
{
    CRecordingSurface dest, direct;
    CSurface source;
    ASSERT_TRUE(dest.Create(64, 64, 32, false));
    ASSERT_TRUE(direct.Create(64, 64, 32, false));
    ASSERT_TRUE(source.Create(64, 64, 32, false));
    for (int y = 0; y < 64; ++y) {
        // x * 4 stays below 1000, so no two pixels share a value and a shift by even one pixel
        // would show.
        for (int x = 0; x < 64; ++x) source.SetPixel(x, y, static_cast<DWORD>(x * 4 + y * 1000));
    }
    dest.FillAll(0);
    direct.FillAll(0);
    dest.RippleBltRectClip(&source, 0, 0, -4, 0, RECT{0, 0, 64, 64}, RECT{0, 0, 64, 64}, 256, 0);
    // The plain blit at the same point is the reference for a ripple of radius 0.
    direct.BltRectClip(&source, -4, 0, RECT{0, 0, 64, 64}, RECT{0, 0, 64, 64}, 256);
    for (int y = 0; y < 64; y += 7) {
        for (int x = 0; x < 64; x += 5) ASSERT_EQ(dest.GetPixel(x, y), direct.GetPixel(x, y));
    }
    ASSERT_EQ(dest.m_Drawn.size(), 2u);  // the blit's own report, then the ripple's
    // Placed at -4, the 64 pixels end at 60.
    EXPECT_TRUE(dest.m_Drawn[1] == (RECT{0, 0, 60, 64}));
    // With a radius the ripple draws and reports the same rectangle.
    dest.RippleBltRectClip(&source, 0, 0, -4, 0, RECT{0, 0, 64, 64}, RECT{0, 0, 64, 64}, 256, 20);
    // Only one more report than before: with a radius there is no inner blit to add its own.
    ASSERT_EQ(dest.m_Drawn.size(), 3u);
    EXPECT_TRUE(dest.m_Drawn[2] == (RECT{0, 0, 60, 64}));
}

TEST_F(SurfaceFacadeTest, RipplesAtRandomPlacesStayInsideTheClipAndTheirRectangle)
{
    // Source rectangles reaching past the source, points on every side, clips past the surfaces,
    // centres moved off the picture and radii up to far beyond it: the ripple writes only within
    // the clip and the rectangle it reports.
    std::mt19937 rng(77);
    // Both ends are included: low -20 and high 40 give 61 possible values. The fixed seed lets a
    // failing round be repeated.
    auto pick = [&rng](int low, int high) { return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)); };
    for (int round = 0; round < 400; ++round) {
        const int bpp = std::array{16, 24, 32}[static_cast<size_t>(pick(0, 2))];
        CRecordingSurface dest;
        CSurface source, before;
        ASSERT_TRUE(dest.Create(pick(1, 48), pick(1, 40), bpp, false));
        ASSERT_TRUE(source.Create(pick(1, 48), pick(1, 40), bpp, false));
        const SIZE ds = dest.GetSize(), ss = source.GetSize();
        // The mask keeps the five high bits of each channel, which a 16-bit surface can store
        // without loss.
        for (int y = 0; y < ss.cy; ++y)
            for (int x = 0; x < ss.cx; ++x) source.SetPixel(x, y, static_cast<DWORD>(rng()) & 0xF8F8F8);
        for (int y = 0; y < ds.cy; ++y)
            for (int x = 0; x < ds.cx; ++x) dest.SetPixel(x, y, static_cast<DWORD>(rng()) & 0xF8F8F8);
        ASSERT_TRUE(before.Create(ds.cx, ds.cy, bpp, false));
        // An opaque copy at the same depth, taken before the ripple, is what untouched pixels are
        // compared with.
        before.Blt(&dest, 0, 0, 256);
        const int sl = pick(-20, 40), st = pick(-20, 30);
        const RECT srcRect{sl, st, sl + pick(1, 70), st + pick(1, 60)};
        const int cl = pick(-10, 40), ct = pick(-10, 30);
        // Right and bottom are raised to at least 0, so some clips come out with no area, for
        // example left -10 and width 5.
        const RECT clip{cl, ct, std::max(0, cl + pick(1, 70)), std::max(0, ct + pick(1, 60))};
        const int x = pick(-30, 50), y = pick(-30, 40);
        // The largest int is among the radii, so arithmetic on the radius meets its extreme as
        // well.
        const int radius = std::array{1, 7, 40, 900, 0x7FFFFFFF}[static_cast<size_t>(pick(0, 4))];
        dest.RippleBltRectClip(&source, pick(-60, 60), pick(-60, 60), x, y, srcRect, clip, 256, radius);
        // Rounds with an unusable rectangle are kept as a check that nothing is reported; there
        // are no changed pixels to look for.
        if (!IsDrawRect(srcRect) || !IsDrawRect(clip)) {
            EXPECT_TRUE(dest.m_Drawn.empty());
            continue;
        }
        ASSERT_EQ(dest.m_Drawn.size(), 1u);
        const RECT changed = dest.m_Drawn[0];
        for (int py = 0; py < ds.cy; ++py)
            for (int px = 0; px < ds.cx; ++px) {
                // A pixel may change only when it lies in both the reported rectangle and the
                // clip. What the ripple draws inside is not compared.
                const bool inside = px >= changed.left && px < changed.right && py >= changed.top && py < changed.bottom &&
                                    px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom;
                if (!inside) {
                    // Names the round and the pixel, since the random values themselves are not
                    // printed.
                    ASSERT_EQ(dest.GetPixel(px, py), before.GetPixel(px, py)) << round << " at " << px << "," << py;
                }
            }
    }
}

TEST_F(SurfaceFacadeTest, BackEndsAndLostFlags)
{
    CSurface surface;
    surface.SetColorKeyEnabled(true);  // lost: no back end yet
    surface.SetAutoRestore(false);     // kept: stored by the facade
    ASSERT_TRUE(surface.Create(16, 16, 16, false));
    // Create makes a new back end, and the flag set before it existed has no effect on that one.
    EXPECT_FALSE(surface.IsColorKeyEnabled());
    EXPECT_FALSE(surface.GetBackEnd()->IsAutoRestore());
    // The last argument of Create selects the kind of back end: false gives the memory kind here
    // and true the DIB kind below.
    EXPECT_EQ(BlitKindBase(surface.GetBlitKind()), kBlitBaseMemory);
    ASSERT_TRUE(surface.Create(16, 16, 16, true));
    EXPECT_EQ(BlitKindBase(surface.GetBlitKind()), kBlitBaseDIB);
    EXPECT_NE(surface.GetDC(), nullptr);
    surface.ReleaseDC();

    // A failed Load also drops the back end the surface had, so afterwards it answers like a
    // surface that was not created.
    EXPECT_FALSE(surface.Load("no such picture.bmp", 16, false));
    EXPECT_EQ(surface.GetBackEnd(), nullptr);
    EXPECT_FALSE(surface.IsCreated());
    EXPECT_EQ(surface.GetBlitKind(), kBlitKindNone);
    EXPECT_EQ(surface.GetSize().cx, 0);
    // A width of 0 is refused, and the surface stays without a back end.
    EXPECT_FALSE(surface.Create(0, 16, 16, false));
    EXPECT_EQ(surface.GetBackEnd(), nullptr);
}

TEST_F(SurfaceFacadeTest, DirectDrawBackEndWhileTheWindowHasADevice)
{
    HWND window = reinterpret_cast<HWND>(0x5150);
    // Whether there is a device depends on the machine, so its absence skips the test and does not
    // fail it.
    if (!CDirectDrawManager::Initialize(window)) GTEST_SKIP() << "no DirectDraw device for a test window";
    CSurface surface;
    // The owner is set before Create, since the back end is chosen while the surface is being
    // created.
    surface.SetOwner(window);
    ASSERT_TRUE(surface.Create(16, 16, 32, false));
    EXPECT_GE(BlitKindBase(surface.GetBlitKind()), kBlitBaseDDSystem);
    surface.SetUseDirectDraw(false);
    // The switch takes effect at this new Create, which replaces the DirectDraw back end with a
    // memory one.
    ASSERT_TRUE(surface.Create(16, 16, 32, false));
    EXPECT_EQ(BlitKindBase(surface.GetBlitKind()), kBlitBaseMemory);
    // Releases the surface before the window's device is finalized.
    surface.Release();
    CDirectDrawManager::Finalize(window);
}

TEST_F(SurfaceFacadeTest, DirtySurfaceRecordsDrawsAndFills)
{
    CDirtySurface screen;
    CSurface source;
    ASSERT_TRUE(screen.Create(800, 600, 16, false));
    ASSERT_TRUE(source.Create(10, 10, 16, false));
    CDirtyRectList* list = screen.GetDirtyRectList();
    list->Clear();  // puts the surface's size in effect as bounds
    // The bounds cut the corner at -5, so the recorded rectangle starts at 0.
    screen.Fill(RGB(1, 2, 3), -5, -5, 10, 10);
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{0, 0, 10, 10}}));
    screen.Blt(&source, 100, 100, 256);
    screen.SetPixel(300, 300, 0);  // records nothing
    // The blit adds its rectangle through its change notice. The two areas are far apart and stay
    // separate entries.
    EXPECT_EQ(Rects(list), (std::vector<RECT>{{0, 0, 10, 10}, {100, 100, 110, 110}}));
    // Covers the whole surface, so the list becomes full and the two earlier rectangles no longer
    // matter.
    screen.FillAll(0);
    EXPECT_TRUE(list->IsFull());
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);

    // Fills record their rectangle even on a surface that is not created.
    CDirtySurface empty;
    // With no surface size there are no bounds, so the rectangle is recorded uncut.
    empty.Fill(0, 1, 2, 3, 4);
    EXPECT_EQ(Rects(empty.GetDirtyRectList()), (std::vector<RECT>{{1, 2, 3, 4}}));
}

}  // namespace

#include <stdlib.h>

#include <filesystem>

#include "graphics/transition/rule/rule_image.h"
#include "platform/kernel/folders.h"

namespace {

TEST(RuleImageLoading, RuleFilesLoadThroughTheFacade)
{
    char pattern[] = "/tmp/zt-rule-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // Directs the bare file names used for saving and loading to the temporary folder.
    platform::SetDataFolder(root);
    {
        CSurface picture;
        ASSERT_TRUE(picture.Create(400, 300, 32, false));
        // SetPixel takes blue in the low byte, and 0xC8 is the 200 expected from the rule's bits.
        picture.SetPixel(5, 7, 0x000000C8);  // blue 200
        ASSERT_TRUE(picture.SaveBmp("rule.bmp"));
    }
    CRuleImage rule;
    ASSERT_TRUE(rule.Load("rule.bmp", 800, 600));
    ASSERT_NE(rule.GetBits(), nullptr);
    // The 400 x 300 picture repeats twice each way.
    EXPECT_EQ(rule.GetBits()[7 * rule.GetStride() + 5], 200);
    // One repeat further in both directions: 400 + 5 = 405 and 300 + 7 = 307.
    EXPECT_EQ(rule.GetBits()[307 * rule.GetStride() + 405], 200);
    EXPECT_FALSE(rule.Load("missing.bmp", 0, 0));
    // A failed Load leaves no bits of the earlier rule behind, so callers must check for null
    // before reading.
    EXPECT_EQ(rule.GetBits(), nullptr);
    std::filesystem::remove_all(root);
}

}  // namespace
