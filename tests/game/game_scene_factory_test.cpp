/*
 * Checks which scene object each number yields, who owns it, and how the jump scenes lead into the
 * game mode and back. The first tests call Create and Release on a factory directly. The later
 * ones install a factory in the game's scene manager and drive it by requests: a request only
 * takes effect in the next Update, so the number of Update calls between two checks matters. The
 * game mode is the exception among the scenes, being one object owned by the game that the factory
 * merely lends out.
 */
#include "game/game_scene_factory.h"

#include <gtest/gtest.h>

#include <memory>

#include "adv/scene_manager.h"
#include "game/extras/gallery/gallery_scene.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/jump_scene.h"
#include "game/mode/game_mode_scene.h"
#include "game_test_support.h"
#include "game/flow/adv_command_kind.h"
#include "mode/mode_test_support.h"

namespace {

using game_test::GameFixture;

class GameSceneFactoryTest : public GameFixture {};

TEST_F(GameSceneFactoryTest, NumbersWithoutAScreenGiveNull)
{
    CGameMain game;
    CGameSceneFactory factory(&game);
    // The numbers just outside 1 to 21 on both sides, and one far off.
    for (int number : {-1, 0, 22, 100}) {
        CScene* scene = factory.Create(number);
        EXPECT_EQ(scene, nullptr) << number;
        // Release has to accept the null that Create returned, so that callers need no check of
        // their own.
        factory.Release(scene);
    }
}

TEST_F(GameSceneFactoryTest, TheThreeGalleriesAreOneScreenWithItsStartingViewer)
{
    CGameMain game;
    CGameSceneFactory factory(&game);
    // The replay gallery is recognised by both flags being false; there is no flag of its own to
    // ask for.
    const struct {
        int number;
        bool cg, anime;
    } cases[] = {{GAMESCENE_GALLERY_CG, true, false}, {GAMESCENE_GALLERY_REPLAY, false, false}, {GAMESCENE_GALLERY_ANIME, false, true}};
    for (const auto& c : cases) {
        CScene* scene = factory.Create(c.number);
        auto* gallery = dynamic_cast<CGalleryScene*>(scene);
        ASSERT_NE(gallery, nullptr) << c.number;
        EXPECT_EQ(gallery->StartsInCgView(), c.cg) << c.number;
        EXPECT_EQ(gallery->StartsInAnimeView(), c.anime) << c.number;
        EXPECT_EQ(scene->GetOwner(), &game);
        factory.Release(scene);
    }
}

TEST_F(GameSceneFactoryTest, TheJumpScenesAreMadeWithTheirRequestAndOwner)
{
    CGameMain game;
    CGameSceneFactory factory(&game);
    // Written as plain numbers on purpose of the check: renumbering the scene constants would make
    // this table fail.
    const struct {
        int number;
        CJumpScene::Kind kind;
    } cases[] = {{17, CJumpScene::KIND_CHANGE},
                 {18, CJumpScene::KIND_PUSH},
                 {19, CJumpScene::KIND_PUSH_KEEP},
                 {21, CJumpScene::KIND_BACK}};
    for (const auto& c : cases) {
        CScene* scene = factory.Create(c.number);
        auto* jump = dynamic_cast<CJumpScene*>(scene);
        ASSERT_NE(jump, nullptr) << c.number;
        EXPECT_EQ(jump->GetKind(), c.kind) << c.number;
        EXPECT_EQ(jump->GetGameMain(), &game);
        EXPECT_EQ(scene->GetOwner(), &game);
        factory.Release(scene);
    }
}

TEST_F(GameSceneFactoryTest, TheTitleSideScenesGetTheirOwner)
{
    CGameMain game;
    CGameSceneFactory factory(&game);
    for (int number = 1; number <= 6; ++number) {
        CScene* scene = factory.Create(number);
        // A null is let through, since this test is about the owner of what gets made and not
        // about which numbers have a screen.
        if (scene != nullptr) {
            EXPECT_EQ(scene->GetOwner(), &game) << number;
        }
        factory.Release(scene);
    }
}

TEST_F(GameSceneFactoryTest, TheGameModeIsOneObjectThatReleaseNeverDeletes)
{
    CGameMain game;
    CGameSceneFactory factory(&game);
    CScene* first = factory.Create(GAMESCENE_GAME_MODE);
    ASSERT_NE(first, nullptr);
    // Compared with the game's own pointer, not just with a second Create: a scene deleted and
    // made again could land on the same address.
    EXPECT_EQ(first, game.GetGameModeScene());
    factory.Release(first);
    CScene* second = factory.Create(GAMESCENE_GAME_MODE);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetOwner(), &game);
    // Still usable after its release.
    second->Enter();
    // Running the scene after a Release shows that the object is still alive, which equal pointers
    // alone would not.
    second->Update();
    factory.Release(second);
    EXPECT_EQ(game.GetGameModeScene(), first);
}

