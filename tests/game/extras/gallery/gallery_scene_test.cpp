// The gallery screen with its CG, replay and anime viewers, driven through the main loop's frame
// with injected input over pictures and lists written by the test.
#include "game/extras/gallery/gallery_scene.h"

#include "adv/scene_manager.h"
#include "gallery_fixture.h"

namespace {

using gallery_test::GalleryTest;
using gallery_test::kPictureColour;
using gallery_test::PercentColour;
using gallery_test::Rgb;
using mode_test::Script;

// Red rises by 4 and green falls by 3 with each id, so neighbouring ids differ: id 1 gives (44,
// 247, 90) and id 2 gives (48, 244, 90). Red repeats after 50 ids, far more than a test here uses.
DWORD Colour(int id) { return Rgb(40 + id * 4 % 200, 250 - id * 3 % 200, 90); }

// Tests write their pictures, lists and flow chart and set the seen flags first, then open the
// gallery, and from there act through injected input and frames. Checks read both the viewers'
// state and the pixels they produced.
class GallerySceneTest : public GalleryTest {
protected:
    // Pictures of ids 1 to n, each thumbnail of its own colour.
    void PutPictures(int n) const
    {
        // Both line colours are the same, so a sampled pixel identifies the picture whichever line
        // it falls on.
        for (int id = 1; id <= n; ++id) PutPicture(CgPicture(id), Colour(id), Colour(id));
    }
    // Null when no gallery is current, which is why tests assert the result before using it.
    CCgView* Cg() { return Gallery() != nullptr ? Gallery()->GetCgView() : nullptr; }
    // The image of cell n of the page the grid shows.
    static CSurface* CellImage(CGalleryView* view, int n)
    {
        // Showing a page moves the grid to another panel, so the current one is asked for on each
        // call instead of being remembered.
        CGalleryGrid* grid = view->GetGrid();
        return grid->GetCell(grid->GetCurrentPanel(), n)->GetImage();
    }
    static DWORD ThumbnailColour(CGalleryView* view, int n) { return CellImage(view, n)->GetPixel(20, 30); }
    // The decide click on a point as one frame of its own, without the frames after it.
    void PressAt(POINT at)
    {
        // The move gets a frame of its own so the pointer already rests on the point when the
        // button goes down. Press and release then share one frame, and the caller sees the state
        // right after it, such as the first step of a fade.
        Move(at.x, at.y);
        Frame();
        music_test::MusicRoomTest::Button(true, at.x, at.y);
        music_test::MusicRoomTest::Button(false, at.x, at.y);
        Frame();
    }
    // A flow chart with replay points of category 0 for the items, each playing its scenario and
    // ending the replay; a scenario start after each end, as in the story, holds the flow there.
    void PutReplayFlow(const std::vector<std::pair<int, std::string>>& points) const
    {
        // Three commands make up a point, each naming the next id: the first carries category 0
        // and the item, the second the scenario, the third ends the replay. Two points take ids 2
        // to 4 and 5 to 7, and the holding scenario gets id 8.
        std::vector<mode_test::Command> commands;
        std::uint32_t id = 2;
        for (const auto& [item, scenario] : points) {
            commands.push_back({36, id, id + 1, {}, {0, item}});
            commands.push_back({30, id + 1, id + 2, {scenario}});
            commands.push_back({37, id + 2, id + 3});
            id += 3;
        }
        commands.push_back({30, id, 0, {"scr\\hold.txt"}});
        Put("cfg\\flow\\0.txt", Script(2, commands));
    }
    // A scenario with nothing to show: it ends at once.
    void PutEmptyScenario(const std::string& name) const { Put(name, Script(0, {})); }
    // Frames until the given scene is current again after another one was; false on a time-out.
    bool WaitForReturnTo(int scene, bool& passedGameMode)
    {
        // The wanted scene may still be current when the wait begins, so its presence counts only
        // once the game mode has been seen. Without the flag the first frame could already report
        // a return. On a time-out the flag still tells whether the replay started.
        passedGameMode = false;
        for (int i = 0; i < 600; ++i) {
            Frame();
            if (Current() == GAMESCENE_GAME_MODE) passedGameMode = true;
            if (passedGameMode && Current() == scene) return true;
        }
        return false;
    }
};

TEST_F(GallerySceneTest, SeenEntriesShowTheirCountsAndUnseenOnesAMosaicThatTakesNoPointer)
{
    PutPictures(6);
    // Entry 0 seen; entry 1 unseen; entry 2 of three rows of which the second is seen.
    PutCgList(0, {{1}, {2}, {3, 4, 5}});
    // Id 4 is the second row of entry 2, so this shows that one seen row unlocks an entry even
    // when its first row is unseen.
    See({1, 4});
    Open(GAMESCENE_GALLERY_CG);
    CCgView* view = Cg();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Gallery()->StartsInCgView());
    EXPECT_EQ(Gallery()->GetButton(CGalleryScene::MODE_CG)->GetState(), CButton::kPressed);
    CGalleryGrid* grid = view->GetGrid();
    EXPECT_FALSE(grid->IsSliding());
    CGalleryCell* cells[3] = {grid->GetCell(grid->GetCurrentPanel(), 0), grid->GetCell(grid->GetCurrentPanel(), 1),
                              grid->GetCell(grid->GetCurrentPanel(), 2)};
    EXPECT_FALSE(cells[0]->IsLocked());
    EXPECT_TRUE(cells[1]->IsLocked());
    EXPECT_FALSE(cells[2]->IsLocked());
    // The third cell shows its seen row's picture, and 01 of 03.
    EXPECT_EQ(ThumbnailColour(view, 2), Colour(4));
    // Places 0 and 1 are the tens and units of the first count, 3 and 4 those of the second, so
    // the units suffice to tell 1 from 3.
    const POINT units = CGalleryCell::kCountPlaces[1], total = CGalleryCell::kCountPlaces[4];
    EXPECT_EQ(CellImage(view, 2)->GetPixel(units.x + 2, units.y + 2), gallery_test::DigitColour(1));
    EXPECT_EQ(CellImage(view, 2)->GetPixel(total.x + 2, total.y + 2), gallery_test::DigitColour(3));
    // The locked cell's point lies off the screen.
    const std::vector<POINT>& points = view->GetSelector()->GetCells();
    // A locked cell keeps its slot in the list, so point n still belongs to cell n. Its x of 1000
    // lies beyond the 800 pixels a row of cells covers.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 1000);
    // The point is the thumbnail's corner: column 2 of 160 pixels plus 8, and the first row's y of
    // 64 plus 18.
    EXPECT_EQ(points[2].x, 2 * 160 + 8);
    EXPECT_EQ(points[2].y, 82);
    // A click on the locked cell opens nothing.
    PressAt(CellPoint(1));
    EXPECT_EQ(view->GetState(), CCgView::kGrid);
    EXPECT_FALSE(Gallery()->IsPictureOpen());
    // Two of the five rows are seen: 40 percent, no hundreds digit.
    EXPECT_EQ(view->GetPercent(), 40);
    EXPECT_FALSE(view->GetPercentSprite(0)->IsValid());
    Frames(2);
    EXPECT_EQ(Screen(156 + 2, 563 + 2), PercentColour(4));
    EXPECT_EQ(Screen(166 + 2, 563 + 2), PercentColour(0));
}

