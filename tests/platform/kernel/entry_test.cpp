/*
 * Runs the start-up path inside the test process: RunProgram builds an argv, RunWinMain turns it
 * into Windows terms and calls RecordingWinMain, which stores what it sees in g_seen for the test
 * to compare. A result of 7 shows that the program's own exit code came through. The folder
 * settings outlive a run and the next run replaces them, so tests read them right after the run
 * they check. Tests that may expect no call reset g_seen first, or an older record would mislead
 * them. Command line quoting and splitting are also checked alone, against tables.
 */
#include "platform/kernel/entry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/folders.h"
#include "platform/kernel/system.h"
#include "platform/user/constants.h"

namespace {

// What the program's WinMain saw.
struct Seen {
    bool called = false;
    HINSTANCE instance = nullptr;
    // Starts non-null because the expected value is null, so a record that was never filled in
    // fails the check.
    HINSTANCE previous = reinterpret_cast<HINSTANCE>(1);
    std::string commandLine;      // the WinMain argument
    std::string fullCommandLine;  // GetCommandLineA
    std::string moduleName;
    std::string currentDirectory;
    int show = -1;
};
// Each call of RecordingWinMain overwrites every field; a run that stops before it leaves the old
// contents in place.
Seen g_seen;

int RecordingWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    g_seen.called = true;
    g_seen.instance = instance;
    g_seen.previous = previous;
    g_seen.commandLine = commandLine;
    g_seen.fullCommandLine = GetCommandLineA();
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // The returned length sets the size of the string, so this line does not depend on a
    // terminator.
    g_seen.moduleName.assign(buffer, n);
    GetCurrentDirectoryA(sizeof buffer, buffer);
    g_seen.currentDirectory = buffer;
    g_seen.show = show;
    // Differs from 0, 1 and 2, which RunWinMain returns in these tests for help, a missing display
    // and bad options.
    return 7;
}

// Takes args by value so that the program name can go in front and each string can be lent as a
// writable char pointer. The pointers are collected only after the insert, which may move the
// strings, and argc leaves out the closing null pointer. To reach WinMain the environment must
// also name a video driver or a display.
int RunProgram(std::vector<std::string> args, const char* defaultDataDir = nullptr)
{
    args.insert(args.begin(), "/usr/games/zantorie");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return platform::RunWinMain(static_cast<int>(args.size()), argv.data(), &RecordingWinMain, defaultDataDir);
}

// Gives the Windows spelling of a host path for use in expected values. A failed conversion marks
// the test as failed but does not stop it.
std::string WindowsForm(const std::string& host)
{
    std::string windows;
    EXPECT_TRUE(platform::FromHostPath(host, windows));
    return windows;
}

// Gives each test a new temporary root and a data folder with a blank in its name, so the paths
// built from it cover that case too.
class EntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zt-entry-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // is copied to root only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        data = root + "/My Game";
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        // Puts the default save folder under the temporary root, where
        // DataFolderIsMadeAbsoluteAndCanonical expects it.
        setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
        // A value inherited from the caller would give a CD-ROM folder to runs that pass no option
        // for one.
        unsetenv("ZANTORIE_CDROM");
        platform::SetProgramFileName("zantorie");
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0); }

    std::string root;
    std::string data;
};

