// The title screen and the title menu: the pictures and buttons the content probes choose, the
// title's opening and its clicks, the menu's fades, submenus and actions, and the screens it opens,
// which come back to a working menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_scene_type.h"
#include "game/title/title_backdrop.h"
#include "game/title/title_scene.h"
#include "platform/user/input.h"
#include "title_test_support.h"

namespace {

using namespace title_test;

// The fallback has a non-zero top byte, which none of the 0x00RRGGBB test colours has, so a sprite
// without an image fails every comparison.
DWORD ImagePixel(CSprite* sprite)
{
    return sprite->GetImage() != nullptr ? sprite->GetImage()->GetPixel(2, 2) : 0xDEADBEEF;
}

// A colour copied onto black at opacity 76, channel by channel.
bool IsDarkened(DWORD shown, DWORD colour)
{
    for (int shift : {16, 8, 0}) {
        // A channel of 250 becomes 250 * 76 / 256 = 74, and 72 to 76 are accepted to allow for
        // rounding in the blend.
        const int want = static_cast<int>(colour >> shift & 0xFF) * 76 / 256;
        const int got = static_cast<int>(shown >> shift & 0xFF);
        if (got < want - 2 || got > want + 2) return false;
    }
    return true;
}

class TitleMenuTest : public TitleSideTest {
protected:
    // The base class comes first: it makes the window that Move sends its input to. An empty
    // cfg.pak is enough for the story to count as present.
    void SetUp() override
    {
        TitleSideTest::SetUp();
        PutPictures();
        Put("cfg.pak", "");
        Move(5, 5);  // away from every button
    }
    // Both look the scene up anew and give null when another type is current. A scene change
    // replaces the object, so a pointer from before the change must not be kept.
    CTitleScene* Title() { return Scene<CTitleScene>(); }
    CTitleMenuScene* Menu() { return Scene<CTitleMenuScene>(); }
    // The menu entered directly, its main buttons faded in and enabled.
    void OpenMenu()
    {
        // The request is only carried out by a following frame. Thirty frames cover that and the
        // fade of the main buttons, after which step 2 takes input.
        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frames(30);
        ASSERT_NE(Menu(), nullptr);
        ASSERT_EQ(Menu()->GetStep(), 2);
    }
    // Half a cell is added to the corner: a button at (274, 159) gives (354, 181). Buttons move
    // with the content and the submenu, so this is asked at the time of the click.
    POINT Centre(int button)
    {
        const POINT at = Menu()->GetButton(button)->GetPosition();
        return POINT{at.x + kCellWidth / 2, at.y + kCellHeight / 2};
    }
    // Points at the button, clicks it and waits for its release (the click buttons spring back
    // six frames after the press).
    void Press(int button)
    {
        // The pointer rests on the button for a frame before the press, so that it is hovered
        // first. Click needs the point as well, since its default is the middle of the screen. The
        // action may change the scene during these frames, and Menu() is then null.
        const POINT c = Centre(button);
        Move(c.x, c.y);
        Frame();
        Click(1, c.x, c.y);
        Frame();
        Frames(8);
    }
};

TEST_F(TitleMenuTest, TheContentProbesChooseTheTitlesLogoStripAndTheMenusButtons)
{
    struct Variant {
        const char* name;
        std::vector<const char*> files;
        DWORD logo, strip;
        bool reduced;
        POINT musicRoom;
        bool animeGallery;
    };
    // Buttons the reduced menu has no use for are parked far outside the screen.
    const POINT off{-5555, -5555};
    const Variant variants[] = {
        {"cfg.pak", {"cfg.pak"}, kTitleLogo, kTitleStrip, false, {329, 270}, false},
        {"nothing", {}, kTitleLogo, kTitleStrip, false, {329, 270}, false},
        {"cfg.pak, part pack", {"cfg.pak", "pt\\anm_part"}, kFullLogo, kAnimeStrip, false, {329, 326}, true},
        {"part pack", {"pt\\anm_part"}, kPartLogo, kNoCfgStrip, true, off, true},
        {"part and full pack", {"pt\\anm_part", "pt\\anm_full"}, kFullLogo, kNoCfgStrip, true, off, true},
        {"cfg.pak, full pack", {"cfg.pak", "pt\\anm_full"}, kFullLogo, kAnimeStrip, false, {329, 326}, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // All three files go first, so that no variant inherits one from the variant before.
        // Removing a file that does not exist is no error.
        for (const char* f : {"cfg.pak", "pt\\anm_part", "pt\\anm_full"}) Remove(f);
        for (const char* f : v.files) Put(f, "content");
        // The probes have to be reset after the files change and before the title is entered, or
        // the scenes could go by the answers of the previous variant.
        ResetContentTests();

        Manager()->RequestChange(GAMESCENE_TITLE);
        Frame();
        ASSERT_NE(Title(), nullptr);
        EXPECT_EQ(ImagePixel(Title()->GetLogo()), v.logo);
        EXPECT_EQ(ImagePixel(Title()->GetStrip()), v.strip);
        EXPECT_EQ(Title()->GetLogo()->GetPosition().x, 312);
        EXPECT_EQ(Title()->GetStrip()->GetPosition().y, 568);

        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frames(30);
        ASSERT_NE(Menu(), nullptr);
        // The menu darkens its own sprite images, so the colours are checked on the image as well
        // as on the screen.
        EXPECT_TRUE(IsDarkened(ImagePixel(Menu()->GetLogo()), v.logo));
        EXPECT_TRUE(IsDarkened(ImagePixel(Menu()->GetStrip()), v.strip));
        EXPECT_TRUE(IsDarkened(Screen(10, 580), v.strip)) << "the strip on the screen";
        EXPECT_EQ(Menu()->GetContent().IsReducedMenu(), v.reduced);
        CFadeClickButton* start = Menu()->GetButton(CTitleMenuScene::BUTTON_START);
        const POINT startAt = start->GetPosition();
        if (v.reduced) {
            // The start button is the anime gallery's picture; only settings and quit are beside it.
            EXPECT_EQ(startAt.x, 274);
            EXPECT_EQ(startAt.y, 159);
            EXPECT_EQ(ImagePixel(start->GetSprite()), ButtonColour(10));
            // The sample lies six pixels inside the button's corner, (274 + 6, 159 + 6). It shows
            // the pure colour only because the fade is over and the pointer is away.
            EXPECT_EQ(Screen(280, 165), ButtonColour(10));
            EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_SETTINGS)->GetPosition().y, 215);
            EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_QUIT)->GetPosition().y, 272);
            for (int b = 1; b <= 7; ++b) EXPECT_EQ(Menu()->GetButton(b)->GetPosition().x, off.x) << b;
        } else {
            EXPECT_EQ(startAt.x, 329);
            EXPECT_EQ(ImagePixel(start->GetSprite()), ButtonColour(0));
            EXPECT_EQ(Screen(335, 165), ButtonColour(0));
            EXPECT_EQ(Screen(335, 221), ButtonColour(3)) << "load";
            EXPECT_EQ(Screen(354, 278), ButtonColour(4)) << "extras";
            // With an anime gallery the music room gives up the row at 270 and moves down to 326.
            EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_MUSIC_ROOM)->GetPosition().y, v.musicRoom.y);
        }
        // This follows the animation packs alone, whether or not cfg.pak is there.
        EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_ANIME_GALLERY)->IsValid(), v.animeGallery);
        // In the reduced menu settings and quit move up to the rows at 215 and 272, so the sample
        // points move with them.
        EXPECT_EQ(Screen(336, v.reduced ? 230 : 340), ButtonColour(8)) << "settings";
        EXPECT_EQ(Screen(323, v.reduced ? 278 : 389), ButtonColour(9)) << "quit";
    }
}