TEST_F(GallerySceneTest, ThePercentShowsOnlyTheDigitsItNeeds)
{
    PutPictures(14);
    // Category 0: one of fourteen rows, 7 percent; category 1: every row seen, 100 percent.
    PutCgList(0, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}});
    // Both categories list id 1, so the single seen flag set below serves the two of them.
    PutCgList(1, {{1}});
    See({1});
    Open(GAMESCENE_GALLERY_CG);
    CCgView* view = Cg();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPercent(), 7);
    // Leading zeros are left out: 100 / 14 gives 7, so the hundreds and tens have no sprite, while
    // the units keep their place at x 166.
    EXPECT_FALSE(view->GetPercentSprite(0)->IsValid());
    EXPECT_FALSE(view->GetPercentSprite(1)->IsValid());
    ASSERT_TRUE(view->GetPercentSprite(2)->IsValid());
    EXPECT_EQ(view->GetPercentSprite(2)->GetPosition().x, 166);
    EXPECT_EQ(Screen(166 + 2, 563 + 2), PercentColour(7));

    ClickButton(CGalleryScene::TAB_0 + 1);
    EXPECT_EQ(Gallery()->GetCategory(), 1);
    EXPECT_EQ(view->GetPercent(), 100);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view->GetPercentSprite(i)->IsValid()) << i;
    Frames(2);
    // The zeros are drawn here because a higher digit stands before them, at steps of 10 pixels
    // from x 146.
    EXPECT_EQ(Screen(146 + 2, 563 + 2), PercentColour(1));
    EXPECT_EQ(Screen(156 + 2, 563 + 2), PercentColour(0));
    EXPECT_EQ(Screen(166 + 2, 563 + 2), PercentColour(0));
}

