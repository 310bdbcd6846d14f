/*
 * Checks how an application instance splits the command line, runs start-up callbacks and prepares
 * the blend tables, and how the single-instance guard recognises a second holder. The constructor
 * of CAppInstance does the work, so the command line and the callbacks must be in place before it.
 * Results are read through static functions.
 */
#include "runtime/app_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/kernel/system.h"
#include "runtime/single_instance.h"

namespace {

// The arguments are copied out while the instance is alive, so the result does not depend on it
// afterwards.
std::vector<std::string> Split(const std::string& line)
{
    platform::SetCommandLine(line);
    CAppInstance instance(nullptr, nullptr, nullptr, 1);
    std::vector<std::string> args;
    for (int i = 0; i < CAppInstance::GetArgCount(); ++i) args.push_back(CAppInstance::GetArg(i));
    return args;
}

int g_startupRuns = 0;
void CountStartup() { ++g_startupRuns; }

}  // namespace

TEST(AppInstance, SplitsTheCommandLine)
{
    // Two blanks in a row give an empty argument. A quote closes an argument when a blank or the
    // end follows, so "a"b c" gives a"b c. An unclosed one keeps its opening quote and takes the
    // rest of the line.
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"\"Z:\\game\\zantorie\"", {"Z:\\game\\zantorie"}},
        {"\"Z:\\game\\zantorie\" SCRIPT_TOOL_EXECUTE", {"Z:\\game\\zantorie", "SCRIPT_TOOL_EXECUTE"}},
        {"\"Z:\\game\\zantorie\"  SCRIPT_TOOL_EXECUTE", {"Z:\\game\\zantorie", "", "SCRIPT_TOOL_EXECUTE"}},
        {"prog a ", {"prog", "a"}},
        {"prog \"open ended", {"prog", "\"open ended"}},
        {"prog \"a\"b c\" d", {"prog", "a\"b c", "d"}},
        {"prog \"\"", {"prog", ""}},
        {"prog\ta b", {"prog\ta", "b"}},  // only the blank separates
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.args) << "line: " << c.line;
}

TEST(AppInstance, ArgOutOfRangeIsEmpty)
{
    platform::SetCommandLine("prog one");
    CAppInstance instance(nullptr, nullptr, nullptr, 1);
    // The program name counts as an argument, so the valid indexes here are 0 and 1.
    EXPECT_EQ(CAppInstance::GetArgCount(), 2);
    EXPECT_EQ(CAppInstance::GetArg(2), "");
    EXPECT_EQ(CAppInstance::GetArg(-1), "");
    EXPECT_EQ(CAppInstance::GetCmdShow(), 1);
}

TEST(AppInstance, RunsStartupCallbacksAddedBeforeItAndBuildsTheBlendTables)
{
    CAppInstance::AddStartupCallback(create_function_callback(&CountStartup));
    {
        platform::SetCommandLine("prog");
        CAppInstance instance(nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(g_startupRuns, 1);
        // The index is 128 rows of 256 plus column 255, that is 33023. Multiplying by 255 leaves
        // the other value unchanged, hence 128.
        EXPECT_EQ(MultiplyTable[128 * 256 + 255], 128);
        CAppInstance::AddStartupCallback(create_function_callback(&CountStartup));  // too late: never runs
    }
    EXPECT_EQ(g_startupRuns, 1);
}

TEST(SingleInstance, SecondGuardOfTheSamePathIsNotFirst)
{
    platform::SetProgramFileName("guard-test-a");
    CSingleInstance first;
    EXPECT_TRUE(first.IsFirst());
    // The guard goes by the program file name, so a second object is refused even within one
    // process.
    CSingleInstance second;
    EXPECT_FALSE(second.IsFirst());

    platform::SetProgramFileName("guard-test-b");
    CSingleInstance other;
    EXPECT_TRUE(other.IsFirst());

    first.Close();
    second.Close();
    // With both earlier holders closed the name can be claimed anew.
    platform::SetProgramFileName("guard-test-a");
    CSingleInstance again;
    EXPECT_TRUE(again.IsFirst());
}
