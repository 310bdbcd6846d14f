/*
 * Checks how Execute runs a script through translators from a factory. The fixture gives command
 * kinds scripted behaviours, and the factory records the ids it ran. A wait result moves to the
 * next command and ends the call, a next result moves and carries on, a jump carries on from
 * wherever the translator set the current command, and other results stay put and end the call.
 * Build rows read as id, kind, next id and then links.
 */
#include <gtest/gtest.h>

#include "adv/adv_command_control.h"
#include "tests/adv/adv_test_support.h"

using adv_test::Build;
using adv_test::ScriptedFactory;

namespace {
constexpr int Wait = 10, Next = 20, Stay = 30, Jump = 40, NoTranslator = 99;

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() : control(&factory)
    {
        factory.behaviours[Wait] = [](CAdvCommand*) { return ADVRESULT_WAIT; };
        factory.behaviours[Next] = [](CAdvCommand*) { return ADVRESULT_NEXT; };
        factory.behaviours[Stay] = [this](CAdvCommand*) { return stayResult; };
        // The translator picks the target itself, from link 0, and its result tells the runner not
        // to move on by the next id.
        factory.behaviours[Jump] = [this](CAdvCommand* command) {
            control.SetCurrent(control.GetLinkId(0, command->m_Id));
            return ADVRESULT_JUMPED;
        };
    }

    // Declared before control, which holds its address: it is built first and destroyed last.
    ScriptedFactory factory;
    CAdvCommandControl control;
    // Read through the captured this on each run, so a test can change the answer between calls.
    int stayResult = ADVRESULT_STAY;
    // No command has this id, so finding it unchanged shows that Execute wrote nothing.
    int lastId = -1;
};
}  // namespace

TEST_F(RunnerTest, OnlyTheStartNodeEndsAtOnceWithoutWritingLastId)
{
    Build(control, {{1, 0, 0}});
    EXPECT_TRUE(control.Execute(&lastId));
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);
    EXPECT_EQ(lastId, -1);
    EXPECT_FALSE(control.Execute(&lastId));
    EXPECT_EQ(factory.created, 0);  // the start node is never handed to the factory
}

TEST_F(RunnerTest, WaitStopsAfterMovingOnAndNextRunsOn)
{
    Build(control, {{1, 0, 3}, {3, Next, 4}, {4, Next, 5}, {5, Wait, 6}, {6, Wait, 0}});
    EXPECT_TRUE(control.Execute(&lastId));
    EXPECT_EQ(factory.executed, (std::vector<std::uint32_t>{3, 4, 5}));
    EXPECT_EQ(lastId, 5);
    // Command 5 waited, but the move to 6 came before the return; 6 runs in the next call.
    EXPECT_EQ(control.GetCurrentId(), 6u);

    EXPECT_TRUE(control.Execute(&lastId));  // the last command answers 1: true, then the end
    EXPECT_EQ(lastId, 6);
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);
    EXPECT_FALSE(control.Execute(&lastId));
    // Each translator the factory handed out has been given back.
    EXPECT_EQ(factory.created, factory.released);
}

TEST_F(RunnerTest, AnyOtherResultRunsTheSameCommandAgain)
{
    Build(control, {{1, 0, 3}, {3, Stay, 4}, {4, Wait, 0}});
    for (int call = 0; call < 3; ++call) {
        EXPECT_TRUE(control.Execute(&lastId));
        EXPECT_EQ(control.GetCurrentId(), 3u);
    }
    for (int result : {0, -1, 5}) {
        stayResult = result;
        EXPECT_TRUE(control.Execute(&lastId));
        EXPECT_EQ(control.GetCurrentId(), 3u) << result;
    }
    stayResult = ADVRESULT_WAIT;
    EXPECT_TRUE(control.Execute(&lastId));
    EXPECT_EQ(control.GetCurrentId(), 4u);
    // Three runs with the stay result, three with 0, -1 and 5, and one with wait make seven;
    // command 4 is current but has not run.
    EXPECT_EQ(factory.executed.size(), 7u);
}

