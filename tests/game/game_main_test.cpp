// The game main object as the window and the input reach it.
#include "game/game_main.h"

#include <gtest/gtest.h>

#include <vector>

#include "adv/scene_manager.h"
#include "game/mode/game_mode_scene.h"
#include "game_test_support.h"
#include "platform/imm/imm.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "runtime/app_manager.h"

namespace {

using game_test::GameFixture;
using testing_support::PumpMessages;

class GameMainTest : public GameFixture {};

TEST_F(GameMainTest, AKeyPressClosesTheInputMethodAndGoesOnAlongTheListeners)
{
    // Making the object is enough to hook it to the window; the injected key further down reaches
    // it without any registration here.
    CGameMain game;
    HIMC context = ImmGetContext(Window());
    ASSERT_NE(context, nullptr);
    // Opened first, since a context that was already closed would make the later check for closed
    // pass without proving anything.
    ImmSetOpenStatus(context, TRUE);
    EXPECT_EQ(game.OnMessage(Window(), WM_KEYUP, 'A', 0), 0);
    EXPECT_TRUE(ImmGetOpenStatus(context)) << "only a key press closes it";
    EXPECT_EQ(game.OnMessage(Window(), WM_KEYDOWN, 'A', 0), 0);
    EXPECT_FALSE(ImmGetOpenStatus(context));
    // Through the window: the main object listens to it.
    ImmSetOpenStatus(context, TRUE);
    // The same effect by the real route: the injected key is queued for the window and reaches
    // OnMessage only once the messages are pumped.
    platform::test::InjectKey(Window(), 'B', true);
    PumpMessages();
    EXPECT_FALSE(ImmGetOpenStatus(context));
    // Each ImmGetContext needs its ImmReleaseContext on the same window.
    ImmReleaseContext(Window(), context);
}

TEST_F(GameMainTest, SpaceAndTheLeftButtonDecideEscAndTheRightButtonCancel)
{
    CGameMain game;
    // One frame of input. The messages are pumped first so that the injected input has arrived
    // before the keyboard and the mouse work out their state for the frame.
    auto frame = [&] {
        PumpMessages();
        game.GetKeyboard()->Update();
        game.GetMouse()->Update();
    };
    platform::test::InjectKey(Window(), VK_SPACE, true);
    frame();
    // The frame of the press counts as pressed and as held at once; in the frame of the release
    // held is already false.
    EXPECT_TRUE(game.IsDecidePressed());
    EXPECT_TRUE(game.IsDecideHeld());
    EXPECT_FALSE(game.IsCancelPressed());
    platform::test::InjectKey(Window(), VK_SPACE, false);
    frame();
    EXPECT_TRUE(game.IsDecideReleased());
    EXPECT_FALSE(game.IsDecideHeld());

    platform::test::InjectKey(Window(), VK_ESCAPE, true);
    frame();
    EXPECT_TRUE(game.IsCancelPressed());
    EXPECT_FALSE(game.IsDecidePressed());
    platform::test::InjectKey(Window(), VK_ESCAPE, false);
    // This frame uses up the release of Esc, so the cancel seen next can only come from the mouse.
    frame();

    // InjectButton counts from 1 for the left button and 2 for the right, unlike the fake mouse of
    // the input test, which starts at 0.
    platform::test::InjectButton(Window(), 2, true, 100, 100);
    frame();
    EXPECT_TRUE(game.IsCancelPressed());
    // Two changes within one frame: the right button goes up while the left goes down, and cancel
    // released and decide pressed must both be reported.
    platform::test::InjectButton(Window(), 2, false, 100, 100);
    platform::test::InjectButton(Window(), 1, true, 100, 100);
    frame();
    EXPECT_TRUE(game.IsCancelReleased());
    EXPECT_TRUE(game.IsDecidePressed());
}

TEST_F(GameMainTest, TheGameModeIsBuiltOwnedAndCanBeBuiltAgain)
{
    CGameMain game;
    CGameModeScene* first = game.GetGameModeScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameMain(), &game);
    EXPECT_NE(first->GetChannels(), nullptr);
    // The game owns the scene, so the pointer in first must not be used after this call. The new
    // address is not compared with the old one either, as memory may be reused.
    game.CreateGameModeScene();
    ASSERT_NE(game.GetGameModeScene(), nullptr);
    EXPECT_EQ(game.GetGameModeScene()->GetGameMain(), &game);
}