// A scene the tests stand under the jump scenes, in place of a gallery.
class CBaseScene : public CScene {
public:
    void Enter() override {}
    int Update() override { return 0; }
    void Draw() override {}
    void Invalidate() override {}
    void InvalidateAll() override {}
    // Records which scene number came back, so a test can tell which scene the manager reported as
    // ended.
    void OnReturn(int number) override { returns.push_back(number); }
    std::vector<int> returns;
};

// The real factory gives null for 100, so this number cannot hide one of the game's screens.
constexpr int kBaseScene = 100;

// The real factory with one number added: the base scene is answered here and everything else is
// passed on.
class CTestFactory : public CGameSceneFactory {
public:
    explicit CTestFactory(CGameMain* owner, CBaseScene* base) : CGameSceneFactory(owner), m_Base(base) {}
    CScene* Create(int number) override { return number == kBaseScene ? m_Base : CGameSceneFactory::Create(number); }
    void Release(CScene* scene) override
    {
        // The base scene lives on the test's stack, so the real Release must never get it.
        if (scene != m_Base)
            CGameSceneFactory::Release(scene);
    }

private:
    CBaseScene* m_Base;
};

// The screen transition's own frames until it has ended (its last draw ends it).
void RunFade(CScreenTransition* transition)
{
    // The cap of 200 rounds makes a fade that never ends fail a later check instead of hanging the
    // test. Step alone would not do, as it is the draw that ends the fade.
    for (int i = 0; i < 200 && transition->IsActive(); ++i) {
        transition->Step();
        transition->Draw();
    }
}

TEST_F(GameSceneFactoryTest, AJumpWaitsForARunningFadeThenFadesAndMakesItsRequest)
{
    CGameMain game;
    CSceneManager* manager = game.GetSceneManager();
    manager->SetFactory(new CGameSceneFactory(&game));
    CScreenTransition* transition = game.GetScreenTransition();
    // Started before the jump scene is requested, so that the jump finds a fade already running
    // when it gets its first Update.
    transition->Start(1, 5);
    ASSERT_TRUE(transition->IsActive());
    manager->RequestChange(GAMESCENE_JUMP_START);
    manager->Update();
    auto* jump = dynamic_cast<CJumpScene*>(manager->GetCurrentScene());
    ASSERT_NE(jump, nullptr);
    // Each round moves the fade on and gives the jump a chance to act; three steps are too few to
    // end this fade.
    for (int frame = 0; frame < 3; ++frame) {
        transition->Step();
        manager->Update();
        EXPECT_FALSE(jump->HasRequested()) << "the fade that led here still runs";
    }
    RunFade(transition);
    // The first Update after the old fade has ended: the jump makes its request and starts its own
    // fade in the same call.
    manager->Update();
    EXPECT_TRUE(jump->HasRequested());
    EXPECT_TRUE(transition->IsActive()) << "its own fade";
    // A 30-frame fade: 30 steps reach the end.
    for (int step = 0; step < 29; ++step) {
        transition->Step();
        EXPECT_LT(transition->GetProgress(), 1024);
    }
    // 29 steps must stay below 1024 and the 30th must hit it exactly, so a fade one step too short
    // or too long fails one of the two checks.
    transition->Step();
    EXPECT_EQ(transition->GetProgress(), 1024);
    // The manager was not updated during the 30 steps, so the request has been waiting since the
    // jump's last Update and is carried out here.
    manager->Update();
    EXPECT_EQ(manager->GetCurrentType(), GAMESCENE_GAME_MODE);
    EXPECT_EQ(manager->GetCurrentScene(), game.GetGameModeScene());
}

