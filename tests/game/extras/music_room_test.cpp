// The music room: the heard tracks laid out in columns, playing, pausing, stopping, the next track
// at a track's end and by the buttons (passing over tracks that are not heard or whose file is
// missing), the elapsed time, the volume knob, the caption strip, the room without a list, and the
// music fading out as the room is left.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/extras/thumbnail_name.h"
#include "game/title/title_backdrop.h"
#include "music_room_fixture.h"
#include "platform/user/input.h"

namespace {

using namespace music_test;

// Drives the music room as a player would and checks what comes of it. A test first puts the list,
// the track files, the heard flags and the volume setting in place, and only then opens the room,
// which takes them as it finds them. Clicks, pointer moves and keys then run frames, and the
// results are read from three sides: the room's own state, the music player, and single pixels of
// the screen compared with known colours. Time is moved by hand through rendering and steps, so
// ends of tracks and fades come at chosen moments.
class MusicRoom : public MusicRoomTest {
protected:
    void SetUp() override
    {
        MusicRoomTest::SetUp();
        PutPictures();
    }
    // The index is the place in the list, with unheard tracks counted, so it matches the number
    // given to PutTrack and Hear. There is no range check: it may be used only after OpenRoom, and
    // not when nothing is heard, as the room's track list is then empty.
    CSoundViewTrack& Track(int n) { return *Room()->GetTracks()[static_cast<size_t>(n)]; }
    bool Enabled(int control) { return Room()->GetInputGroup()->IsEnabled(Room()->GetControl(control)); }
};

// A track's place follows from its list index alone: x is 24 + 400 * (n / 15) and y is 104 + 24 *
// (n % 15). Track 14 ends the first column at y 104 + 14 * 24 = 440, and track 16 stands second in
// the next one at 424, 128. An unheard track keeps its entry and its gap, so the rows after it do
// not move up.
TEST_F(MusicRoom, HeardTracksFillColumnsOfFifteenRowsAndUnheardOnesLeaveTheirPlaceEmpty)
{
    PutList(17);
    for (int n = 0; n < 17; ++n) PutTrack(n, 500);
    Hear({0, 2, 14, 15, 16});
    OpenRoom();
    ASSERT_EQ(Room()->GetTracks().size(), 17u);
    struct Row {
        int track;
        int x, y;
    };
    // The expected corners are written out rather than computed, so a changed column or row
    // distance shows up here. Tracks 14 and 15 are the pair on either side of the column break.
    for (const Row& r : {Row{0, 24, 104}, Row{2, 24, 152}, Row{14, 24, 440}, Row{15, 424, 104}, Row{16, 424, 128}}) {
        CSoundViewTrack& track = Track(r.track);
        EXPECT_TRUE(track.heard) << r.track;
        EXPECT_EQ(track.button.GetPosition().x, r.x) << r.track;
        EXPECT_EQ(track.button.GetPosition().y, r.y) << r.track;
        EXPECT_TRUE(Room()->GetInputGroup()->Contains(&track.button)) << r.track;
    }
    EXPECT_FALSE(Track(1).heard);
    EXPECT_FALSE(Track(1).button.IsValid());
    EXPECT_FALSE(Room()->GetInputGroup()->Contains(&Track(1).button));

    // The first heard track is selected and its row shows its selected look; the second column's rows
    // are on the screen.
    EXPECT_EQ(Room()->GetSelected(), 0);
    EXPECT_EQ(Track(0).button.GetState(), CButton::kPressed);
    EXPECT_EQ(Track(2).button.GetState(), CButton::kNormal);
    EXPECT_EQ(Screen(424 + 5, 104 + 5), RowColour(15));
    // Row 1 would start at y 104 + 24 = 128; nothing is drawn there.
    EXPECT_EQ(Screen(24 + 5, 128 + 5), 0u) << "the unheard row's place is empty";
    EXPECT_EQ(Screen(24 + 5, 152 + 5), RowColour(2));

    // Stopped: play shown, pause hidden and off, stop in its disabled look, 00:00.
    EXPECT_FALSE(Room()->IsPlaying());
    EXPECT_TRUE(Enabled(CSoundViewScene::PLAY));
    EXPECT_FALSE(Enabled(CSoundViewScene::PAUSE));
    EXPECT_EQ(Room()->GetControl(CSoundViewScene::STOP)->GetState(), CButton::kDisabled);
    EXPECT_EQ(Screen(416 + 5, 528 + 5), ControlColour(0));
    EXPECT_EQ(Screen(201 + 2, 530 + 2), DigitColour(0));
    EXPECT_EQ(Screen(224 + 1, 535 + 1), kSeparator);
}

TEST_F(MusicRoom, PlayPauseResumeAndStop)
{
    PutList(3);
    for (int n = 0; n < 3; ++n) PutTrack(n, 3000);
    Hear({0, 1, 2});
    Game().GetSetting(SETTING_MUSIC_VOLUME) = 70;
    OpenRoom();

    ClickControl(CSoundViewScene::PLAY);
    ASSERT_TRUE(Room()->IsPlaying());
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_EQ(Music()->GetFileName(), "bgm\\t00.wav");
    // The setting runs to 100 and the player's level to 1000, so 70 becomes 700.
    EXPECT_EQ(Music()->GetVolumeLevel(), 700);
    EXPECT_FALSE(Enabled(CSoundViewScene::PLAY));
    EXPECT_TRUE(Enabled(CSoundViewScene::PAUSE));
    EXPECT_EQ(Room()->GetControl(CSoundViewScene::STOP)->GetState(), CButton::kNormal);
    EXPECT_EQ(Room()->GetCaption()->GetName(), "sv\\cap_00.bmp");

    // Only whole seconds are shown: 1200 ms count as 1, and the last digit, at x 242, changes to
    // 1.
    Render(1200);
    Frame();
    EXPECT_EQ(Room()->GetTimeDisplay()->GetSeconds(), 1);
    EXPECT_EQ(Screen(242 + 2, 530 + 2), DigitColour(1));

    // The pause button stands where play was; its first press pauses, the second resumes.
    ClickControl(CSoundViewScene::PAUSE);
    ASSERT_TRUE(Room()->IsPaused());
    EXPECT_TRUE(Music()->IsPause());
    // Several frames run while paused, since the room looks for a track's end as frames pass. Were
    // a pause taken for an end, the next track would have been loaded here and the file name would
    // differ.
    Frames(5);
    EXPECT_TRUE(Room()->IsPlaying()) << "a paused track is no track that ended";
    EXPECT_EQ(Music()->GetFileName(), "bgm\\t00.wav");
    ClickControl(CSoundViewScene::PAUSE);
    EXPECT_FALSE(Room()->IsPaused());
    EXPECT_FALSE(Music()->IsPause());
    EXPECT_TRUE(Music()->IsPlaying());

    ClickControl(CSoundViewScene::STOP);
    EXPECT_FALSE(Room()->IsPlaying());
    EXPECT_FALSE(Music()->IsPlaying());
    EXPECT_TRUE(Enabled(CSoundViewScene::PLAY));
    EXPECT_FALSE(Enabled(CSoundViewScene::PAUSE));
    EXPECT_EQ(Room()->GetTimeDisplay()->GetSeconds(), 0);
    EXPECT_EQ(Screen(242 + 2, 530 + 2), DigitColour(0));
    EXPECT_EQ(Room()->GetCaption()->GetState(), CNowPlayingCaption::kIdle);
}

// Follows one track over its end. The display cuts off the fraction, so 61500 ms give 61 seconds,
// shown as 01:01, and the room must then pass over unheard track 1 and play track 2.
TEST_F(MusicRoom, ASixtyOneSecondTrackShowsOneMinuteOneAtItsEndAndTheNextHeardTrackFollows)
{
    PutList(4);
    PutTrack(0, 61500);
    PutTrack(1, 3000);
    PutTrack(2, 3000);
    PutTrack(3, 3000);
    Hear({0, 2, 3});  // 1 is not heard
    OpenRoom();
    ClickControl(CSoundViewScene::PLAY);
    ASSERT_TRUE(Room()->IsPlaying());
    // Starting at 59000 ms leaves 2500 ms to play, about 50 frames of 50 ms. The limit of 200
    // frames below only keeps the loop from running on if the track never changes.
    ASSERT_TRUE(Music()->SetPosition(59000));

    int shown = 0;
    for (int frame = 0; frame < 200 && Music()->GetFileName() == "bgm\\t00.wav"; ++frame) {
        Render(50);
        Frame();
        // The name is checked again because the frame just run may have moved on to the next
        // track. Its time starts from zero and would overwrite the 61 kept in shown.
        if (Music()->GetFileName() == "bgm\\t00.wav") {
            shown = Room()->GetTimeDisplay()->GetSeconds();
            if (shown == 61) {
                EXPECT_EQ(Screen(201 + 2, 530 + 2), DigitColour(0));
                EXPECT_EQ(Screen(209 + 2, 530 + 2), DigitColour(1));
                EXPECT_EQ(Screen(233 + 2, 530 + 2), DigitColour(0));
                EXPECT_EQ(Screen(242 + 2, 530 + 2), DigitColour(1));
            }
        }
    }
    EXPECT_EQ(shown, 61) << "01:01 at the end";
    EXPECT_EQ(Music()->GetFileName(), "bgm\\t02.wav") << "the next heard track";
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_EQ(Room()->GetSelected(), 2);
    EXPECT_EQ(Track(2).button.GetState(), CButton::kPressed);
    EXPECT_EQ(Track(0).button.GetState(), CButton::kNormal);
    // The time belongs to the new track and is not carried over; up to one second is allowed.
    EXPECT_LE(Room()->GetTimeDisplay()->GetSeconds(), 1);
}

// Steps from track 0 with 0, 2 and 4 playable: next gives 2, 4 (past the missing 3) and, round the
// end, 0; previous gives 4 round the start and then 2. Stepping while stopped moves the selection
// without starting any music.
TEST_F(MusicRoom, NextAndPreviousWrapAndPassOverTracksThatAreNotHeardOrMissing)
{
    PutList(5);
    for (int n : {0, 2, 4}) PutTrack(n, 3000);  // 3 is heard but its file is missing
    Hear({0, 2, 3, 4});
    OpenRoom();
    struct Move {
        int control;
        int selected;
    };
    for (const Move& m : {Move{CSoundViewScene::NEXT, 2}, Move{CSoundViewScene::NEXT, 4},
                          Move{CSoundViewScene::NEXT, 0}, Move{CSoundViewScene::PREVIOUS, 4},
                          Move{CSoundViewScene::PREVIOUS, 2}}) {
        ClickControl(m.control);
        EXPECT_EQ(Room()->GetSelected(), m.selected) << m.control;
        EXPECT_FALSE(Room()->IsPlaying());
    }
    // While playing, a step plays the track it reaches.
    ClickControl(CSoundViewScene::PLAY);
    // The moves above ended on track 2, so this step again passes over 3 and reaches 4.
    ClickControl(CSoundViewScene::NEXT);
    EXPECT_EQ(Room()->GetSelected(), 4);
    EXPECT_TRUE(Room()->IsPlaying());
    EXPECT_EQ(Music()->GetFileName(), "bgm\\t04.wav");

    // A click on the row of the missing track selects it; playing it leaves the room stopped.
    const POINT row = Track(3).button.GetPosition();
    // Unlike the step buttons, a click on a row does not pass over a missing file. Track 4 was
    // playing until now, so the room goes from playing to stopped and the play button comes back.
    ClickAt(row.x + 10, row.y + 10);
    EXPECT_EQ(Room()->GetSelected(), 3);
    EXPECT_FALSE(Room()->IsPlaying());
    EXPECT_TRUE(Enabled(CSoundViewScene::PLAY));
}

// The search for the next track goes all the way round and comes back to where it began, so it
// ends even when no other track can be chosen.
TEST_F(MusicRoom, WithOneHeardTrackNextAndPreviousSelectItAgain)
{
    PutList(3);
    PutTrack(1, 3000);
    Hear({1});
    OpenRoom();
    EXPECT_EQ(Room()->GetSelected(), 1);
    ClickControl(CSoundViewScene::NEXT);
    EXPECT_EQ(Room()->GetSelected(), 1);
    ClickControl(CSoundViewScene::PREVIOUS);
    EXPECT_EQ(Room()->GetSelected(), 1);
}

// Both rounds must look alike: no list at all, and a list of three in which nothing is heard. In
// the second the room keeps no entries at all, whereas a single heard track would bring the
// unheard ones in as well.
TEST_F(MusicRoom, WithoutAListOrWithoutHeardRowsOnlyBackWorks)
{
    for (bool withList : {false, true}) {
        if (withList) {
            PutList(3);
            PutTrack(0, 3000);
        }
        OpenRoom();
        EXPECT_TRUE(Room()->GetTracks().empty()) << withList;
        for (int c = 0; c < CSoundViewScene::CONTROL_COUNT; ++c)
            EXPECT_EQ(Enabled(c), c == CSoundViewScene::BACK) << c;
        ClickControl(CSoundViewScene::PLAY);
        EXPECT_FALSE(Room()->IsPlaying());
        // Going back also prepares the next round, which opens the room afresh from the title
        // menu.
        ClickControl(CSoundViewScene::BACK);
        Frames(2);
        EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU) << withList;
    }
}