TEST_F(TitleMenuTest, TheTitleFadesItsLogoInAndAClickCutsTheFadeShortThenOpensTheMenu)
{
    Manager()->RequestChange(GAMESCENE_TITLE);
    Frame();
    ASSERT_NE(Title(), nullptr);
    EXPECT_EQ(Game().GetTitleBackdrop()->GetLevel(), 256);
    EXPECT_FALSE(Game().GetTitleBackdrop()->IsPaused());
    EXPECT_EQ(Title()->GetPhase(), 1) << "no fade runs: the ten frames' wait begins at once";
    // One frame more than the wait, so that the step after it has begun too.
    Frames(CTitleScene::WaitFrames + 1);
    EXPECT_EQ(Title()->GetPhase(), 3);
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive());
    EXPECT_EQ(Title()->GetLogo()->GetAlpha(), 256) << "shown through the cross-fade";
    Frames(20);
    // The logo's own alpha is already full here, so only the screen can show that the transition
    // is still running.
    EXPECT_NE(Screen(320, 30), kTitleLogo) << "still fading in";
    // Press and release are both queued here and are seen by the next frame.
    Click();
    Frame();
    EXPECT_EQ(Title()->GetPhase(), 4);
    EXPECT_FALSE(Game().GetScreenTransition()->IsActive());
    EXPECT_EQ(Screen(320, 30), kTitleLogo) << "shown at once";
    EXPECT_EQ(Title()->GetPrompt()->GetAlpha(), 0) << "the click went to the fade, not to the menu";

    // The prompt blinks: up by 12 a frame, held, down, held.
    Frames(1 + 22);
    // 21 steps of 12 reach only 252; the 22nd would make 264 and is capped at 256.
    EXPECT_EQ(Title()->GetPrompt()->GetAlpha(), 256);
    Frames(60);
    EXPECT_EQ(Title()->GetPrompt()->GetAlpha(), 256);
    Frames(3);
    EXPECT_LT(Title()->GetPrompt()->GetAlpha(), 256);

    Click();
    Frame();
    // The click brings the prompt back to full from the middle of its way down.
    EXPECT_EQ(Title()->GetPrompt()->GetAlpha(), 256);
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive()) << "the rule transition";
    // The scene changes one frame after the click, while the transition has already been started.
    Frame();
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
    EXPECT_EQ(Game().GetTitleBackdrop()->GetLevel(), CTitleMenuScene::BackdropLevel);
}

