/*
 * Drives the yes/no dialog frame by frame with pictures made on the spot, and checks its timing,
 * its clicks, its drawing and the answers it gives without being shown. The pictures have to be on
 * disk before SetQuestion, which loads them; Open then starts the appear effect, and Frame moves
 * it on until the buttons accept a click. The picture colours are chosen so that a single pixel
 * tells whether the question, a button or the background is seen. The last tests go through the
 * game's own confirm calls, where a missing picture, a setting or a stopping application decides
 * the answer.
 */
#include "game/confirm_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_main.h"
#include "game_test_support.h"
#include "platform/user/test_hooks.h"

namespace {

using game_test::GameFixture;
using testing_support::PumpMessages;

// The pictures are made in these sizes, and the click points and sample pixels are worked out from
// them.
constexpr int kQuestionWidth = 240, kQuestionHeight = 120;
constexpr int kButtonWidth = 60, kButtonHeight = 24;

// Makes the dialog's pictures and runs its frames on one kept screen. PutPictures must come before
// the dialog's SetQuestion; a test that skips it, or asks for no buttons, gets the failing case.
class ConfirmDialogTest : public GameFixture {
protected:
    // The dialog's pictures: a question, two buttons (a column of five state cells with a border
    // of the colour key) and the fade's mask.
    void PutPictures(bool withButtons = true)
    {
        // The folder has to exist before SaveBmp can write into it.
        std::filesystem::create_directories(m_Folders.DataHost("obj"));
        CSurface question;
        ASSERT_TRUE(question.Create(kQuestionWidth, kQuestionHeight, 24, false));
        // In hex 0x283CC8, with a blue of 200: the tests know the question by its strong blue.
        question.FillAll(RGB(40, 60, 200));
        for (const char* name : {"obj\\d_007_000.bmp", "obj\\d_007_002.bmp", "obj\\d_007_004.bmp"})
            ASSERT_TRUE(question.SaveBmp(name));
        if (withButtons) {
            CSurface button;
            ASSERT_TRUE(button.Create(kButtonWidth, kButtonHeight * 5, 24, false));
            // Pure green is the colour key. It fills the whole column first, and the cells painted
            // over it leave a 4 pixel border.
            button.FillAll(RGB(0, 255, 0));
            // Each cell is inset by 4 pixels, so cell 0 covers 4..56 across and 4..20 down. Green
            // rises by 40 a cell, which tells the states apart; cell 0, the normal one, is
            // 0xC80028.
            for (int cell = 0; cell < 5; ++cell)
                button.Fill(RGB(200, 40 * cell, 40), 4, cell * kButtonHeight + 4, kButtonWidth - 4, (cell + 1) * kButtonHeight - 4);
            ASSERT_TRUE(button.SaveBmp("obj\\d_009_000.bmp"));
            ASSERT_TRUE(button.SaveBmp("obj\\d_009_001.bmp"));
        }
        CSurface mask;
        ASSERT_TRUE(mask.Create(kQuestionWidth, kQuestionHeight, 24, false));
        // A ramp from black at x = 0 to white at x = 239, with the multiplication copying the grey
        // into the three colour bytes. The effect uncovers dark parts first, so the dialog appears
        // from left to right.
        for (int y = 0; y < kQuestionHeight; ++y)
            for (int x = 0; x < kQuestionWidth; ++x)
                mask.SetPixel(x, y, static_cast<DWORD>(x * 255 / (kQuestionWidth - 1)) * 0x010101);
        ASSERT_TRUE(mask.SaveBmp(CConfirmDialog::MaskFile));
    }
    // One frame as the game runs it: the messages, the input, the dialog's update and drawing (a
    // click button reports its release once its pressed picture has been drawn).
    void Frame(CGameMain& game, CConfirmDialog& dialog)
    {
        // The order matters: messages bring the injected input, the keyboard and mouse take it up,
        // and then the dialog's update can act on it in the same frame.
        PumpMessages();
        game.GetKeyboard()->Update();
        game.GetMouse()->Update();
        dialog.Update();
        // Created by the first frame and kept, so later frames draw over what the earlier ones
        // left.
        if (!m_Screen.IsCreated())
            m_Screen.Create(800, 600, 0, false);
        dialog.Draw(&m_Screen, 0, 0, 800, 600);
    }
    // Compares the three colour bytes with a tolerance of 2 each, because blending through an
    // alpha plane may round. The top byte is ignored.
    static bool Near(DWORD pixel, DWORD expected)
    {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>(pixel >> shift & 0xFF), b = static_cast<int>(expected >> shift & 0xFF);
            if (a - b > 2 || b - a > 2)
                return false;
        }
        return true;
    }