TEST_F(MusicRoom, TheKnobDraggedToItsFarRightSetsTheMusicVolumeToOneHundred)
{
    PutList(1);
    PutTrack(0, 3000);
    Hear({0});
    Game().GetSetting(SETTING_MUSIC_VOLUME) = 40;
    OpenRoom();
    CButton* knob = Room()->GetControl(CSoundViewScene::KNOB);
    // Ten units of volume are 12 pixels, counted from x 540: volume 40 puts the knob at 588 and
    // volume 100 at 660.
    EXPECT_EQ(knob->GetPosition().x, 540 + 4 * 12);
    EXPECT_EQ(knob->GetPosition().y, 536);

    const int y = 536 + kKnobHeight / 2;
    // The pointer rests on the knob for a frame before the button goes down, so the press arrives
    // with the knob already under it.
    Move(knob->GetPosition().x + 8, y);
    Frame();
    Button(true, knob->GetPosition().x + 8, y);
    Frame();
    EXPECT_EQ(knob->GetState(), CButton::kPressed);
    for (int x = knob->GetPosition().x + 8; x <= 664; x += 6) {
        Move(x, y);
        Frame();
    }
    // Steps of 6 need not land on 664, so the last move is made on its own. That point is beyond
    // 660, the knob's place for 100, and both the setting and the knob stop at their limit.
    Move(664, y);
    Frame();
    EXPECT_EQ(Game().GetSetting(SETTING_MUSIC_VOLUME), 100);
    EXPECT_EQ(knob->GetPosition().x, 660);
    EXPECT_EQ(Game().GetAppliedVolume(0), 100);
    Button(false, 664, y);
    Move(20, 20);
    Frames(2);
    EXPECT_EQ(knob->GetState(), CButton::kNormal);
    EXPECT_EQ(Game().GetSetting(SETTING_MUSIC_VOLUME), 100);

    // Left of the knob's first place the volume is 0; a hold elsewhere on the screen changes nothing.
    Move(540, y);
    // The knob stands at 660, so this press misses it; pressing the bar itself brings the knob to
    // the pointer.
    Button(true, 540, y);
    Frame();
    EXPECT_EQ(Game().GetSetting(SETTING_MUSIC_VOLUME), 0);
    EXPECT_EQ(knob->GetPosition().x, 540);
    // The button is still held but the pointer has left the bar. If its x alone counted, 600 would
    // give a volume of 50.
    Move(600, 300);
    Frame();
    EXPECT_EQ(Game().GetSetting(SETTING_MUSIC_VOLUME), 0);
    Button(false, 600, 300);
    Frame();
}

