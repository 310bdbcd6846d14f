// The six pages: every control stores its value in the settings store at once and applies it
// (volumes to the system players and the story's channels, the display mode to the window through
// the platform's display layer), values outside a control's range select nothing, and the
// command pages' buttons act on their release.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "../game_test_support.h"
#include "config_test_support.h"
#include "game/flow/adv_command_kind.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "platform/user/display.h"
#include "tests/game/mode/mode_test_support.h"

namespace {

using namespace config_test;

// Tests built on this fixture read button states as numbers: 0 is a button that is up, 2 one that
// is pressed and 4 one that is disabled and takes no press.
class ConfigPageTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        PutPictures();
        // An empty cfg.pak is enough, since its presence alone enables the controls that depend on
        // it. Tests that need it absent remove it and then call ResetContentTests before they open
        // the screen.
        Put("cfg.pak", "");
        Move(2, 590);
    }
    // Returns a reference, so the same call reads a setting and writes it. A write goes straight
    // into the store behind the page's back; an open page takes it up through RefreshLevels,
    // Synchronise or a full redraw.
    int& Setting(int item) { return Game().GetSetting(item); }
    // Turns a volume setting of 0 to 100 into the level a player reports. The value is scaled by
    // ten (60 becomes 600) and sent through both conversions, so that it carries the same rounding
    // as a level that was stored as an attenuation.
    static int Level(int value) { return CFadeSound::AttenuationToVolumeLevel(CFadeSound::VolumeLevelToAttenuation(value * 10)); }
    // The states of the page's buttons, in order.
    static std::vector<int> States(CConfigButtonPage* page, std::initializer_list<int> buttons)
    {
        std::vector<int> states;
        for (int b : buttons) states.push_back(page->GetButton(b)->GetState());
        return states;
    }
};

// ---- sound page ----

TEST_F(ConfigPageTest, EachArrowStepsItsVolumeByTenKeepingTheEndsAndAppliesIt)
{
    // Even arrows step down and odd ones up, and arrow / 2 is the pair. Pairs do not follow the
    // order of the items: arrow 13 belongs to pair 6 and changes item 8. Starts such as 5, 95 and
    // 99 lie less than ten from an end, so a full step has to stop at 0 or 100.
    const struct {
        int arrow;
        int item;
        int start;
        int expected;
    } cases[] = {
        {0, 6, 0, 0},     {0, 6, 55, 45},   {0, 6, 100, 90}, {1, 6, 100, 100}, {1, 6, 55, 65}, {1, 6, 95, 100},
        {3, 7, 40, 50},   {2, 7, 5, 0},     {4, 9, 70, 60},  {5, 9, 0, 10},   {9, 11, 99, 100},
        {12, 8, 30, 20},  {13, 8, 30, 40},  {6, 10, 100, 90}, {11, 12, 10, 20},
    };
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* page = OpenPage<CConfigSoundPage>(CConfigScene::PAGE_SOUND);
    ASSERT_NE(page, nullptr);
    CSoundChannelManager* channels = Game().GetGameModeScene()->GetChannels();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arrow " << c.arrow << " from " << c.start);
        Setting(c.item) = c.start;
        // The start value was written directly to the store, so the page must read it again before
        // the arrow is pressed.
        page->RefreshLevels();
        Press(page->GetArrow(c.arrow));
        EXPECT_EQ(Setting(c.item), c.expected);
        // Looks the bar up backwards, from the item to the bar that shows it. The result must
        // agree with the bar the page assigns to the arrow's pair, or an arrow would step one
        // volume and redraw another.
        int bar = -1;
        for (int b = 0; b < CConfigSoundPage::kBarCount; ++b)
            if (CConfigSoundPage::ItemOfBar(b) == c.item) bar = b;
        ASSERT_EQ(CConfigSoundPage::BarOfPair(c.arrow / 2), bar);
        // One segment per full ten, nine pixels apart; the rest of the bar is the transparent key.
        ISurface* image = page->GetBar(bar)->GetImage();
        ASSERT_NE(image, nullptr);
        // The division drops the remainder: 45 lights segments 0 to 3, sampled at x = 1, 10, 19
        // and 28, and x = 37 is already the key colour.
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(image->GetPixel(9 * k + 1, 1), k < c.expected / 10 ? kSegmentColour : 0x00FF00u) << k;
        const POINT at = CConfigSoundPage::BarPosition(bar);
        Frame();
        // The first segment is enough to tell an empty bar from a filled one on the screen. Below
        // ten nothing of the bar is drawn there, because the key colour lets the background
        // through.
        EXPECT_EQ(Screen(at.x + 1, at.y + 1) == kSegmentColour, c.expected >= 10);
        // Applied at once: the system players of the group and the story's channel masters.
        if (c.item == SETTING_MUSIC_VOLUME) {
            // The system players share one numbering: music first, then effects, then voices. Each
            // branch checks the first player of its group, so its index is the sum of the counts
            // of the groups before it. Items outside these three groups are checked in the store
            // and on the bar only.
            EXPECT_EQ(Game().GetAppliedVolume(0), c.expected);
            EXPECT_EQ(channels->GetMasterVolume(0), c.expected);
        } else if (c.item == SETTING_SE_VOLUME) {
            EXPECT_EQ(Game().GetAppliedVolume(CGameMain::MusicPlayerCount), c.expected);
            EXPECT_EQ(channels->GetMasterVolume(1), c.expected);
        } else if (c.item == SETTING_VOICE_VOLUME) {
            EXPECT_EQ(Game().GetAppliedVolume(CGameMain::MusicPlayerCount + CGameMain::EffectPlayerCount), c.expected);
            EXPECT_EQ(channels->GetMasterVolume(2), c.expected);
        }
    }
}

