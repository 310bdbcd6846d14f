/*
 * Checks the mapping between Windows-style paths and host paths in both directions, and the
 * directory calls built on it. Z: stands for the host's root, Q: for the CD-ROM folder once one is
 * set, and "save" directly inside the data folder leads to a separate save folder. The fixture
 * builds a scratch tree and points the layer at it, then the tests run tables of paths through the
 * mapping or call the directory functions and look at the host's disk. The folder settings, the
 * current directory and the environment are shared by the whole process, so a test's steps depend
 * on their order.
 */
#include "platform/kernel/folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/kernel/error.h"

namespace {

// A scratch folder per test (each test runs in its own process), with a data folder inside.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/zt-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        data = root + "/game";
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        // The default save folder is derived from this variable, so setting it keeps the tests out
        // of the user's real home.
        setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
        platform::SetCdRomFolder("");
        platform::SetSaveFolder("");
        platform::SetDataFolder(data);
    }
    void TearDown() override
    {
        // The quotes keep the path one word for the shell. The name made by mkdtemp contains no
        // quote that could end them early.
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A refused path becomes "<fail>", which no absolute host path can equal, so refusals can
    // stand in the tables beside results.
    static std::string Host(const char* windows)
    {
        std::string host;
        return platform::ToHostPath(windows, host) ? host : std::string("<fail>");
    }
    // A result of 0 is an error, and one of at least the buffer size is the size needed rather
    // than a length. Both become "<fail>", since the buffer then holds no path.
    static std::string Full(const char* windows)
    {
        char buffer[MAX_PATH];
        const DWORD n = GetFullPathNameA(windows, sizeof buffer, buffer, nullptr);
        return (n > 0 && n < sizeof buffer) ? std::string(buffer, n) : std::string("<fail>");
    }
    static bool IsDirectory(const std::string& path)
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    // Holds everything a test creates on disk and is deleted whole in TearDown; the data folder is
    // its "game" subfolder.
    std::string root;
    std::string data;
};

