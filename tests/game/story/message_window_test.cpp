// The message window: where the name, the text and the wait icon go, how the line is revealed,
// when the icon comes and goes, the text speeds, and a missing icon picture.
#include "game/story/message_window.h"

#include <gtest/gtest.h>

#include "story_test_support.h"

namespace {

using story_test::StoryFixture;

// Drives a message window as its caller would: Show prepares a line, StartShow begins the reveal,
// and one Update stands for one frame until the line is whole or ShowAll, Hide or Clear cuts it
// short. State is read through the getters, and where places matter the window is drawn and its
// pixels are examined. The window decides about the wait icon during Update, so the icon comes and
// goes one update after its cause. Tests that need its picture call PutIcon before they create the
// window.
class MessageWindowTest : public StoryFixture {
protected:
    // Runs frames until the line is fully on screen; answers the frames it took (-1 past the limit).
    int RevealWhole(CMessageWindow& window, int limit = 2000)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            window.Update();
            // A whole line is active but no longer animating, the same state that ShowAll produces
            // at once. A line that was prepared but not started is not active, so it is not
            // mistaken for a finished one.
            if (window.IsActive() && !window.IsAnimating())
                return frame;
        }
        // Callers ask for a result above 0, so running past the limit fails their test instead of
        // hanging it.
        return -1;
    }
};

// Ten bytes form five two-byte characters; with the space and "Hello" the line has 11 characters
// of mixed width.
const std::string kLine = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7 Hello";  // 你好，世界 Hello
const std::string kName = "\xC0\xEE";                                           // 李

TEST_F(MessageWindowTest, ShowPreparesTheLineAtItsPlacesWithoutShowingAnyOfIt)
{
    CMessageWindow window;
    window.Show(kName, kLine);
    // The name already has its picture place but is fully transparent until StartShow.
    EXPECT_EQ(window.GetNameSprite()->GetAlpha(), 0);
    EXPECT_FALSE(window.IsActive()) << "no character shows until the caller starts the display";
    EXPECT_EQ(window.GetText(), kLine);
    EXPECT_EQ(window.GetNameSprite()->GetPosition().x, CMessageWindow::NameX);
    EXPECT_EQ(window.GetNameSprite()->GetPosition().y, CMessageWindow::NameY);
    EXPECT_EQ(window.GetMessageText()->GetPosition().x, CMessageWindow::TextX);
    EXPECT_EQ(window.GetMessageText()->GetPosition().y, CMessageWindow::TextY);
    DrawOnly(window);
    const RECT nothing = BrightBox(100);
    // A right edge of 0 means that no pixel was bright enough to count.
    EXPECT_EQ(nothing.right, 0) << "a prepared line draws nothing";

    window.StartShow();
    EXPECT_EQ(window.GetNameSprite()->GetAlpha(), 256);
    EXPECT_TRUE(window.IsShowing());
    ASSERT_GT(RevealWhole(window), 0);
    DrawOnly(window);
    // White text: the name at (42, 444), the line from (42, 473), nothing left of them or above.
    const RECT all = BrightBox(200);
    EXPECT_GE(all.left, CMessageWindow::NameX);
    // The 6 pixels here, and the 8 at the top, leave room for a glyph that does not begin at the
    // very edge of its cell.
    EXPECT_LT(all.left, CMessageWindow::NameX + 6);
    EXPECT_GE(all.top, CMessageWindow::NameY);
    EXPECT_LT(all.top, CMessageWindow::NameY + 8);
    EXPECT_LT(all.bottom, CMessageWindow::TextY + 40) << "one line of text";
    // The name alone could account for the box's left and top edges, so this looks for a bright
    // pixel in the text's own area, 200 wide and 30 high. The flag ends both loops at the first
    // hit.
    bool textRow = false;
    for (int y = CMessageWindow::TextY; y < CMessageWindow::TextY + 30 && !textRow; ++y)
        for (int x = CMessageWindow::TextX; x < CMessageWindow::TextX + 200 && !textRow; ++x)
            textRow = (Pixel(x, y) & 0xFF) > 200 && (Pixel(x, y) >> 16) > 200;
    EXPECT_TRUE(textRow) << "the line is drawn from (42, 473)";
}

