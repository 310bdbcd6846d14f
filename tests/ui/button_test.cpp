// Buttons: the events of every state change, the pointer rules of the five states, the input
// delay, alpha, hit tests, and what the screen shows and redraws as the state changes.
#include "ui/button.h"

#include <gtest/gtest.h>

#include "button_fixture.h"
#include "platform/user/input.h"
#include "platform/user/test_hooks.h"
#include "tests/runtime/app_fixture.h"

using namespace testing_support;

namespace {

// A button at (100, 60) over the test screen, with a recording listener.
class ButtonTest : public ::testing::Test {
protected:
    // The closing Draw shows the button once and uses up the redraw that adding and placing it
    // caused, so what a test gets from its own Draw or Frame comes from that test's changes alone.
    void SetUp() override
    {
        ASSERT_TRUE(MakeStateImage(m_Image));
        ASSERT_TRUE(m_Button.Create(&m_Image, 1, 5));
        m_Button.SetPosition(100, 60);
        m_Button.SetListener(&m_Recorder);
        m_Screen.Add(&m_Button);
        m_Screen.Draw();
    }
    // Ten pixels right and down of the button's corner, so it reads the colour of the cell the
    // button shows at (100, 60). A test that moves the button has to read other pixels.
    DWORD Shown() { return m_Screen.Pixel(110, 70); }
    static constexpr RECT kArea{100, 60, 140, 80};

    // Members are destroyed in reverse order, so the button goes before the image it draws from
    // and the screen it was added to. Keep it declared after both.
    CScreen m_Screen;
    CSurface m_Image;
    CButton m_Button;
    CRecorder m_Recorder;
};

constexpr int kIn = 120, kInY = 70;  // inside the button
constexpr int kOut = 10, kOutY = 10;

}  // namespace

// States 2 and 3 both count as pressed: entering either from 0 or 1 reports a press, and leaving
// either for 0 or 1 a release. Between the two, only 2 to 3 is reported, as a hover. Changes to or
// from 4 and changes to the same state are silent.
TEST_F(ButtonTest, EveryStateChangeReportsItsEvent)
{
    // Rows: the old state; columns: the new one.
    const char* const table[5][5] = {
        {"", "hover", "press", "press", ""},
        {"", "", "press", "press", ""},
        {"release", "release", "", "hover", ""},
        {"release", "release", "", "", ""},
        {"", "", "", "", ""},
    };
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            // The quiet change starts from whatever state the previous pass left, so the empty
            // check below also covers quiet changes between different states.
            m_Button.SetStateQuiet(from);
            EXPECT_EQ(m_Recorder.Take(), "") << "a quiet change reports nothing";
            m_Button.SetState(to);
            EXPECT_EQ(m_Recorder.Take(), table[from][to]) << from << " to " << to;
            EXPECT_EQ(m_Button.GetState(), to);
            // A plain button has no transition to run, so it is already at rest when SetState
            // returns.
            EXPECT_FALSE(m_Button.IsChanging());
        }
    }
    m_Button.SetStateQuiet(0);
    m_Button.SetState(1);
    EXPECT_EQ(m_Recorder.Last(), &m_Button) << "events carry the button";
}

// Each row sets the old state quietly, sends one pointer sample and checks state, event, redrawn
// area and colour. The third argument of OnPointer is the press edge and not the held button, so a
// row with down false also stands for a button still held.
TEST_F(ButtonTest, ThePointerMovesThroughTheStates)
{
    const struct {
        int from;
        bool over, down;
        int to;
        const char* event;
    } cases[] = {
        {0, true, false, 1, "hover"},
        {0, true, true, 2, "press"},  // straight to pressed on the press edge, no hover
        {1, true, true, 2, "press"},
        {1, true, false, 1, ""},
        {1, false, false, 0, ""},
        {1, false, true, 0, ""},
        {0, false, true, 0, ""},
        {2, true, true, 2, ""},       // a held press reports nothing more
        {2, true, false, 2, ""},      // releasing over it does nothing
        {2, false, false, 2, ""},     // moving away leaves it pressed
        {3, true, true, 3, ""},
        {3, false, false, 3, ""},
        {4, true, true, 4, ""},       // disabled ignores the pointer
        {4, true, false, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.over ? " over" : " away") << (c.down ? " down" : ""));
        m_Button.SetStateQuiet(c.from);
        // Draws the quiet change first. Without this its redraw would be counted in the Frame
        // below, and a row that changes nothing could not be told from one that does.
        m_Screen.Draw();
        m_Button.OnPointer(c.over ? kIn : kOut, c.over ? kInY : kOutY, c.down);
        EXPECT_EQ(m_Button.GetState(), c.to);
        EXPECT_EQ(m_Recorder.Take(), c.event);
        const std::vector<RECT> drawn = m_Screen.Frame();
        if (c.from != c.to) {
            EXPECT_TRUE(Covers(drawn, kArea));
        }
        // Holds for unchanged rows too: whatever is redrawn must stay inside the button's own
        // rectangle.
        EXPECT_TRUE(Within(drawn, kArea));
        EXPECT_EQ(Shown(), kStateColours[c.to]);
    }
}