TEST_F(GallerySceneTest, FifteenEntriesMakeOnePageAndSixteenTwo)
{
    PutPictures(16);
    std::vector<std::vector<int>> fifteen, sixteen;
    for (int id = 1; id <= 16; ++id) {
        // The lists differ by one entry on either side of a full page, three rows of five cells.
        if (id <= 15) fifteen.push_back({id});
        sixteen.push_back({id});
    }
    PutCgList(0, fifteen);
    PutCgList(1, sixteen);
    // All ids are seen, since a locked cell would show a mosaic instead of the colour checked
    // below.
    for (int id = 1; id <= 16; ++id) See({id});
    Open(GAMESCENE_GALLERY_CG);
    CInputGroup* group = Gallery()->GetInputGroup();
    CButton* page1 = Gallery()->GetButton(CGalleryScene::PAGE_0 + 1);
    EXPECT_TRUE(group->IsEnabled(Gallery()->GetButton(CGalleryScene::PAGE_0)));
    EXPECT_FALSE(group->IsEnabled(page1));

    ClickButton(CGalleryScene::TAB_0 + 1);
    // Longer than the 48 frames of a slide, so the grid is at rest before the page buttons are
    // used.
    Frames(60);
    EXPECT_TRUE(group->IsEnabled(page1));
    EXPECT_FALSE(group->IsEnabled(Gallery()->GetButton(CGalleryScene::PAGE_0 + 2)));
    // Pages 3 to 5 have no picture: never shown, never under the pointer.
    EXPECT_FALSE(Gallery()->GetButton(CGalleryScene::PAGE_0 + 3)->IsValid());
    ClickButton(CGalleryScene::PAGE_0 + 1);
    EXPECT_EQ(Gallery()->GetPage(), 1);
    EXPECT_EQ(page1->GetState(), CButton::kPressed);
    Frames(50);
    // The sixteenth entry is the first cell of page 1, and the only one.
    EXPECT_EQ(ThumbnailColour(Cg(), 0), Colour(16));
    // The selector holds points for the shown page only: 16 entries less the 15 of page 0 leave
    // one.
    EXPECT_EQ(Cg()->GetSelector()->GetCells().size(), 1u);
}