// Checks the volume at the loaded sounds themselves, where the test above compares the applied
// numbers. The voice sound sits in player 1, so a step that reached just the first player of the
// group would fail here.
TEST_F(ConfigPageTest, TheVolumesReachTheLoadedPlayers)
{
    Put("t.wav", game_test::GameFolders::Wave());
    CFadeSound* music = Game().GetMusicPlayer(0);
    CFadeSound* voice = Game().GetVoicePlayer(1);
    ASSERT_TRUE(music->Load("t.wav"));
    ASSERT_TRUE(voice->Load("t.wav"));
    // Both values are stored before the screen opens. They start on either side of 60, so one step
    // up for the music and one step down for the voice must end at the same level.
    Setting(SETTING_MUSIC_VOLUME) = 50;
    Setting(SETTING_VOICE_VOLUME) = 70;
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigSoundPage>(CConfigScene::PAGE_SOUND);
    ASSERT_NE(page, nullptr);
    Press(page->GetArrow(1));
    EXPECT_EQ(music->GetVolumeLevel(), Level(60));
    Press(page->GetArrow(12));
    EXPECT_EQ(voice->GetVolumeLevel(), Level(60));
}

TEST_F(ConfigPageTest, StoredVolumesOutsideTheirRangeAreShownAndSteppedInsideIt)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigSoundPage>(CConfigScene::PAGE_SOUND);
    ASSERT_NE(page, nullptr);
    // (The character voices are not among the volumes the settings applier multiplies.)
    Setting(SETTING_MUSIC_VOLUME) = 2147483647;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign would be applied only after the literal had been read.
    Setting(SETTING_CHARACTER_VOICE + 3) = -2147483647 - 1;
    // Refreshing does more than draw: it brings the stored value into 0 to 100 and writes it back,
    // so both extremes are corrected in the store as well.
    page->RefreshLevels();
    EXPECT_EQ(Setting(SETTING_MUSIC_VOLUME), 100);
    EXPECT_EQ(Setting(SETTING_CHARACTER_VOICE + 3), 0);
    // This time there is no refresh before the press, so the step itself has to limit the value
    // before it adds ten. Adding first would overflow a signed int, which is undefined behaviour.
    Setting(SETTING_MUSIC_VOLUME) = 2147483647;
    Press(page->GetArrow(1));
    EXPECT_EQ(Setting(SETTING_MUSIC_VOLUME), 100) << "no overflow past the top";
    // Neither 7 nor -1 may reach a level. The 50 would show up if one of them landed on the music
    // volume, which has to stay at 100.
    page->SetLevel(7, 50);
    page->SetLevel(-1, 50);
    EXPECT_EQ(Setting(SETTING_MUSIC_VOLUME), 100);
}

TEST_F(ConfigPageTest, AFullRedrawRebuildsTheBarsFromTheStore)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigSoundPage>(CConfigScene::PAGE_SOUND);
    ASSERT_NE(page, nullptr);
    Setting(SETTING_CHARACTER_VOICE + 3) = 30;
    // Neither RefreshLevels nor a frame follows the direct write, so the invalidation alone must
    // rebuild the bar's image.
    Manager()->InvalidateAll();
    ISurface* image = page->GetBar(6)->GetImage();
    ASSERT_NE(image, nullptr);
    // A level of 30 is three segments, numbered 0 to 2: x = 19 is in the last lit one and x = 28
    // in the first empty one.
    EXPECT_EQ(image->GetPixel(9 * 2 + 1, 1), kSegmentColour);
    EXPECT_EQ(image->GetPixel(9 * 3 + 1, 1), 0x00FF00u);
}

// ---- mouse and text pages ----