// Goes from hover to 4 and from there to 0. The hover ends without a release, because no press
// came before it, and a press edge over the disabled button changes nothing.
TEST_F(ButtonTest, DisablingReportsNothingEitherWay)
{
    m_Button.OnPointer(kIn, kInY, false);
    EXPECT_EQ(m_Recorder.Take(), "hover");
    m_Button.SetState(4);
    EXPECT_EQ(m_Recorder.Take(), "");
    m_Screen.Draw();
    EXPECT_EQ(Shown(), kStateColours[4]);
    m_Button.OnPointer(kIn, kInY, true);
    EXPECT_EQ(m_Button.GetState(), 4);
    m_Button.SetState(0);
    EXPECT_EQ(m_Recorder.Take(), "");
    m_Screen.Draw();
    EXPECT_EQ(Shown(), kStateColours[0]);
}

// Each Frame uses up one frame of the delay, so with 3 the pointer calls of passes 0, 1 and 2 are
// ignored and the fourth call is the first to count.
TEST_F(ButtonTest, AnInputDelayIgnoresThePointerForItsFrames)
{
    m_Button.SetInputDelay(3);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(m_Button.IsInputReady());
        // The middle pass sends a press edge, which must be dropped and not kept for the time
        // after the delay.
        m_Button.OnPointer(kIn, kInY, frame == 1);
        EXPECT_EQ(m_Button.GetState(), 0) << frame;
        m_Screen.Frame();
    }
    EXPECT_TRUE(m_Button.IsInputReady());
    m_Button.OnPointer(kIn, kInY, false);
    EXPECT_EQ(m_Recorder.Take(), "hover");

    // Zero does not mean no delay here: it blocks the pointer without a limit. The state stays at
    // 1 through 50 frames with the pointer outside, until ClearInputDelay lets the next sample
    // take it to 0.
    m_Button.SetInputDelay(0);  // until cleared
    m_Button.OnPointer(kOut, kOutY, false);
    for (int frame = 0; frame < 50; ++frame) m_Screen.Frame();
    m_Button.OnPointer(kOut, kOutY, false);
    EXPECT_EQ(m_Button.GetState(), 1);
    m_Button.ClearInputDelay();
    m_Button.OnPointer(kOut, kOutY, false);
    EXPECT_EQ(m_Button.GetState(), 0);
}

// Full alpha is 256. A value of 255 is taken as full and reads back as 256, and a negative one is
// cut to 0. The base alpha is a second factor: 256 with a base of 128 draws at half strength.
TEST_F(ButtonTest, AlphaTimesBaseAlphaIsWhatTheScreenShows)
{
    m_Button.SetAlpha(255);
    EXPECT_EQ(m_Button.GetAlpha(), 256);
    m_Screen.Draw();
    EXPECT_EQ(Shown(), kStateColours[0]);
    m_Button.SetBaseAlpha(128);
    EXPECT_TRUE(Covers(m_Screen.Draw(), kArea));
    const DWORD half = Shown();
    // Compares red, green and blue apart. At half strength each channel is the mean of the
    // button's colour and the background, and the tolerance of 2 leaves room for rounding in the
    // blend.
    for (int shift : {16, 8, 0}) {
        const int expected = (static_cast<int>(kStateColours[0] >> shift & 0xFF) + static_cast<int>(kBackground >> shift & 0xFF)) / 2;
        EXPECT_NEAR(static_cast<int>(half >> shift & 0xFF), expected, 2) << shift;
    }
    m_Button.SetAlpha(-4);
    EXPECT_EQ(m_Button.GetAlpha(), 0);
    EXPECT_TRUE(Covers(m_Screen.Draw(), kArea));
    EXPECT_EQ(Shown(), kBackground);
}

