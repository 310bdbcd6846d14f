// The ADV screen: requests carried out only at the commit, the places and priorities of its
// layers, the commit at once and behind a cross-fade, and the pictures that do not load.
#include "adv/adv_screen.h"

#include <gtest/gtest.h>

#include "tests/adv/adv_screen_support.h"

namespace {

using picture_test::CComposedScreen;
using picture_test::Colorref;
using picture_test::Near;
using picture_test::Rgb;

[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

constexpr DWORD kGrey = Rgb(90, 90, 90);
constexpr DWORD kCentre = Rgb(200, 30, 30), kLeft = Rgb(30, 200, 30), kRight = Rgb(30, 30, 200);

class AdvScreen : public picture_test::ScratchData {
protected:
    void SetUp() override
    {
        ScratchData::SetUp();
        Solid("bg\\grey.bmp", 800, 600, kGrey);
        Solid("bg\\sky.bmp", 800, 600, Rgb(40, 120, 220));
        // Characters: 400 wide, opaque but for a soft edge 20 pixels wide on each side.
        for (auto [name, colour] : {std::pair{"centre", kCentre}, {"left", kLeft}, {"right", kRight}}) {
            Picture(std::string("chara\\") + name + ".bmp", 400, 600, [c = colour](int, int) { return c; },
                    [](int x, int) { return static_cast<BYTE>(x < 20 || x >= 380 ? 100 : 255); });
        }
        screen.SetSize(800, 600);
    }

    CAdvScreen screen;
};

TEST_F(AdvScreen, CharactersStandCentredLeftAndRightAndTheCentreOneIsDrawnOverTheOthers)
{
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.SetLayerFile(1, "chara\\centre.bmp");
    screen.SetLayerFile(2, "chara\\left.bmp");
    screen.SetLayerFile(3, "chara\\right.bmp");
    screen.Commit(0, 0);
    EXPECT_EQ(screen.GetLayerPosition(1).x, 200);
    EXPECT_EQ(screen.GetLayerPosition(2).x, 0);
    EXPECT_EQ(screen.GetLayerPosition(3).x, 400);
    CComposedScreen out(&screen);
    out.Draw();
    EXPECT_TRUE(Near(out.Pixel(100, 300), kLeft));
    EXPECT_TRUE(Near(out.Pixel(300, 300), kCentre));  // centre over left
    EXPECT_TRUE(Near(out.Pixel(500, 300), kCentre));  // centre over right
    EXPECT_TRUE(Near(out.Pixel(700, 300), kRight));
    // The right one's soft left edge lies under the centre one; its soft right edge over the grey.
    EXPECT_TRUE(Near(out.Pixel(410, 10), kCentre));
    const DWORD edge = out.Pixel(790, 10);
    EXPECT_FALSE(Near(edge, kRight));
    EXPECT_FALSE(Near(edge, kGrey));
}

TEST_F(AdvScreen, PicturesAndOverlaysTakeTheirPrioritiesAroundTheComposedPicture)
{
    // Pictures 0-4 and overlays 0-4 lie over the background and characters, 5-9 under them.
    const int pictures[] = {405, 415, 425, 435, 445, 115, 125, 135, 145, 155};
    const int overlays[] = {410, 420, 430, 440, 450, 120, 130, 140, 150, 160};
    std::array<CColorBox, 20> boxes;
    for (int i = 0; i < 10; ++i) {
        boxes[i].SetRect(0, 0, 10, 10);
        boxes[10 + i].SetRect(0, 0, 10, 10);
        screen.SetPictureDrawable(i, &boxes[i], 10 * i, 0);
        screen.SetOverlay(i, &boxes[10 + i]);
    }
    screen.Commit(0, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(screen.GetLayerPriority(&boxes[i]), pictures[i]) << "picture " << i;
        EXPECT_EQ(screen.GetLayerPriority(&boxes[10 + i]), overlays[i]) << "overlay " << i;
    }
    EXPECT_EQ(screen.GetLayerPriority(screen.GetComposite()), 300);
    EXPECT_EQ(boxes[3].GetPosition().x, 30);  // pictures stand where they were asked
    EXPECT_EQ(boxes[13].GetPosition().x, 0);  // overlays at the corner

    // Drawn in that order: overlay 0 over picture 0 over the background; picture 5 under it.
    CAdvScreen other;
    other.SetSize(800, 600);
    CColorBox picture0, overlay0, picture5;
    for (auto [box, colour] : {std::pair{&picture0, Rgb(255, 0, 0)}, {&overlay0, Rgb(0, 255, 0)}, {&picture5, Rgb(0, 0, 255)}}) {
        box->SetRect(0, 0, 100, 100);
        box->SetColor(Colorref(colour));
    }
    other.SetLayerFile(0, "bg\\grey.bmp");
    other.SetPictureDrawable(0, &picture0, 50, 0);
    other.SetOverlay(0, &overlay0);
    other.SetPictureDrawable(5, &picture5, 300, 0);
    other.Commit(0, 0);
    CComposedScreen out(&other);
    out.Draw();
    EXPECT_EQ(out.Pixel(70, 20), Rgb(0, 255, 0));   // overlay 0 over picture 0
    EXPECT_EQ(out.Pixel(120, 20), Rgb(255, 0, 0));  // picture 0 over the background
    EXPECT_EQ(out.Pixel(320, 20), kGrey);
}

// The later of two requests for one slot before a commit is the one carried out.
struct LaterRequest {
    const char* name;
    std::function<void(CAdvScreen&)> first, second;
    DWORD shown;
};

class LaterRequestWins : public AdvScreen, public ::testing::WithParamInterface<LaterRequest> {};

TEST_P(LaterRequestWins, TheLaterRequestIsCarriedOut)
{
    GetParam().first(screen);
    GetParam().second(screen);
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Draw();
    EXPECT_TRUE(Near(out.Pixel(400, 300), GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaterRequestWins,
    ::testing::Values(
        LaterRequest{"FileThenFile", [](CAdvScreen& s) { s.SetLayerFile(0, "bg\\grey.bmp"); },
                     [](CAdvScreen& s) { s.SetLayerFile(0, "bg\\sky.bmp"); }, Rgb(40, 120, 220)},
        LaterRequest{"ColourThenFile", [](CAdvScreen& s) { s.SetBackgroundColor(Colorref(Rgb(255, 0, 0))); },
                     [](CAdvScreen& s) { s.SetLayerFile(0, "bg\\grey.bmp"); }, kGrey},
        LaterRequest{"FileThenColour", [](CAdvScreen& s) { s.SetLayerFile(0, "bg\\grey.bmp"); },
                     [](CAdvScreen& s) { s.SetBackgroundColor(Colorref(Rgb(255, 0, 0))); }, Rgb(255, 0, 0)},
        LaterRequest{"FileThenRemove", [](CAdvScreen& s) { s.SetLayerFile(0, "bg\\grey.bmp"); },
                     [](CAdvScreen& s) { s.RemoveLayer(0); }, Rgb(0, 0, 0)},
        LaterRequest{"CharacterThenAnother", [](CAdvScreen& s) { s.SetLayerFile(1, "chara\\left.bmp"); },
                     [](CAdvScreen& s) { s.SetLayerFile(1, "chara\\right.bmp"); }, kRight}),
    [](const ::testing::TestParamInfo<LaterRequest>& info) { return info.param.name; });

TEST_F(AdvScreen, NothingChangesBeforeTheCommitAndCommitAtOnceShowsTheNewPictureInTheNextFrame)
{
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    EXPECT_EQ(out.Pixel(5, 5), kGrey);
    screen.SetLayerFile(0, "bg\\sky.bmp");
    screen.SetLayerFile(1, "chara\\centre.bmp");
    out.Frame();
    EXPECT_EQ(out.Pixel(5, 5), kGrey);
    EXPECT_EQ(out.Pixel(400, 300), kGrey);
    screen.Commit(0, 0);
    EXPECT_FALSE(screen.IsInTransition());
    out.Draw();
    EXPECT_EQ(out.Pixel(5, 5), Rgb(40, 120, 220));
    EXPECT_TRUE(Near(out.Pixel(400, 300), kCentre));
}

TEST_F(AdvScreen, ACrossFadeCommitShowsTheMixOfOldAndNewHalfWay)
{
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    screen.SetLayerFile(0, "bg\\sky.bmp");
    screen.Commit(1, 2);
    EXPECT_TRUE(screen.IsInTransition());
    out.Draw();  // the frame of the commit: one step of two
    CSurface from, to, mix;
    for (CSurface* s : {&from, &to, &mix}) s->Create(4, 4, 0, false);
    from.FillAll(Colorref(kGrey));
    to.FillAll(Colorref(Rgb(40, 120, 220)));
    mix.TransitionBlt(1, &from, &to, 512);
    EXPECT_EQ(out.Pixel(400, 300), mix.GetPixel(1, 1) & 0xFFFFFF);
    EXPECT_NE(out.Pixel(400, 300), kGrey);
    out.Frame();
    EXPECT_FALSE(screen.IsInTransition());
    EXPECT_EQ(out.Pixel(400, 300), Rgb(40, 120, 220));
}

TEST_F(AdvScreen, AMissingBackgroundIsBlackAndAMissingCharacterLeavesItsPlaceEmpty)
{
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.SetLayerFile(2, "chara\\left.bmp");
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Draw();
    EXPECT_TRUE(Near(out.Pixel(100, 100), kLeft));
    screen.SetLayerFile(2, "chara\\nobody.bmp");
    screen.Commit(0, 0);
    out.Draw();
    EXPECT_EQ(screen.GetLayerShown(2), nullptr);
    EXPECT_EQ(out.Pixel(100, 100), kGrey);
    screen.SetLayerFile(0, "bg\\nowhere.bmp");
    screen.Commit(0, 0);
    out.Draw();
    EXPECT_EQ(out.Pixel(100, 100), Rgb(0, 0, 0));
    EXPECT_EQ(out.Pixel(799, 599), Rgb(0, 0, 0));
}

// One character changed redraws only its area, and what that gives is what a full redraw gives.
TEST_F(AdvScreen, ChangingOneCharacterRedrawsOnlyItsAreaAndMatchesAFullRedraw)
{
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.SetLayerFile(1, "chara\\centre.bmp");
    screen.SetLayerFile(2, "chara\\left.bmp");
    screen.SetLayerFile(3, "chara\\right.bmp");
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    screen.SetLayerFile(3, "chara\\left.bmp");
    screen.Commit(0, 0);
    out.Draw();
    for (const RECT& r : out.Drawn()) {
        EXPECT_GE(r.left, 400);
        EXPECT_LE(r.right, 800);
    }
    EXPECT_TRUE(Near(out.Pixel(700, 300), kLeft));
    CSurface incremental;
    incremental.Create(800, 600, 0, false);
    incremental.Blt(&out.Image(), 0, 0, 256);
    screen.InvalidateAll();
    screen.Invalidate();
    out.Draw();
    EXPECT_EQ(CComposedScreen::Difference(incremental, out.Image()), "");
}

// An overlay frozen with the same drawable shows its frozen picture in the old picture of the
// transition and its live picture in the new one.
TEST_F(AdvScreen, AFrozenOverlayIsFrozenInTheOldPictureAndLiveInTheNew)
{
    CColorBox live;
    live.SetRect(0, 0, 800, 600);
    live.SetColor(Colorref(Rgb(250, 0, 0)));
    screen.SetOverlay(0, &live);
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    EXPECT_EQ(out.Pixel(10, 10), Rgb(250, 0, 0));
    screen.SetOverlayFrozen(0, &live);
    live.SetColor(Colorref(Rgb(0, 0, 250)));
    screen.Commit(1, 2);
    out.Draw();
    CSurface from, to, mix;
    for (CSurface* s : {&from, &to, &mix}) s->Create(4, 4, 0, false);
    from.FillAll(Colorref(Rgb(250, 0, 0)));
    to.FillAll(Colorref(Rgb(0, 0, 250)));
    mix.TransitionBlt(1, &from, &to, 512);
    EXPECT_EQ(out.Pixel(10, 10), mix.GetPixel(0, 0) & 0xFFFFFF);
    out.Frame();
    EXPECT_EQ(out.Pixel(10, 10), Rgb(0, 0, 250));
}

TEST_F(AdvScreen, ClearAllLeavesABlackScreenAtOnce)
{
    CColorBox box;
    box.SetRect(0, 0, 50, 50);
    box.SetColor(Colorref(Rgb(255, 255, 255)));
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.SetLayerFile(1, "chara\\centre.bmp");
    screen.SetPictureDrawable(0, &box, 0, 0);
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    screen.ClearAll();
    out.Draw();
    EXPECT_EQ(out.Pixel(10, 10), Rgb(0, 0, 0));
    EXPECT_EQ(out.Pixel(400, 300), Rgb(0, 0, 0));
    EXPECT_EQ(screen.GetPictureShown(0), nullptr);
}

}  // namespace

namespace {

// A drawable of the caller's in a base slot is composed again where it reports a change, at the
// next commit, as when the whole picture is composed again.
TEST_F(AdvScreen, ACallersDrawableInABaseSlotShowsItsChangesAtTheNextCommit)
{
    CColorBox box;
    box.SetRect(0, 0, 100, 600);
    box.SetColor(Colorref(Rgb(10, 20, 30)));
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.SetLayerDrawable(2, &box);
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    const int x = screen.GetLayerPosition(2).x + 50;  // the box stands a quarter left of centre
    EXPECT_EQ(out.Pixel(x, 300), Rgb(10, 20, 30));
    box.SetColor(Colorref(Rgb(200, 100, 0)));
    out.Frame();
    EXPECT_EQ(out.Pixel(x, 300), Rgb(10, 20, 30));  // no commit yet
    screen.SetLayerFile(3, "chara\\right.bmp");
    screen.Commit(0, 0);
    out.Frame();
    EXPECT_EQ(out.Pixel(x, 300), Rgb(200, 100, 0));
    EXPECT_EQ(out.Pixel(x + 60, 300), kGrey);
}

}  // namespace

namespace {

// A drawable of the caller's that the screen cannot place: drawn where it draws itself.
class CBand : public IDrawable {
public:
    void Update() override {}
    void Draw(CSurface* target, int left, int top, int right, int bottom) override
    {
        const RECT r{std::max(left, 600), std::max(top, 0), std::min(right, 700), std::min(bottom, 600)};
        if (target != nullptr && r.right > r.left && r.bottom > r.top) target->Fill(Colorref(Rgb(0, 0, 0xEE)), r.left, r.top, r.right, r.bottom);
    }
    void Invalidate() override {}
    void InvalidateAll() override {}
    int GetDirtyRectCount() override { return 0; }
    RECT* GetDirtyRect(RECT* out, int) override
    {
        *out = RECT{0, 0, 0, 0};
        return out;
    }
    bool IsValid() override { return true; }
};

TEST_F(AdvScreen, ADrawableItCannotPlaceIsComposedAndTakenAwayWhole)
{
    CBand band;
    screen.SetLayerFile(0, "bg\\grey.bmp");
    screen.SetLayerDrawable(1, &band);
    screen.Commit(0, 0);
    CComposedScreen out(&screen);
    out.Frame();
    EXPECT_EQ(out.Pixel(650, 100), Rgb(0, 0, 0xEE));
    screen.RemoveLayer(1);
    screen.Commit(0, 0);
    out.Frame();
    EXPECT_EQ(out.Pixel(650, 100), kGrey);
}

}  // namespace
