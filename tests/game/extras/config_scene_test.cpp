// The settings screen itself: how the factory makes it, the tabs' slide in and out and what input
// they take meanwhile, switching pages, the end-replay button, the backdrop over the title, the
// open effect of a page, and pages whose pictures are missing.
#include <gtest/gtest.h>

#include "../game_test_support.h"
#include "config_test_support.h"
#include "game/flow/adv_command_kind.h"
#include "game/mode/game_mode_scene.h"
#include "game/saveload/save_load_scene.h"
#include "game/stage/adv_stage.h"
#include "game/title/title_backdrop.h"
#include "tests/game/mode/mode_test_support.h"

namespace {

using namespace config_test;

// Fixture for the tests of the screen itself. ConfigTest::SetUp has to run first, since it makes
// the folders and resets the content tests; the pictures and cfg.pak follow before any test calls
// Game(), so the game object is built with its data already in place.
class ConfigSceneTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        PutPictures();
        Put("cfg.pak", "");
        // The pointer is parked in the bottom left corner, away from every control, so that tabs
        // sliding in from the left are not drawn in their hover state and compare equal to the
        // normal cell.
        Move(2, 590);
    }
};

TEST_F(ConfigSceneTest, TheFactoryMakesTheScreenForTheTitleAndForTheStory)
{
    // This factory is separate from the one Game() gives to the scene manager. The scenes made
    // here are not handed to the manager, so the test releases each one through the same factory.
    CGameSceneFactory factory(&Game());
    for (int number : {GAMESCENE_CONFIG_FROM_TITLE, GAMESCENE_CONFIG_IN_GAME}) {
        CScene* scene = factory.Create(number);
        auto* config = dynamic_cast<CConfigScene*>(scene);
        ASSERT_NE(config, nullptr) << number;
        EXPECT_EQ(config->IsFromTitle(), number == GAMESCENE_CONFIG_FROM_TITLE);
        EXPECT_EQ(config->GetGameMain(), &Game());
        EXPECT_EQ(config->GetPage(0), nullptr) << "pages come with their first tab press";
        factory.Release(scene);
    }
}

TEST_F(ConfigSceneTest, TheTabsWaitForTheOpeningFadeThenSlideInAndOnlyThenTakeInput)
{
    // The fade is started before the push, so the screen is born under a running fade. OpenScreen
    // cannot be used here because it would wait past the states being checked.
    Game().GetScreenTransition()->Start(1, 20);
    Manager()->RequestPushKeep(GAMESCENE_CONFIG_FROM_TITLE);
    Frame();
    ASSERT_NE(Config(), nullptr);
    EXPECT_FALSE(Config()->IsStarted());
    // With the frame that carried out the push, the fade has now been stepped 19 times and still
    // holds the tabs back; three more frames make 22, past its length of 20.
    Frames(18);
    EXPECT_FALSE(Config()->IsStarted()) << "the fade still runs";
    Frames(3);
    EXPECT_TRUE(Config()->IsStarted());
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_IN);

    // Each tab starts just off the left edge and ends at its home.
    CButton* tab0 = Config()->GetTab(0);
    // Tab 0 has its home at (26, 6), so an x below 26 shows that it is still on its way.
    EXPECT_LT(tab0->GetPosition().x, 26);
    EXPECT_FALSE(Config()->GetInputGroup()->IsEnabled(tab0));
    // The cancel input during the slide does nothing.
    KeyFrame(VK_ESCAPE);
    // KeyFrame runs two frames, one with the key down and one with it up, so the slide has moved
    // on meanwhile but has neither finished nor turned round.
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_IN);
    Frames(32);
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_IDLE);
    for (int i = 0; i < CConfigScene::kTabCount; ++i) {
        CButton* tab = Config()->GetTab(i);
        EXPECT_EQ(tab->GetPosition().x, CConfigScene::GetTabPosition(i).x) << i;
        EXPECT_EQ(tab->GetPosition().y, CConfigScene::GetTabPosition(i).y) << i;
        EXPECT_EQ(tab->GetAlpha(), 256);
        EXPECT_TRUE(Config()->GetInputGroup()->IsEnabled(tab)) << i;
    }
    // The point (36, 16) lies inside the 100 x 40 tab. An exact match with the normal cell,
    // Rgb(30, 20, 90), would fail if the tab were still blended or hovered.
    EXPECT_EQ(Screen(26 + 10, 6 + 10), CellColour(0, 0)) << "tab 0 drawn at its home";
}