TEST_F(TitleMenuTest, TheMainButtonsFadeInBeforeTheyTakeInputAndHoverPlaysItsPart)
{
    // OpenMenu is not used here, because it would run past the fade this test watches.
    Manager()->RequestChange(GAMESCENE_TITLE_MENU);
    Frame();
    ASSERT_NE(Menu(), nullptr);
    const POINT load = Centre(CTitleMenuScene::BUTTON_LOAD);
    Move(load.x, load.y);
    Frames(10);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_LOAD)->GetState(), CButton::kNormal) << "input waits for the fade";
    EXPECT_LT(Menu()->GetButton(CTitleMenuScene::BUTTON_LOAD)->GetAlpha(), 256);
    // The pointer has not moved since it was put on the button, so the hover has to come from its
    // resting place once input is let in.
    Frames(14);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_LOAD)->GetAlpha(), 256);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_LOAD)->GetState(), CButton::kHover);
    Frames(14);
    EXPECT_EQ(Screen(load.x, load.y), HoverColour(3)) << "the hover cell after its cross-fade";
    // These belong to the submenus and have to stay invisible while the main buttons fade in.
    for (int hidden : {1, 2, 5, 6, 7}) EXPECT_EQ(Menu()->GetButton(hidden)->GetAlpha(), 0) << hidden;
}

