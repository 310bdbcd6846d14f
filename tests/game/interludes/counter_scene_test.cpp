// The episode counter: it counts one more episode and shows it as two digits, fades them in over
// 40 frames without heeding the player, holds them for 300 frames unless a click or the story's
// skipping cuts the hold short, fades to black over 30 and hands back to the flow chart; counts from a damaged save never
// index past the digit pictures.
#include "game/interludes/counter_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interlude_test_support.h"

namespace {

using interlude_test::Input;

// Enter puts a count in the live store and starts a scene, and Frames advances it. The mode is
// shared by the scenes of one test, so loops that check hand-overs clear the recorded list first.
class CounterSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Digit d is 20 + d pixels wide, so that the sizes tell which picture each place shows.
        for (int digit = 0; digit <= 9; ++digit)
            interlude_test::PutPicture(m_Folders, CCounterScene::DigitPicture(digit), 20 + digit, 40);
        // 60 lies outside the digit widths of 20 to 29, so the suffix cannot be mistaken for a
        // digit.
        interlude_test::PutPicture(m_Folders, CCounterScene::kSuffix, 60, 40);
    }
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    // The count has to be stored before the scene is entered, because entering already raises it.
    // A second call destroys the previous scene and with it the target of earlier references.
    interlude_test::CDriven<CCounterScene>& Enter(int counter)
    {
        Live().GetInt(CCounterScene::kCounterCell) = counter;
        m_Scene = std::make_unique<interlude_test::CDriven<CCounterScene>>(&m_Mode);
        m_Scene->Enter();
        return *m_Scene;
    }
    void Frames(int count, Input input = {})
    {
        m_Scene->m_Input = input;
        for (int i = 0; i < count; ++i) m_Scene->Update();
    }
    // -1 marks a sprite without a picture, which no real width can equal.
    static int Width(CSprite* sprite) { return sprite->GetImage() != nullptr ? sprite->GetSize().cx : -1; }

    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
    std::unique_ptr<interlude_test::CDriven<CCounterScene>> m_Scene;
};

TEST_F(CounterSceneTest, TheCountGoesUpByOneAndShowsAsTwoDigits)
{
    struct Case {
        int stored;
        int shown;
        int tens;  // -1: no tens digit
        int units;
    };
    // A stored 41 becomes 42, shown with widths 24 and 22. From 100 on the tens place stays empty,
    // since 123 would ask for tens picture 12, while the units still show 3. Negative counts come
    // out as 1.
    for (const Case& c : {Case{6, 7, 0, 7}, Case{0, 1, 0, 1}, Case{9, 10, 1, 0}, Case{41, 42, 4, 2},
                          Case{98, 99, 9, 9}, Case{99, 100, -1, 0}, Case{122, 123, -1, 3},
                          Case{-5, 1, 0, 1}, Case{-2147483647, 1, 0, 1}}) {
        SCOPED_TRACE(c.stored);
        CCounterScene& scene = Enter(c.stored);
        // The raised value is written back to the store, so a damaged -5 is replaced by 1 there
        // too.
        EXPECT_EQ(Live().GetInt(CCounterScene::kCounterCell), c.shown);
        EXPECT_EQ(scene.GetShownValue(), c.shown);
        EXPECT_EQ(Width(scene.GetTensDigit()), c.tens < 0 ? -1 : 20 + c.tens);
        EXPECT_EQ(Width(scene.GetUnitsDigit()), 20 + c.units);
        EXPECT_EQ(Width(scene.GetSuffix()), 60);
        EXPECT_EQ(scene.GetUnitsDigit()->GetPosition().x, CCounterScene::kUnitsLeft);
        EXPECT_EQ(scene.GetSuffix()->GetPosition().x, CCounterScene::kSuffixLeft);
        EXPECT_EQ(scene.GetUnitsDigit()->GetAlpha(), 0);
    }
}

TEST_F(CounterSceneTest, TheDigitsFadeInHoldThreeHundredFramesAndFadeToBlack)
{
    CCounterScene& scene = Enter(6);
    Frames(20);
    EXPECT_EQ(scene.GetStep(), 1);
    // Halfway through the 40 frames the alpha is 256 * 20 / 40 = 128.
    EXPECT_EQ(scene.GetUnitsDigit()->GetAlpha(), 128);
    Frames(20);
    EXPECT_EQ(scene.GetStep(), 2);
    EXPECT_EQ(scene.GetTensDigit()->GetAlpha(), 256);
    Frames(299);
    EXPECT_EQ(scene.GetStep(), 3);
    Frames(1);
    EXPECT_EQ(scene.GetStep(), 4) << "the digits stood for 300 frames";
    Frames(1);
    EXPECT_EQ(scene.GetStep(), 5);
    EXPECT_TRUE(scene.GetRenderList()->Contains(scene.GetCover()));
    Frames(29);
    EXPECT_TRUE(m_Mode.m_SubScenes.empty());
    // Integer division gives 247 here, so the cover is not yet opaque one frame before the
    // hand-over.
    EXPECT_EQ(scene.GetCover()->GetAlpha(), 256 * 29 / 30);
    Frames(1);
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
    Frames(5);
    EXPECT_EQ(m_Mode.m_SubScenes.size(), 1u) << "it hands back once";
    // The sum is 376: one for each frame run, including the 5 after the hand-over.
    EXPECT_EQ(scene.GetRippleRadius(), 40 + 300 + 1 + 30 + 5) << "the ripple grows every frame";
}

TEST_F(CounterSceneTest, AClickInTheFadeInIsIgnoredAndInTheHoldCutsItShort)
{
    // The three ways to cut the hold short are a left click, a right click and the story's
    // skipping; each runs through the same checks.
    Input skipping;
    skipping.skipping = true;
    for (const Input& press : {Input{{400, 300}, true, false}, Input{{400, 300}, false, true}, skipping}) {
        m_Mode.m_SubScenes.clear();
        CCounterScene& scene = Enter(6);
        Frames(39, press);
        EXPECT_EQ(scene.GetStep(), 1) << "pressed through the fade-in";
        EXPECT_LT(scene.GetUnitsDigit()->GetAlpha(), 256);
        // The last frame of the fade-in runs without input, so the press does not carry over into
        // the hold.
        Frames(1);
        EXPECT_EQ(scene.GetStep(), 2);
        Frames(10);
        EXPECT_EQ(scene.GetStep(), 3);
        Frames(1, press);
        // One frame is enough to reach step 5, whereas a hold that runs out shows step 4 for a
        // frame first.
        EXPECT_EQ(scene.GetStep(), 5) << "the fade-out starts at once";
        // The suffix stays opaque, as the cover does the darkening.
        EXPECT_EQ(scene.GetSuffix()->GetAlpha(), 256);
        Frames(30);
        EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
    }
}

}  // namespace
