// The choice screen: the frame unfolds from its centre before anything can be chosen, a click on a
// place stores its index and records the choice, a replay offers only what was chosen before, and
// a count from a damaged save never reaches past the four places or leaves the story waiting.
#include "game/interludes/choice_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game_main.h"
#include "game/store/choice_history.h"
#include "interlude_test_support.h"

namespace {

using interlude_test::Input;

// Supplies the test's own history through the virtual getter, so that the test can fill and
// inspect the same object the scene uses. The pointer is borrowed: the history has to outlive the
// scene.
class CDrivenChoice : public interlude_test::CDriven<CChoiceScene> {
public:
    CDrivenChoice(CGameModeScene* owner, CChoiceHistory* history) : CDriven(owner), m_History(history) {}

protected:
    CChoiceHistory* _GetChoiceHistory() override { return m_History; }

private:
    CChoiceHistory* m_History;
};

constexpr int kKey = 70;
const std::vector<std::string> kThree = {"obj\\c_a.bmp", "obj\\c_b.bmp", "obj\\c_c.bmp"};

// A test first fills the live store with Offer, then builds the scene with Enter, which takes the
// count and the pictures from that store, and then runs it with Frames. The mode and the history
// last for the whole test, so a test that enters several scenes carries recorded hand-overs and
// choices from one to the next unless it clears them.
class ChoiceSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        interlude_test::PutPicture(m_Folders, "obj\\h_004_000.bmp", 480, 40);
        interlude_test::PutPicture(m_Folders, "obj\\h_004_001.bmp", 480, 40);
        // The three frame pictures differ in height alone, so 120, 150 or 180 tells which one the
        // scene picked.
        interlude_test::PutPicture(m_Folders, "obj\\h_000_001.bmp", 200, 120);
        interlude_test::PutPicture(m_Folders, "obj\\h_000_002.bmp", 200, 150);
        interlude_test::PutPicture(m_Folders, "obj\\h_000_003.bmp", 200, 180);
        // The choice pictures grow by 10 pixels in width, so a sprite's width identifies its
        // choice.
        interlude_test::PutPicture(m_Folders, "obj\\c_a.bmp", 100, 30);
        interlude_test::PutPicture(m_Folders, "obj\\c_b.bmp", 110, 30);
        interlude_test::PutPicture(m_Folders, "obj\\c_c.bmp", 120, 30);
        interlude_test::PutPicture(m_Folders, "obj\\c_d.bmp", 130, 30);
        m_History = std::make_unique<CChoiceHistory>("save\\read\\selection.sav");
        // 9 is no valid place (they run from 0 to 3), so a stored choice of 0 can be told from a
        // cell nobody wrote.
        Live().GetInt(story_cells::kChosenIndex) = 9;
    }
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    // The default count of -100 stands for "as many as there are names"; other values, such as -3,
    // go into the store as they are. Names go into consecutive string cells from kChoiceText, and
    // cells beyond the given names keep their earlier text.
    void Offer(const std::vector<std::string>& names, int count = -100)
    {
        for (size_t i = 0; i < names.size(); ++i)
            Live().GetString(story_cells::kChoiceText + static_cast<int>(i)) = names[i];
        Live().GetInt(story_cells::kChoiceCount) = count == -100 ? static_cast<int>(names.size()) : count;
        Live().GetInt(story_cells::kChoiceCommand) = kKey;
    }
    // The new scene is built before the assignment destroys the old one, and a reference returned
    // by an earlier call is dangling from then on.
    CDrivenChoice& Enter()
    {
        m_Scene = std::make_unique<CDrivenChoice>(&m_Mode, m_History.get());
        m_Scene->Enter();
        return *m_Scene;
    }
    // The same input is given to all the frames of the call, so a click here is repeated every
    // frame, not pressed once. A call without input clears the previous one.
    void Frames(int count, Input input = {})
    {
        m_Scene->m_Input = input;
        for (int i = 0; i < count; ++i) m_Scene->Update();
    }
    // Aims 10 pixels below the top of a place; places are 38 pixels apart, so place 2 is aimed at
    // kCellTop + 86.
    static Input ClickOn(int place) { return Input{POINT{300, CChoiceScene::kCellTop + 38 * place + 10}, true}; }
    // The frame has unfolded after 16 frames; the pointer is handed over from the 17th.
    void Unfold() { Frames(CUnfoldSprite::kSteps); }

    // Members are destroyed in reverse order, so the scene goes before the history and mode it
    // points to, and the folders go last, after the history has written its file.
    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
    std::unique_ptr<CChoiceHistory> m_History;
    std::unique_ptr<CDrivenChoice> m_Scene;
};