TEST_F(TitleMenuTest, StartBeginsTheFirstRouteUntilTheStoryWasOnceFinished)
{
    OpenMenu();
    // GetInt returns a reference, so this writes into the store. The leftover 9 shows that start
    // really clears it.
    Game().GetLiveStore()->GetInt(5) = 9;
    Press(CTitleMenuScene::BUTTON_START);
    EXPECT_EQ(Current(), GAMESCENE_JUMP_START);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(5), 0) << "the live store starts empty";

    // Integer 0 of the global store marks the story as finished once; start then opens the route
    // submenu instead of a route.
    Game().GetGlobalStore()->GetInt(0) = 1;
    OpenMenu();
    Press(CTitleMenuScene::BUTTON_START);
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
    EXPECT_EQ(Menu()->GetMenuState(), CTitleMenuScene::MENU_ROUTE);
    // The submenu fades in before it takes input; step 3 is a submenu at rest, as step 2 is the
    // main menu.
    Frames(25);
    EXPECT_EQ(Menu()->GetStep(), 3);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_SECOND_ROUTE)->GetPosition().y, 215);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_START)->GetAlpha(), 0);
    // Mouse button 2 goes back from a submenu to the main buttons.
    Click(2);
    Frame();
    EXPECT_EQ(Menu()->GetMenuState(), CTitleMenuScene::MENU_MAIN);
    Frames(25);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_START)->GetAlpha(), 256);
    EXPECT_EQ(Menu()->GetButton(CTitleMenuScene::BUTTON_SECOND_ROUTE)->GetAlpha(), 0);

    Press(CTitleMenuScene::BUTTON_START);
    Frames(25);
    Press(CTitleMenuScene::BUTTON_SECOND_ROUTE);
    EXPECT_EQ(Current(), GAMESCENE_JUMP_START);
    // The second route enters the same scene as the first and is told apart by this integer in the
    // live store.
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CTitleMenuScene::SecondRouteLiveInt), 1);
}

TEST_F(TitleMenuTest, ScreensOpenedFromTheMenuComeBackToAWorkingMenu)
{
    OpenMenu();
    // Load opens the load screen; cancel there comes back to a working menu.
    Press(CTitleMenuScene::BUTTON_LOAD);
    Frames(30);
    EXPECT_EQ(Current(), GAMESCENE_LOAD_FROM_TITLE);
    // KeyFrame runs the frame of the press only. The frames after it deliver the release as well
    // as the way back to the menu.
    KeyFrame(VK_ESCAPE);
    Frames(30);
    ASSERT_EQ(Current(), GAMESCENE_TITLE_MENU);
    EXPECT_FALSE(Game().GetScreenTransition()->IsActive());

    Press(CTitleMenuScene::BUTTON_EXTRAS);
    EXPECT_EQ(Menu()->GetMenuState(), CTitleMenuScene::MENU_EXTRAS);
    Frames(25);
    EXPECT_EQ(Menu()->GetStep(), 3);
    const int rows[] = {156, 215, 270};
    for (int k = 0; k < 3; ++k) {
        // The sum relies on the three buttons having consecutive numbers. Without an animation
        // pack they fill the rows with no gap.
        const POINT at = Menu()->GetButton(CTitleMenuScene::BUTTON_CG_GALLERY + k)->GetPosition();
        EXPECT_EQ(at.x, 334);
        EXPECT_EQ(at.y, rows[k]);
    }
    EXPECT_FALSE(Menu()->GetButton(CTitleMenuScene::BUTTON_ANIME_GALLERY)->IsValid());
    // Escape changes the menu state within its own frame, but the main buttons still have to fade
    // in, which is why the loop below starts with a wait.
    KeyFrame(VK_ESCAPE);
    EXPECT_EQ(Menu()->GetMenuState(), CTitleMenuScene::MENU_MAIN);
    // The CG and replay galleries open from the extras menu; cancel there comes back to the menu.
    const struct {
        int button;
        int scene;
    } galleries[] = {{CTitleMenuScene::BUTTON_CG_GALLERY, GAMESCENE_GALLERY_CG},
                     {CTitleMenuScene::BUTTON_REPLAY_GALLERY, GAMESCENE_GALLERY_REPLAY}};
    for (const auto& g : galleries) {
        Frames(25);
        Press(CTitleMenuScene::BUTTON_EXTRAS);
        // The extras buttons ignore clicks until their fade is over.
        Frames(25);
        Press(g.button);
        Frames(25);
        EXPECT_EQ(Current(), g.scene);
        KeyFrame(VK_ESCAPE);
        Frames(30);
        ASSERT_EQ(Current(), GAMESCENE_TITLE_MENU) << g.scene;
    }
}