TEST_F(MessageWindowTest, TheLineRevealsCharacterByCharacterAndAClickShowsItWhole)
{
    CMessageWindow window;
    window.ApplyTextSpeed(0);  // slow: a wait of 3 frames a character
    window.Show(kName, kLine);
    window.StartShow();
    // Two frames are too few for 11 characters at 3 frames of waiting each, so the line is still
    // appearing when ShowAll cuts in.
    window.Update();
    window.Update();
    EXPECT_TRUE(window.IsShowing());
    window.ShowAll();
    EXPECT_TRUE(window.IsActive());
    EXPECT_FALSE(window.IsAnimating());
    EXPECT_EQ(window.GetNameSprite()->GetAlpha(), 256);

    // A slow line takes longer than a normal one, and a fast one starts every character at once.
    auto framesAt = [&](int speed) {
        // A new window for each speed, so that no reveal starts from what the last one left
        // behind.
        CMessageWindow w;
        w.ApplyTextSpeed(speed);
        w.Show(kName, kLine);
        w.StartShow();
        return RevealWhole(w);
    };
    const int slow = framesAt(0), normal = framesAt(1), fast = framesAt(2);
    EXPECT_GT(slow, normal);
    EXPECT_GT(normal, fast);
    EXPECT_GT(fast, 0);
    // With no wait between characters and no fade, the line is whole within two updates.
    EXPECT_LE(fast, 2);
}

TEST_F(MessageWindowTest, TheIconComesOnTheUpdateAfterTheLastCharacterAndGoesAfterHideClearOrANewLine)
{
    PutIcon();
    CMessageWindow window;
    window.Show(kName, kLine);
    window.StartShow();
    ASSERT_GT(RevealWhole(window), 0);
    EXPECT_FALSE(window.IsIconShown()) << "the update that reveals the last character has already looked";
    EXPECT_EQ(window.GetWaitIcon()->GetAlpha(), 0);
    window.Update();
    EXPECT_TRUE(window.IsIconShown());
    EXPECT_EQ(window.GetWaitIcon()->GetAlpha(), 256);
    DrawOnly(window);
    // Eight pixels into the icon lies the colour of cell 0; the corner has the key colour, so the
    // black screen shows through.
    EXPECT_EQ(Pixel(CMessageWindow::IconX + 8, CMessageWindow::IconY + 8), story_test::IconColour(0));
    EXPECT_EQ(Pixel(CMessageWindow::IconX, CMessageWindow::IconY), 0u) << "the icon's colour key";

    // Lambdas without captures convert to plain function pointers, which lets the table hold the
    // actions.
    const struct {
        const char* what;
        void (*act)(CMessageWindow&);
    } cases[] = {
        {"Hide", [](CMessageWindow& w) { w.Hide(); }},
        {"Clear", [](CMessageWindow& w) { w.Clear(); }},
        {"a new line that starts appearing", [](CMessageWindow& w) {
             w.Show("", "\xBA\xBA\xBA\xBA");
             // Without this call the new line would only be prepared; the case is about one that
             // is still appearing at the next update.
             w.StartShow();
         }},
    };
    for (const auto& c : cases) {
        // The cases share one window, so each begins by bringing back the line and the icon that
        // the case before took away.
        window.Show(kName, kLine);
        window.StartShow();
        // The line is whole before the update that follows, so that single update brings the icon.
        window.ShowAll();
        window.Update();
        ASSERT_TRUE(window.IsIconShown()) << c.what;
        c.act(window);
        EXPECT_TRUE(window.IsIconShown()) << c.what << ": only the next update looks";
        window.Update();
        EXPECT_FALSE(window.IsIconShown()) << c.what;
        EXPECT_EQ(window.GetWaitIcon()->GetAlpha(), 0) << c.what;
        // The animation goes back to its first cell, so the icon does not resume in the middle
        // when it returns.
        EXPECT_EQ(window.GetIconCell(), 0) << c.what;
    }
}

