// The message text's display sequence frame by frame: which characters are visible after
// StartShow and each Update, the waits between them, instant text, ShowAll, and hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/message_text.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 60;

// White text on a black surface makes the low byte of a pixel a direct measure of the alpha a
// character is drawn with.
struct Text : CMessageText {
    Text()
    {
        GetFont()->SetSize(22, 0);
        GetFont()->SetColor(0xFFFFFF);
        SetPosition(10, 10);
    }
};

// How bright the middle of character i of line 0 is when the text is drawn on black.
int Brightness(CMessageText& t, int i)
{
    // Each call draws on a fresh black surface, so nothing is left over from an earlier frame.
    // Drawing does not advance the sequence; the tests do that with Update.
    CSurface screen;
    EXPECT_TRUE(screen.Create(kWidth, kHeight, 32, false));
    screen.FillAll(0);
    t.Draw(&screen, 0, 0, kWidth, kHeight);
    POINT p{};
    SIZE s{};
    EXPECT_TRUE(t.GetCharPosition(0, i, &p));
    t.GetCharSize(0, i, &s);
    int best = 0;
    // A margin of 3 pixels keeps the edges of neighbouring characters out. The maximum is taken
    // because the strokes fill only part of the cell.
    for (int y = p.y + 3; y < p.y + s.cy - 3; ++y)
        for (int x = p.x + 3; x < p.x + s.cx - 3; ++x) best = std::max<int>(best, screen.GetPixel(x, y) & 0xFF);
    return best;
}

std::vector<bool> Visible(CMessageText& t, int count)
{
    // Any brightness above 0 counts as visible, so a character in the first step of its fade is
    // already included.
    std::vector<bool> v;
    for (int i = 0; i < count; ++i) v.push_back(Brightness(t, i) > 0);
    return v;
}

using V = std::vector<bool>;

}  // namespace

TEST(MessageTextDisplay, AlphaFadesStartOneAFrameAndTheTextTurnsShownAfterTheLastEnds)
{
    Text t;
    t.SetAppearType(1);
    // Each fade takes five steps, the first in the frame that starts it. Character 2 starts in
    // frame 2 and so takes its steps in frames 2 to 6.
    t.SetAppearSpeed(5);
    t.SetText("MMM");
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Visible(t, 3), (V{false, false, false})) << "idle draws nothing";
    t.StartShow();
    EXPECT_TRUE(t.IsShowing());
    EXPECT_EQ(Visible(t, 3), (V{true, false, false}));
    const int first = Brightness(t, 0);
    t.Update();
    EXPECT_EQ(Visible(t, 3), (V{true, true, false}));
    EXPECT_GT(Brightness(t, 0), first) << "the first fade goes on";
    t.Update();
    EXPECT_EQ(Visible(t, 3), (V{true, true, true}));
    for (int frame = 3; frame <= 6; ++frame) {
        t.Update();
        EXPECT_TRUE(t.IsShowing()) << "frame " << frame;
    }
    // The state changes one update after the last fade has ended, not together with it. The text
    // stays active once shown, but no longer animates.
    t.Update();  // the last fade ended in frame 6
    EXPECT_FALSE(t.IsShowing());
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsAnimating());
    EXPECT_EQ(Brightness(t, 2), Brightness(t, 0));
}

TEST(MessageTextDisplay, ShowWaitsSetTheFramesBetweenCharacters)
{
    // With a wait of 3 the characters start in frames 0, 3 and 6. Waits of 0 and 1 behave alike,
    // one character a frame.
    const struct {
        int wait;
        std::vector<V> frames;  // after StartShow, then after each Update
    } cases[] = {
        {3, {{true, false, false}, {true, false, false}, {true, false, false}, {true, true, false},
             {true, true, false}, {true, true, false}, {true, true, true}}},
        {1, {{true, false, false}, {true, true, false}, {true, true, true}}},
        {0, {{true, false, false}, {true, true, false}, {true, true, true}}},
    };
    for (const auto& c : cases) {
        Text t;
        t.SetShowWait(c.wait);
        t.SetText("MMM");
        t.StartShow();
        for (size_t f = 0; f < c.frames.size(); ++f) {
            // Frame 0 is the state right after StartShow, so it is checked before any update.
            if (f > 0) t.Update();
            EXPECT_EQ(Visible(t, 3), c.frames[f]) << "wait " << c.wait << " frame " << f;
        }
    }
}