TEST_F(GameMainTest, TheMainObjectIsReachableWhileItExists)
{
    // Holds only if no earlier test has left a main object alive; the inner block below ends the
    // object before the last check.
    EXPECT_EQ(CGameMain::GetInstance(), nullptr);
    {
        CGameMain game;
        EXPECT_EQ(CGameMain::GetInstance(), &game);
        EXPECT_EQ(CAppManager::GetMainLoop(), &game);
        EXPECT_NE(game.GetPresenter(), nullptr);
        // Fades have to draw on the very surface that the presenter shows.
        EXPECT_EQ(game.GetScreenTransition()->GetDrawTarget(), game.GetPresenter()->GetSurface());
        EXPECT_EQ(game.GetFrameRate()->GetFPS(), 60u);
        EXPECT_EQ(game.GetLiveStore()->GetIntCount(), 1000);
        EXPECT_EQ(game.GetLiveStore()->GetStringCount(), 100);
        EXPECT_EQ(game.GetGlobalStore()->GetIntCount(), 100);
        EXPECT_EQ(game.GetGlobalStore()->GetStringCount(), 30);
        EXPECT_EQ(game.GetSettingsStore()->GetIntCount(), 2000);
        EXPECT_EQ(game.GetSettingsStore()->GetStringCount(), 100);
        // Indexes just past the end, three music players and six effect players, and one below
        // zero: each gives null instead of a neighbouring player.
        EXPECT_EQ(game.GetMusicPlayer(3), nullptr);
        EXPECT_EQ(game.GetEffectPlayer(6), nullptr);
        EXPECT_EQ(game.GetVoicePlayer(-1), nullptr);
        EXPECT_TRUE(game.Present());
    }
    EXPECT_EQ(CGameMain::GetInstance(), nullptr);
}

TEST_F(GameMainTest, BeforeItsFirstPassTheLoopSetsUpAndAsksForTheBootScreen)
{
    // The file holds the music volume alone, so every other setting is read as 0 and not as its
    // default.
    m_Folders.PutSettings({{SETTING_MUSIC_VOLUME, 30}});
    CGameMain game;
    // GetInt returns a reference, so this writes a value that Loop has to clear.
    game.GetLiveStore()->GetInt(5) = 7;
    // With the application already stopped, Loop does its setup and returns. The scene it asked
    // for is then still pending and can be looked at below.
    m_App.Stop();  // the loop ends before its first pass
    game.Loop();
    EXPECT_NE(game.GetSceneManager()->GetFactory(), nullptr);
    EXPECT_EQ(game.GetLiveStore()->GetInt(5), 0) << "every run starts with an empty live store";
    EXPECT_EQ(game.GetAppliedVolume(0), 30);
    // The last system player is a voice player. Its 0 shows that the volume was applied, since an
    // untouched player reports -1.
    EXPECT_EQ(game.GetAppliedVolume(CGameMain::SystemPlayerCount - 1), 0) << "item 8 as the file left it";
    // What the loop asked for, seen by a factory that only records the numbers it is asked for.
    class CRecordingFactory : public ISceneFactory {
    public:
        // Returning null is enough, as only the numbers asked for matter; no real screen has to be
        // set up.
        CScene* Create(int number) override
        {
            created.push_back(number);
            return nullptr;
        }
        void Release(CScene*) override {}
        std::vector<int> created;
    };
    auto* recorder = new CRecordingFactory;
    // Swapped in after Loop has done its setup but before the Update that carries out the pending
    // request, so the recorder is the one asked to create the scene.
    game.GetSceneManager()->SetFactory(recorder);
    game.GetSceneManager()->Update();
    EXPECT_EQ(recorder->created, std::vector<int>{1}) << "the boot dispatcher, the script tool being absent";
}

TEST_F(GameMainTest, MissingSystemSoundsAreSilent)
{
    // The test puts no sound files in the data folder, so both calls run with nothing loaded.
    CGameMain game;
    game.PlayPressSound();
    game.PlayHoverSound();
    EXPECT_FALSE(game.GetEffectPlayer(CGameMain::PressSoundPlayer)->IsPlaying());
}

}  // namespace