TEST_F(GallerySceneTest, APictureOpensStepsWithATenFrameFadeAndOneCancelClosesItTheNextTheGallery)
{
    PutPictures(3);
    // Replaces picture 3 with an 800 by 600 one of a single colour, so that the step to it can be
    // told from picture 1 at the middle of the screen.
    Picture(CgPicture(3), 800, {Rgb(200, 30, 200)}, 600);
    PutCgList(0, {{1, 2, 3}});
    // Row 2 stays unseen, so the opened entry must pass over it and list pictures 1 and 3 only.
    See({1, 3});
    Open(GAMESCENE_GALLERY_CG);
    CCgView* view = Cg();
    PressAt(CellPoint(0));
    ASSERT_EQ(view->GetState(), CCgView::kPicture);
    EXPECT_TRUE(Gallery()->IsPictureOpen());
    EXPECT_EQ(view->GetPictureList(), (std::vector<std::string>{CgPicture(1), CgPicture(3)}));
    EXPECT_EQ(view->GetPictureIndex(), 0);
    // The same transition object serves the opening and the steps. Its progress runs to 1024, so
    // after one frame it stands near 51 for a fade of 20 frames and near 102 for one of 10.
    CScreenTransition* fade = Game().GetScreenTransition();
    EXPECT_TRUE(fade->IsActive());
    EXPECT_NEAR(fade->GetProgress(), 1024 / 20, 2) << "opening fades over 20 frames";
    Frames(25);
    EXPECT_EQ(Screen(400, 300), kPictureColour);
    // The gallery's buttons take no pointer while the picture is open.
    EXPECT_FALSE(Gallery()->GetInputGroup()->IsEnabled(Gallery()->GetButton(CGalleryScene::BACK)));

    PressAt(POINT{400, 300});
    EXPECT_EQ(view->GetPictureIndex(), 1);
    EXPECT_NEAR(fade->GetProgress(), 1024 / 10, 2) << "a step cross-fades over 10 frames";
    // The press already ran the first of the ten frames, so nine more must end the fade exactly.
    Frames(9);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(Screen(400, 300), Rgb(200, 30, 200));
    PressAt(POINT{400, 300});
    EXPECT_EQ(view->GetPictureIndex(), 0) << "the list wraps";

    // Lets the ten-frame fade of the last step run out, so the cancel meets a picture at rest.
    Frames(12);
    Cancel();
    EXPECT_EQ(view->GetState(), CCgView::kGrid);
    EXPECT_FALSE(Gallery()->IsPictureOpen());
    EXPECT_TRUE(Gallery()->GetInputGroup()->IsEnabled(Gallery()->GetButton(CGalleryScene::BACK)));
    // Gives the gallery time to react, which would reveal a cancel taken by both the picture and
    // the gallery.
    Frames(25);
    EXPECT_EQ(Current(), GAMESCENE_GALLERY_CG) << "the first cancel only closes the picture";
    Cancel();
    Frames(3);
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
}

TEST_F(GallerySceneTest, AMissingListGivesAnEmptyCategoryWithOnePageAndNoPercent)
{
    PutPictures(1);
    PutCgList(0, {{1}});
    See({1});
    Open(GAMESCENE_GALLERY_CG);
    // No list was written for category 4, so this tab leads to a file that does not exist.
    ClickButton(CGalleryScene::TAB_0 + 4);
    Frames(60);
    CCgView* view = Cg();
    EXPECT_EQ(view->GetEntryCount(4), 0);
    EXPECT_TRUE(Gallery()->GetInputGroup()->IsEnabled(Gallery()->GetButton(CGalleryScene::PAGE_0)));
    EXPECT_FALSE(Gallery()->GetInputGroup()->IsEnabled(Gallery()->GetButton(CGalleryScene::PAGE_0 + 1)));
    EXPECT_EQ(view->GetPercent(), 0);
    // Zero percent still shows one digit, the 0 in the units place.
    EXPECT_TRUE(view->GetPercentSprite(2)->IsValid());
    EXPECT_FALSE(view->GetGrid()->IsSliding());
    // An empty category brings in a page with nothing on it, which ends the slide as empty, not as
    // shown.
    EXPECT_EQ(view->GetGrid()->GetPage(view->GetGrid()->GetCurrentPanel())->GetState(), CGalleryPage::kEmpty);
}