// An option takes its value from the next argument or from after an equals sign, and an empty or
// missing value is refused in both forms. Only whole names match, so --database and -data stay
// among the program's own arguments.
TEST(StartupOptions, AreTakenOffAndTheRestKeepsItsOrder)
{
    // Rows with ok set to false are checked for the error text alone; their other columns are not
    // compared.
    const struct {
        std::vector<std::string> argv;
        bool ok;
        std::string data, save, cdrom;
        bool hasCdrom;
        std::vector<std::string> rest;
    } cases[] = {
        {{"p"}, true, "", "", "", false, {}},
        {{"p", "SCRIPT_TOOL_EXECUTE"}, true, "", "", "", false, {"SCRIPT_TOOL_EXECUTE"}},
        {{"p", "--data", "/d", "SCRIPT_TOOL_EXECUTE", "x"}, true, "/d", "", "", false, {"SCRIPT_TOOL_EXECUTE", "x"}},
        {{"p", "SCRIPT_TOOL_EXECUTE", "--save-dir=/s", "--cdrom", "/c"}, true, "", "/s", "/c", true, {"SCRIPT_TOOL_EXECUTE"}},
        {{"p", "--data=/a", "--data", "/b"}, true, "/b", "", "", false, {}},  // the last one wins
        {{"p", "--database", "--data-x=1", "-data"}, true, "", "", "", false, {"--database", "--data-x=1", "-data"}},
        {{"p", "", "a b"}, true, "", "", "", false, {"", "a b"}},
        {{"p", "--data"}, false, "", "", "", false, {}},
        {{"p", "--data="}, false, "", "", "", false, {}},
        {{"p", "--cdrom", ""}, false, "", "", "", false, {}},
        {{"p", "x", "--save-dir"}, false, "", "", "", false, {}},
    };
    for (const auto& c : cases) {
        // This copy owns the writable characters that argv points into, so it must live until the
        // parser returns.
        std::vector<std::string> args = c.argv;
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        platform::StartupOptions options;
        std::string error;
        const bool ok = platform::ParseStartupOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        ASSERT_EQ(ok, c.ok) << testing::PrintToString(c.argv);
        if (!ok) {
            EXPECT_NE(error.find("needs a folder"), std::string::npos);
            continue;
        }
        EXPECT_EQ(options.dataDir, c.data);
        EXPECT_EQ(options.saveDir, c.save);
        EXPECT_EQ(options.cdromDir, c.cdrom);
        EXPECT_EQ(options.hasCdrom, c.hasCdrom);
        EXPECT_EQ(options.arguments, c.rest);
    }
}

TEST_F(EntryTest, WinMainSeesAWindowsCommandLine)
{
    ASSERT_EQ(RunProgram({"--data", data, "SCRIPT_TOOL_EXECUTE", "a b", "", "c\\\"d"}), 7);
    ASSERT_TRUE(g_seen.called);
    // The module is reported in the data folder, not in /usr/games, where argv[0] places it.
    const std::string module = WindowsForm(data) + "\\zantorie";
    EXPECT_EQ(g_seen.moduleName, module);
    // The last argument holds one backslash before a quote. That backslash doubles and the quote
    // gets one of its own, so three backslashes stand before the quote in the line. The empty
    // argument needs its pair of quotes, or it would vanish.
    EXPECT_EQ(g_seen.fullCommandLine, "\"" + module + "\" SCRIPT_TOOL_EXECUTE \"a b\" \"\" \"c\\\\\\\"d\"");
    // WinMain gets the same text without the module name and the blank after it.
    EXPECT_EQ(g_seen.commandLine, "SCRIPT_TOOL_EXECUTE \"a b\" \"\" \"c\\\\\\\"d\"");
    EXPECT_NE(g_seen.instance, nullptr);
    EXPECT_EQ(g_seen.instance, GetModuleHandleA(nullptr));
    EXPECT_EQ(g_seen.previous, nullptr);
    EXPECT_EQ(g_seen.show, SW_SHOWNORMAL);
    EXPECT_EQ(g_seen.currentDirectory, WindowsForm(data));

    // The rebuilt line splits back into the arguments the program was given.
    const std::vector<std::string> split = platform::SplitCommandLine(g_seen.fullCommandLine);
    EXPECT_EQ(split, (std::vector<std::string>{module, "SCRIPT_TOOL_EXECUTE", "a b", "", "c\\\"d"}));
}

TEST_F(EntryTest, WithoutArgumentsWinMainGetsAnEmptyLine)
{
    ASSERT_EQ(RunProgram({"--data=" + data}), 7);
    EXPECT_EQ(g_seen.commandLine, "");
    // The module name is quoted even when nothing follows, and no blank trails it.
    EXPECT_EQ(g_seen.fullCommandLine, "\"" + WindowsForm(data) + "\\zantorie\"");
}

