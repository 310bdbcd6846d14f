/*
 * Checks the system helpers: version codes, local time, rectangle tests, folder lookups, starting
 * programs and file dialogs. Folders go in as host paths, through environment variables or the
 * data folder, and are expected back in Windows form. For the dialogs and the document opener,
 * small scripts at the front of PATH stand in for the desktop tools; they record their arguments
 * and print a fixed answer. That way both the command line that is built and the handling of the
 * reply can be checked without a desktop.
 */
#include "runtime/system.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/folders.h"
#include "platform/shell/shell.h"
#include "runtime/path.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

TEST(SystemVersion, IsWindowsXp)
{
    EXPECT_TRUE(IsWindowsNT());
    // 9 is the code the table in the next test gives to NT 5.1.
    EXPECT_EQ(GetOSVersion(), 9);
}

TEST(SystemVersion, Classification)
{
    // The rows reach each code from 0 to 11. At 4.0 on the Windows 9x platform a service pack of "
    // B" or " C", with its leading space, turns 2 into 3, and at 4.10 " A" turns 4 into 5. Version
    // numbers without an entry of their own fall to the edges: 4.3 gives 1, while 5.0 on 9x and
    // 5.3 or 6.1 on NT give 11. An unknown platform gives 0 although its version is 5.1.
    const struct {
        DWORD platform, major, minor;
        const char* servicePack;
        int code;
    } cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, "", 1},
        {VER_PLATFORM_WIN32_WINDOWS, 3, 95, "", 1},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "", 2},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, " B", 3},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, " C", 3},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", 4},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " A", 5},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", 6},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 3, "", 1},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, "", 11},
        {VER_PLATFORM_WIN32_NT, 3, 51, "", 7},
        {VER_PLATFORM_WIN32_NT, 4, 0, "Service Pack 6", 7},
        {VER_PLATFORM_WIN32_NT, 5, 0, "", 8},
        {VER_PLATFORM_WIN32_NT, 5, 1, "Service Pack 3", 9},
        {VER_PLATFORM_WIN32_NT, 5, 2, "", 10},
        {VER_PLATFORM_WIN32_NT, 5, 3, "", 11},
        {VER_PLATFORM_WIN32_NT, 6, 1, "", 11},
        {3, 5, 1, "", 0},
    };
    for (const auto& c : cases) {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        std::strcpy(info.szCSDVersion, c.servicePack);
        EXPECT_EQ(GetOSVersionCode(info), c.code) << c.platform << " " << c.major << "." << c.minor << " " << c.servicePack;
    }
}

TEST(SystemTime, LocalDateAndTimeAreInRange)
{
    // The starting values lie outside the ranges checked below, so a field the call leaves
    // unwritten fails its check.
    int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
    ASSERT_TRUE(GetLocalDateTime(year, month, day, hour, minute, second));
    EXPECT_GE(year, 2024);
    EXPECT_TRUE(month >= 1 && month <= 12);
    EXPECT_TRUE(day >= 1 && day <= 31);
    EXPECT_TRUE(hour >= 0 && hour <= 23);
    EXPECT_TRUE(minute >= 0 && minute <= 59);
    // 60 is allowed because a clock may report a leap second.
    EXPECT_TRUE(second >= 0 && second <= 60);
}

TEST(SystemRects, PointsAndIntersections)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not: (29, 39)
    // is the last point inside, while x = 30 or y = 40 is outside.
    const RECT r{10, 20, 30, 40};
    const struct {
        POINT p;
        bool inside;
    } points[] = {{{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false}, {{9, 25}, false}};
    for (const auto& c : points) EXPECT_EQ(IsPointInRect(r, c.p), c.inside) << c.p.x << "," << c.p.y;

    // Two rectangles meet when they share at least one point under the same edge rule. The first
    // two rows share exactly one, (10, 20) and (29, 39). The row {15, 25, 15, 35} lies within r
    // but has no width, so it shares none.
    const struct {
        RECT other;
        bool meets;
    } rects[] = {
        {{0, 0, 11, 21}, true}, {{29, 39, 50, 50}, true}, {{30, 20, 40, 40}, false},  // touching is not overlapping
        {{0, 0, 10, 100}, false}, {{15, 25, 15, 35}, false},                           // an empty rectangle
        {{-100, -100, 100, 100}, true},
    };
    for (const auto& c : rects) EXPECT_EQ(IsRectIntersect(r, c.other), c.meets) << c.other.left << "," << c.other.top;
}