// The sprite offset moves the picture from (150, 90) to (155, 87) but leaves the button's position
// as it was. Hit tests go by the picture: (194, 87) is its last column, while (152, 92) now lies
// left of it although the unshifted button would have contained it.
TEST_F(ButtonTest, MovingTheButtonOrItsSpriteRedrawsOldAndNew)
{
    m_Button.SetPosition(150, 90);
    EXPECT_TRUE(RedrawsOldAndNew(m_Screen.Draw(), kArea, RECT{150, 90, 190, 110}));
    EXPECT_EQ(m_Screen.Pixel(110, 70), kBackground);
    EXPECT_EQ(m_Screen.Pixel(151, 91), kStateColours[0]);
    m_Button.SetSpriteOffset(5, -3);
    EXPECT_TRUE(RedrawsOldAndNew(m_Screen.Draw(), RECT{150, 90, 190, 110}, RECT{155, 87, 195, 107}));
    EXPECT_EQ(m_Button.GetPosition().x, 150);
    EXPECT_TRUE(m_Button.HitTest(194, 87));
    EXPECT_FALSE(m_Button.HitTest(152, 92));
}

TEST_F(ButtonTest, HitTestsFollowTheRectangleTheClipAndThePixels)
{
    EXPECT_TRUE(m_Button.HitTest(100, 60));
    EXPECT_TRUE(m_Button.HitTest(139, 79));
    EXPECT_FALSE(m_Button.HitTest(140, 70)) << "right and bottom are outside";
    EXPECT_FALSE(m_Button.HitTest(120, 80));
    m_Button.SetClip(0, 0, 120, 200);
    EXPECT_FALSE(m_Button.HitTest(125, 70));
    EXPECT_TRUE(m_Button.HitTest(119, 70));

    // The colour key: key-coloured pixels miss, only with the pixel test on.
    CSurface keyed;
    ASSERT_TRUE(MakeStateImage(keyed));
    // Five cells of 20 lines make the height of 100, so the left 20 columns are keyed in each
    // state's cell.
    keyed.Fill(RGB(0, 255, 0), 0, 0, 20, 100);  // the left half of every cell in the key colour
    CButton b;
    ASSERT_TRUE(b.Create(&keyed, 1, 5));
    EXPECT_TRUE(keyed.IsColorKeyEnabled()) << "Create switches the key on";
    // With the pixel test still off the rectangle alone decides, so a key-coloured pixel is a hit.
    EXPECT_TRUE(b.HitTest(5, 5));
    b.SetPixelHitTest(true);
    EXPECT_FALSE(b.HitTest(5, 5));
    EXPECT_TRUE(b.HitTest(25, 5));
    b.SetStateQuiet(2);  // another cell: the test maps into it
    EXPECT_FALSE(b.HitTest(5, 5));
    EXPECT_TRUE(b.HitTest(25, 5));

    // A scaled picture maps the point into the source.
    b.GetSprite()->SetDestRect(0, 0, 80, 40);
    // The 40 x 20 cell is drawn at twice its size, so the point is halved: (30, 10) becomes (15,
    // 5) in the keyed half, and (50, 10) becomes (25, 5) in the visible half.
    EXPECT_FALSE(b.HitTest(30, 10));
    EXPECT_TRUE(b.HitTest(50, 10));
    b.GetSprite()->SetDestRect(0, 0, 1, 1);
    EXPECT_FALSE(b.HitTest(0, 0)) << "a one-pixel picture maps to the source's first pixel";

    // The alpha plane: a pixel of alpha 0 misses even inside the rectangle.
    CSurface alpha;
    ASSERT_TRUE(MakeStateImage(alpha));
    alpha.FillAlpha(255);
    alpha.SetAlpha(30, 10, 0);
    alpha.SetAlphaEnabled(true);
    CButton a;
    ASSERT_TRUE(a.Create(&alpha, 1, 5));
    a.SetPixelHitTest(true);
    EXPECT_FALSE(a.HitTest(30, 10));
    EXPECT_TRUE(a.HitTest(31, 10));

    // A failed Create or Load must leave the button invalid: neither a null image nor a missing
    // file may make it appear usable.
    CButton empty;
    EXPECT_FALSE(empty.HitTest(0, 0)) << "a button without an image is never hit";
    EXPECT_FALSE(empty.Create(nullptr, 1, 5));
    EXPECT_FALSE(empty.Load("no such button.bmp", 1, 5, 0, false));
    EXPECT_FALSE(empty.IsValid());
}