TEST_F(ChoiceSceneTest, TheFrameUnfoldsFromItsCentreAndClicksMeanwhileChooseNothing)
{
    Offer({kThree[0], kThree[1]});
    CDrivenChoice& scene = Enter();
    CUnfoldSprite* frame = scene.GetFrame();
    ASSERT_EQ(frame->GetSize().cx, 200);
    ASSERT_EQ(frame->GetSize().cy, 120);
    EXPECT_TRUE(frame->IsAppearing());
    EXPECT_TRUE(scene.IsCompositeShown());
    EXPECT_EQ(frame->GetEffectAlpha(), 0) << "frame 0";

    Frames(8, ClickOn(0));
    const RECT half = frame->GetLocalRect();
    // After 8 of 16 frames the alpha is 256 * 8 / 16 = 128.
    EXPECT_EQ(frame->GetEffectAlpha(), 128) << "frame 8";
    // Wide early, tall late: three quarters of the width but only half the height have unfolded.
    EXPECT_EQ(half.left, 25);
    EXPECT_EQ(half.right, 175);
    // The visible height is 75 - 45 = 30 of 120, a quarter, centred on 60; the width is 175 - 25 =
    // 150 of 200, centred on 100.
    EXPECT_EQ(half.top, 45);
    EXPECT_EQ(half.bottom, 75);
    EXPECT_TRUE(frame->IsAppearing());

    Frames(8, ClickOn(0));
    const RECT whole = frame->GetLocalRect();
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, 200);
    EXPECT_EQ(whole.bottom, 120);
    EXPECT_EQ(frame->GetEffectAlpha(), 256) << "frame 16";
    EXPECT_FALSE(frame->IsAppearing());
    EXPECT_FALSE(scene.GetSelector()->IsSelected()) << "sixteen clicks while unfolding chose nothing";
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 9);
    EXPECT_TRUE(m_Mode.m_SubScenes.empty());
    EXPECT_EQ(scene.GetChoice(0)->GetAlpha(), 0) << "the choices are in the composite while it unfolds";

    // In the 17th frame the separate sprites replace the composite, and the click given in that
    // same frame is already accepted.
    Frames(1, ClickOn(0));
    EXPECT_FALSE(scene.IsCompositeShown());
    EXPECT_EQ(scene.GetChoice(0)->GetAlpha(), 256);
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 0);
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
}

TEST_F(ChoiceSceneTest, AClickStoresTheIndexRecordsTheChoiceAndHandsBackOnce)
{
    // The history is shared by the three passes, which is why it holds place + 1 entries at the
    // end of each.
    for (int place = 0; place < 3; ++place) {
        SCOPED_TRACE(place);
        m_Mode.m_SubScenes.clear();
        Offer(kThree);
        CDrivenChoice& scene = Enter();
        EXPECT_EQ(scene.GetChoiceCount(), 3);
        EXPECT_EQ(scene.GetChoice(place)->GetSize().cx, 100 + 10 * place);
        // The picture starts at 149, two pixels above its clickable cell, which starts at 151 for
        // place 0.
        EXPECT_EQ(scene.GetChoice(place)->GetPosition().y, 149 + 38 * place);
        Unfold();
        // The click lasts three frames; the two after the choice must add neither a second
        // hand-over nor another history entry.
        Frames(3, ClickOn(place));
        EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), place);
        EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW}) << "the confirmation runs once";
        EXPECT_TRUE(m_History->Contains(kKey, kThree[static_cast<size_t>(place)]));
        EXPECT_EQ(m_History->GetEntries().size(), static_cast<size_t>(place + 1));
    }
}

TEST_F(ChoiceSceneTest, AReplayOffersOnlyTheChoicesTakenBeforeEachInItsOwnPlace)
{
    m_History->Add(kKey, kThree[1]);
    m_History->Add(kKey, kThree[2]);
    // A choice counts as taken by id and text together, so the same text under another id must not
    // make place 0 available.
    m_History->Add(kKey + 1, kThree[0]);  // taken at another choice point
    Live().GetInt(story_cells::kReplayMode) = 1;
    Offer(kThree);
    CDrivenChoice& scene = Enter();
    EXPECT_EQ(scene.GetChoice(0)->GetImage(), nullptr);
    EXPECT_NE(scene.GetChoice(1)->GetImage(), nullptr);
    EXPECT_NE(scene.GetChoice(2)->GetImage(), nullptr);
    const std::vector<POINT>& cells = scene.GetSelector()->GetCells();
    // The list still has three cells: the unavailable one is moved out of reach instead of
    // removed, so the later places keep their indices.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].x, CChoiceScene::kNowhere);
    EXPECT_EQ(cells[0].y, CChoiceScene::kNowhere);
    EXPECT_EQ(cells[2].y, 151 + 76);

    Unfold();
    Frames(2, ClickOn(0));
    EXPECT_FALSE(scene.GetSelector()->IsSelected()) << "the place of a choice never taken offers nothing";
    Frames(1, ClickOn(2));
    // The stored index is 2, the place in the full list, although this is the second of the two
    // choices on offer.
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 2);
}