// A help picture gains 50 of alpha a frame while its button is under the pointer, up to 300, and
// loses 50 a frame otherwise. One frame gives 50 and five more give 300, where it stays.
TEST_F(MusicRoom, TheHelpOfTheButtonUnderThePointerFadesInBySteps)
{
    PutList(1);
    PutTrack(0, 3000);
    Hear({0});
    OpenRoom();
    Move(304 + 10, 528 + 10);  // previous: help 0
    Frame();
    EXPECT_EQ(Room()->GetHovered(), 0);
    EXPECT_EQ(Room()->GetHelpSprite(0)->GetAlpha(), 50);
    Frames(5);
    EXPECT_EQ(Room()->GetHelpSprite(0)->GetAlpha(), 300);
    Frames(3);
    EXPECT_EQ(Room()->GetHelpSprite(0)->GetAlpha(), 300);
    // Moving straight to another button overlaps the two: the old help falls from 300 to 250 in
    // the same frame in which the new one rises to 50.
    Move(744 + 10, 528 + 10);  // back: help 6
    Frame();
    EXPECT_EQ(Room()->GetHovered(), 6);
    EXPECT_EQ(Room()->GetHelpSprite(0)->GetAlpha(), 250);
    EXPECT_EQ(Room()->GetHelpSprite(6)->GetAlpha(), 50);
    Move(5, 5);
    // Help 0 needs five frames to fall from 250 and help 6 only one, so the sixth frame also shows
    // that alpha stops at 0.
    Frames(6);
    EXPECT_EQ(Room()->GetHovered(), -1);
    EXPECT_EQ(Room()->GetHelpSprite(0)->GetAlpha(), 0);
    EXPECT_EQ(Room()->GetHelpSprite(6)->GetAlpha(), 0);
}