// Changes the cell table, the delay and the pixel test first, so that the checks after Release see
// a real reset and not values that were at their defaults anyway.
TEST_F(ButtonTest, CreateAndReleaseResetTheButton)
{
    m_Button.SetStateCell(1, 0, 3);
    m_Button.SetInputDelay(5);
    m_Button.SetPixelHitTest(true);
    m_Button.OnPointer(7, 8, false);
    m_Button.Release();
    EXPECT_EQ(m_Button.GetListener(), nullptr);
    EXPECT_EQ(m_Button.GetAlpha(), 0);
    EXPECT_TRUE(m_Button.IsInputReady());
    EXPECT_EQ(m_Button.GetStateCell(1).y, 0);
    // The empty second rectangle says that a released button covers nothing, so only its old area
    // has to be cleaned up.
    EXPECT_TRUE(RedrawsOldAndNew(m_Screen.Draw(), kArea, RECT{0, 0, 0, 0}));
    EXPECT_EQ(Shown(), kBackground);

    // The button is still in the screen's list after Release, so it can be created again without
    // another Add. It then stands at (0, 0), which is why the last check reads pixel (5, 5).
    ASSERT_TRUE(m_Button.Create(&m_Image, 1, 5));
    EXPECT_EQ(m_Button.GetSize().cx, kCellWidth);
    EXPECT_EQ(m_Button.GetSize().cy, kCellHeight);
    EXPECT_EQ(m_Button.GetAlpha(), 256);
    EXPECT_EQ(m_Button.GetStateCell(4).y, 4);
    EXPECT_EQ(m_Button.GetStateCell(7).y, 0) << "outside the cell table";
    // Create gives each state the row of its own number. This puts row 3 in place of row 1 for the
    // hover state, and the change of state that follows shows it.
    m_Button.SetStateCell(1, 0, 3);
    m_Button.SetState(1);
    m_Screen.Draw();
    EXPECT_EQ(m_Screen.Pixel(5, 5), kStateColours[3]) << "a changed cell shows at the state's next end";
}

// The system cursor: in client coordinates of the application's window, unconverted in full
// screen, where the screen's coordinates are the picture's.
class ButtonCursorTest : public testing_support::AppFixture {};

// In the window, client points must go through ClientToScreen before SetCursorPos, which takes
// screen coordinates. In full screen the same calls work on unconverted points.
TEST_F(ButtonCursorTest, TheSystemCursorIsReadInTheWindowsCoordinates)
{
    CSurface image;
    ASSERT_TRUE(MakeStateImage(image));
    CButton button;
    ASSERT_TRUE(button.Create(&image, 1, 5));
    button.SetPosition(100, 100);
    POINT p{110, 110};
    ClientToScreen(Window(), &p);
    SetCursorPos(p.x, p.y);
    EXPECT_TRUE(button.IsCursorOver());
    POINT q{200, 200};
    ClientToScreen(Window(), &q);
    SetCursorPos(q.x, q.y);
    EXPECT_FALSE(button.IsCursorOver());

    ASSERT_TRUE(m_Window.SetFullScreen(32));
    platform::test::InjectPointerMove(Window(), 110, 110);
    // The injected move has to be pumped before the cursor is read. The assertion on screen.x then
    // makes sure the move arrived before the button is asked.
    testing_support::PumpMessages();
    POINT screen{0, 0};
    GetCursorPos(&screen);
    ASSERT_EQ(screen.x, 110);
    EXPECT_TRUE(button.IsCursorOver());
    // One pixel left of the button's edge at x 100, so even a small shift in the conversion would
    // show.
    SetCursorPos(99, 110);
    EXPECT_FALSE(button.IsCursorOver());
}