TEST_F(GallerySceneTest, AReplayPickSetsTheTargetAndComesBackToTheGalleryAtItsEnd)
{
    PutPictures(3);
    Put("cfg\\playview1.txt", "0 ev\\c001.bmp 5\r\n1 ev\\c002.bmp 6\r\n2 ev\\c003.bmp 7\r\n");
    // The list's ids 0 to 2 point to items 5 to 7, and the chart has points for 5 and 7 alone: the
    // scene of item 6 stays locked. The scenario of item 7 is deliberately not written.
    PutReplayFlow({{5, "scr\\r.txt"}, {7, "scr\\missing.txt"}});
    PutEmptyScenario("scr\\r.txt");
    PutEmptyScenario("scr\\hold.txt");
    // The seen flags go by the id of the list line, not by its target item.
    Game().GetSetting(SETTING_REPLAY_SEEN + 0) = 1;
    Game().GetSetting(SETTING_REPLAY_SEEN + 2) = 1;
    Open(GAMESCENE_GALLERY_REPLAY);
    CGalleryScene* gallery = Gallery();
    ASSERT_NE(gallery->GetPlayView(), nullptr);
    EXPECT_EQ(gallery->GetButton(CGalleryScene::MODE_REPLAY)->GetState(), CButton::kPressed);
    EXPECT_EQ(gallery->GetPlayView()->GetPercent(), 2 * 100 / 3);

    // The locked scene takes no pick.
    PressAt(CellPoint(1));
    EXPECT_EQ(Current(), GAMESCENE_GALLERY_REPLAY);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(story_cells::kReplayMode), 0);

    // A leftover value planted in the live store, so that the check after the pick can tell an
    // emptied store from an untouched one.
    Game().GetLiveStore()->GetInt(7) = 99;
    PressAt(CellPoint(0));
    EXPECT_EQ(Game().GetSetting(story_cells::kReplayTargetCategory), 0);
    EXPECT_EQ(Game().GetSetting(story_cells::kReplayTargetItem), 5);
    // The mode flag lives in the very store that the pick empties, so it has to be 1 after the
    // emptying, while the target is kept in the settings.
    EXPECT_EQ(Game().GetLiveStore()->GetInt(story_cells::kReplayMode), 1);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(7), 0) << "the live store starts empty";
    EXPECT_FALSE(gallery->GetPlayView()->GetSelector()->IsSelected());
    bool played = false;
    ASSERT_TRUE(WaitForReturnTo(GAMESCENE_GALLERY_REPLAY, played));
    EXPECT_TRUE(played);
    // Comparing the pointers proves that the scene object itself survived, not merely that a
    // gallery is current again.
    EXPECT_EQ(Gallery(), gallery) << "the gallery was kept while the replay played";
    EXPECT_EQ(Game().GetLiveStore()->GetInt(story_cells::kReplayMode), 0);

    // A replay whose scenario is missing comes back all the same.
    Frames(40);
    // Besides the missing scenario, this second pick shows that the selector works again after a
    // return.
    PressAt(CellPoint(2));
    EXPECT_EQ(Game().GetSetting(story_cells::kReplayTargetItem), 7);
    ASSERT_TRUE(WaitForReturnTo(GAMESCENE_GALLERY_REPLAY, played));
    EXPECT_EQ(Gallery(), gallery);
}

TEST_F(GallerySceneTest, AReplayWithoutAReplayPointInTheFlowChartsLeavesTheGalleryWhereItIs)
{
    PutPictures(1);
    Put("cfg\\playview1.txt", "0 ev\\c001.bmp 8\r\n");
    PutReplayFlow({{5, "scr\\r.txt"}});
    // The scene is unlocked, so the missing replay point for item 8 is the only thing that can
    // stop the pick.
    Game().GetSetting(SETTING_REPLAY_SEEN + 0) = 1;
    Open(GAMESCENE_GALLERY_REPLAY);
    PressAt(CellPoint(0));
    Frames(30);
    EXPECT_EQ(Current(), GAMESCENE_GALLERY_REPLAY);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(story_cells::kReplayMode), 0);
    EXPECT_FALSE(Gallery()->GetPlayView()->GetSelector()->IsSelected()) << "the pick is taken back";
}