TEST_F(RunnerTest, AJumpRunsItsTargetInTheSameCall)
{
    Build(control, {{1, 0, 3}, {3, Jump, 4, 7}, {4, Wait, 0}, {7, Wait, 8}, {8, Wait, 0}});
    EXPECT_TRUE(control.Execute(&lastId));
    // Command 4, the next id of the jumping command, is skipped.
    EXPECT_EQ(factory.executed, (std::vector<std::uint32_t>{3, 7}));
    EXPECT_EQ(control.GetCurrentId(), 8u);
    EXPECT_EQ(lastId, 7);
}

TEST_F(RunnerTest, AJumpToZeroAndAMissingNextIdEndTheScript)
{
    Build(control, {{1, 0, 3}, {3, Jump, 4, 0}, {4, Wait, 0}});
    EXPECT_TRUE(control.Execute(&lastId));
    EXPECT_EQ(lastId, 0);  // the id of the current command after the jump: none
    EXPECT_FALSE(control.Execute(&lastId));

    Build(control, {{1, 0, 3}, {3, Next, 77}, {4, Wait, 0}});
    // Still true, because command 3 ran; its next id 77 is not in the script, so there is no
    // current command afterwards.
    EXPECT_TRUE(control.Execute(&lastId));
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);
    EXPECT_FALSE(control.Execute(&lastId));
}

TEST_F(RunnerTest, KindsWithoutATranslatorArePassedOver)
{
    Build(control, {{1, 0, 3}, {3, NoTranslator, 4}, {4, Wait, 0}});
    EXPECT_TRUE(control.Execute(&lastId));
    // The call does not stop at command 3 but follows its next id.
    EXPECT_EQ(factory.executed, (std::vector<std::uint32_t>{4}));
}

TEST_F(RunnerTest, ACycleThatNeverWaitsStopsAtTheBoundAndGoesOnAtTheNextCall)
{
    Build(control, {{1, 0, 3}, {3, Next, 4}, {4, Jump, 0, 3}});
    EXPECT_TRUE(control.Execute(&lastId));
    // One less than the bound, because passing the start node uses up a step.
    EXPECT_EQ(factory.executed.size(), static_cast<std::size_t>(CAdvCommandControl::MaxStepsPerExecute - 1));
    const std::uint32_t stoppedAt = control.GetCurrentId();
    EXPECT_TRUE(stoppedAt == 3u || stoppedAt == 4u);

    // Breaking the cycle lets the next call finish from where the bound stopped.
    factory.behaviours[Jump] = [](CAdvCommand*) { return ADVRESULT_WAIT; };
    factory.executed.clear();
    EXPECT_TRUE(control.Execute(&lastId));
    // From 3 the call runs 3 and then 4; from 4 it runs 4 alone. Either way it begins where the
    // last one stopped.
    EXPECT_EQ(factory.executed.front(), stoppedAt);
}

TEST_F(RunnerTest, ATranslatorThatLoadsANewScriptMovesOnByIdInTheNewOne)
{
    // The command frees itself by replacing the script; the runner must never touch it again.
    Build(control, {{1, 0, 3}, {3, 50, 4}, {4, Wait, 0}});
    factory.behaviours[50] = [this](CAdvCommand*) {
        Build(control, {{1, 0, 3}, {3, Wait, 9}, {9, Wait, 0}});
        return ADVRESULT_NEXT;
    };
    EXPECT_TRUE(control.Execute(&lastId));
    // The runner looks up id 3 in the new script and follows its next id to 9, not the old one to
    // 4. The new command 3 itself does not run.
    EXPECT_EQ(factory.executed, (std::vector<std::uint32_t>{3, 9}));
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);
}

TEST(Runner, WithoutAFactoryOrCommandsExecuteIsFalse)
{
    CAdvCommandControl control;
    Build(control, {{1, 0, 0}});
    // There is a command to run here, but no factory; below it is the other way round.
    EXPECT_FALSE(control.Step());
    ScriptedFactory factory;
    control.SetFactory(&factory);
    control.Clear();
    EXPECT_FALSE(control.Step());
}