TEST_F(FoldersTest, InternalPathsMapToHostPaths)
{
    platform::SetSaveFolder(root + "/saves");
    std::string dataWindows = "Z:" + data;
    for (char& c : dataWindows) c = c == '/' ? '\\' : c;
    std::string upperData = dataWindows;
    // toupper is undefined for negative values, so the character goes through unsigned char first.
    for (char& c : upperData) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // Dots are resolved before the save folder is looked for: "save\..\bg\a.bmp" becomes
    // "bg\a.bmp" and stays in the data folder, while ".\Save\cfg.sav" becomes "Save\cfg.sav" and
    // is redirected. The redirect needs a whole component, so "savegame" is left alone.
    const struct {
        std::string windows;
        std::string host;
    } cases[] = {
        {"Z:\\home\\u\\game", "/home/u/game"},
        {"z:/home/u", "/home/u"},
        {"Z:\\", "/"},
        {"Z:", data},                        // drive-relative on the current drive
        {"Z:\\a\\..\\b\\.\\c", "/b/c"},
        {"Z:\\..\\..", "/"},                 // never above the root
        {"\\etc\\hosts", "/etc/hosts"},      // rooted on the current drive
        {"scr\\a.txt", data + "/scr/a.txt"},
        {"scr/sub//a.txt", data + "/scr/sub/a.txt"},
        {"..\\other", root + "/other"},
        {"save", root + "/saves"},
        {"save\\save01.sav", root + "/saves/save01.sav"},
        {"SAVE\\read\\x.sav", root + "/saves/read/x.sav"},
        {".\\Save\\cfg.sav", root + "/saves/cfg.sav"},
        {upperData + "\\sAvE\\x", root + "/saves/x"},  // the data folder matches in any case
        {"savegame\\x", data + "/savegame/x"},
        {"scr\\save\\x", data + "/scr/save/x"},       // only the data folder's own "save"
        {"save\\..\\bg\\a.bmp", data + "/bg/a.bmp"},
        {"C:\\windows", "<fail>"},
        {"Q:\\movie.avi", "<fail>"},         // no CD-ROM folder given
        {"\\\\server\\share\\x", "<fail>"},
        {"", "<fail>"},
        // The trail byte 0x5C of a double-byte character is not a separator; names become UTF-8.
        {"Z:\\a\\\x95\x5C" "b", "/a/\xE6\x98\x9E" "b"},
        {"Z:\\\xD6\xD0", "/\xE4\xB8\xAD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host(c.windows.c_str()), c.host) << c.windows;
}

TEST_F(FoldersTest, CdRomDriveExistsOnlyWithItsFolder)
{
    EXPECT_FALSE(platform::HasCdRomDrive());
    EXPECT_EQ(Host("Q:\\data\\a.pak"), "<fail>");
    platform::SetCdRomFolder(root + "/cd");
    EXPECT_TRUE(platform::HasCdRomDrive());
    EXPECT_EQ(Host("Q:\\data\\a.pak"), root + "/cd/data/a.pak");
    EXPECT_EQ(Host("q:/"), root + "/cd");
    // ".." stops at the drive's own root, so this path stays inside the CD-ROM folder and does not
    // climb into the host's folders above it.
    EXPECT_EQ(Host("Q:\\..\\..\\etc"), root + "/cd/etc");
    platform::SetCdRomFolder("");
    EXPECT_EQ(Host("Q:\\data\\a.pak"), "<fail>");
}

TEST_F(FoldersTest, HostPathsComeBackInInternalForm)
{
    platform::SetSaveFolder(root + "/saves");
    platform::SetCdRomFolder(root + "/cd");
    std::string dataWindows = "Z:" + data;
    for (char& c : dataWindows) c = c == '/' ? '\\' : c;
    // The save and CD-ROM folders must be recognised by whole components. "savesx" shares only its
    // first letters with the save folder, so it remains an ordinary Z: path. Doubled slashes, dots
    // and a trailing slash disappear on the way.
    const struct {
        std::string host;
        std::string windows;
    } cases[] = {
        {"/", "Z:\\"},
        {"/home/u/game", "Z:\\home\\u\\game"},
        {"/home//u/./x/../game/", "Z:\\home\\u\\game"},
        {data, dataWindows},
        {root + "/saves", dataWindows + "\\save"},
        {root + "/saves/read/a.sav", dataWindows + "\\save\\read\\a.sav"},
        {root + "/savesx", "Z:" + root + "/savesx"},
        {root + "/cd", "Q:\\"},
        {root + "/cd/movie.avi", "Q:\\movie.avi"},
        {"/home/\xE4\xB8\xAD", "Z:\\home\\\xD6\xD0"},
    };
    for (const auto& c : cases) {
        // Rows built from the root still contain host slashes, so the expected text is brought to
        // backslashes before comparing.
        std::string expected = c.windows;
        for (char& ch : expected) ch = ch == '/' ? '\\' : ch;
        std::string windows;
        ASSERT_TRUE(platform::FromHostPath(c.host, windows)) << c.host;
        EXPECT_EQ(windows, expected) << c.host;
    }
    std::string windows;
    EXPECT_FALSE(platform::FromHostPath("/bad/\xFF\xFE", windows));  // not UTF-8
}

TEST_F(FoldersTest, EveryUtf8NameSurvivesTheRoundTrip)
{
    // Characters outside the game's double-byte set take the four-byte form, whose bytes never
    // look like a separator to the double-byte walk.
    const std::string names[] = {"/home/j\xC3\xB6rg/game", "/m\xF0\x9F\x8E\xAE/\xE4\xB8\xAD\xE6\x96\x87", "/a b/c"};
    for (const std::string& host : names) {
        std::string windows;
        ASSERT_TRUE(platform::FromHostPath(host, windows)) << host;
        // Only the host form is compared, so the test does not depend on which bytes the Windows
        // form uses.
        EXPECT_EQ(Host(windows.c_str()), host);
    }
}

TEST_F(FoldersTest, FullPathsFollowTheWindowsRules)
{
    // The current directory is moved to a fixed place so that the expected results can be plain
    // literals, free of the random scratch name.
    ASSERT_TRUE(SetCurrentDirectoryA("Z:\\"));
    // The host normally has this folder already, so that answer counts as success too.
    ASSERT_TRUE(CreateDirectoryA("Z:\\tmp", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(SetCurrentDirectoryA("Z:\\tmp"));
    // These are text rules: the named files need not exist. ".." stops at the drive root, or at
    // the share for a network path, and the drive letter keeps the case it was given in.
    const struct {
        const char* path;
        const char* full;
    } cases[] = {
        {"a.txt", "Z:\\tmp\\a.txt"},
        {"a/b\\c", "Z:\\tmp\\a\\b\\c"},
        {".\\a\\..\\b", "Z:\\tmp\\b"},
        {"..\\..\\..", "Z:\\"},
        {"sub\\", "Z:\\tmp\\sub\\"},       // a trailing separator stays
        {"Z:\\x\\\\y", "Z:\\x\\y"},
        {"\\x", "Z:\\x"},
        {"Z:y", "Z:\\tmp\\y"},             // drive-relative, current drive
        {"C:y", "C:\\y"},                  // drive-relative, another drive: its root
        {"c:\\Y\\.", "c:\\Y"},
        {"\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
        {"Z:\\a\\\x95\x5C..\\b", "Z:\\a\\\x95\x5C..\\b"},  // 0x5C is a trail byte: no "..", no separator
    };
    for (const auto& c : cases) EXPECT_EQ(Full(c.path), c.full) << c.path;

    char buffer[MAX_PATH];
    LPSTR filePart = nullptr;
    // "Z:\tmp\x\name.bmp" is 17 characters; on success the terminating zero is not counted.
    ASSERT_EQ(GetFullPathNameA("x\\name.bmp", sizeof buffer, buffer, &filePart), 17u);
    EXPECT_STREQ(filePart, "name.bmp");
    // A path that ends in a separator has no file part. The pointer still holds the earlier
    // result, so the null must have been written by this call.
    GetFullPathNameA("x\\", sizeof buffer, buffer, &filePart);
    EXPECT_EQ(filePart, nullptr);
    EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
}

TEST_F(FoldersTest, ShortBuffersAnswerTheSizeNeeded)
{
    ASSERT_TRUE(SetCurrentDirectoryA("Z:\\"));
    char buffer[8] = "unset";
    // "Z:\abcdefgh" is 11 characters: 12 bytes with the zero.
    EXPECT_EQ(GetFullPathNameA("abcdefgh", sizeof buffer, buffer, nullptr), 12u);
    EXPECT_STREQ(buffer, "unset");
    // "Z:\abcd" is 7 characters and its zero makes 8, exactly the buffer's size. Success reports
    // 7, without the zero.
    EXPECT_EQ(GetFullPathNameA("abcd", sizeof buffer, buffer, nullptr), 7u);
    EXPECT_STREQ(buffer, "Z:\\abcd");
    // "Z:\" needs 4 bytes with its zero. Sizes 0 and 3 are too small and answer 4, while size 4
    // fits and answers 3, so a caller tells the two apart by comparing the answer with the size it
    // passed.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 4u);
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), 4u);
    EXPECT_EQ(GetCurrentDirectoryA(4, buffer), 3u);
    EXPECT_STREQ(buffer, "Z:\\");
}

TEST_F(FoldersTest, CurrentDirectoryIsTheLayersOwn)
{
    // The process's real working directory is recorded here and compared at the end, since
    // SetCurrentDirectoryA must change only the layer's own idea of it.
    char processBefore[4096];
    ASSERT_NE(getcwd(processBefore, sizeof processBefore), nullptr);
    ASSERT_EQ(mkdir((data + "/scr").c_str(), 0700), 0);

    char buffer[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(Host(buffer), data);  // starts at the data folder

    EXPECT_FALSE(SetCurrentDirectoryA("missing"));
    // A refused change must leave the previous current directory in force.
    EXPECT_EQ(Host("."), data);
    EXPECT_TRUE(SetCurrentDirectoryA("scr\\"));
    GetCurrentDirectoryA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer).substr(std::string(buffer).size() - 4), "\\scr");  // no trailing separator
    EXPECT_EQ(Host("a.txt"), data + "/scr/a.txt");
    // From "scr" the ".." leads back to the data folder, so the redirect to the save folder
    // applies to the resolved path and not to the text as written.
    EXPECT_EQ(Host("..\\save\\x"), platform::GetSaveFolder() + "/x");

    char processAfter[4096];
    ASSERT_NE(getcwd(processAfter, sizeof processAfter), nullptr);
    EXPECT_STREQ(processAfter, processBefore);
}

TEST_F(FoldersTest, CreateDirectoryReportsWhatWindowsReports)
{
    EXPECT_TRUE(CreateDirectoryA("newdir", nullptr));
    EXPECT_TRUE(IsDirectory(data + "/newdir"));
    EXPECT_FALSE(CreateDirectoryA("newdir", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last component is created; a missing parent is an error and is not filled in.
    EXPECT_FALSE(CreateDirectoryA("missing\\child", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A drive that does not exist is reported like a missing parent folder.
    EXPECT_FALSE(CreateDirectoryA("C:\\x", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FoldersTest, SaveFolderIsMadeOnDemandOnly)
{
    const std::string save = platform::GetSaveFolder();
    // The default joins the data home from SetUp, a fixed folder name, the last component of the
    // data folder ("game") and "save".
    EXPECT_EQ(save, root + "/xdg/zantorie/game/save");
    EXPECT_FALSE(IsDirectory(save));
    std::string host;
    ASSERT_TRUE(platform::ToHostPath("save\\read", host));
    EXPECT_FALSE(IsDirectory(save));  // looking is not creating

    // None of the save folder's parents exist yet, so this one call has to make the whole chain
    // before "read". Ordinary folders get no such help: there a missing parent is an error.
    EXPECT_TRUE(CreateDirectoryA("save\\read", nullptr));
    EXPECT_TRUE(IsDirectory(save + "/read"));
    EXPECT_FALSE(IsDirectory(data + "/save"));  // the data folder is never written
    struct stat st {};
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    ASSERT_EQ(stat(save.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FoldersTest, DefaultSaveFolderFollowsXdg)
{
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    // The trailing slash does not count: the last component is still "MyGame", as in the call
    // without it below.
    EXPECT_EQ(platform::DefaultSaveFolder("/srv/games/MyGame/"), "/xdg/data/zantorie/MyGame/save");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(platform::DefaultSaveFolder("/srv/games/MyGame"), "/home/player/.local/share/zantorie/MyGame/save");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);  // XDG paths must be absolute
    EXPECT_EQ(platform::DefaultSaveFolder("/g"), "/home/player/.local/share/zantorie/g/save");

    // An explicit save folder stays when the data folder changes; the default follows it.
    platform::SetSaveFolder("/my/saves");
    // The folder need not exist here, since only its last component goes into the default path.
    platform::SetDataFolder("/other");
    EXPECT_EQ(platform::GetSaveFolder(), "/my/saves");
    platform::SetSaveFolder("");
    EXPECT_EQ(platform::GetSaveFolder(), "/home/player/.local/share/zantorie/other/save");
}

TEST_F(FoldersTest, TempAndWindowsFoldersAreHostFoldersInInternalForm)
{
    char buffer[MAX_PATH];
    setenv("TMPDIR", "/var/tmp/zt", 1);
    // "Z:\var\tmp\zt\" is 14 characters, including the trailing backslash that is added. A buffer
    // of 5 is too small, so the next call answers 15, the size with the zero.
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 14u);
    EXPECT_STREQ(buffer, "Z:\\var\\tmp\\zt\\");
    EXPECT_EQ(GetTempPathA(5, buffer), 15u);
    unsetenv("TMPDIR");
    GetTempPathA(sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "Z:\\tmp\\");

    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // The buffer comes before the size here, the reverse of GetTempPathA. "Z:\cfg\zantorie" is 15
    // characters, so a size of 15 leaves no room for the zero and the answer becomes 16.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 15u);
    EXPECT_STREQ(buffer, "Z:\\cfg\\zantorie");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 15), 16u);
}

}  // namespace