TEST_F(ConfigPageTest, TheMouseButtonsStoreTheRightButtonsActionAndShowOnlyTheirOwnPressed)
{
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* page = OpenPage<CConfigMousePage>(CConfigScene::PAGE_MOUSE);
    ASSERT_NE(page, nullptr);
    // Button 2 is not valid and button 4 is the back button, so both are left out here. Each press
    // picks a different button from the one before, so every step has to release the old button as
    // well as press the new one.
    for (int button : {3, 5, 1, 6, 0}) {
        SCOPED_TRACE(button);
        Press(page->GetButton(button), 2);
        EXPECT_EQ(Setting(SETTING_RIGHT_CLICK), CConfigMousePage::ValueOf(button));
        for (int other : {0, 1, 3, 5, 6})
            EXPECT_EQ(page->GetButton(other)->IsPressed(), other == button) << other;
    }
    // Stored values that no visible button stands for press none, and none is taken as an index.
    for (int stored : {2, 99, -7, 2147483647}) {
        Setting(SETTING_RIGHT_CLICK) = stored;
        // Synchronise goes one way, from the store to the buttons. Unlike the sound page's refresh
        // it does not correct an unknown value, so a setting this page cannot show survives a
        // visit to it.
        page->Synchronise();
        for (int b : {0, 1, 3, 5, 6})
            EXPECT_FALSE(page->GetButton(b)->IsPressed()) << stored << " " << b;
        EXPECT_EQ(Setting(SETTING_RIGHT_CLICK), stored) << "kept as it is";
    }
    EXPECT_FALSE(page->GetButton(2)->IsValid()) << "value 2 has no button";
}

TEST_F(ConfigPageTest, WithoutCfgPakTheMousePagesFourAndFiveCannotBeChosen)
{
    Remove("cfg.pak");
    // The reset follows the removal and comes before the screen opens, so that the page decides
    // which buttons to disable from the folder as it is now.
    ResetContentTests();
    Setting(SETTING_RIGHT_CLICK) = 4;
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* page = OpenPage<CConfigMousePage>(CConfigScene::PAGE_MOUSE);
    ASSERT_NE(page, nullptr);
    // The stored 4 presses nothing: the last two buttons are disabled, and that state is shown in
    // place of a pressed one. The stored value is kept all the same.
    EXPECT_EQ(States(page, {0, 1, 3, 5, 6}), (std::vector<int>{0, 0, 0, 4, 4}));
    Press(page->GetButton(5), 2);
    EXPECT_EQ(Setting(SETTING_RIGHT_CLICK), 4);
    // An enabled button still replaces the stored value, which shows that the press before it
    // failed because of the disabled button and not because the page takes no input.
    Press(page->GetButton(1), 2);
    EXPECT_EQ(Setting(SETTING_RIGHT_CLICK), 1);
}

TEST_F(ConfigPageTest, TheTextButtonsStoreSpeedWaitAndSkipModeEachInItsRow)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigTextPage>(CConfigScene::PAGE_TEXT);
    ASSERT_NE(page, nullptr);
    // Buttons 0 to 2 are the speed row, 3 to 5 the wait row and 6 and 7 the skip row. The stored
    // value is the button's place in its row, so button 5 stores 5 - 3 = 2.
    const struct {
        int button;
        int item;
        int value;
        std::vector<int> row;
        std::vector<int> states;
    } cases[] = {
        {2, SETTING_TEXT_SPEED, 2, {0, 1, 2}, {0, 0, 2}},  {0, SETTING_TEXT_SPEED, 0, {0, 1, 2}, {2, 0, 0}},
        {4, SETTING_AUTO_WAIT, 1, {3, 4, 5}, {0, 2, 0}},   {5, SETTING_AUTO_WAIT, 2, {3, 4, 5}, {0, 0, 2}},
        {7, SETTING_SKIP_MODE, 1, {6, 7}, {0, 2}},         {6, SETTING_SKIP_MODE, 0, {6, 7}, {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Press(page->GetButton(c.button), 2);
        EXPECT_EQ(Setting(c.item), c.value);
        std::vector<int> states;
        // Reduces each button to pressed or not, written with the state numbers 2 and 0, so that
        // no other state a button may be in affects the comparison.
        for (int b : c.row) states.push_back(page->GetButton(b)->IsPressed() ? 2 : 0);
        EXPECT_EQ(states, c.states);
    }
    // A stored speed of no button leaves its row as it was; the other rows follow their items.
    const std::vector<int> speedRow = States(page, {0, 1, 2});
    // The last speed press was button 0, so the row has a pressed button to keep. An unknown speed
    // must not stop Synchronise from going on to the skip row, which is checked below.
    Setting(SETTING_TEXT_SPEED) = 7;
    Setting(SETTING_AUTO_WAIT) = -1;
    Setting(SETTING_SKIP_MODE) = 1;
    page->Synchronise();
    EXPECT_EQ(States(page, {0, 1, 2}), speedRow);
    EXPECT_TRUE(page->GetButton(7)->IsPressed());
    EXPECT_FALSE(page->GetButton(6)->IsPressed());
}

TEST_F(ConfigPageTest, PressingTheChosenValueAgainChangesNothing)
{
    Setting(SETTING_TEXT_SPEED) = 1;
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigTextPage>(CConfigScene::PAGE_TEXT);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetButton(1)->IsPressed());
    // The button is already down from the stored 1. A plain toggle would release it here and leave
    // the row with no choice shown.
    Press(page->GetButton(1), 2);
    EXPECT_EQ(Setting(SETTING_TEXT_SPEED), 1);
    EXPECT_TRUE(page->GetButton(1)->IsPressed());
    EXPECT_FALSE(page->GetButton(0)->IsPressed());
    EXPECT_FALSE(page->GetButton(2)->IsPressed());
}