TEST_F(MessageWindowTest, TheIconStepsThroughItsSixCellsSevenFramesEach)
{
    PutIcon();
    CMessageWindow window;
    window.Show("", kLine);
    window.StartShow();
    window.ShowAll();
    std::vector<int> cells;
    // One round is 6 x 7 = 42 frames. Because the first update already counts, the cell changes at
    // frames 6, 13, 20, 27 and 34 and is back at 0 at frame 41, so 43 frames include the wrap.
    for (int frame = 0; frame < 43; ++frame) {
        window.Update();
        cells.push_back(window.GetIconCell());
        EXPECT_EQ(window.GetWaitIcon()->GetCell().x, window.GetIconCell());
    }
    // The first update shows cell 0 and counts its first frame; each change then comes 7 frames on.
    for (int frame = 0; frame < 43; ++frame)
        EXPECT_EQ(cells[static_cast<size_t>(frame)], (frame + 1) / 7 % 6) << "frame " << frame;
    EXPECT_EQ(window.GetWaitIcon()->GetSize().cx, story_test::kIconCell);
    DrawOnly(window);
    // The last cell recorded is 0 again, so the drawn picture is checked after the wrap.
    EXPECT_EQ(Pixel(CMessageWindow::IconX + 8, CMessageWindow::IconY + 8), story_test::IconColour(cells.back()));
}

TEST_F(MessageWindowTest, HideKeepsTheLineAndClearForgetsIt)
{
    CMessageWindow window;
    window.Show(kName, kLine);
    window.StartShow();
    window.ShowAll();
    window.Hide();
    // Hide takes the line off the screen but its text can still be read; Clear below empties that
    // too.
    EXPECT_EQ(window.GetText(), kLine);
    EXPECT_FALSE(window.IsActive());
    EXPECT_EQ(window.GetNameSprite()->GetAlpha(), 0);
    window.Clear();
    EXPECT_EQ(window.GetText(), "");
    EXPECT_FALSE(window.IsActive());
    DrawOnly(window);
    EXPECT_EQ(BrightBox(100).right, 0);
}

TEST_F(MessageWindowTest, TheTextSpeedSettingGivesTheCharacterWaitAndTheAppearSpeed)
{
    const struct {
        int speed, wait, appear;
    } cases[] = {{0, 3, 12}, {1, 0, 5}, {2, -1, 0}};
    // A fresh window per row shows that the values come from this speed alone.
    for (const auto& c : cases) {
        CMessageWindow window;
        window.ApplyTextSpeed(c.speed);
        EXPECT_EQ(window.GetCharWait(), c.wait) << c.speed;
        EXPECT_EQ(window.GetAppearSpeed(), c.appear) << c.speed;
    }
    CMessageWindow window;
    // A new window has the same values as speed 1.
    EXPECT_EQ(window.GetCharWait(), 0);
    EXPECT_EQ(window.GetAppearSpeed(), 5);
    // Starts from the slow speed and not the default, so that an unknown speed which fell back to
    // normal would be noticed.
    window.ApplyTextSpeed(0);
    for (int other : {3, -1, 100}) {
        window.ApplyTextSpeed(other);
        EXPECT_EQ(window.GetCharWait(), 3) << other << " changes nothing";
        EXPECT_EQ(window.GetAppearSpeed(), 12) << other;
    }
}

TEST_F(MessageWindowTest, WithoutTheIconPictureTheLineStillShowsAndTheIconStaysInvisible)
{
    CMessageWindow window;  // no pictures at all
    EXPECT_EQ(window.GetWaitIcon()->GetImage(), nullptr);
    window.Show(kName, kLine);
    window.StartShow();
    ASSERT_GT(RevealWhole(window), 0);
    // With a picture the icon would be up after the first of these updates; twenty leave it ample
    // time.
    for (int i = 0; i < 20; ++i)
        window.Update();
    DrawOnly(window);
    const RECT text = BrightBox(200);
    EXPECT_GT(text.right, 0) << "the text shows";
    // The text ends left of the icon's place, so a bright pixel from there on could only come from
    // the icon.
    EXPECT_LT(text.right, CMessageWindow::IconX) << "nothing where the icon would be";
    window.Clear();
    window.Update();
    // Clearing and updating also has to work without a picture.
    EXPECT_FALSE(window.IsIconShown());
}

}  // namespace
