/*
 * Drives CSceneManager through its requests and Update, and checks which calls reach which scene
 * and in what order. RecordingFactory makes RecordingScene objects, and both append to one log
 * owned by the test, so a single expected list fixes the order of creating, entering, updating,
 * releasing and deleting. The fixture tests make a request, let Update carry it out, then compare
 * and empty the log with Take.
 */
#include "adv/scene_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Records every call of every scene and factory as "<number>:<call>", in order.
using Log = std::vector<std::string>;

// Writes to the log even from its destructor, through a reference, so the log must outlive every
// scene.
class RecordingScene : public CScene {
public:
    RecordingScene(int number, Log& log) : m_Number(number), m_Log(log) {}
    ~RecordingScene() override { Record("deleted"); }
    void Enter() override
    {
        // Recorded before the hook runs, so whatever the hook sets off is logged after this entry.
        Record("Enter");
        if (onEnter) onEnter();
    }
    int Update() override
    {
        Record("Update");
        if (onUpdate) onUpdate();
        // Makes the result of the manager's Update show which scene ran: 20 means scene 2, and 0
        // means no scene was updated.
        return m_Number * 10;
    }
    void Draw() override { Record("Draw"); }
    void Invalidate() override { Record("Invalidate"); }
    void InvalidateAll() override { Record("InvalidateAll"); }
    void OnReturn(int number) override { Record("OnReturn(" + std::to_string(number) + ")"); }

    std::function<void()> onEnter;
    std::function<void()> onUpdate;

private:
    void Record(const std::string& call) { m_Log.push_back(std::to_string(m_Number) + ":" + call); }
    int m_Number;
    Log& m_Log;
};

// Makes scenes 1 to 9; the others are unknown. Scene 9 is persistent: released but never deleted.
class RecordingFactory : public ISceneFactory {
public:
    explicit RecordingFactory(Log& log) : m_Log(log) {}
    ~RecordingFactory() override
    {
        // Logged before the persistent scene goes, so a scene 9 that was made adds its "9:deleted"
        // after this entry.
        m_Log.push_back("factory deleted");
        delete m_Persistent;
    }
    CScene* Create(int number) override
    {
        // Logged before the range check, so a refused number still leaves its "Create(42)".
        m_Log.push_back("Create(" + std::to_string(number) + ")");
        if (number < 1 || number > 9) return nullptr;
        if (number == 9) {
            // Made on the first request and handed out again on later ones. The setup hook is not
            // called for it.
            if (!m_Persistent) m_Persistent = new RecordingScene(9, m_Log);
            return m_Persistent;
        }
        auto* scene = new RecordingScene(number, m_Log);
        if (setup) setup(number, *scene);
        return scene;
    }
    void Release(CScene* scene) override
    {
        // Carries no number. For an ordinary scene the "N:deleted" that follows tells which one it
        // was; scene 9 leaves "Release" alone.
        m_Log.push_back("Release");
        if (scene != m_Persistent) delete scene;
    }

    // Called once the scene is built but before the manager receives it, so hooks are in place in
    // time for Enter.
    std::function<void(int, RecordingScene&)> setup;

private:
    Log& m_Log;
    RecordingScene* m_Persistent = nullptr;
};

class SceneManagerTest : public ::testing::Test {
protected:
    // The manager owns the factory and deletes it; the fixture keeps the pointer only to reach
    // setup.
    SceneManagerTest() : factory(new RecordingFactory(log)), manager(factory) {}

    // The log since the last call.
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    // Must stay declared before the manager: members are destroyed in reverse order, and the
    // manager's destructor still releases scenes and deletes the factory, which write here.
    Log log;
    RecordingFactory* factory;
    CSceneManager manager;
};

}  // namespace