TEST_F(MusicRoom, LeavingFadesTheMusicOutOverEightHundredMilliseconds)
{
    PutList(1);
    PutTrack(0, 30000);
    Hear({0});
    Game().GetSetting(SETTING_MUSIC_VOLUME) = 80;
    OpenRoom();
    ClickControl(CSoundViewScene::PLAY);
    ASSERT_TRUE(Music()->IsPlaying());
    ASSERT_EQ(Music()->GetVolumeLevel(), 800);

    KeyFrame(VK_ESCAPE);  // cancel: the pop and a 20-frame cross-fade
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive());
    Frame();
    ASSERT_EQ(Current(), GAMESCENE_TITLE_MENU);
    EXPECT_TRUE(Music()->IsPlaying()) << "no cut: the music fades";

    // The steps up to the first check add up to 10 + 26 * 15 = 400 ms, half of the fade. From 800
    // the level should be near 400, with 100 allowed either way.
    Step(10);
    for (int ms = 15; ms <= 390; ms += 15) Step(15);
    const int halfway = Music()->GetVolumeLevel();
    EXPECT_GT(halfway, 300);
    EXPECT_LT(halfway, 500);
    EXPECT_TRUE(Music()->IsPlaying());
    // Another 25 steps bring the sum to 775 ms, still inside the fade; the two steps after the
    // check take it to 805, past the end.
    for (int ms = 405; ms <= 765; ms += 15) Step(15);
    EXPECT_TRUE(Music()->IsPlaying()) << "before 800 ms";
    Step(15);
    Step(15);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !Music()->IsPlaying(); }));
}