    CDirtySurface m_Screen;
};

// Counts the frames of both effects and samples the picture twice on the way in. The extra draws
// do not call Update, so they don't disturb the count.
TEST_F(ConfirmDialogTest, AppearingTakesTwentyOneFramesAndDisappearingSixteen)
{
    PutPictures();
    CGameMain game;
    CConfirmDialog dialog(&game);
    ASSERT_TRUE(dialog.SetQuestion(CConfirmDialog::QUESTION_QUIT));
    EXPECT_EQ(dialog.GetState(), CConfirmDialog::STATE_HIDDEN);
    EXPECT_FALSE(dialog.IsAnswered());
    dialog.Open();
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_TRUE(dialog.IsAnimating());
    int frames = 0;
    // The limit of 100 ends the loop if the effect never finishes; the count below then fails
    // instead of the test hanging.
    while (dialog.IsAnimating() && frames < 100) {
        Frame(game, dialog);
        ++frames;
        if (frames == 10) {
            // Half way (progress 500) the mask, dark on the left, has nearly uncovered the left part
            // (a soft rule: the change of one pixel spreads over the whole mask).
            m_Screen.FillAll(0);
            // The screen was just blackened behind the dialog's back, so the dialog must be told
            // to draw all of itself again.
            dialog.InvalidateAll();
            dialog.Draw(&m_Screen, 0, 0, 800, 600);
            const int y = CConfirmDialog::QuestionY + 5;
            // The question's blue is 200 (0xC8), so at least 0xB0 means nearly full strength.
            EXPECT_GE(m_Screen.GetPixel(CConfirmDialog::QuestionX + 5, y) & 0xFF, 0xB0u);
            // Still black: the mask is brightest here, so this side comes last.
            EXPECT_EQ(m_Screen.GetPixel(CConfirmDialog::QuestionX + kQuestionWidth - 5, y), 0u);
        }
        if (frames == 20) {
            // Nearly shown (progress 1000): the whole dialog as one picture, the question showing
            // through the buttons' transparent edges and the buttons' normal cells over it.
            m_Screen.FillAll(0);
            dialog.InvalidateAll();
            dialog.Draw(&m_Screen, 0, 0, 800, 600);
            // One pixel in from the corner lies within the 4 pixel border, so the question's blue
            // is expected.
            const DWORD edge = m_Screen.GetPixel(CConfirmDialog::YesX + 1, CConfirmDialog::ButtonY + 1);
            EXPECT_GE(edge & 0xFF, 0xB0u) << std::hex << edge;
            const DWORD cell = m_Screen.GetPixel(CConfirmDialog::YesX + 10, CConfirmDialog::ButtonY + 10);
            // Inside the cell the red is 200 and the blue 40. The blue limit of 0x40 rules out the
            // question, which would give 200.
            EXPECT_GE(cell >> 16 & 0xFF, 0xB0u) << std::hex << cell;
            EXPECT_LE(cell & 0xFF, 0x40u) << std::hex << cell;
        }
    }
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(dialog.GetState(), CConfirmDialog::STATE_SHOWN);
    dialog.Close();
    // Closed counts from the call on, although the disappear effect has yet to run.
    EXPECT_FALSE(dialog.IsOpen());
    frames = 0;
    while (dialog.IsAnimating() && frames < 100) {
        Frame(game, dialog);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(dialog.GetState(), CConfirmDialog::STATE_HIDDEN);
}

// Clicks the same button twice, once during the appear effect and once after it; the second click
// alone may answer.
TEST_F(ConfirmDialogTest, TheButtonsTakeClicksOnlyOnceTheDialogIsShown)
{
    PutPictures();
    CGameMain game;
    CConfirmDialog dialog(&game);
    ASSERT_TRUE(dialog.SetQuestion(CConfirmDialog::QUESTION_RETURN_TO_TITLE));
    dialog.Open();
    // The middle of the No button, 30 pixels across and 12 down from its corner.
    const int x = CConfirmDialog::NoX + kButtonWidth / 2, y = CConfirmDialog::ButtonY + kButtonHeight / 2;
    // The pointer gets a frame of its own over the button before the press.
    platform::test::InjectPointerMove(Window(), x, y);
    Frame(game, dialog);
    platform::test::InjectButton(Window(), 1, true, x, y);
    Frame(game, dialog);
    platform::test::InjectButton(Window(), 1, false, x, y);
    // With the two frames before, this makes 12 of the 21 the effect takes, so the whole click
    // falls within it.
    for (int i = 0; i < 10; ++i)
        Frame(game, dialog);
    EXPECT_FALSE(dialog.IsAnswered()) << "a click during the appear effect does nothing";
    while (dialog.IsAnimating())
        Frame(game, dialog);
    platform::test::InjectButton(Window(), 1, true, x, y);
    Frame(game, dialog);
    platform::test::InjectButton(Window(), 1, false, x, y);
    // The release takes some frames to be reported, so the loop gives it up to eight and ends at
    // the answer.
    for (int i = 0; i < 8 && !dialog.IsAnswered(); ++i)
        Frame(game, dialog);
    EXPECT_TRUE(dialog.IsAnswered());
    EXPECT_EQ(dialog.GetAnswer(), CConfirmDialog::ANSWER_NO);
}

TEST_F(ConfirmDialogTest, TheButtonsDrawWithAnAlphaPlaneMadeFromTheirColourKey)
{
    PutPictures();
    CGameMain game;
    CConfirmDialog dialog(&game);
    ASSERT_TRUE(dialog.SetQuestion(CConfirmDialog::QUESTION_QUIT));
    dialog.Open();
    while (dialog.IsAnimating())
        Frame(game, dialog);
    // A fresh surface, so what is around the dialog is the plain background and nothing from the
    // frames before.
    CDirtySurface screen;
    ASSERT_TRUE(screen.Create(800, 600, 0, false));
    screen.FillAll(RGB(10, 10, 10));
    // The dialog has drawn itself already and would have nothing new to draw without this.
    dialog.Invalidate();
    dialog.Draw(&screen, 0, 0, 800, 600);
    // The button's border was the colour key: the question shows through it.
    EXPECT_TRUE(Near(screen.GetPixel(CConfirmDialog::YesX + 1, CConfirmDialog::ButtonY + 1), 0x283CC8));
    // The normal cell's own colour, unmixed with the question below it.
    EXPECT_TRUE(Near(screen.GetPixel(CConfirmDialog::YesX + 10, CConfirmDialog::ButtonY + 10), 0xC80028));
    // One pixel left of the question is still the background, so the dialog draws nothing outside
    // its picture there.
    EXPECT_EQ(screen.GetPixel(CConfirmDialog::QuestionX - 1, CConfirmDialog::QuestionY), 0x0A0A0Au);
}

// SetQuestion returns false and sets the answer to No by itself, without Open. That keeps a caller
// from waiting for a click on a dialog that can't be seen, and No leaves the game as it is.
TEST_F(ConfirmDialogTest, AQuestionWhosePicturesCannotBeLoadedIsAnsweredNoAtOnce)
{
    // The first pass has no pictures at all, the second has the question but not the buttons; one
    // missing part is enough to fail.
    for (bool buttons : {false, true}) {
        if (buttons)
            PutPictures(false);  // the question but no buttons
        CGameMain game;
        CConfirmDialog dialog(&game);
        EXPECT_FALSE(dialog.SetQuestion(CConfirmDialog::QUESTION_OVERWRITE));
        EXPECT_TRUE(dialog.IsAnswered());
        EXPECT_EQ(dialog.GetAnswer(), CConfirmDialog::ANSWER_NO);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_FALSE(game.ConfirmQuit()) << "no picture to answer: no";
        EXPECT_FALSE(game.ConfirmReturnToTitle());
    }
    CGameMain game;
    CConfirmDialog dialog(&game);
    EXPECT_FALSE(dialog.SetQuestion(CConfirmDialog::QUESTION_NONE));
}

TEST_F(ConfirmDialogTest, WithoutTheAskSettingBothQuestionsAreYesAtOnce)
{
    CGameMain game;  // no pictures at all: nothing is even loaded
    // Turning the setting off decides before any picture is looked for: with it on, the missing
    // pictures would make the answer No.
    game.GetSetting(SETTING_ASK) = 0;
    EXPECT_TRUE(game.ConfirmQuit());
    EXPECT_TRUE(game.ConfirmReturnToTitle());
    EXPECT_FALSE(game.GetScreenTransition()->IsActive()) << "nothing was drawn";
}

TEST_F(ConfirmDialogTest, AQuestionOpenWhenTheApplicationStopsIsYes)
{
    // The pictures are needed here, since without them the answer would be No before the stop
    // could matter.
    PutPictures();
    CGameMain game;
    // Stopped before the question is asked, so no click can come; the Yes lets the quit go
    // through.
    m_App.Stop();
    EXPECT_TRUE(game.ConfirmQuit());
}

}  // namespace
