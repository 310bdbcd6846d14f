// The interludes as the flow chart meets them: an offered choice waits for the player, one without
// any choice goes on with the first, and the counter counts every time it is passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "adv/scene_manager.h"
#include "game/flow/adv_command_kind.h"
#include "game/interludes/choice_scene.h"
#include "interlude_test_support.h"

namespace {

using mode_test::Script;

class InterludeFlowTest : public ::testing::Test {
protected:
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) m_Mode.Update();
    }
    CSaveStore& Live() { return *m_Mode.GetLiveStore(); }
    int Current() { return m_Mode.GetSubSceneManager()->GetCurrentType(); }

    game_test::GameFolders m_Folders;
    mode_test::CRecordingGameMode m_Mode;
};

TEST_F(InterludeFlowTest, AChoiceWithoutChoicesGoesOnWithTheFirstAndAnOfferedOneWaits)
{
    m_Folders.PutData("scr\\a.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2}}));
    m_Folders.PutData("cfg\\flow\\0.txt",
                      Script(2, {{.kind = ADV_CMD_SELECT, .id = 2, .next = 3},
                                 {.kind = ADV_CMD_SELECT, .id = 3, .next = 4, .strings = {"obj\\x.bmp", "obj\\y.bmp"}},
                                 {.kind = ADV_CMD_SCRIPT_PLAY, .id = 4, .strings = {"scr\\a.txt"}}}));
    Live().GetInt(story_cells::kChosenIndex) = 9;
    m_Mode.Enter();
    Frames(6);
    EXPECT_EQ(Live().GetInt(story_cells::kChosenIndex), 0) << "the empty choice went on with the first";
    EXPECT_EQ(Live().GetInt(story_cells::kChoiceCommand), 3) << "the flow reached the offered choice";
    Frames(60);
    EXPECT_EQ(Current(), GAMEMODE_SUB_CHOICE) << "an offered choice waits for the player";
    EXPECT_TRUE(m_Mode.m_Loads.empty());
}

TEST_F(InterludeFlowTest, TheCounterCountsEachTimeTheFlowPassesIt)
{
    m_Folders.PutData("cfg\\flow\\0.txt", Script(2, {{.kind = ADV_CMD_COUNTER, .id = 2, .next = 3},
                                                     {.kind = ADV_CMD_COUNTER, .id = 3, .next = 4},
                                                     {.kind = ADV_CMD_SCRIPT_PLAY, .id = 4, .strings = {"scr\\a.txt"}}}));
    m_Folders.PutData("scr\\a.txt", Script(2, {{.kind = ADV_CMD_TEXT, .id = 2}}));
    m_Mode.Enter();
    Live().GetInt(61) = 4;
    // The story ends after the scenario and clears the live store: watch the count on the way.
    int counted = 0;
    for (int frame = 0; frame < 2000 && m_Mode.m_Loads.empty(); ++frame) {
        Frames(1);
        counted = std::max(counted, Live().GetInt(61));
    }
    EXPECT_EQ(counted, 6);
    EXPECT_EQ(std::count(m_Mode.m_SubScenes.begin(), m_Mode.m_SubScenes.end(), GAMEMODE_SUB_COUNTER), 2);
    ASSERT_FALSE(m_Mode.m_Loads.empty());
    EXPECT_EQ(m_Mode.m_Loads.front().first, "scr\\a.txt");
}

}  // namespace