TEST(MessageTextDisplay, AnUnsequencedCharacterStartsWithTheFirst)
{
    Text t;
    t.SetShowWait(2);
    t.SetCharShowWait(0, 2, -1);
    t.SetText("MMMM");
    t.StartShow();
    EXPECT_EQ(Visible(t, 4), (V{true, false, true, false}));
    t.Update();
    t.Update();
    EXPECT_EQ(Visible(t, 4), (V{true, true, true, false}));
    // Character 3 comes two frames after character 1, in frame 4; if character 2 still took a
    // turn, it would come in frame 6.
    t.Update();
    t.Update();
    EXPECT_EQ(Visible(t, 4), (V{true, true, true, true})) << "the sequencer skips the one already shown";
}

TEST(MessageTextDisplay, InstantTextShowsEverythingAtOnce)
{
    Text t;
    // As the wait of the whole text, -1 leaves no character in the sequence, so all of them start
    // in StartShow. The text still needs one update to turn shown.
    t.SetShowWait(-1);
    t.SetText("MMM");
    t.StartShow();
    EXPECT_EQ(Visible(t, 3), (V{true, true, true}));
    EXPECT_TRUE(t.IsShowing());
    t.Update();
    EXPECT_FALSE(t.IsShowing());
    EXPECT_TRUE(t.IsActive());
}

TEST(MessageTextDisplay, ShowAllWhileShowingShowsEveryCharacterAtTheTextsAlpha)
{
    Text t;
    t.SetAppearType(1);
    t.SetAppearSpeed(30);
    // After a single update only character 0 has begun its slow fade, so ShowAll has to finish
    // that one and bring in the other two.
    t.SetShowWait(10);
    t.SetText("MMM");
    t.SetAlpha(128);
    t.StartShow();
    t.Update();
    t.ShowAll();
    EXPECT_FALSE(t.IsShowing());
    const int b = Brightness(t, 0);
    // Half alpha on white gives about 255 * 128 / 256 = 127; the bounds leave room for the way the
    // glyphs are rendered.
    EXPECT_GT(b, 100);
    EXPECT_LT(b, 160);
    EXPECT_EQ(Brightness(t, 1), b);
    EXPECT_EQ(Brightness(t, 2), b);
    EXPECT_EQ(t.GetAlpha(), 128);

    // StartShow on a shown text changes nothing visible and turns shown again at the next Update.
    t.StartShow();
    EXPECT_TRUE(t.IsShowing());
    EXPECT_EQ(Brightness(t, 2), b);
    t.Update();
    EXPECT_FALSE(t.IsShowing());
    EXPECT_EQ(Brightness(t, 2), b);
}

TEST(MessageTextDisplay, HidingGoesCharacterByCharacterAndEndsIdle)
{
    Text t;
    // Characters go in frames 0, 2 and 4, the first already in StartHide. ShowAll comes before it
    // because an idle text cannot be hidden.
    t.SetHideWait(2);
    t.SetText("MMM");
    t.ShowAll();
    t.StartHide();
    EXPECT_TRUE(t.IsHiding());
    const std::vector<V> frames = {{false, true, true}, {false, true, true}, {false, false, true},
                                   {false, false, true}, {false, false, false}};
    for (size_t f = 0; f < frames.size(); ++f) {
        if (f > 0) t.Update();
        EXPECT_EQ(Visible(t, 3), frames[f]) << "frame " << f;
        EXPECT_TRUE(t.IsHiding()) << "frame " << f;
    }
    // In frame 4 nothing is visible but the text is still hiding; one more update makes it idle.
    t.Update();
    EXPECT_FALSE(t.IsActive());
}

TEST(MessageTextDisplay, TheDefaultHideEndsInTwoUpdates)
{
    Text t;
    t.SetText("MMM");
    t.StartHide();
    EXPECT_FALSE(t.IsActive()) << "an idle text does not hide";
    t.ShowAll();
    t.StartHide();
    EXPECT_TRUE(t.IsHiding());
    // Without a hide wait all three characters are gone straight after StartHide, and the next
    // update ends the phase.
    EXPECT_EQ(Visible(t, 3), (V{false, false, false}));
    t.Update();
    EXPECT_FALSE(t.IsActive());
}

TEST(MessageTextDisplay, StartShowWhileHidingShowsFromTheFirstCharacter)
{
    Text t;
    t.SetHideWait(5);
    t.SetShowWait(3);
    t.SetText("MMM");
    t.ShowAll();
    t.StartHide();
    // With a hide wait of 5 only character 0 has gone by now. StartShow must therefore also take
    // away characters 1 and 2, which were still visible, before the sequence starts again.
    t.Update();
    t.StartShow();
    EXPECT_TRUE(t.IsShowing());
    EXPECT_EQ(Visible(t, 3), (V{true, false, false}));
    // A new text goes idle from any state.
    t.SetText("MM");
    // SetText drops the running show, so the new characters stay invisible until another StartShow
    // or ShowAll.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Visible(t, 2), (V{false, false}));
}