TEST_F(EntryTest, DataFolderIsMadeAbsoluteAndCanonical)
{
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_EQ(symlink(data.c_str(), (root + "/link").c_str()), 0);
    // The first link leads into the data folder, the two dots lead back to root and the second
    // link leads in again. The result must be the real path, without the link name or the trailing
    // slash.
    ASSERT_EQ(RunProgram({"--data", "./link/../link/"}), 7);
    char real[4096];
    // The expected value is resolved as well, since the temporary folder may itself be reached
    // through a link.
    ASSERT_NE(realpath(data.c_str(), real), nullptr);
    EXPECT_EQ(platform::GetDataFolder(), real);
    // The default save path contains the name of the real data folder, so it says My Game and not
    // link.
    EXPECT_EQ(platform::GetSaveFolder(), root + "/xdg/zantorie/My Game/save");
}

TEST_F(EntryTest, DefaultDataFolderThenCurrentDirectory)
{
    ASSERT_EQ(chdir(root.c_str()), 0);
    char real[4096];
    // Without --data, the default folder is taken if it exists.
    ASSERT_EQ(RunProgram({}, data.c_str()), 7);
    ASSERT_NE(realpath(data.c_str(), real), nullptr);
    EXPECT_EQ(platform::GetDataFolder(), real);

    // A missing default is no error, unlike a missing --data folder: the current directory is
    // used. This expects root although the first run showed its WinMain the data folder, so a run
    // must leave the host's current directory where chdir put it.
    ASSERT_EQ(RunProgram({}, (root + "/missing").c_str()), 7);
    ASSERT_NE(realpath(root.c_str(), real), nullptr);
    EXPECT_EQ(platform::GetDataFolder(), real);
}

TEST_F(EntryTest, SaveAndCdRomFolders)
{
    // Neither of these two folders exists yet; unlike --data, both options are accepted all the
    // same.
    ASSERT_EQ(RunProgram({"--data", data, "--save-dir", root + "/saves", "--cdrom=" + root + "/cd"}), 7);
    EXPECT_EQ(platform::GetSaveFolder(), root + "/saves");
    EXPECT_EQ(platform::GetCdRomFolder(), root + "/cd");
    struct stat st {};
    EXPECT_NE(stat((root + "/saves").c_str(), &st), 0);  // made on demand, not at start

    setenv("ZANTORIE_CDROM", (root + "/envcd").c_str(), 1);
    ASSERT_EQ(RunProgram({"--data", data}), 7);
    EXPECT_EQ(platform::GetCdRomFolder(), root + "/envcd");
    ASSERT_EQ(RunProgram({"--data", data, "--cdrom", root + "/cd"}), 7);  // the option wins
    EXPECT_EQ(platform::GetCdRomFolder(), root + "/cd");
    unsetenv("ZANTORIE_CDROM");
    // With neither the option nor the variable, the CD-ROM folder of the run before must be
    // forgotten.
    ASSERT_EQ(RunProgram({"--data", data}), 7);
    EXPECT_FALSE(platform::HasCdRomDrive());
}

TEST_F(EntryTest, BadOptionsExitWithCode2)
{
    // A folder that does not exist, an option without its value at the end of the line, and an
    // empty value.
    const std::vector<std::string> bad[] = {{"--data", root + "/missing"}, {"--data"}, {"--save-dir="}};
    for (const auto& args : bad) {
        g_seen = Seen{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(args), 2);
        const std::string message = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(message.rfind("zantorie: ", 0), 0u) << message;
        EXPECT_FALSE(g_seen.called);
    }
}