TEST_F(ChoiceSceneTest, AChoiceWithoutItsPictureKeepsAnEmptyPlaceThatCanBeChosen)
{
    // A picture that fails to load differs from a choice withheld in a replay: both have no image,
    // but this one keeps its cell. The history stores the name, so it can be recorded without a
    // picture.
    Offer({"obj\\missing.bmp", kThree[1]});
    CDrivenChoice& scene = Enter();
    EXPECT_EQ(scene.GetChoice(0)->GetImage(), nullptr);
    Unfold();
    Frames(1, ClickOn(0));
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 0);
    EXPECT_TRUE(m_History->Contains(kKey, "obj\\missing.bmp"));
}

TEST_F(ChoiceSceneTest, TheCountFromTheStoreIsHeldToTheFourPlacesAndNoneGoesOnAtOnce)
{
    struct Case {
        int stored;
        int count;
        int frameHeight;  // 0: no frame, the story goes on
    };
    // One or two choices use the 120 frame, three the 150 and four the 180. Counts of 5 and 1000
    // are cut to 4, and -3 is treated as 0.
    for (const Case& c : {Case{1, 1, 120}, Case{2, 2, 120}, Case{3, 3, 150}, Case{4, 4, 180}, Case{5, 4, 180},
                          Case{1000, 4, 180}, Case{0, 0, 0}, Case{-3, 0, 0}}) {
        SCOPED_TRACE(c.stored);
        m_Mode.m_SubScenes.clear();
        Live().GetInt(story_cells::kChosenIndex) = 9;
        Offer({kThree[0], kThree[1], kThree[2], "obj\\c_d.bmp"}, c.stored);
        CDrivenChoice& scene = Enter();
        EXPECT_EQ(scene.GetChoiceCount(), c.count);
        if (c.frameHeight == 0) {
            // With no choices, Enter itself stores index 0 and hands back, before a single Update
            // has run.
            EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 0);
            EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
            // Later frames, even with clicks, must not hand back a second time.
            Frames(3, ClickOn(0));
            EXPECT_EQ(m_Mode.m_SubScenes.size(), 1u);
            continue;
        }
        EXPECT_EQ(scene.GetFrame()->GetSize().cy, c.frameHeight);
        EXPECT_EQ(scene.GetSelector()->GetCells().size(), static_cast<size_t>(c.count));
        EXPECT_TRUE(m_Mode.m_SubScenes.empty());
    }
}

TEST_F(ChoiceSceneTest, AHiddenWindowLeavesTheChoicesAndAClickShowsItAndChooses)
{
    // With this setting at 0, the right click below hides the text window.
    m_Mode.GetSettingsStore()->GetInt(SETTING_RIGHT_CLICK) = 0;
    Offer(kThree);
    CDrivenChoice& scene = Enter();
    IDrawable* panel = m_Mode.GetTextWindowPanel();
    EXPECT_EQ(Live().GetInt(CChoiceScene::kWindowShownCell), 1);
    Unfold();
    Frames(1, Input{{0, 0}, false, true});
    EXPECT_TRUE(scene.IsWindowHidden());
    EXPECT_TRUE(scene.GetRenderList()->IsHidden(panel));
    EXPECT_FALSE(scene.GetRenderList()->IsHidden(scene.GetChoice(1)));

    Frames(1, ClickOn(1));
    EXPECT_FALSE(scene.IsWindowHidden()) << "the click shows the window again";
    EXPECT_FALSE(scene.GetRenderList()->IsHidden(panel));
    EXPECT_TRUE(m_Mode.m_SubScenes.empty()) << "the confirmation follows on the next frame";
    // This frame has no input, so the choice confirmed here must have been kept from the click
    // before it.
    Frames(1);
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 1);
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
}

TEST_F(ChoiceSceneTest, WhileTheBacklogIsOpenAClickClosesItInsteadOfChoosing)
{
    Offer(kThree);
    CDrivenChoice& scene = Enter();
    Unfold();
    m_Mode.GetBacklog()->AddEntry("", "an earlier line", "", 0, 0);
    m_Mode.GetBacklog()->Open(0);
    // If the backlog were not open, the next click would simply choose place 0 and the checks
    // after it would mean nothing, so the test stops here.
    ASSERT_TRUE(m_Mode.GetBacklog()->IsShown());
    Frames(1, ClickOn(0));
    EXPECT_FALSE(scene.GetSelector()->IsSelected());
    EXPECT_FALSE(m_Mode.GetBacklog()->IsShown());
    Frames(1, ClickOn(0));
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 0);
}

TEST_F(ChoiceSceneTest, TheFactoryMakesAChoiceSceneForNumberTwo)
{
    CGameModeSceneFactory factory(&m_Mode);
    CScene* scene = factory.Create(GAMEMODE_SUB_CHOICE);
    EXPECT_NE(dynamic_cast<CChoiceScene*>(scene), nullptr);
    // The scene goes back through the factory that made it, not through delete.
    factory.Release(scene);
}

}  // namespace