TEST_F(ConfigSceneTest, CancelAfterTheSlideClosesThePagesSlidesTheTabsOutAndLeaves)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigPage>(CConfigScene::PAGE_SYSTEM);
    ASSERT_NE(page, nullptr);
    KeyFrame(VK_ESCAPE);
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_OUT);
    // The page belongs to the scene, so its state is read here, while the screen is still sliding
    // out, and not after the pop.
    EXPECT_EQ(page->GetState(), CConfigPage::STATE_CLOSING);
    for (int i = 0; i < CConfigScene::kTabCount; ++i)
        EXPECT_FALSE(Config()->GetInputGroup()->IsEnabled(Config()->GetTab(i)));
    // A second cancel while sliding out changes nothing; 24 frames later the screen pops.
    KeyFrame(VK_ESCAPE);
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_OUT);
    int frames = 0;
    // Config() is asked again in each pass because the scene goes away with the pop. The cap of
    // 100 turns a screen that does not leave into a failure instead of an endless loop.
    while (Config() != nullptr && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(Config(), nullptr);
    EXPECT_LT(frames, 40);
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive()) << "the screen leaves with a fade";
}

TEST_F(ConfigSceneTest, TheLeaveTabPlaysThePressSoundAndLeavesOnItsRelease)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    OpenPage<CConfigPage>(CConfigScene::PAGE_TEXT);
    CButton* leave = Config()->GetTab(CConfigScene::kLeaveTab);
    const POINT c = Centre(leave);
    Move(c.x, c.y);
    Frame();
    // ClickAt sends the mouse button's down and up before the next frame. The release this test
    // waits for is therefore the tab springing back some frames later, not the mouse button coming
    // up.
    ClickAt(c.x, c.y);
    Frame();
    EXPECT_EQ(Config()->GetPage(CConfigScene::PAGE_TEXT)->GetState(), CConfigPage::STATE_CLOSING) << "pages close on the press";
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_IDLE) << "the tabs wait for the release";
    Frames(8);
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_OUT);
    Frames(30);
    EXPECT_EQ(Config(), nullptr);
}

TEST_F(ConfigSceneTest, PressingAnotherTabWhileAPageIsOpenSwitchesPagesAtOnce)
{
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* system = OpenPage<CConfigPage>(CConfigScene::PAGE_SYSTEM);
    ASSERT_NE(system, nullptr);
    // The pointer has left the tab by now, so the plain pressed state shows that the tab stays
    // down for as long as its page is open.
    EXPECT_EQ(Config()->GetTab(0)->GetState(), CButton::kPressed);

    const POINT c = Centre(Config()->GetTab(CConfigScene::PAGE_SOUND));
    Move(c.x, c.y);
    Frame();
    ClickAt(c.x, c.y);
    Frame();
    auto* sound = ConfigPage<CConfigSoundPage>(CConfigScene::PAGE_SOUND);
    ASSERT_NE(sound, nullptr);
    // One frame is enough for both changes: the old page starts to close while the new one starts
    // to open, so the two effects overlap.
    EXPECT_EQ(system->GetState(), CConfigPage::STATE_CLOSING);
    EXPECT_EQ(sound->GetState(), CConfigPage::STATE_OPENING);
    // The pointer still rests on this tab, unlike when tab 0 was compared with kPressed, so the
    // test asks IsPressed instead of naming one exact state. Tab numbers and page kinds agree: 2
    // is the sound page.
    EXPECT_TRUE(Config()->GetTab(2)->IsPressed());
    EXPECT_EQ(Config()->GetTab(0)->GetState(), CButton::kNormal);
    Move(2, 590);
    Frames(kPageFrames);
    // A closed page is kept by the scene, which is why the old pointer can still be asked for its
    // state.
    EXPECT_EQ(system->GetState(), CConfigPage::STATE_CLOSED);
    EXPECT_EQ(sound->GetState(), CConfigPage::STATE_OPEN);
    EXPECT_EQ(Screen(180, 140), kPageBackgrounds[2].colour);
    EXPECT_TRUE(Config()->GetTab(2)->IsPressed());
}