// Over the story: the text speed chosen on the page reaches the story's message text when the
// screen gives the story back.
TEST_F(ConfigPageTest, TheTextSpeedReachesTheStorysMessageText)
{
    // A story that stays on one line of its scenario.
    Put("cfg\\flow\\0.txt", mode_test::Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}}));
    // The one command names itself as its successor, so the scenario never runs out and the
    // message scene is still there after each visit to the settings.
    Put("scr\\a.txt", mode_test::Script(2, {{.kind = ADV_CMD_COMMENT, .id = 2, .next = 2}}));
    Manager()->RequestChange(GAMESCENE_GAME_MODE);
    CGameModeScene* mode = Game().GetGameModeScene();
    // The number of frames until the message scene starts is not fixed, so the loop waits for it
    // up to a limit. The assertion after it reports a scene that never came.
    for (int i = 0; i < 20 && mode->GetSubSceneManager()->GetCurrentType() != GAMEMODE_SUB_MESSAGE; ++i) Frame();
    ASSERT_EQ(mode->GetSubSceneManager()->GetCurrentType(), GAMEMODE_SUB_MESSAGE);
    // From button 0 to button 2 the character wait falls through 3, 0 and -1, and the appear speed
    // through 12, 5 and 0. The rows are ordered so that consecutive cases differ, and a value left
    // over from the case before would be noticed.
    const struct {
        int button;
        int charWait, appearSpeed;
    } cases[] = {{2, -1, 0}, {0, 3, 12}, {1, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        OpenScreen(GAMESCENE_CONFIG_IN_GAME);
        auto* page = OpenPage<CConfigTextPage>(CConfigScene::PAGE_TEXT);
        ASSERT_NE(page, nullptr);
        Press(page->GetButton(c.button), 2);
        EXPECT_EQ(Setting(SETTING_TEXT_SPEED), c.button);
        // Leaving by the key takes several frames, so the loop below waits for the story to become
        // the current scene again.
        KeyFrame(VK_ESCAPE);
        for (int i = 0; i < 60 && Current() != GAMESCENE_GAME_MODE; ++i) Frame();
        ASSERT_EQ(Current(), GAMESCENE_GAME_MODE);
        // The story gets a frame of its own after the return before its message window is read.
        Frame();
        EXPECT_EQ(mode->GetMessageWindow()->GetCharWait(), c.charWait);
        EXPECT_EQ(mode->GetMessageWindow()->GetAppearSpeed(), c.appearSpeed);
    }
}

// ---- screen page ----

class ScreenPageTest : public ConfigPageTest {
protected:
    // The display the game will see: offered depths and refused switches.
    ChosenDisplay* UseChosenDisplay(std::set<int> offered, std::set<int> refused = {})
    {
        // The changer is selected before its lists are filled through m_Chosen. Tests call this
        // before they open the screen, because the page sets its depth buttons from the depths on
        // offer.
        m_Window.SelectDisplayChanger(ConfigWindow::kChosenDisplay);
        m_Window.m_Chosen->offered = std::move(offered);
        m_Window.m_Chosen->refused = std::move(refused);
        return m_Window.m_Chosen;
    }
    // The result can be null if the page does not open, so callers assert on it before they use
    // it.
    CConfigScreenPage* OpenScreenPage()
    {
        OpenScreen(GAMESCENE_CONFIG_IN_GAME);
        return OpenPage<CConfigScreenPage>(CConfigScene::PAGE_SCREEN);
    }
};