// The flow file is needed because a game mode without a story leaves for GAMESCENE_JUMP_BACK by
// itself, as the last test shows, and there would be no story left to end.
TEST_F(GameSceneFactoryTest, EndingAStoryPushKeptOverAScreenComesBackToThatScreen)
{
    // A story that is still going after its first frame: its flow chart starts a scenario.
    m_Folders.PutData("cfg\\flow\\0.txt",
                      mode_test::Script(2, {{.kind = ADV_CMD_SCRIPT_PLAY, .id = 2, .strings = {"scr\\a.txt"}}}));
    CGameMain game;
    CBaseScene base;
    CSceneManager* manager = game.GetSceneManager();
    manager->SetFactory(new CTestFactory(&game, &base));
    manager->RequestChange(kBaseScene);
    manager->Update();
    manager->RequestPushKeep(GAMESCENE_JUMP_PUSH_KEEP);
    manager->Update();  // the jump scene starts its fade and push-keeps the story
    // The jump is still current although it has already asked for the story; its request waits for
    // the next Update.
    ASSERT_EQ(manager->GetCurrentType(), GAMESCENE_JUMP_PUSH_KEEP);
    manager->Update();
    ASSERT_EQ(manager->GetCurrentType(), GAMESCENE_GAME_MODE);
    manager->RequestPop();  // the story ends
    // One Update unwinds two levels. The story is popped, the jump scene under it gets OnReturn
    // and pops itself as well, and the base scene at 100 is current again.
    manager->Update();
    EXPECT_EQ(manager->GetCurrentType(), kBaseScene);
    // Exactly one return, carrying the jump's number: the base scene pushed the jump and never
    // hears of the game mode above it.
    EXPECT_EQ(base.returns, std::vector<int>{GAMESCENE_JUMP_PUSH_KEEP});
    EXPECT_EQ(game.GetGameModeScene()->GetOwner(), &game) << "the game mode outlives its pop";
}

TEST_F(GameSceneFactoryTest, OnlyThePushingJumpsPopOnReturn)
{
    CGameMain game;
    CBaseScene base;
    CSceneManager* manager = game.GetSceneManager();
    manager->SetFactory(new CTestFactory(&game, &base));
    for (auto kind : {CJumpScene::KIND_CHANGE, CJumpScene::KIND_PUSH, CJumpScene::KIND_PUSH_KEEP, CJumpScene::KIND_BACK}) {
        // Each kind starts again from a lone base scene, because the pushing kinds leave the
        // manager with no scene at all.
        manager->RequestChange(kBaseScene);
        manager->Update();
        // This jump is never handed to the manager. Calling its OnReturn directly shows just the
        // request it makes, with the base scene as the one that would be popped.
        CJumpScene jump(&game, kind);
        jump.OnReturn(GAMESCENE_GAME_MODE);
        manager->Update();
        const bool pops = kind == CJumpScene::KIND_PUSH || kind == CJumpScene::KIND_PUSH_KEEP;
        // A pop with nothing under the current scene ends it.
        EXPECT_EQ(manager->HasScene(), !pops) << kind;
    }
}

TEST_F(GameSceneFactoryTest, TheGameModeWithoutAStoryGoesBackToTheBootScreen)
{
    CGameMain game;
    CSceneManager* manager = game.GetSceneManager();
    manager->SetFactory(new CGameSceneFactory(&game));
    // No flow file is put here, so the game mode finds no story to run.
    manager->RequestChange(GAMESCENE_GAME_MODE);
    manager->Update();
    // The first Update brings in the game mode, which asks to leave; this one carries that out.
    // The check stops at the jump scene, before the boot screen itself comes up.
    manager->Update();
    EXPECT_EQ(manager->GetCurrentType(), GAMESCENE_JUMP_BACK);
}

}  // namespace
