// Button variants, frame by frame as a screen drives them (the pointer first, then the render
// list's update and drawing): the click's release six frames after the press, the cross-fades of
// hover and their reversal, the toggle, and the save slot's slide.
#include "ui/button_variants.h"

#include <gtest/gtest.h>

#include <memory>

#include "button_fixture.h"

using namespace testing_support;

namespace {

constexpr RECT kArea{100, 60, 140, 80};
constexpr int kInX = 120, kInY = 70, kOutX = 10, kOutY = 10;

// Holds one button variant on its own screen, drawn once, so that tests and table rows can each
// start from a fresh one. The constructor uses EXPECT because the fatal ASSERT macros return from
// the function and cannot be used in a constructor.
template <class Button>
class VariantScreen {
public:
    VariantScreen()
    {
        EXPECT_TRUE(MakeStateImage(m_Image));
        EXPECT_TRUE(m_Button.Create(&m_Image, 1, 5));
        m_Button.SetPosition(kArea.left, kArea.top);
        m_Button.SetListener(&m_Recorder);
        m_Screen.Add(&m_Button);
        m_Screen.Draw();
    }
    // One frame: the pointer, then the update and the drawing.
    std::vector<RECT> Frame(bool over, bool down = false)
    {
        // The pointer goes before the update, so a state change made here already gets its first
        // update in the same frame. Pass down for one frame only, since it stands for the press
        // edge.
        m_Button.OnPointer(over ? kInX : kOutX, over ? kInY : kOutY, down);
        return m_Screen.Frame();
    }
    DWORD Shown() { return m_Screen.Pixel(110, 70); }

    // The button is declared after the screen and the image, so it is destroyed before both.
    CScreen m_Screen;
    CSurface m_Image;
    Button m_Button;
    CRecorder m_Recorder;
};

// The shift binds tighter than the mask, so this isolates the red byte. The fades are judged by
// single channels, where a step up or down can be compared as a number.
int Red(DWORD c) { return static_cast<int>(c >> 16 & 0xFF); }
int Blue(DWORD c) { return static_cast<int>(c & 0xFF); }

}  // namespace

// Frame 1 holds the press and the first update, so frames 2 to 5 still show the pressed picture
// and the update of frame 6 releases. The new state follows the pointer: 1 while it is over the
// button, 0 when it has left.
TEST(ClickButton, ThePressReleasesItselfInTheSixthFrame)
{
    for (bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "the pointer stays" : "the pointer leaves");
        VariantScreen<CFadeClickButton> s;
        s.Frame(true, true);  // frame 1: the press, then the first update
        EXPECT_EQ(s.m_Recorder.Take(), "press");
        EXPECT_EQ(s.Shown(), kStateColours[2]) << "the pressed picture at once";
        int frame = 2;
        // The limit of 20 ends the loop if no release comes, and the check for 6 then fails
        // instead of the test hanging.
        for (; frame < 20; ++frame) {
            s.Frame(stays);
            if (!s.m_Button.IsPressed()) break;
            EXPECT_EQ(s.Shown(), kStateColours[2]);
        }
        EXPECT_EQ(frame, 6) << "released by the sixth update after the press";
        EXPECT_EQ(s.m_Recorder.Take(), "release");
        EXPECT_EQ(s.m_Button.GetState(), stays ? 1 : 0);
        EXPECT_EQ(s.Shown(), kStateColours[stays ? 1 : 0]);
    }
}

// With two press frames the release is due after the second update, yet ten updates without
// drawing leave it pending. One Draw meets the condition, and the update in the next Frame
// releases, to hover because the last pointer sample was over the button.
TEST(ClickButton, TheReleaseWaitsUntilThePressedPictureWasDrawn)
{
    VariantScreen<CClickButton> s;
    s.m_Button.SetPressFrames(2);
    s.m_Button.OnPointer(kInX, kInY, true);
    for (int i = 0; i < 10; ++i) s.m_Screen.List().Update();  // no drawing in between
    EXPECT_EQ(s.m_Button.GetState(), 2);
    EXPECT_TRUE(s.m_Button.IsReleasePending());
    EXPECT_TRUE(Covers(s.m_Screen.Draw(), kArea)) << "the waiting button asks to be drawn";
    EXPECT_EQ(s.Shown(), kStateColours[2]);
    s.m_Screen.Frame();
    EXPECT_EQ(s.m_Button.GetState(), 1);
    EXPECT_EQ(s.m_Recorder.Take(), "press release");
}