TEST_F(ConfigSceneTest, APageGrowsOutOfItsCentreAndAnInterruptedOpeningShrinksBackFromWhereItStood)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    // The click is written out because OpenPage would wait until the page is fully open, and the
    // sizes in between are what matters here.
    const POINT c = Centre(Config()->GetTab(CConfigScene::PAGE_SAVE_LOAD));
    Move(c.x, c.y);
    Frame();
    ClickAt(c.x, c.y);
    Frame();
    CConfigPage* page = Config()->GetPage(CConfigScene::PAGE_SAVE_LOAD);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetSnapshot()->IsValid());
    const PageBackground& b = kPageBackgrounds[5];
    // The page's final place: 208 x 200 at (296, 128), so the right edge is 504 and the centre x
    // is (296 + 504) / 2 = 400. The first width must be below 208 / 4 = 52.
    const RECT full{296, 128, 296 + b.width, 128 + b.height};
    auto width = [&] { return page->GetSnapshot()->GetDestRect().right - page->GetSnapshot()->GetDestRect().left; };
    const int first = width();
    EXPECT_LT(first, b.width / 4);
    Frames(5);
    const int later = width();
    EXPECT_GT(later, first);
    const RECT now = page->GetSnapshot()->GetDestRect();
    EXPECT_EQ((now.left + now.right) / 2, (full.left + full.right) / 2) << "centred";
    // The page's buttons take no input while the snapshot is growing.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(page->GetInputGroup()->IsEnabled(dynamic_cast<CConfigButtonPage*>(page)->GetButton(i)));

    // Closing directly interrupts the opening at a known size. If the closing effect began at the
    // full 208 pixels, the width one frame later would be larger than the one just measured.
    page->Close();
    Frame();
    EXPECT_LT(width(), later) << "closing runs back from the size reached";
    Frames(kPageFrames);
    EXPECT_EQ(page->GetState(), CConfigPage::STATE_CLOSED);
    EXPECT_FALSE(page->GetSnapshot()->IsValid());

    // The same page object opens a second time, although its snapshot was dropped when it closed.
    page->Open();
    Frames(kPageFrames);
    EXPECT_EQ(page->GetState(), CConfigPage::STATE_OPEN);
    // This point is four pixels in from the page's corner at (296, 128), so its colour shows that
    // the page has reached full size.
    EXPECT_EQ(Screen(300, 132), b.colour);
}

TEST_F(ConfigSceneTest, TheEndReplayButtonIsOfferedOnlyOverAReplayedStory)
{
    const struct {
        int number;
        int replay;
        bool offered;
    } cases[] = {
        {GAMESCENE_CONFIG_IN_GAME, 1, true},
        {GAMESCENE_CONFIG_IN_GAME, 0, false},
        {GAMESCENE_CONFIG_FROM_TITLE, 1, false},
        {GAMESCENE_CONFIG_FROM_TITLE, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " replay " << c.replay);
        // The mode is written before the screen opens because the screen decides then whether to
        // offer the button. The live store outlasts the screen, so every case sets its own value.
        Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt) = c.replay;
        OpenScreen(c.number);
        CFadeClickButton* end = Config()->GetEndReplayButton();
        // Validity, input group and render list have to agree; a button in just one of them would
        // be drawn without answering, or answer without being seen.
        EXPECT_EQ(end->IsValid(), c.offered);
        EXPECT_EQ(Config()->GetInputGroup()->Contains(end), c.offered);
        EXPECT_EQ(Config()->GetRenderList()->Contains(end), c.offered);
        // Popping through the manager skips the slide. The old screen must be gone before the next
        // case, or OpenScreen would find it already idle and the case would test the wrong screen.
        Manager()->RequestPop();
        Frame();
        ASSERT_EQ(Config(), nullptr);
    }
}