// Follows the strip by frame counts: 20 frames to slide to x 24, a rest, then 8 pixels to the left
// every 9 frames until it is gone, and at last standing at 24 again.
TEST_F(MusicRoom, TheCaptionSlidesInRestsAndScrollsOut)
{
    PutList(2);
    PutTrack(0, 30000);
    PutTrack(1, 30000);
    Hear({0, 1});
    OpenRoom();
    ClickControl(CSoundViewScene::PLAY);  // the release came 6 frames after the press, and 3 frames ran since
    CNowPlayingCaption* caption = Room()->GetCaption();
    // Restart the strip to follow it frame by frame.
    Room()->Play();
    EXPECT_EQ(caption->GetState(), CNowPlayingCaption::kStarting);
    Frame();
    EXPECT_EQ(caption->GetState(), CNowPlayingCaption::kSliding);
    EXPECT_LT(caption->GetX(), 272);
    Frames(19);
    EXPECT_EQ(caption->GetX(), 24);
    EXPECT_EQ(caption->GetState(), CNowPlayingCaption::kResting);
    EXPECT_EQ(Screen(24 + 70, 552 + 10), Rgb(20, 20, 20)) << "through the panel's window";
    // Scrolling has begun by now, but x is still 24: the first move of 8 pixels comes only with
    // the next 9 frames.
    Frames(73);
    EXPECT_EQ(caption->GetState(), CNowPlayingCaption::kScrolling);
    EXPECT_EQ(caption->GetX(), 24);
    Frames(9);
    EXPECT_EQ(caption->GetX(), 16);
    // 100 wide: gone once x + 110 < 16, i.e. at x -96, 15 steps of 8 from 24.
    Frames(9 * 14);
    EXPECT_EQ(caption->GetX(), -96);
    EXPECT_EQ(caption->GetState(), CNowPlayingCaption::kScrolledOut);
    Frames(2);
    EXPECT_EQ(caption->GetState(), CNowPlayingCaption::kStanding);
    EXPECT_EQ(caption->GetX(), 24);

    // A caption that cannot be read keeps the one shown.
    Remove("sv\\cap_01.bmp");
    ClickControl(CSoundViewScene::NEXT);
    EXPECT_EQ(Music()->GetFileName(), "bgm\\t01.wav");
    EXPECT_EQ(caption->GetName(), "sv\\cap_00.bmp");
    EXPECT_TRUE(caption->IsValid());
}