TEST(SystemFolders, TempWindowsAndSpecialFolders)
{
    setenv("TMPDIR", "/var/tmp", 1);
    // The host's root appears as drive Z. The temp folder ends with a backslash, whereas the
    // Windows folder and the special folders below do not, so callers have to join paths
    // differently.
    EXPECT_EQ(GetTempFolder(), "Z:\\var\\tmp\\");
    setenv("XDG_CONFIG_HOME", "/home/p/.config", 1);
    EXPECT_EQ(GetWindowsFolder(), "Z:\\home\\p\\.config\\zantorie");
    EXPECT_EQ(GetSpecialFolder(CSIDL_WINDOWS), "Z:\\home\\p\\.config\\zantorie");
    setenv("XDG_DESKTOP_DIR", "/home/p/Desk", 1);
    EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), "Z:\\home\\p\\Desk");
    setenv("XDG_DOCUMENTS_DIR", "/home/p/Docs", 1);
    EXPECT_EQ(GetSpecialFolder(CSIDL_PERSONAL), "Z:\\home\\p\\Docs");
    // An id that names no known folder gives an empty string.
    EXPECT_EQ(GetSpecialFolder(0x7777), "");
}

TEST(SystemFolders, FoldersTooLongForTheBufferGiveNothing)
{
    // The path has 301 characters, more than MAX_PATH, which is 260. The result must be empty and
    // not a shortened path, which would name some other folder.
    const std::string longFolder = "/" + std::string(300, 't');
    setenv("TMPDIR", longFolder.c_str(), 1);
    EXPECT_EQ(GetTempFolder(), "");
    setenv("XDG_CONFIG_HOME", longFolder.c_str(), 1);
    EXPECT_EQ(GetWindowsFolder(), "");
    setenv("XDG_DESKTOP_DIR", longFolder.c_str(), 1);
    EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), "");
}