// The quiet press reports no press but still releases with an event in the sixth frame. No pointer
// sample was sent, so the button falls back to 0 and not to hover.
TEST(ClickButton, AQuietPressArmsTheReleaseAndOtherStatesDisarmIt)
{
    VariantScreen<CClickButton> s;
    s.m_Button.SetStateQuiet(2);
    EXPECT_TRUE(s.m_Button.IsReleasePending());
    for (int i = 0; i < 6; ++i) s.m_Screen.Frame();
    EXPECT_EQ(s.m_Button.GetState(), 0);
    EXPECT_EQ(s.m_Recorder.Take(), "release");

    s.m_Button.SetState(3);
    EXPECT_EQ(s.m_Recorder.Take(), "press");
    // Leaving the pressed states for 4 drops the pending release. Otherwise one of the ten frames
    // below would take the disabled button back to 0 or 1.
    s.m_Button.SetState(4);
    EXPECT_FALSE(s.m_Button.IsReleasePending());
    for (int i = 0; i < 10; ++i) s.m_Screen.Frame();
    EXPECT_EQ(s.m_Button.GetState(), 4);
    EXPECT_EQ(s.m_Recorder.Take(), "");
}

// The listener presses from inside the release event, so the button must finish its own release
// before calling out, or it would undo the new press. The second release comes six frames after
// the first.
TEST(ClickButton, AListenerThatPressesAgainOnTheReleaseIsReleasedAgain)
{
    struct CRepress : IButtonListener {
        int releases = 0;
        void OnRelease(CButton* b) override
        {
            // Only the first release presses again; otherwise the button would go on releasing and
            // pressing without end.
            if (++releases == 1) b->SetState(2);
        }
    } repress;
    // Declared after the listener, so the button that keeps a pointer to it is destroyed first.
    VariantScreen<CClickButton> s;
    s.m_Button.SetListener(&repress);
    s.m_Button.OnPointer(kInX, kInY, true);
    for (int i = 0; i < 6; ++i) s.m_Screen.Frame();
    EXPECT_EQ(repress.releases, 1);
    EXPECT_EQ(s.m_Button.GetState(), 2);
    for (int i = 0; i < 6; ++i) s.m_Screen.Frame();
    EXPECT_EQ(repress.releases, 2);
    EXPECT_EQ(s.m_Button.GetState(), 1);
}

// Frame 1 shows step 2, as the change makes one step and the update another, and frame 11 shows
// step 12, which is the plain hover colour. After that the overlay is unlinked and the screen has
// nothing to redraw.
TEST(FadeButton, HoverFadesOverTwelveStepsAndThePressShowsAtOnce)
{
    VariantScreen<CFadeButton> s;
    std::vector<DWORD> shown;
    // The test for empty must come first, since back() on an empty vector is undefined. The limit
    // of 20 stops a fade that does not reach the hover colour.
    for (int frame = 0; frame < 20 && (shown.empty() || shown.back() != kStateColours[1]); ++frame) {
        EXPECT_TRUE(Covers(s.Frame(true), kArea)) << "every step redraws the button";
        shown.push_back(s.Shown());
    }
    EXPECT_EQ(s.m_Recorder.Take(), "hover");
    // The first step comes with the change itself, so the twelve steps end in the eleventh frame.
    ASSERT_EQ(shown.size(), 11u);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(Red(shown[i]), Red(shown[i - 1])) << i;
        EXPECT_GT(Blue(shown[i]), Blue(shown[i - 1])) << i;
    }
    EXPECT_GT(Red(shown[0]), Red(kStateColours[0]));
    EXPECT_FALSE(s.m_Button.IsFading());
    EXPECT_FALSE(s.m_Button.GetOverlay()->IsLinked());
    EXPECT_TRUE(s.m_Screen.Frame().empty()) << "at rest nothing is redrawn";

    s.Frame(true, true);
    EXPECT_EQ(s.m_Recorder.Take(), "press");
    EXPECT_EQ(s.Shown(), kStateColours[2]) << "no fade into the press";
    // Unlike the click variants this button has no timed release, so 30 frames with the pointer
    // away change nothing.
    for (int i = 0; i < 30; ++i) s.Frame(false);
    EXPECT_EQ(s.m_Button.GetState(), 2) << "it stays pressed until the screen changes it";
    EXPECT_EQ(s.m_Recorder.Take(), "");
}