TEST_F(MusicRoom, TheBackdropIsTintedBelowItsTopStripAndShownAboveThePanelOnly)
{
    CSurface frames;
    ASSERT_TRUE(frames.Create(2400, 600, 24, false));
    frames.FillAll(SwapRedBlue(Rgb(0, 0, 200)));
    std::filesystem::create_directories(Host("obj"));
    ASSERT_TRUE(frames.SaveBmp("obj\\c_000_000.bmp"));
    OpenRoom();
    CTitleBackdrop* backdrop = Game().GetTitleBackdrop();
    ASSERT_TRUE(backdrop->IsValid());
    RECT clip;
    backdrop->GetClip(&clip);
    EXPECT_EQ(clip.bottom, 496);
    // The picture is one flat blue, so any difference between these two points comes from the tint
    // and not from the image.
    const DWORD top = Screen(100, 40), tinted = Screen(100, 300);
    EXPECT_NE(top, tinted);
    EXPECT_GT(tinted >> 16 & 0xFF, top >> 16 & 0xFF) << "the warm tint adds red";
    // Row 520 lies below the clip's bottom of 496, so the panel's own colour shows there without
    // backdrop or tint.
    EXPECT_EQ(Screen(100, 520), kPanel);

    KeyFrame(VK_ESCAPE);
    Frame();
    ASSERT_EQ(Current(), GAMESCENE_TITLE_MENU);
}

TEST_F(MusicRoom, TheTitleMenusMusicRoomButtonOpensTheRoomAndCancelComesBack)
{
    PutList(1);
    PutTrack(0, 3000);
    Hear({0});
    // The extras button and the music room's, at the menu's places without a content pack.
    for (const char* name : {"obj\\c_002_004.bmp", "obj\\c_002_007.bmp"})
        Picture(name, 104, {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12), Rgb(13, 14, 15)}, 40);
    Manager()->RequestChange(GAMESCENE_TITLE_MENU);
    Frames(30);
    ClickAt(400, 272 + 20);
    // The two buttons stand at almost the same height, so the frames between the clicks matter:
    // the extras page has to be up before the second click.
    Frames(30);
    ClickAt(400, 270 + 20);
    Frames(3);
    ASSERT_EQ(Current(), GAMESCENE_MUSIC_ROOM);
    KeyFrame(VK_ESCAPE);
    Frame();
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
}