TEST_F(ScreenPageTest, TheFullScreenButtonsFollowTheDepthsTheDisplayOffers)
{
    UseChosenDisplay({16, 24});
    CConfigScreenPage* page = OpenScreenPage();
    ASSERT_NE(page, nullptr);
    // Button 0 is full screen, 1 is the window, and 2, 3 and 4 are the depths 16, 24 and 32. While
    // the game is windowed no depth button is down, and a depth that is not offered is disabled.
    EXPECT_EQ(States(page, {0, 1, 2, 3, 4}), (std::vector<int>{0, 2, 0, 0, 4})) << "32 bits is not offered";

    // This button names no depth, so the page has to pick one: of 16 and 24 it takes 24, and that
    // depth's button goes down together with this one.
    Press(page->GetButton(CConfigScreenPage::BUTTON_FULL_SCREEN), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 24) << "the best depth offered";
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 24);
    EXPECT_EQ(States(page, {0, 1, 2, 3, 4}), (std::vector<int>{2, 0, 0, 2, 4}));

    Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_32), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 24) << "a disabled depth takes no press";

    Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_16), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 16);
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 16);
    EXPECT_EQ(States(page, {0, 1, 2, 3, 4}), (std::vector<int>{2, 0, 2, 0, 4}));

    // A depth of 0 stands for the window, both in the game and in the stored setting.
    Press(page->GetButton(CConfigScreenPage::BUTTON_WINDOW), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 0);
    EXPECT_FALSE(Game().IsFullScreen());
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 0);
    EXPECT_EQ(States(page, {0, 1, 2, 3, 4}), (std::vector<int>{0, 2, 0, 0, 4}));
}

TEST_F(ScreenPageTest, WithoutAnyFullScreenDepthTheFullScreenButtonChangesNothing)
{
    UseChosenDisplay({});
    CConfigScreenPage* page = OpenScreenPage();
    ASSERT_NE(page, nullptr);
    // No depth can be picked here, so the press must end without a switch and leave the stored
    // mode at 0.
    Press(page->GetButton(CConfigScreenPage::BUTTON_FULL_SCREEN), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 0);
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 0);
    EXPECT_EQ(States(page, {2, 3, 4}), (std::vector<int>{4, 4, 4}));
}

TEST_F(ScreenPageTest, ADepthTheDisplayRefusesKeepsTheDisplayAsItWasAndTheStoredModeFollowsIt)
{
    // Depth 24 is offered and also refused, so its button is enabled and the press gets as far as
    // the switch, which then fails. A depth that is not offered would be stopped at the button and
    // never test this path.
    ChosenDisplay* display = UseChosenDisplay({16, 24, 32}, {24});
    CConfigScreenPage* page = OpenScreenPage();
    ASSERT_NE(page, nullptr);
    // Windowed: the refused depth leaves the window.
    Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_24), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 0);
    EXPECT_FALSE(Game().IsFullScreen());
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 0);
    EXPECT_EQ(States(page, {0, 1, 3}), (std::vector<int>{0, 2, 0}));
    // Full screen at 32: the refused depth goes back to 32.
    Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_32), 2);
    ASSERT_EQ(Game().GetFullScreenBpp(), 32);
    // The failed switch starts from full screen this time, so falling back to the window would be
    // wrong: the depth, the stored mode and the buttons must all still say 32.
    Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_24), 2);
    EXPECT_EQ(Game().GetFullScreenBpp(), 32);
    EXPECT_TRUE(Game().IsFullScreen());
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 32);
    EXPECT_EQ(States(page, {0, 1, 3, 4}), (std::vector<int>{2, 0, 0, 2}));
    // The display must still be in its changed mode, and not merely be reported so by the game.
    EXPECT_TRUE(display->changed);
}

TEST_F(ScreenPageTest, ADisplayChangeMadeElsewhereShowsOnThePageWithinAFrame)
{
    UseChosenDisplay({16, 24, 32});
    CConfigScreenPage* page = OpenScreenPage();
    ASSERT_NE(page, nullptr);
    // Calls the game directly, past the page's buttons. The page keeps the depth it last showed,
    // and during the next frame it must take up the new one, store it and move the pressed
    // buttons.
    ASSERT_TRUE(Game().SetFullScreen(16));
    Frame();
    EXPECT_EQ(page->GetRememberedDepth(), 16);
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 16);
    EXPECT_EQ(States(page, {0, 1, 2}), (std::vector<int>{2, 0, 2}));
    ASSERT_TRUE(Game().SetFullScreen(0));
    Frame();
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 0);
    EXPECT_TRUE(page->GetButton(CConfigScreenPage::BUTTON_WINDOW)->IsPressed());
}

