// The boot road: the first logo, the second logo and the title, frame by frame, with and without
// input (a decide or cancel press cuts the holds short, a press during a fade-in does nothing), and
// with the logos missing (the screen stays black for the same time).
#include <gtest/gtest.h>

#include <string>

#include "game/game_scene_type.h"
#include "game/title/boot_scenes.h"
#include "game/title/title_backdrop.h"
#include "game/title/title_scene.h"
#include "platform/user/input.h"
#include "title_test_support.h"

namespace {

using namespace title_test;

// The first logo's frames, each of its phases one update: set the fade, 40 fading, 290 held, set
// the fade-out, 30 fading, 20 black, the pop request.
constexpr int kFirstLogoFrames = 1 + 40 + 290 + 1 + 30 + 20 + 1;
// After the update that ends its hold early (and sets up the fade-out): 30 fading, 20 black, the pop.
constexpr int kFirstLogoAfterHold = 30 + 20 + 1;
// The second logo: its 40-frame cross-fade in, one update to see it ended, 190 held, the
// cross-fade out started in the update after the hold (40 frames), one update to see it ended.
constexpr int kSecondLogoFrames = 40 + 1 + 190 + 40 + 1;
// After the update that ends its hold early (and starts the cross-fade out): 39 more frames of it,
// one update to see it ended.
constexpr int kSecondLogoAfterHold = 39 + 1;

class BootRoadTest : public TitleSideTest {
protected:
    // Starts the game as its loop does and records on which frame each scene first is current.
    void Boot() { Manager()->RequestChange(GAMESCENE_BOOT); }

    // A logo's pop makes the dispatcher current for the one frame in which it asks for the next.
    void ThroughDispatcher(int next)
    {
        ASSERT_EQ(Current(), GAMESCENE_BOOT);
        Frame();
        ASSERT_EQ(Current(), next);
    }

    // The frames still to run that end with the scene current.
    int FramesIn(int number, int limit = 2000)
    {
        int frames = 0;
        while (frames < limit) {
            Frame();
            if (Current() != number) break;
            ++frames;
        }
        return frames;
    }
};

TEST_F(BootRoadTest, WithoutInputTheLogosTakeTheirFullTimeThenTheTitleFadesIn)
{
    PutPictures();
    Boot();
    Frame();
    ASSERT_EQ(Current(), GAMESCENE_FIRST_LOGO) << "the dispatcher push-keeps the first logo at once";
    EXPECT_EQ(Screen(400, 300), 0u) << "it starts black";
    Frames(100);
    EXPECT_EQ(Screen(400, 300), kFirstLogo) << "held at full strength";
    EXPECT_EQ(1 + 100 + FramesIn(GAMESCENE_FIRST_LOGO), kFirstLogoFrames);
    ThroughDispatcher(GAMESCENE_SECOND_LOGO);
    Frames(100);
    EXPECT_EQ(Screen(400, 300), kSecondLogo);
    EXPECT_EQ(1 + 100 + FramesIn(GAMESCENE_SECOND_LOGO), kSecondLogoFrames);
    ThroughDispatcher(GAMESCENE_TITLE);
    EXPECT_LT(Screen(400, 300), 0x080808u) << "the second logo ends on black; the cross-fade has begun";
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive()) << "the title comes in through a cross-fade";
    Frames(CBootScene::TitleFadeFrames);
    EXPECT_FALSE(Game().GetScreenTransition()->IsActive());
    // The backdrop at full brightness, moving from its frame 0 to frame 1 (both of red 30); no logo yet.
    EXPECT_EQ(Game().GetTitleBackdrop()->GetPhase(), 1);
    EXPECT_EQ(Screen(400, 300) >> 16, 30u);
    EXPECT_EQ(Screen(320, 30), Screen(400, 300));
}

TEST_F(BootRoadTest, EveryDecideOrCancelInputCutsTheHoldsShortButNotTheFadeIns)
{
    struct Input {
        const char* name;
        int button;  // 0: the key
        int key;
    };
    const Input inputs[] = {
        {"left click", 1, 0}, {"right click", 2, 0}, {"space", 0, VK_SPACE}, {"esc", 0, VK_ESCAPE}, {"enter", 0, VK_RETURN},
    };
    PutPictures();
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        // The input arrives for one frame; a key goes up in the next.
        auto press = [&] {
            if (input.button != 0) {
                Click(input.button);
                Frame();
            } else {
                platform::test::InjectKey(Window(), input.key, true);
                Frame();
                platform::test::InjectKey(Window(), input.key, false);
            }
        };
        Boot();
        Frame();
        ASSERT_EQ(Current(), GAMESCENE_FIRST_LOGO);
        Frames(9);
        press();  // frame 11, during the fade-in: nothing
        EXPECT_EQ(Scene<CFirstLogoScene>()->GetPhase(), 1);
        Frames(88);
        press();  // frame 100, in the hold: the fade-out starts at once
        EXPECT_EQ(Scene<CFirstLogoScene>()->GetPhase(), 4);
        EXPECT_EQ(FramesIn(GAMESCENE_FIRST_LOGO), kFirstLogoAfterHold);
        ThroughDispatcher(GAMESCENE_SECOND_LOGO);
        Frames(9);
        press();  // during its cross-fade in: nothing
        EXPECT_EQ(Scene<CSecondLogoScene>()->GetPhase(), 0);
        Frames(60);
        press();  // in the hold: the cross-fade out starts at once
        EXPECT_EQ(Scene<CSecondLogoScene>()->GetPhase(), 4);
        EXPECT_EQ(FramesIn(GAMESCENE_SECOND_LOGO), kSecondLogoAfterHold);
        ThroughDispatcher(GAMESCENE_TITLE);
    }
}

TEST_F(BootRoadTest, TheEndOfTheStoryLeadsThroughBothLogosAgain)
{
    PutPictures();
    Manager()->RequestChange(GAMESCENE_TITLE);
    Frame();
    Manager()->RequestChange(GAMESCENE_JUMP_BACK);
    EXPECT_GT(FramesUntil(GAMESCENE_FIRST_LOGO, 100), 0);
    EXPECT_GT(FramesUntil(GAMESCENE_SECOND_LOGO), 0);
    EXPECT_GT(FramesUntil(GAMESCENE_TITLE), 0);
}

TEST_F(BootRoadTest, MissingLogosLeaveTheScreenBlackForTheSameTime)
{
    PutPictures();
    Remove("obj\\a_000_000.bmp");
    Remove("obj\\b_000_000.bmp");
    Boot();
    Frame();
    ASSERT_EQ(Current(), GAMESCENE_FIRST_LOGO);
    Frames(100);
    EXPECT_EQ(Screen(400, 300), 0u);
    EXPECT_EQ(1 + 100 + FramesIn(GAMESCENE_FIRST_LOGO), kFirstLogoFrames);
    ThroughDispatcher(GAMESCENE_SECOND_LOGO);
    Frames(100);
    EXPECT_EQ(Screen(400, 300), 0u);
    EXPECT_EQ(1 + 100 + FramesIn(GAMESCENE_SECOND_LOGO), kSecondLogoFrames);
    ThroughDispatcher(GAMESCENE_TITLE);
}

}  // namespace