TEST_F(GallerySceneTest, TheAnimeFlagLastsFromAPickUntilTheAnimeViewGoes)
{
    PutPictures(1);
    // No seen flag is set for this scene, yet its cell must be open.
    Put("pt\\animeview1.txt", "0 ev\\c001.bmp 5\r\n");
    PutReplayFlow({{5, "scr\\r.txt"}});
    PutEmptyScenario("scr\\r.txt");
    PutEmptyScenario("scr\\hold.txt");
    Open(GAMESCENE_GALLERY_ANIME);
    CGalleryScene* gallery = Gallery();
    ASSERT_NE(gallery->GetAnimeView(), nullptr);
    EXPECT_EQ(gallery->GetButton(CGalleryScene::MODE_ANIME)->GetState(), CButton::kPressed);
    // Nothing is locked in the anime view, whatever the settings say.
    EXPECT_FALSE(gallery->GetAnimeView()->GetGrid()->GetCell(gallery->GetAnimeView()->GetGrid()->GetCurrentPanel(), 0)->IsLocked());
    EXPECT_FALSE(Game().IsAnimeReplay());
    PressAt(CellPoint(0));
    EXPECT_TRUE(Game().IsAnimeReplay());
    bool played = false;
    ASSERT_TRUE(WaitForReturnTo(GAMESCENE_GALLERY_ANIME, played));
    EXPECT_TRUE(Game().IsAnimeReplay()) << "coming back keeps it";

    Frames(40);
    ClickButton(CGalleryScene::MODE_CG);
    // During the change of mode both viewers exist: the CG view is already there while the anime
    // view slides out. Only once that one is gone, within the 60 frames below, does the mode
    // become idle and the flag drop.
    EXPECT_EQ(gallery->GetMode(), CGalleryScene::MODE_TO_CG);
    EXPECT_NE(gallery->GetCgView(), nullptr);
    Frames(60);
    EXPECT_EQ(gallery->GetAnimeView(), nullptr);
    EXPECT_EQ(gallery->GetMode(), CGalleryScene::MODE_IDLE);
    EXPECT_FALSE(Game().IsAnimeReplay());
}

TEST_F(GallerySceneTest, TheHelpCaptionFollowsThePointerOverTheModeButtons)
{
    Open(GAMESCENE_GALLERY_CG);
    const auto centre = [&](int index) {
        CButton* button = Gallery()->GetButton(index);
        const POINT at = button->GetPosition();
        // The button's position is its top left corner, so the offset moves the pointer inside.
        return POINT{at.x + 24, at.y + 20};
    };
    Move(centre(CGalleryScene::MODE_CG).x, centre(CGalleryScene::MODE_CG).y);
    Frames(8);
    EXPECT_EQ(Gallery()->GetHelpIndex(), CGalleryScene::HELP_CG);
    EXPECT_GE(Gallery()->GetHelpSprite(0)->GetAlpha(), 255);
    Move(centre(CGalleryScene::MODE_ANIME).x, centre(CGalleryScene::MODE_ANIME).y);
    // Three frames stop in the middle of the cross-fade, where the new caption has begun to appear
    // and the old one is no longer full. The eight after them finish it.
    Frames(3);
    EXPECT_EQ(Gallery()->GetHelpIndex(), CGalleryScene::HELP_ANIME);
    EXPECT_GT(Gallery()->GetHelpSprite(3)->GetAlpha(), 0);
    EXPECT_LT(Gallery()->GetHelpSprite(0)->GetAlpha(), 255);
    Frames(8);
    EXPECT_LE(Gallery()->GetHelpSprite(0)->GetAlpha(), 0);
}

}  // namespace