TEST_F(ScreenPageTest, TheOnOffPairsStoreEffectsTheQuestionAndStills)
{
    CConfigScreenPage* page = OpenScreenPage();
    ASSERT_NE(page, nullptr);
    // Each pair is pressed one way and then the other, so both directions are tested whichever
    // value was stored at the start, and the partner must come up each time.
    const struct {
        int button;
        int item;
        int value;
        int partner;
    } cases[] = {
        {CConfigScreenPage::BUTTON_EFFECTS_OFF, SETTING_EFFECTS, 0, CConfigScreenPage::BUTTON_EFFECTS_ON},
        {CConfigScreenPage::BUTTON_EFFECTS_ON, SETTING_EFFECTS, 1, CConfigScreenPage::BUTTON_EFFECTS_OFF},
        {CConfigScreenPage::BUTTON_ASK_OFF, SETTING_ASK, 0, CConfigScreenPage::BUTTON_ASK_ON},
        {CConfigScreenPage::BUTTON_ASK_ON, SETTING_ASK, 1, CConfigScreenPage::BUTTON_ASK_OFF},
        {CConfigScreenPage::BUTTON_STILLS_ON, SETTING_STILL_MOVIES, 1, CConfigScreenPage::BUTTON_STILLS_OFF},
        {CConfigScreenPage::BUTTON_STILLS_OFF, SETTING_STILL_MOVIES, 0, CConfigScreenPage::BUTTON_STILLS_ON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Press(page->GetButton(c.button), 2);
        EXPECT_EQ(Setting(c.item), c.value);
        EXPECT_TRUE(page->GetButton(c.button)->IsPressed());
        EXPECT_FALSE(page->GetButton(c.partner)->IsPressed());
    }
    // The stills buttons show their own column of the shared picture.
    EXPECT_EQ(page->GetButton(CConfigScreenPage::BUTTON_STILLS_ON)->GetStateCell(0).x, 0);
    // The row of a cell is the state number: state 2 of the off button is column 1, row 2.
    EXPECT_EQ(page->GetButton(CConfigScreenPage::BUTTON_STILLS_OFF)->GetStateCell(2).x, 1);
    EXPECT_EQ(page->GetButton(CConfigScreenPage::BUTTON_STILLS_OFF)->GetStateCell(2).y, 2);
}

TEST_F(ScreenPageTest, WithoutCfgPakTheStillsCannotBeChosenAndKeepTheirValue)
{
    Remove("cfg.pak");
    ResetContentTests();
    Setting(SETTING_STILL_MOVIES) = 1;
    CConfigScreenPage* page = OpenScreenPage();
    ASSERT_NE(page, nullptr);
    // Buttons 10 and 11 are the stills pair.
    EXPECT_EQ(States(page, {10, 11}), (std::vector<int>{4, 4}));
    // The stored 1 differs from the 0 this button would store, so a press that got through would
    // show. The missing file disables the choice but does not reset it.
    Press(page->GetButton(CConfigScreenPage::BUTTON_STILLS_OFF), 2);
    EXPECT_EQ(Setting(SETTING_STILL_MOVIES), 1);
}

// The platform's own display layer, on a desktop that reports 16 bits per pixel.
class DesktopDepthTest : public ConfigPageTest {
protected:
    void SetUp() override
    {
        // Set before the base set-up, because the desktop depth is read once and a later change
        // would have no effect.
        setenv("ZANTORIE_DESKTOP_BPP", "16", 1);
        ConfigPageTest::SetUp();
    }
    void TearDown() override
    {
        // The base is taken down first, while the variable still has its value; it is cleared last
        // so that it does not leak into a later test.
        ConfigPageTest::TearDown();
        unsetenv("ZANTORIE_DESKTOP_BPP");
    }
};

TEST_F(DesktopDepthTest, TheDisplayModeReachesTheWindowThroughThePlatformsDisplayLayer)
{
    // Confirms that the variable was taken up; otherwise the checks for a return to 16 would not
    // mean what they say.
    ASSERT_EQ(platform::GetDisplayBitsPerPixel(), 16);
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* page = OpenPage<CConfigScreenPage>(CConfigScene::PAGE_SCREEN);
    ASSERT_NE(page, nullptr);
    // The display layer offers every depth, whatever the desktop's own.
    for (int depth : {16, 24, 32}) EXPECT_TRUE(Game().IsBppSupported(depth)) << depth;
    EXPECT_EQ(States(page, {2, 3, 4}), (std::vector<int>{0, 0, 0}));

    Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_24), 2);
    // The stored setting alone would not prove a switch, so the platform is asked as well, both
    // for its changed flag and for its current depth.
    EXPECT_TRUE(platform::IsDisplayModeChanged());
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 24);
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 24);
    Press(page->GetButton(CConfigScreenPage::BUTTON_WINDOW), 2);
    EXPECT_FALSE(platform::IsDisplayModeChanged());
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 16);
    Press(page->GetButton(CConfigScreenPage::BUTTON_FULL_SCREEN), 2);
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 32) << "the best depth";
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 32);
    Press(page->GetButton(CConfigScreenPage::BUTTON_WINDOW), 2);
    EXPECT_FALSE(platform::IsDisplayModeChanged());
    EXPECT_EQ(platform::GetDisplayBitsPerPixel(), 16);
    EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 0);
    // The page was drawn in full screen and after it: the window shows it.
    Frame();
    // The page has lived through several mode changes by now, so a background colour at this point
    // shows that drawing still reaches the window.
    const DWORD shown = Screen(220, 131), colour = kPageBackgrounds[4].colour;
    for (int shift : {16, 8, 0})  // drawn at the desktop's 16 bits
        EXPECT_NEAR(static_cast<int>(shown >> shift & 0xFF), static_cast<int>(colour >> shift & 0xFF), 8) << shift;
}