TEST_F(EntryTest, HelpPrintsTheUsageAndRunsNothing)
{
    // The cast gives both elements the type const char*; with a bare nullptr the list's type could
    // not be deduced.
    for (const char* description : {static_cast<const char*>(nullptr), "Shows the demo.\n"}) {
        g_seen = Seen{};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The data folder is missing on purpose: help must be answered before the folder is
        // checked, which would end with code 2.
        std::vector<std::string> args = {"x", "--help", "--data", root + "/missing"};
        std::vector<char*> argv;
        args[0] = "/usr/games/zantorie";
        for (std::string& a : args) argv.push_back(a.data());
        EXPECT_EQ(platform::RunWinMain(static_cast<int>(args.size()), argv.data(), &RecordingWinMain, "/opt/demo", description), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(g_seen.called);
        EXPECT_EQ(out.rfind("usage: zantorie [--data DIR] [--save-dir DIR] [--cdrom DIR] [ARGS...]\n", 0), 0u) << out;
        for (const char* option : {"--data DIR", "--save-dir DIR", "--cdrom DIR", "--help", "/opt/demo"}) {
            EXPECT_NE(out.find(option), std::string::npos) << option;
        }
        // The description must appear exactly when one is passed.
        EXPECT_EQ(out.find("Shows the demo.") != std::string::npos, description != nullptr);
    }
}

// An empty variable counts the same as one that is not set. A named driver is enough without a
// display, and either display variable is enough without a driver.
TEST_F(EntryTest, WithoutADisplayOrAChosenDriverNothingRuns)
{
    const struct {
        const char* driver;
        const char* display;
        const char* wayland;
        bool runs;
    } cases[] = {
        {nullptr, nullptr, nullptr, false}, {"", "", "", false},  {"dummy", nullptr, nullptr, true},
        {"offscreen", "", nullptr, true},   {nullptr, ":0", nullptr, true}, {nullptr, nullptr, "wayland-0", true},
    };
    // Null removes the variable while an empty string sets it to nothing, so the table can tell
    // the two apart.
    auto set = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    for (const auto& c : cases) {
        // The pointer difference gives the row number only because c is a reference into the
        // array, not a copy.
        const int index = static_cast<int>(&c - cases);
        set("SDL_VIDEODRIVER", c.driver);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        g_seen = Seen{};
        testing::internal::CaptureStderr();
        const int code = RunProgram({"--data", data});
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_seen.called, c.runs) << "case " << index;
        if (c.runs) {
            EXPECT_EQ(code, 7);
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(message.rfind("zantorie: no display found", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), message.size() - 1) << message;  // one line
        }
    }
}

// Each row is checked both ways: the quoted form must match the table, and splitting it must give
// the argument back. Quotes are added for an empty argument, a blank, a tab or a quote; other text
// passes unchanged.
TEST(CommandLine, QuotingFollowsTheWindowsRules)
{
    const struct {
        std::string argument;
        std::string quoted;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"C:\\dir\\", "C:\\dir\\"},                 // no blank: backslashes stay as they are
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},     // before the closing quote they double
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"\x95\x5C \"", "\"\x95\x5C \\\"\""},       // a trail byte 0x5C is not a backslash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::QuoteCommandLineArgument(c.argument), c.quoted) << c.argument;
        // A program name goes first, as on a real command line, so the argument comes back as the
        // second word.
        const std::vector<std::string> split = platform::SplitCommandLine("\"prog\" " + c.quoted);
        // A wrong count ends the test here, because the next line reads the second element.
        ASSERT_EQ(split.size(), 2u) << c.quoted;
        EXPECT_EQ(split[1], c.argument);
    }
}

// Backslashes are special only before a quote: two of them and a quote give one backslash and open
// a quoted part, while three before a letter stay three. Inside quotes a doubled quote gives one
// quote character. A quoted part may begin in the middle of a word, and one that is never closed
// runs to the end of the line. Runs of blanks and tabs separate words, and trailing ones add no
// empty argument.
TEST(CommandLine, SplittingFollowsTheWindowsRules)
{
    const struct {
        std::string line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"prog", {"prog"}},
        {"\"C:\\Program Files\\a.exe\" x", {"C:\\Program Files\\a.exe", "x"}},
        {"C:\\dir\\a.exe  x\t y ", {"C:\\dir\\a.exe", "x", "y"}},
        {"p a\\\\\\b", {"p", "a\\\\\\b"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"unterminated", {"p", "unterminated"}},
        {"p ab\"c d\"e", {"p", "abc de"}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