// The fade is turned round and not started anew: leaving at time 5 takes it through 3, 2 and 1 to
// 0, one time per frame after the first. Each mix is compared with the one seen at the same time
// on the way in.
TEST(FadeButton, LeavingDuringTheFadeRunsItBackFromWhereItStood)
{
    VariantScreen<CFadeButton> s;
    std::vector<DWORD> in;
    for (int frame = 0; frame < 4; ++frame) {
        s.Frame(true);
        in.push_back(s.Shown());  // tween times 2, 3, 4, 5
    }
    s.Frame(false);  // back one step at the change and one in the update: time 3
    EXPECT_TRUE(s.m_Button.IsFading());
    EXPECT_EQ(s.m_Button.GetTween()->GetTime(), 3);
    EXPECT_NEAR(Red(s.Shown()), Red(in[1]), 2) << "the same mix as on the way in";
    EXPECT_NEAR(Blue(s.Shown()), Blue(in[1]), 2);
    s.Frame(false);
    EXPECT_NEAR(Red(s.Shown()), Red(in[0]), 2);
    s.Frame(false);
    EXPECT_TRUE(s.m_Button.IsFading());
    s.Frame(false);
    EXPECT_FALSE(s.m_Button.IsFading()) << "five steps back from time 5";
    EXPECT_EQ(s.Shown(), kStateColours[0]);
    EXPECT_EQ(s.m_Button.GetState(), 0);
}

// While a fade runs the overlay draws in the button's place, so position, alpha, a new image and
// Release must all reach it too. Only four frames of the fade have passed when Create is called,
// so it is still running then.
TEST(FadeButton, MovingOrReleasingDuringAFadeKeepsThePictureRight)
{
    VariantScreen<CFadeButton> s;
    s.Frame(true);
    s.Frame(true);
    s.m_Button.SetPosition(150, 100);
    EXPECT_TRUE(RedrawsOldAndNew(s.m_Screen.Frame(), kArea, RECT{150, 100, 190, 120}));
    EXPECT_EQ(s.m_Screen.Pixel(110, 70), kBackground);
    EXPECT_NE(s.m_Screen.Pixel(160, 110), kBackground) << "the fade goes on at the new place";
    s.m_Button.SetAlpha(0);
    s.m_Screen.Frame();
    EXPECT_EQ(s.m_Screen.Pixel(160, 110), kBackground) << "the overlay takes the button's alpha";
    s.m_Button.SetAlpha(256);

    // A new image mid-fade ends the fade: the button draws itself again.
    ASSERT_TRUE(s.m_Button.IsFading());
    ASSERT_TRUE(s.m_Button.Create(&s.m_Image, 1, 5));
    EXPECT_FALSE(s.m_Button.IsFading());
    s.m_Button.SetPosition(150, 100);
    s.m_Screen.Draw();
    EXPECT_EQ(s.m_Screen.Pixel(160, 110), kStateColours[0]);
    s.Frame(false);
    // Starts a second fade at the button's new place, for Release to interrupt.
    s.m_Button.OnPointer(160, 110, false);
    ASSERT_TRUE(s.m_Button.IsFading());
    s.m_Button.Release();
    EXPECT_FALSE(s.m_Button.IsFading());
    s.m_Screen.Frame();
    EXPECT_EQ(s.m_Screen.Pixel(160, 110), kBackground);
}

// 2 and 3 are the switched-on states, and 1 and 3 those with the pointer over the button. A press
// edge over it goes from 0 or 1 to 3 and from 2 or 3 to 1; without an edge only the pointer part
// changes.
TEST(ToggleButton, EachPressFlipsIt)
{
    const struct {
        int from;
        bool over, down;
        int to;
        const char* event;
    } cases[] = {
        {0, true, false, 1, "hover"},   {0, true, true, 3, "press"},  {1, true, true, 3, "press"},
        {3, true, true, 1, "release"},  {2, true, true, 1, "release"}, {2, true, false, 3, "hover"},
        {3, false, false, 2, ""},       {1, false, false, 0, ""},      {3, true, false, 3, ""},
        {4, true, true, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.over ? " over" : " away") << (c.down ? " down" : ""));
        VariantScreen<CToggleButton> s;
        s.m_Button.SetStateQuiet(c.from);
        s.Frame(c.over, c.down);
        EXPECT_EQ(s.m_Button.GetState(), c.to);
        EXPECT_EQ(s.m_Recorder.Take(), c.event);
        EXPECT_EQ(s.Shown(), kStateColours[c.to]);
    }
}