// Whatever depth the desktop reports, the display layer offers every full-screen depth, and leaving
// full screen gives the desktop its own depth back (one process per case: the depth is read once).
class DesktopDepthsTest : public ConfigPageTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The temporary string lives until the end of the statement, and setenv copies its value.
        // The final 1 replaces a value that is already set.
        setenv("ZANTORIE_DESKTOP_BPP", std::to_string(GetParam()).c_str(), 1);
        ConfigPageTest::SetUp();
    }
    void TearDown() override
    {
        ConfigPageTest::TearDown();
        unsetenv("ZANTORIE_DESKTOP_BPP");
    }
};

TEST_P(DesktopDepthsTest, EveryFullScreenDepthIsOfferedAndTheWindowGetsTheDesktopsDepthBack)
{
    const int desktop = GetParam();
    ASSERT_EQ(platform::GetDisplayBitsPerPixel(), desktop);
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* page = OpenPage<CConfigScreenPage>(CConfigScene::PAGE_SCREEN);
    ASSERT_NE(page, nullptr);
    // The same states are expected for each desktop depth, including 15, which has no button of
    // its own.
    EXPECT_EQ(States(page, {0, 1, 2, 3, 4}), (std::vector<int>{0, 2, 0, 0, 0}));
    for (int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        // Depth buttons are consecutive and eight bits apart: 24 gives (24 - 16) / 8 = 1, the
        // button after the one for 16.
        Press(page->GetButton(CConfigScreenPage::BUTTON_DEPTH_16 + (depth - 16) / 8), 2);
        EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), depth);
        EXPECT_EQ(Game().GetFullScreenBpp(), depth);
        EXPECT_EQ(platform::GetDisplayBitsPerPixel(), depth);
        // Returning to the window after each depth makes every switch start from the desktop, and
        // checks that its own depth comes back whatever mode was left.
        Press(page->GetButton(CConfigScreenPage::BUTTON_WINDOW), 2);
        EXPECT_EQ(Setting(SETTING_DISPLAY_MODE), 0);
        EXPECT_FALSE(platform::IsDisplayModeChanged());
        EXPECT_EQ(platform::GetDisplayBitsPerPixel(), desktop);
    }
}

// The generator gives readable test names such as 16bpp. They must be unique and free of
// punctuation, which gtest does not accept in names.
INSTANTIATE_TEST_SUITE_P(Desktops, DesktopDepthsTest, testing::Values(15, 16, 24, 32),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bpp"; });

// ---- system and save-load pages ----

TEST_F(ConfigPageTest, QuitAnsweredNoKeepsThePageAndYesClosesTheGame)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigSystemPage>(CConfigScene::PAGE_SYSTEM);
    ASSERT_NE(page, nullptr);
    // Without the question's pictures the question answers no.
    Press(page->GetButton(CConfigSystemPage::BUTTON_QUIT));
    EXPECT_EQ(m_App.m_ForcedCloses, 0);
    EXPECT_EQ(page->GetState(), CConfigPage::STATE_OPEN);
    // The answer no must also hand the button back to the input group, or the second press below
    // would do nothing.
    EXPECT_TRUE(page->GetInputGroup()->IsEnabled(page->GetButton(CConfigSystemPage::BUTTON_QUIT)));
    // With the question switched off the same press goes straight to closing. The test application
    // counts the close, so the test can go on and check it.
    Setting(SETTING_ASK) = 0;
    Press(page->GetButton(CConfigSystemPage::BUTTON_QUIT));
    EXPECT_EQ(m_App.m_ForcedCloses, 1);
}