TEST(PlayTimeDigits, MinutesAndSecondsUpToNinetyNineFiftyNine)
{
    struct Case {
        int seconds;
        std::array<int, 4> digits;
    };
    // 599 seconds are 9:59 and 5999 are 99:59, the largest time four digits are given. Longer
    // times stay at 99:59 instead of starting over, and negative ones show 00:00.
    for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{61, {0, 1, 0, 1}}, Case{599, {0, 9, 5, 9}},
                          Case{5999, {9, 9, 5, 9}}, Case{6000, {9, 9, 5, 9}}, Case{123456, {9, 9, 5, 9}},
                          Case{-5, {0, 0, 0, 0}}})
        EXPECT_EQ(CPlayTimeDisplay::Digits(c.seconds), c.digits) << c.seconds;
}

TEST_F(MusicRoom, AHundredMinutesShowNinetyNineFiftyNine)
{
    PutList(1);
    PutTrack(0, 3000);
    Hear({0});
    OpenRoom();
    Room()->GetTimeDisplay()->SetSeconds(100 * 60 + 7);
    Room()->GetTimeDisplay()->Invalidate();
    // Drawn and presented by hand: no frame runs after SetSeconds, so the room's update has no
    // chance to replace the value. 6007 seconds would be 100:07 and must appear as 99:59.
    Room()->Draw();
    Game().GetScreenTransition()->Draw();
    Game().Present();
    EXPECT_EQ(Screen(201 + 2, 530 + 2), DigitColour(9));
    EXPECT_EQ(Screen(209 + 2, 530 + 2), DigitColour(9));
    EXPECT_EQ(Screen(233 + 2, 530 + 2), DigitColour(5));
    EXPECT_EQ(Screen(242 + 2, 530 + 2), DigitColour(9));
}

// With the name alone, the choice between the movie's table entry and its still comes from the
// game's setting, read at each call. The still's path loses its "high" folder on the way.
TEST_F(MusicRoomTest, ThumbnailNamesFollowTheStillPicturesSetting)
{
    const std::string movie = "movie@mov\\l-002.avi@high\\ev\\l02.bmp@1";
    Game().GetSetting(SETTING_STILL_MOVIES) = 0;
    EXPECT_EQ(CThumbnailName(movie), "obj\\small\\movie\\mo_003_001_000.bmp");
    Game().GetSetting(SETTING_STILL_MOVIES) = 1;
    EXPECT_EQ(CThumbnailName(movie), "obj\\small\\ev\\l02.bmp");
}

}  // namespace

namespace {

using namespace music_test;

// The title menu asks the factory whether it makes a screen by making one and giving it back: a
// room that was never entered leaves the music as it is.
TEST_F(MusicRoomTest, ARoomMadeAndGivenBackUnenteredLeavesTheMusicAlone)
{
    PutTrack(0, 30000);
    CFadeSound* music = Game().GetMusicPlayer(0);
    ASSERT_TRUE(music->Load("bgm\\t00.wav"));
    ASSERT_TRUE(music->SetVolumeLevel(600));
    ASSERT_TRUE(music->Play(true, 0));
    ISceneFactory* factory = Manager()->GetFactory();
    CScene* probe = factory->Create(GAMESCENE_MUSIC_ROOM);
    ASSERT_NE(dynamic_cast<CSoundViewScene*>(probe), nullptr);
    factory->Release(probe);
    Step(10);
    // Together 910 ms, longer than the 800 ms fade made on leaving the room. A fade begun by
    // Release would have lowered the level or stopped the music by now.
    Step(900);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->GetVolumeLevel(), 600);
}

}  // namespace