TEST_F(ConfigSceneTest, EndingTheReplayClearsTheReplayModeAndLeavesTheScreen)
{
    Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt) = 1;
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    CFadeClickButton* end = Config()->GetEndReplayButton();
    EXPECT_EQ(end->GetPosition().x, 718);
    EXPECT_EQ(end->GetPosition().y, 403);
    // With no frames after the click, the button is down but has not sprung back yet, so the mode
    // must still be set.
    Press(end, 0);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt), 1) << "it acts on the release";
    Frames(8);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt), 0);
    // Eight frames are enough here, fewer than the tabs need to slide out, so ending the replay
    // leaves without waiting for that slide.
    EXPECT_EQ(Config(), nullptr);
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive());
}

TEST_F(ConfigSceneTest, OverTheTitleTheBackdropIsShownAtHalfBrightnessAndHeldStill)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    CTitleBackdrop* backdrop = Game().GetTitleBackdrop();
    ASSERT_NE(backdrop, nullptr);
    // Level 128 of 256 halves the backdrop's colour (200, 100, 60), which gives the red of 100 and
    // green of 50 expected below, with a small margin for rounding.
    EXPECT_EQ(backdrop->GetLevel(), 128);
    EXPECT_TRUE(backdrop->IsPaused());
    EXPECT_TRUE(Config()->GetRenderList()->Contains(backdrop));
    const DWORD shown = Screen(400, 580);
    EXPECT_NEAR(static_cast<int>(shown >> 16 & 0xFF), 100, 3);
    EXPECT_NEAR(static_cast<int>(shown >> 8 & 0xFF), 50, 3);
}

TEST_F(ConfigSceneTest, OverTheStoryTheBackgroundIsTheDimmedStoryAndIsTakenAgainOnAFullRedraw)
{
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    CSprite* background = Config()->GetBackground();
    ASSERT_TRUE(background->IsValid());
    EXPECT_EQ(background->GetSize().cx, 800);
    EXPECT_EQ(background->GetSize().cy, 600);
    // The picture itself is drawn at full alpha; the dimming is already in its pixels.
    EXPECT_EQ(background->GetAlpha(), 256);
    // No story lies under the screen in this test, so the picture taken is black.
    EXPECT_EQ(Screen(400, 580), 0u);
    EXPECT_FALSE(Config()->GetRenderList()->Contains(Game().GetTitleBackdrop()));
    Manager()->InvalidateAll();
    // Validity is checked before any frame runs, so InvalidateAll itself must have taken the
    // picture again.
    EXPECT_TRUE(background->IsValid());
    EXPECT_TRUE(Config()->GetRenderList()->Contains(background));
    Frame();
    EXPECT_EQ(Screen(400, 580), 0u);
}

// A story over the title menu (as a replay from the gallery is), showing one background and
// staying on one command of its scenario.
class ConfigOverStoryTest : public ConfigSceneTest {
protected:
    static constexpr DWORD kStoryColour = Rgb(200, 100, 40);
    void SetUp() override
    {
        ConfigSceneTest::SetUp();
        std::filesystem::create_directories(m_Folders.Root() + "/data/bg");
        Cells("bg\\story.bmp", 1, 1, 800, 600, [](int, int) { return kStoryColour; });
        Put("cfg\\flow\\0.txt", mode_test::Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}}));
        // The scenario loads the background, updates the screen and then reaches command 4, whose
        // next command is itself. The story therefore stays there, and position 4 means that both
        // picture commands have been passed.
        Put("scr\\a.txt", mode_test::Script(2, {{.kind = ADV_CMD_BG_LOAD, .id = 2, .next = 3, .strings = {"bg\\story.bmp"}},
                                                {.kind = ADV_CMD_SCREEN_UPDATE, .id = 3, .next = 4, .ints = {0, 0, 256}},
                                                {.kind = ADV_CMD_COMMENT, .id = 4, .next = 4}}));
    }
    // The story is fetched from the game object, not as the manager's current scene, so it can be
    // reached while the settings screen lies over it.
    CGameModeScene* Mode() { return Game().GetGameModeScene(); }
    void StartStory()
    {
        // The title menu must be in place before the story is pushed, so that there is a screen to
        // return to when the story leaves.
        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frame();
        Manager()->RequestPushKeep(GAMESCENE_GAME_MODE);
        for (int i = 0; i < 30 && Game().GetLiveStore()->GetInt(story_cells::kScenarioPosition) != 4; ++i) Frame();
        ASSERT_EQ(Current(), GAMESCENE_GAME_MODE);
        ASSERT_EQ(Game().GetLiveStore()->GetInt(story_cells::kScenarioPosition), 4);
    }
    static void ExpectHalf(DWORD shown, DWORD colour)
    {
        // Channels are compared one by one: (200, 100, 40) should show as (100, 50, 20), give or
        // take 2.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>(shown >> shift & 0xFF), static_cast<int>(colour >> shift & 0xFF) / 2, 2) << shift;
    }
};