TEST_F(SceneManagerTest, RequestsWaitForTheNextUpdateAndTheLastOneWins)
{
    EXPECT_TRUE(manager.IsIdle());
    manager.RequestChange(1);
    manager.RequestChange(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(manager.IsIdle());
    EXPECT_EQ(manager.Update(), 20);
    // Scene 1 was not even created, because the second request replaced the first before Update
    // ran.
    EXPECT_EQ(Take(), (Log{"Create(2)", "2:Enter", "2:Update"}));
    EXPECT_EQ(manager.GetCurrentType(), 2);

    // A pending request hides the current scene from Draw and InvalidateCurrent.
    manager.RequestChange(3);
    manager.Draw();
    manager.InvalidateCurrent();
    manager.InvalidateAll();
    EXPECT_TRUE(Take().empty());
    manager.Update();
    // The old scene is released before the new one is created, so the two are never alive
    // together.
    EXPECT_EQ(Take(), (Log{"Release", "2:deleted", "Create(3)", "3:Enter", "3:Update"}));
    manager.Draw();
    manager.InvalidateCurrent();
    EXPECT_EQ(Take(), (Log{"3:Draw", "3:Invalidate"}));
}

TEST_F(SceneManagerTest, PushThenPopRecreatesTheSceneByNumber)
{
    manager.RequestChange(1);
    manager.Update();
    manager.RequestPush(2);
    manager.Update();
    EXPECT_EQ(Take(), (Log{"Create(1)", "1:Enter", "1:Update", "Release", "1:deleted", "Create(2)", "2:Enter", "2:Update"}));
    manager.InvalidateAll();  // the stack holds only a number
    EXPECT_EQ(Take(), (Log{"2:InvalidateAll"}));

    manager.RequestPop();
    EXPECT_EQ(manager.Update(), 10);
    // The pop builds a new scene 1, which therefore goes through Enter again before OnReturn. The
    // argument is the number of the scene just left.
    EXPECT_EQ(Take(), (Log{"Release", "2:deleted", "Create(1)", "1:Enter", "1:OnReturn(2)", "1:Update"}));
    EXPECT_EQ(manager.GetCurrentType(), 1);
}

TEST_F(SceneManagerTest, PushKeepThenPopResumesTheSameObject)
{
    manager.RequestChange(1);
    manager.Update();
    CScene* first = manager.GetCurrentScene();
    manager.RequestPushKeep(2);
    manager.Update();
    EXPECT_EQ(Take(), (Log{"Create(1)", "1:Enter", "1:Update", "Create(2)", "2:Enter", "2:Update"}));

    // A kept scene still hears InvalidateAll, before the current one; it is never updated or drawn.
    manager.InvalidateAll();
    manager.Draw();
    EXPECT_EQ(Take(), (Log{"1:InvalidateAll", "2:InvalidateAll", "2:Draw"}));

    manager.RequestPop();
    manager.Update();
    // The kept scene gets Invalidate where a recreated one would get Create and Enter; OnReturn
    // follows in both cases.
    EXPECT_EQ(Take(), (Log{"Release", "2:deleted", "1:Invalidate", "1:OnReturn(2)", "1:Update"}));
    EXPECT_EQ(manager.GetCurrentScene(), first);
    EXPECT_TRUE(manager.HasScene());
}

TEST_F(SceneManagerTest, PopOnAnEmptyStackAndEndLeaveNoScene)
{
    manager.RequestChange(1);
    manager.Update();
    manager.RequestPop();
    // With nothing to return to, the pop still releases the current scene.
    EXPECT_EQ(manager.Update(), 0);
    EXPECT_EQ(Take(), (Log{"Create(1)", "1:Enter", "1:Update", "Release", "1:deleted"}));
    EXPECT_FALSE(manager.HasScene());
    EXPECT_EQ(manager.GetCurrentType(), -1);
    EXPECT_TRUE(manager.IsIdle());

    manager.RequestChange(1);
    manager.Update();
    manager.RequestPushKeep(2);
    manager.Update();
    // A plain push releases scene 2 and leaves only its number on the stack, while the kept scene
    // 1 stays alive below it. The end therefore has two objects to release, 1 and 3.
    manager.RequestPush(3);
    manager.Update();
    Take();
    EXPECT_FALSE(manager.IsIdle());
    manager.RequestEnd();
    EXPECT_EQ(manager.Update(), 0);
    // The stack, newest first (only scene 1 is alive there), then the current scene.
    EXPECT_EQ(Take(), (Log{"Release", "1:deleted", "Release", "3:deleted"}));
    EXPECT_TRUE(manager.IsIdle());
}

TEST_F(SceneManagerTest, AnUnknownNumberLeavesNoSceneButKeepsTheNumber)
{
    manager.RequestChange(42);
    EXPECT_EQ(manager.Update(), 0);
    EXPECT_EQ(Take(), (Log{"Create(42)"}));
    EXPECT_FALSE(manager.HasScene());
    // Unlike the -1 after a pop on an empty stack, the requested number stays readable when its
    // creation fails.
    EXPECT_EQ(manager.GetCurrentType(), 42);
    manager.Draw();
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneManagerTest, RequestsMadeWhileActingAreCarriedOutInTheSameUpdate)
{
    factory->setup = [&](int number, RecordingScene& scene) {
        if (number == 1) scene.onEnter = [&] { manager.RequestChange(2); };
        if (number == 2) scene.onUpdate = [&] { manager.RequestChange(3); };
    };
    manager.RequestChange(1);
    manager.Update();
    // Scene 1 is never updated: the request from its Enter is carried out before the update step.
    // The request from scene 2's Update comes after that step and waits for the next call.
    EXPECT_EQ(Take(), (Log{"Create(1)", "1:Enter", "Release", "1:deleted", "Create(2)", "2:Enter", "2:Update"}));
    // Scene 2 asked for its replacement in its Update: it is not drawn in that frame.
    manager.Draw();
    EXPECT_TRUE(Take().empty());
    manager.Update();
    EXPECT_EQ(Take(), (Log{"Release", "2:deleted", "Create(3)", "3:Enter", "3:Update"}));
}

TEST_F(SceneManagerTest, PersistentScenesAreReleasedNotDeleted)
{
    manager.RequestChange(9);
    manager.Update();
    CScene* persistent = manager.GetCurrentScene();
    manager.RequestChange(1);
    manager.Update();
    manager.RequestChange(9);
    manager.Update();
    EXPECT_EQ(manager.GetCurrentScene(), persistent);
    // The first release of scene 9 has no "9:deleted" after it, yet coming back to it still goes
    // through Create and Enter.
    EXPECT_EQ(Take(), (Log{"Create(9)", "9:Enter", "9:Update", "Release", "Create(1)", "1:Enter", "1:Update", "Release",
                           "1:deleted", "Create(9)", "9:Enter", "9:Update"}));
}

TEST(SceneManager, WithoutAFactoryRequestsOnlyClearAndTheDestructorReleasesEverything)
{
    CSceneManager bare;
    bare.RequestChange(1);
    // The request is used up although nothing can be created, so the manager is idle afterwards
    // and the type stays -1, not 1.
    EXPECT_EQ(bare.Update(), 0);
    EXPECT_EQ(bare.GetCurrentType(), -1);
    EXPECT_TRUE(bare.IsIdle());

    Log log;
    {
        CSceneManager manager;
        manager.SetFactory(new RecordingFactory(log));
        manager.RequestChange(1);
        manager.Update();
        manager.RequestPushKeep(2);
        manager.Update();
        // Leaves only what the destructor does at the end of this block.
        log.clear();
    }
    // The kept scene goes first, then the current one, and the factory last because both are
    // released through it.
    EXPECT_EQ(log, (Log{"Release", "1:deleted", "Release", "2:deleted", "factory deleted"}));

    // Replacing the factory deletes the old one.
    log.clear();
    CSceneManager manager(new RecordingFactory(log));
    manager.SetFactory(new RecordingFactory(log));
    EXPECT_EQ(log, (Log{"factory deleted"}));
}
