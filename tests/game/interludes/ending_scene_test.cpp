// The staff roll: the titles, then each credit fading in at its place, standing its time and fading
// out, a background cross-fading in after some of them, and the fade to black; missing pictures
// keep the time. Cancel skips the roll only once an ending has been left, and the jitter moves the
// backgrounds and the titles together.
#include "game/interludes/ending_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interlude_test_support.h"

namespace {

using interlude_test::Input;

// Frames of the titles: each of the three is revealed over 61 frames and stands 10 more; the
// credits start on the frame after.
constexpr int kTitleFrames = 3 * (61 + 10) + 1;

class EndingSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n = 0; n < CEndingScene::kCreditCount; ++n)
            if (n != 3)  // credit 3 is missing
                interlude_test::PutPicture(m_Folders, CEndingScene::CreditPicture(n), 40 + n, 20);
        for (int k = 0; k < 15; ++k)
            if (k != 5)  // so is background 5
                interlude_test::PutPicture(m_Folders, CEndingScene::BackgroundPicture(k), 64, 48);
        for (int i = 0; i < 3; ++i)
            interlude_test::PutPicture(m_Folders, CEndingScene::TitlePicture(i), 30, 30);
        interlude_test::PutPicture(m_Folders, CEndingScene::kTitlePlate, 50, 50);
    }
    CEndingScene& Enter()
    {
        m_Scene = std::make_unique<interlude_test::CDriven<CEndingScene>>(&m_Mode);
        m_Scene->GetRandom()->SetSeed(7);
        m_Scene->Enter();
        return *m_Scene;
    }
    void Frames(int count, Input input = {})
    {
        m_Scene->m_Input = input;
        for (int i = 0; i < count; ++i) m_Scene->Update();
    }
    int& Setting(int item) { return m_Mode.GetSettingsStore()->GetInt(item); }

    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
    std::unique_ptr<interlude_test::CDriven<CEndingScene>> m_Scene;
};

TEST_F(EndingSceneTest, EachCreditComesOnItsFrameAtItsPlaceAndTheRollEndsInBlack)
{
    // Credit n + 1 follows credit n after its 32-frame fade-in, its standing time, its 32-frame
    // fade-out, the 64-frame cross-fade of a background when one follows, and 10 frames between;
    // each hand-over from one of these to the next takes a frame.
    std::vector<int> expected(CEndingScene::kCreditCount);
    // Background 0 cross-fades in over 64 frames and stands 20 before the first credit.
    expected[0] = kTitleFrames + 1 + 64 + 1 + 20;
    for (int n = 0; n + 1 < CEndingScene::kCreditCount; ++n) {
        const CEndingScene::Credit& credit = CEndingScene::kCredits[static_cast<size_t>(n)];
        expected[static_cast<size_t>(n) + 1] = expected[static_cast<size_t>(n)] + 32 + 1 + credit.stands + 32 + 1 +
                                               (credit.background != CEndingScene::kNoBackground ? 64 : 0) + 11;
    }

    CEndingScene& scene = Enter();
    EXPECT_EQ(scene.GetPhase(), CEndingScene::PHASE_TITLES);
    std::vector<int> shown(CEndingScene::kCreditCount, -1);
    std::vector<int> backgrounds;
    int frame = 0;
    int credit = -1;
    int background = -1;
    while (m_Mode.m_SubScenes.empty() && frame < 20000) {
        ++frame;
        Frames(1);
        if (frame == kTitleFrames) {
            EXPECT_EQ(scene.GetPhase(), CEndingScene::PHASE_CREDITS);
            EXPECT_EQ(Setting(CEndingScene::kMusicHeardSetting), 1);
        }
        if (scene.GetCredit() != credit) {
            credit = scene.GetCredit();
            shown[static_cast<size_t>(credit)] = frame;
            const CEndingScene::Credit& place = CEndingScene::kCredits[static_cast<size_t>(credit)];
            if (credit != 3) {
                EXPECT_EQ(scene.GetCreditSprite()->GetPosition().x, place.at.x) << credit;
                EXPECT_EQ(scene.GetCreditSprite()->GetPosition().y, place.at.y) << credit;
                EXPECT_EQ(scene.GetCreditSprite()->GetSize().cx, 40 + credit);
            } else {
                EXPECT_EQ(scene.GetCreditSprite()->GetImage(), nullptr);
            }
        }
        if (scene.GetBackground() != background) {
            background = scene.GetBackground();
            backgrounds.push_back(background);
        }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(backgrounds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}))
        << "credit 24 is followed by no background";
    // Credit 24 fades out, then the cover darkens over 128 frames.
    EXPECT_EQ(frame, expected.back() + 32 + 1 + 350 + 32 + 1 + 127);
    EXPECT_EQ(scene.GetCover()->GetAlpha(), 256);
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
}

TEST_F(EndingSceneTest, CancelSkipsOnlyOnceAnEndingHasBeenLeft)
{
    Setting(CEndingScene::kSkipSetting) = 0;
    Enter();
    Frames(30, Input{{0, 0}, false, true});
    EXPECT_TRUE(m_Mode.m_SubScenes.empty()) << "the first ending cannot be skipped";
    m_Scene.reset();
    EXPECT_EQ(Setting(CEndingScene::kSkipSetting), 1) << "leaving it made endings skippable";

    Enter();
    Frames(5);
    EXPECT_TRUE(m_Mode.m_SubScenes.empty());
    Frames(1, Input{{0, 0}, false, true});
    EXPECT_EQ(m_Mode.m_SubScenes, std::vector<int>{GAMEMODE_SUB_FLOW});
    Frames(3, Input{{0, 0}, false, true});
    EXPECT_EQ(m_Mode.m_SubScenes.size(), 1u);
}

TEST_F(EndingSceneTest, TheJitterMovesTheBackgroundsAndTitlesByTheSameOffset)
{
    CEndingScene& scene = Enter();
    bool jolted = false;
    for (int frame = 1; frame < kTitleFrames; ++frame) {
        Frames(1);
        const POINT plate = scene.GetTitlePlate()->GetPosition();
        const POINT offset{plate.x - 252, plate.y - 152};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scene.GetTitle(i)->GetPosition().x, 376 + offset.x);
            EXPECT_EQ(scene.GetTitle(i)->GetPosition().y, 272 + offset.y);
        }
        EXPECT_GE(offset.x, -1);
        EXPECT_LE(offset.x, 1);
        EXPECT_GE(offset.y, -20);
        EXPECT_LE(offset.y, 9);
    }
    for (int frame = 0; frame < 2000; ++frame) {
        Frames(1);
        const POINT at = scene.GetCurrentLayer()->GetPosition();
        EXPECT_GE(at.y, -20);
        EXPECT_LE(at.y, 9);
        jolted = jolted || at.y != 0;
        if (scene.IsCrossFading() && scene.GetBackgroundLayer(0)->GetImage() != nullptr &&
            scene.GetBackgroundLayer(1)->GetImage() != nullptr) {
            EXPECT_EQ(scene.GetBackgroundLayer(0)->GetPosition().x, scene.GetBackgroundLayer(1)->GetPosition().x);
            EXPECT_EQ(scene.GetBackgroundLayer(0)->GetPosition().y, scene.GetBackgroundLayer(1)->GetPosition().y);
        }
    }
    EXPECT_TRUE(jolted);
}

}  // namespace