TEST_F(ConfigOverStoryTest, TheBackgroundIsTheStagesPictureAtHalfBrightnessAndIsTakenAgainOnAFullRedraw)
{
    StartStory();
    // A fatal assertion inside StartStory returns from that helper alone, so the test has to stop
    // by itself when the story did not start.
    if (HasFatalFailure()) return;
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    ISurface* image = Config()->GetBackground()->GetImage();
    ASSERT_NE(image, nullptr);
    // Reading the image directly shows that the halving is done in the picture, before it is drawn
    // to the screen.
    ExpectHalf(image->GetPixel(400, 300), kStoryColour);
    Frame();
    ExpectHalf(Screen(400, 580), kStoryColour);
    // The stage shows another picture by the time of a full redraw.
    Mode()->GetStage()->SetBackgroundColor(RGB(0, 0, 250));
    Mode()->GetStage()->Commit(0, 0);
    Manager()->InvalidateAll();
    Frame();
    // RGB, used for the stage, keeps red in the low byte, while Rgb keeps it in bits 16 to 23 as
    // screen pixels do. Both stand for pure blue here, and half of 250 is 125.
    ExpectHalf(Screen(400, 580), Rgb(0, 0, 250));
}

TEST_F(ConfigOverStoryTest, EndingTheReplayEmptiesTheStoryAndTheStoryLeavesForTheScreenBelow)
{
    StartStory();
    if (HasFatalFailure()) return;
    // The text window and a line of text are put up first; otherwise the checks for an empty story
    // would pass without anything having been cleared.
    Mode()->GetTextWindowPanel()->Show();
    Mode()->GetMessageWindow()->Show("", "a line");
    Mode()->GetMessageWindow()->StartShow();
    Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt) = 1;
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    Press(Config()->GetEndReplayButton(), 8);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt), 0);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CSaveLoadScene::kLayerShownInt), 0) << "the stage is cleared";
    // The story's windows are checked before the loop below, while the story scene is still there
    // to be asked.
    EXPECT_EQ(Mode()->GetMessageWindow()->GetText(), "");
    EXPECT_FALSE(Mode()->GetTextWindowPanel()->IsShown());
    for (int i = 0; i < 60 && Current() != GAMESCENE_TITLE_MENU; ++i) Frame();
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU) << "the story left on its next update";
}

TEST_F(ConfigSceneTest, APageWithoutItsPictureStaysEmptyWhileTheTabsAndItsBackButtonWork)
{
    // Both files go before the screen opens, so neither the page background nor the volume bar's
    // segment can be loaded.
    Remove(kPageBackgrounds[CConfigScene::PAGE_SOUND].name);
    Remove("obj\\i_004_001.bmp");
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* sound = OpenPage<CConfigSoundPage>(CConfigScene::PAGE_SOUND);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->GetBackground()->IsValid());
    EXPECT_FALSE(sound->GetBar(0)->IsValid());
    // The arrows still change the volumes, with no bar to show them.
    const int before = Game().GetSetting(SETTING_MUSIC_VOLUME);
    Press(sound->GetArrow(0));
    // The value before the press was copied into a plain int, so the change of the setting does
    // not alter it.
    EXPECT_EQ(Game().GetSetting(SETTING_MUSIC_VOLUME), before - 10);
    // Another tab, then back to this page and its back button.
    OpenPage<CConfigPage>(CConfigScene::PAGE_MOUSE);
    EXPECT_EQ(sound->GetState(), CConfigPage::STATE_CLOSED);
    OpenPage<CConfigPage>(CConfigScene::PAGE_SOUND);
    // This relies on the scene reopening the page it already made: the pointer from the first
    // opening is used again.
    Press(sound->GetBackButton());
    EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_OUT);
    Frames(30);
    EXPECT_EQ(Config(), nullptr);
}