TEST_F(ConfigPageTest, ReturnToTitleEmptiesTheStackAndChangesToTheTitleMenu)
{
    // Without the question's pictures the question would answer no and the title would never be
    // reached, so it is switched off.
    Setting(SETTING_ASK) = 0;
    OpenScreen(GAMESCENE_CONFIG_IN_GAME);
    auto* page = OpenPage<CConfigSystemPage>(CConfigScene::PAGE_SYSTEM);
    ASSERT_NE(page, nullptr);
    Press(page->GetButton(CConfigSystemPage::BUTTON_TITLE), 6);
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
    // The transition is still running at this point although the title menu is already the current
    // scene.
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive());
}

TEST_F(ConfigPageTest, BackOnEveryPageLeavesTheWholeScreen)
{
    // The back button has a different number on each page. The sound page is not reached through
    // the button page class and has its own accessor, which -1 selects.
    const struct {
        int kind;
        int back;
    } cases[] = {{CConfigScene::PAGE_SYSTEM, 2}, {CConfigScene::PAGE_MOUSE, 4}, {CConfigScene::PAGE_TEXT, 8},
                 {CConfigScene::PAGE_SCREEN, 9}, {CConfigScene::PAGE_SAVE_LOAD, 2}, {CConfigScene::PAGE_SOUND, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
        CConfigPage* page = OpenPage<CConfigPage>(c.kind);
        ASSERT_NE(page, nullptr);
        CButton* back = c.back >= 0 ? dynamic_cast<CConfigButtonPage*>(page)->GetButton(c.back)
                                    : dynamic_cast<CConfigSoundPage*>(page)->GetBackButton();
        Press(back, 8);
        // The page's state is read before the frames run, while the screen still exists. Once the
        // slide is over Config() is null, so the page pointer is not used again.
        EXPECT_EQ(page->GetState(), CConfigPage::STATE_CLOSING);
        EXPECT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_OUT);
        Frames(30);
        EXPECT_EQ(Config(), nullptr);
    }
}

TEST_F(ConfigPageTest, TheSaveAndLoadButtonsAreOfferedWhereTheyCanBeUsed)
{
    // State 4 is a disabled button. Over the title there is no story to save but loading is still
    // possible, while a replay or a missing cfg.pak disables both.
    const struct {
        const char* name;
        int number;
        int replay;
        bool cfgPak;
        int save, load;
    } cases[] = {
        {"in the story", GAMESCENE_CONFIG_IN_GAME, 0, true, 0, 0},
        {"over the title", GAMESCENE_CONFIG_FROM_TITLE, 0, true, 4, 0},
        {"in a replay", GAMESCENE_CONFIG_IN_GAME, 1, true, 4, 4},
        {"without cfg.pak", GAMESCENE_CONFIG_IN_GAME, 0, false, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is put in place or removed for each case, and the replay flag below is written
        // each time too, so no case depends on what the one before it left behind.
        if (c.cfgPak) Put("cfg.pak", ""); else Remove("cfg.pak");
        ResetContentTests();
        // Written before the screen opens, so that the page finds the flag when it sets its
        // buttons.
        Game().GetLiveStore()->GetInt(CConfigScene::kReplayModeInt) = c.replay;
        OpenScreen(c.number);
        auto* page = OpenPage<CConfigSaveLoadPage>(CConfigScene::PAGE_SAVE_LOAD);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetButton(CConfigSaveLoadPage::BUTTON_SAVE)->GetState(), c.save);
        EXPECT_EQ(page->GetButton(CConfigSaveLoadPage::BUTTON_LOAD)->GetState(), c.load);
        const bool title = c.number == GAMESCENE_CONFIG_FROM_TITLE;
        EXPECT_EQ(page->GetSaveScreen(), title ? GAMESCENE_SAVE_FROM_TITLE : GAMESCENE_SAVE_IN_GAME);
        EXPECT_EQ(page->GetLoadScreen(), title ? GAMESCENE_LOAD_FROM_TITLE : GAMESCENE_LOAD_IN_GAME);
        // The pop is only requested here and needs a frame to take effect. It clears the screen
        // away so that the next case opens a new one with its own conditions.
        Manager()->RequestPop();
        Frame();
    }
}

TEST_F(ConfigPageTest, TheLoadButtonOpensTheLoadScreenOfTheTitle)
{
    OpenScreen(GAMESCENE_CONFIG_FROM_TITLE);
    auto* page = OpenPage<CConfigSaveLoadPage>(CConfigScene::PAGE_SAVE_LOAD);
    ASSERT_NE(page, nullptr);
    Press(page->GetButton(CConfigSaveLoadPage::BUTTON_LOAD));
    // The load screen appears only after the settings screen has had time to leave. It must be the
    // title's load screen and not the one used inside the story.
    Frames(40);
    EXPECT_EQ(Current(), GAMESCENE_LOAD_FROM_TITLE);
}

}  // namespace