TEST_F(TitleMenuTest, WithoutCfgPakStartOpensTheAnimeGallery)
{
    Remove("cfg.pak");
    // The fixture has already put cfg.pak in place, so the probes are reset after its removal and
    // before the menu is entered.
    ResetContentTests();
    OpenMenu();
    Press(CTitleMenuScene::BUTTON_START);
    Frames(25);
    EXPECT_EQ(Current(), GAMESCENE_GALLERY_ANIME) << "no story, no route menu";
    EXPECT_EQ(Game().GetLiveStore()->GetInt(0), 0);
}

TEST_F(TitleMenuTest, WithAnAnimationPackTheExtrasMenuHasTheAnimeGalleryInItsThirdRow)
{
    Put("pt\\anm_part", "content");
    ResetContentTests();
    OpenMenu();
    Press(CTitleMenuScene::BUTTON_EXTRAS);
    // A hovered button would show its hover cell, and the loop below expects the normal colour in
    // every row.
    Move(5, 5);  // off the anime gallery's row, where the pointer clicked extras
    Frames(25);
    ASSERT_EQ(Menu()->GetStep(), 3);
    const struct {
        int button;
        POINT at;
    } places[] = {{CTitleMenuScene::BUTTON_CG_GALLERY, {334, 156}},
                  {CTitleMenuScene::BUTTON_REPLAY_GALLERY, {334, 215}},
                  {CTitleMenuScene::BUTTON_ANIME_GALLERY, {334, 270}},
                  {CTitleMenuScene::BUTTON_MUSIC_ROOM, {334, 326}}};
    for (const auto& p : places) {
        const POINT at = Menu()->GetButton(p.button)->GetPosition();
        EXPECT_EQ(at.x, p.at.x) << p.button;
        EXPECT_EQ(at.y, p.at.y) << p.button;
        EXPECT_EQ(Menu()->GetButton(p.button)->GetAlpha(), 256) << p.button;
        // The button number serves as the picture number here, so the two numberings have to
        // agree.
        EXPECT_EQ(Screen(p.at.x + 6, p.at.y + 6), ButtonColour(p.button)) << p.button;
    }
    Press(CTitleMenuScene::BUTTON_ANIME_GALLERY);
    Frames(2);
    EXPECT_EQ(Current(), GAMESCENE_GALLERY_ANIME);
}

TEST_F(TitleMenuTest, QuitWithoutTheQuestionClosesTheGame)
{
    // With the question switched off, the click on quit leads straight to the close.
    Game().GetSetting(SETTING_ASK) = 0;
    OpenMenu();
    Press(CTitleMenuScene::BUTTON_QUIT);
    // The recording application only counts the forced close, so the test can run on and see that
    // ten more frames do not ask for it again.
    EXPECT_EQ(m_App.m_ForcedCloses, 1);
    Frames(10);
    EXPECT_EQ(m_App.m_ForcedCloses, 1);
}

TEST_F(TitleMenuTest, AMissingButtonPictureLeavesTheOthersWorking)
{
    // This is the load button's picture. It has to go before OpenMenu, since the menu loads its
    // pictures on entry.
    Remove("obj\\c_002_003.bmp");
    OpenMenu();
    // OpenMenu has reached step 2 all the same: a button without a picture does not hold up the
    // fade of the others.
    EXPECT_FALSE(Menu()->GetButton(CTitleMenuScene::BUTTON_LOAD)->IsValid());
    Press(CTitleMenuScene::BUTTON_EXTRAS);
    EXPECT_EQ(Menu()->GetMenuState(), CTitleMenuScene::MENU_EXTRAS);
}

}  // namespace