TEST_F(ConfigSceneTest, WithNoPicturesAtAllTheScreenStillOpensAndTheCancelInputLeaves)
{
    std::filesystem::remove_all(Host("obj"));
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    for (int kind = 0; kind < CConfigScene::kPageCount; ++kind) {
        // The pages are created directly, since the tabs that would open them have no pictures
        // either.
        CConfigPage* page = Config()->CreatePage(kind);
        ASSERT_NE(page, nullptr);
        page->Open();
        // Three frames are enough because a page without a background has nothing to grow, whereas
        // a page with one is given 20.
        Frames(3);
        EXPECT_EQ(page->GetState(), CConfigPage::STATE_OPEN) << kind;
    }
    // Kinds outside the range 0 to 5 give null instead of a page.
    EXPECT_EQ(Config()->CreatePage(6), nullptr);
    EXPECT_EQ(Config()->CreatePage(-1), nullptr);
    KeyFrame(VK_ESCAPE);
    Frames(30);
    EXPECT_EQ(Config(), nullptr);
}

}  // namespace

namespace {

using namespace config_test;

class ConfigSoundsTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        PutPictures();
        Put("cfg.pak", "");
        // The sound has to be long enough to be still playing when it is asked about a frame after
        // it started.
        Put("t.wav", game_test::GameFolders::Wave(44100));
        Move(2, 590);
    }
};

TEST_F(ConfigSoundsTest, PageButtonsPlayTheHoverAndPressSoundsAndTheLeaveTabItsPressSound)
{
    CFadeSound* press = Game().GetEffectPlayer(CGameMain::PressSoundPlayer);
    CFadeSound* hover = Game().GetEffectPlayer(CGameMain::HoverSoundPlayer);
    ASSERT_TRUE(press->Load("t.wav"));
    ASSERT_TRUE(hover->Load("t.wav"));
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigTextPage>(CConfigScene::PAGE_TEXT);
    ASSERT_NE(page, nullptr);
    // Opening the page clicked a tab, so both players are stopped to make sure that what is heard
    // next comes from the page's button.
    press->Stop();
    hover->Stop();
    const POINT c = Centre(page->GetButton(2));
    Move(c.x, c.y);
    Frame();
    EXPECT_TRUE(hover->IsPlaying());
    EXPECT_FALSE(press->IsPlaying());
    ClickAt(c.x, c.y);
    Frame();
    EXPECT_TRUE(press->IsPlaying());
    press->Stop();
    // The press sound is checked with no frames after the click, before the tab springs back and
    // the screen begins to leave.
    Press(Config()->GetTab(CConfigScene::kLeaveTab), 0);
    EXPECT_TRUE(press->IsPlaying());
}

TEST_F(ConfigSoundsTest, AFullRedrawDuringTheOpeningKeepsThePageGrowing)
{
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    const POINT c = Centre(Config()->GetTab(CConfigScene::PAGE_SCREEN));
    Move(c.x, c.y);
    Frame();
    ClickAt(c.x, c.y);
    // Four frames leave the page partway through its opening, which the assertion on its state
    // confirms before the redraw.
    Frames(4);
    CConfigPage* page = Config()->GetPage(CConfigScene::PAGE_SCREEN);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetState(), CConfigPage::STATE_OPENING);
    Manager()->InvalidateAll();
    EXPECT_TRUE(page->GetSnapshot()->IsValid()) << "composed again";
    // The redraw replaces the snapshot but must neither finish the opening nor start it over; the
    // page still gets to its open state within the usual 20 frames.
    EXPECT_EQ(page->GetState(), CConfigPage::STATE_OPENING);
    Move(2, 590);
    Frames(kPageFrames);
    EXPECT_EQ(page->GetState(), CConfigPage::STATE_OPEN);
    EXPECT_EQ(Screen(220, 131), kPageBackgrounds[4].colour);
}

}  // namespace