// Twelve frames are enough for the eleven of a hover fade, so the press starts from a finished
// hover. States 2 and 3 share a picture, so moving away while switched on changes the state but
// not the colour.
TEST(FadeToggleButton, OnAwayAndOffAgain)
{
    VariantScreen<CFadeToggleButton> s;
    for (int i = 0; i < 12; ++i) s.Frame(true);
    EXPECT_EQ(s.m_Button.GetState(), 1);
    EXPECT_EQ(s.m_Recorder.Take(), "hover");
    s.Frame(true, true);
    EXPECT_EQ(s.m_Button.GetState(), 3);
    EXPECT_EQ(s.m_Recorder.Take(), "press");
    EXPECT_EQ(s.Shown(), kStateColours[2]) << "pressed-hover shows the pressed row";
    for (int i = 0; i < 12; ++i) s.Frame(false);
    EXPECT_EQ(s.m_Button.GetState(), 2);
    EXPECT_EQ(s.m_Recorder.Take(), "");
    EXPECT_EQ(s.Shown(), kStateColours[2]);
    s.Frame(true);
    s.Frame(true, true);
    EXPECT_EQ(s.m_Button.GetState(), 1);
    EXPECT_EQ(s.m_Recorder.Take(), "hover release");
}

TEST(SaveSlotButton, HoverSlidesThePictureRightAndLeavingSlidesItBack)
{
    VariantScreen<CSaveSlotButton> s;
    // The left edge of the picture on the screen, in the row of the hover test point.
    auto edge = [&](DWORD colour) {
        // Scans from two pixels left of the resting place to beyond the furthest slide and returns
        // the offset from rest. The -100 stands for a colour that was not found and cannot be
        // mistaken for an offset, as those start at -2.
        for (int x = kArea.left - 2; x < kArea.right + 10; ++x) {
            if (s.m_Screen.Pixel(x, kInY) == colour) return x - kArea.left;
        }
        return -100;
    };
    // Every step shown: the change makes the first, each later frame's update one more.
    std::vector<int> slide, back;
    // Draws without an update, so the first entry shows the single step made by the change itself.
    s.m_Button.OnPointer(kInX, kInY, false);
    s.m_Screen.Draw();
    slide.push_back(edge(kStateColours[1]));
    EXPECT_EQ(s.m_Recorder.Take(), "hover");
    for (int frame = 0; frame < 9; ++frame) {
        const int before = slide.back();
        const std::vector<RECT> drawn = s.Frame(true);
        slide.push_back(edge(kStateColours[1]));
        // Neighbouring steps can round to the same pixel, as in 6, 6 or 7, 7, 7. Such a frame
        // moves nothing, so no redraw is demanded.
        if (slide.back() != before) {
            EXPECT_TRUE(RedrawsOldAndNew(drawn, RECT{kArea.left + before, kArea.top, kArea.right + before, kArea.bottom},
                                         RECT{kArea.left + slide.back(), kArea.top, kArea.right + slide.back(), kArea.bottom}));
        }
    }
    // The slide starts fast and slows down towards its full 8 pixels.
    EXPECT_EQ(slide, (std::vector<int>{1, 2, 4, 5, 6, 6, 7, 7, 7, 8}));
    EXPECT_FALSE(s.m_Button.IsChanging());
    EXPECT_EQ(s.m_Screen.Pixel(kArea.left + 3, kInY), kBackground) << "uncovered on the left";

    s.m_Button.OnPointer(kOutX, kOutY, false);
    s.m_Screen.Draw();
    back.push_back(edge(kStateColours[0]));
    for (int frame = 0; frame < 9; ++frame) {
        s.Frame(false);
        back.push_back(edge(kStateColours[0]));
    }
    // The way back shows the same offsets in reverse: it starts one step below 8 and ends at 0.
    // The picture is already that of state 0 while it slides.
    EXPECT_EQ(back, (std::vector<int>{7, 7, 7, 6, 6, 5, 4, 2, 1, 0}));
    EXPECT_EQ(s.m_Recorder.Take(), "");

    // A press from hover shows the pressed picture slid.
    for (int frame = 0; frame < 10; ++frame) s.Frame(true);
    s.Frame(true, true);
    EXPECT_EQ(edge(kStateColours[2]), 8);
    EXPECT_EQ(s.m_Recorder.Take(), "hover press");
}