// A scratch data folder, and a folder of fake tools put first in PATH.
class SystemToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / (std::string("zt-system-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                            "-" + std::to_string(getpid()));
        // A process id can come round again, so remains of an earlier run are cleared before the
        // tree is built.
        fs::remove_all(root);
        fs::create_directories(root / "game");
        fs::create_directories(root / "bin");
        platform::SetDataFolder((root / "game").string());
        // dataWindows is the Windows spelling of the same folder; the tests build their arguments
        // and expected results from it.
        ASSERT_TRUE(platform::FromHostPath((root / "game").string(), dataWindows));
        // With bin in front, a fake wins over an installed tool of the same name. The system
        // folders stay in the list because some tests run real commands such as touch.
        setenv("PATH", ((root / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }

    // A tool that records its arguments, one per line, and prints its answer.
    void FakeTool(const std::string& name, const std::string& answer)
    {
        const fs::path tool = root / "bin" / name;
        // Quoting "$@" keeps an argument with spaces on one line, and the > starts the record
        // afresh, so it holds the last run only. The path and the answer are placed between single
        // quotes and must therefore contain none themselves.
        std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / (name + ".args")).string()
                            << "'\nprintf '%s\\n' '" << answer << "'\n";
        fs::permissions(tool, fs::perms::owner_all);
    }
    std::string Recorded(const std::string& name)
    {
        // A record that does not exist yet reads as an empty string, which lets a test poll for
        // it.
        std::ifstream in(root / (name + ".args"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root;
    std::string dataWindows;
};

TEST_F(SystemToolsTest, ExecuteProcessRunsInTheGivenFolderAndWaits)
{
    EXPECT_FALSE(ExecuteProcess("", true, ""));
    EXPECT_FALSE(ExecuteProcess("no-such-program-here", true, ""));
    fs::create_directories(root / "work");
    // The folder climbs from game to its sibling work, and the quoted name must reach touch as a
    // single argument. Because the call waits, the file can be looked for right after it.
    EXPECT_TRUE(ExecuteProcess("touch \"made here.txt\"", true, dataWindows + "\\..\\work"));
    EXPECT_TRUE(fs::exists(root / "work" / "made here.txt"));
    EXPECT_TRUE(ExecuteProcess("touch default.txt", true, ""));  // the current directory
    // With no folder given, the program starts in the data folder that SetUp chose.
    EXPECT_TRUE(fs::exists(root / "game" / "default.txt"));
}

TEST_F(SystemToolsTest, BrowseForFolderOpensAtTheInitialFolder)
{
    fs::create_directories(root / "game" / "chosen");
    FakeTool("zenity", (root / "game" / "chosen").string());
    EXPECT_EQ(BrowseForFolder(nullptr, dataWindows + "\\chosen", "Pick"), dataWindows + "\\chosen");
    const std::string args = Recorded("zenity");
    // The newline at the end of each search text pins the end of the argument, since the fake
    // writes one per line; a longer argument with the same beginning would not match.
    EXPECT_NE(args.find("--directory\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--title=Pick\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--filename=" + (root / "game" / "chosen").string() + "/\n"), std::string::npos) << args;
}

TEST_F(SystemToolsTest, DialogsWithoutTheToolAreCancelled)
{
    // PATH now holds just the bin folder, which has no fake in it here, so even an installed
    // dialog tool is out of reach.
    setenv("PATH", (root / "bin").string().c_str(), 1);
    EXPECT_EQ(BrowseForFolder(nullptr, "", ""), "");
    // A filter is a list of strings closed by an empty one. The literal writes one null after the
    // pattern, and its own terminator supplies the second.
    EXPECT_EQ(GetOpenFilePath(nullptr, "All\0*.*\0", "", "", "", ""), "");
}

TEST_F(SystemToolsTest, FileDialogsKeepTheCurrentDirectory)
{
    fs::create_directories(root / "game" / "pictures");
    // The answer has no extension, so the "bmp" that GetSaveFilePath receives has to be added to
    // give shot.bmp.
    FakeTool("zenity", (root / "game" / "pictures" / "shot").string());
    const std::string before = GetCurrentDir();
    EXPECT_EQ(GetSaveFilePath(nullptr, "Bitmap\0*.bmp;*.dib\0", "bmp", "pictures", "shot.bmp", "Save as"),
              dataWindows + "\\pictures\\shot.bmp");
    EXPECT_EQ(GetCurrentDir(), before);
    const std::string args = Recorded("zenity");
    EXPECT_NE(args.find("--save\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--filename=" + (root / "game" / "pictures" / "shot.bmp").string() + "\n"), std::string::npos) << args;
    // The patterns arrive separated by semicolons and go out separated by spaces.
    EXPECT_NE(args.find("--file-filter=Bitmap | *.bmp *.dib\n"), std::string::npos) << args;

    FakeTool("zenity", (root / "game" / "pictures" / "a.bmp").string());
    // A null filter and a 400-character initial name must not stop the dialog; the result comes
    // from the tool's answer.
    EXPECT_EQ(GetOpenFilePath(nullptr, nullptr, "", "", std::string(400, 'x'), ""), dataWindows + "\\pictures\\a.bmp");
    EXPECT_EQ(GetCurrentDir(), before);
}

TEST_F(SystemToolsTest, ShellExecuteFileOpensWithXdgOpen)
{
    FakeTool("xdg-open", "");
    std::ofstream(root / "game" / "readme.txt") << "hello";
    EXPECT_FALSE(ShellExecuteFile(nullptr, "missing.txt", ""));
    // The file exists, so it is the verb that makes this call fail.
    EXPECT_FALSE(ShellExecuteFile(nullptr, "readme.txt", "print"));
    EXPECT_TRUE(ShellExecuteFile(nullptr, "readme.txt", "open"));
    // The tool runs on its own: wait (generously) until it has recorded what it was given.
    const std::string expected = (root / "game" / "readme.txt").string() + "\n";
    // Comparing the whole text makes a record that is still empty or half written count as not
    // ready.
    EXPECT_TRUE(testing_support::WaitUntil([&] { return Recorded("xdg-open") == expected; })) << Recorded("xdg-open");
}

}  // namespace
