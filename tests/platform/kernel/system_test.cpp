/*
 * Pins down what the program is told about its system, its own file name and its command line. The
 * module and command line tests first set the data folder and program name, which are
 * process-wide, so each can run alone.
 */
#include "platform/kernel/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/error.h"
#include "platform/kernel/folders.h"

namespace {

TEST(Version, IsWindowsXpServicePack3)
{
    // The low byte 05 is the major version, the next byte 01 the minor, and the high word 0x0A28
    // is build 2600.
    EXPECT_EQ(GetVersion(), 0x0A280105u);
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);  // NT

    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwBuildNumber, 2600u);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_STREQ(ex.szCSDVersion, "Service Pack 3");
    EXPECT_EQ(ex.wServicePackMajor, 3);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOA plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExA(&plain));
    EXPECT_EQ(plain.dwMinorVersion, 1u);

    // One byte less than the smaller structure must be refused.
    plain.dwOSVersionInfoSize = sizeof plain - 1;
    EXPECT_FALSE(GetVersionExA(&plain));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Module, LivesInTheDataFolder)
{
    platform::SetDataFolder("/srv/game");
    platform::SetProgramFileName("zantorie");
    char buffer[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 20u);
    EXPECT_STREQ(buffer, "Z:\\srv\\game\\zantorie");
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer), 20u);
    EXPECT_EQ(GetModuleHandleA(nullptr), platform::GetProgramInstance());
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), nullptr);
    // The address of a local array stands for a handle that names no module.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(buffer), buffer, sizeof buffer), 0u);

    // A short buffer gets the truncated, terminated name; the answer is its size.
    char small[8];
    // Seven characters and the terminator fill the 8 bytes.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(small, "Z:\\srv\\");
}

TEST(CommandLine, DefaultsToTheProcessArguments)
{
    platform::SetDataFolder("/srv/game");
    platform::SetProgramFileName("zantorie");
    // gtest was started with arguments of its own; the program comes first, quoted.
    const std::string line = GetCommandLineA();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind("\"Z:\\srv\\game\\zantorie\"", 0), 0u) << line;

    platform::SetCommandLine("\"Z:\\g\\zantorie\" SCRIPT_TOOL_EXECUTE");
    EXPECT_STREQ(GetCommandLineA(), "\"Z:\\g\\zantorie\" SCRIPT_TOOL_EXECUTE");
}

}  // namespace
