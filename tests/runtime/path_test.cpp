/*
 * Checks path functions in two groups: those that only cut strings, tested with tables, and those
 * that ask the system for folders, tested on a scratch tree. Paths are byte strings in a
 * double-byte encoding where 0x5C, the backslash, can also be the second byte of a character, so
 * many cases put \x95\x5C where a plain byte search would cut wrongly. The fixture makes root/game
 * the data folder and root/saves the save folder, and keeps the data folder's Windows form for
 * comparison.
 */
#include "runtime/path.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/folders.h"
#include "platform/kernel/system.h"

namespace fs = std::filesystem;

namespace {

// A scratch data folder per test (each test runs in its own process).
class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together give each test its own tree, and remove_all() clears
        // what an earlier run with the same name left.
        root = fs::temp_directory_path() / ("zt-path-" + std::to_string(getpid()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "game");
        platform::SetDataFolder((root / "game").string());
        platform::SetSaveFolder((root / "saves").string());
        ASSERT_TRUE(platform::FromHostPath((root / "game").string(), dataWindows));
    }
    void TearDown() override { fs::remove_all(root); }

    // A host folder whose internal form is longer than MAX_PATH.
    std::string LongFolder()
    {
        fs::path p = root;
        // Six names of 50 letters with their separators come to 306 characters, beyond the 260 of
        // MAX_PATH whatever the root is.
        for (int i = 0; i < 6; ++i) p /= std::string(50, char('a' + i));
        fs::create_directories(p);
        std::string windows;
        EXPECT_TRUE(platform::FromHostPath(p.string(), windows));
        EXPECT_GT(windows.size(), MAX_PATH);
        return windows;
    }

    fs::path root;
    std::string dataWindows;
};

TEST(Path, AbsolutePaths)
{
    // A drive letter with its colon is enough, with or without a backslash, and so are two leading
    // backslashes. A single leading backslash is not.
    const struct {
        std::string path;
        bool absolute;
    } cases[] = {
        {"C:\\a", true}, {"c:", true}, {"\\\\srv\\share", true}, {"scr\\a.txt", false}, {"a", false},
        {"", false},     {"\\a", false}, {"\x95:ab", false},  // the colon is a trail byte
        {"ab\x95", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(Path, ParentPaths)
{
    // Trailing separators go before the last part is cut, so "save/read/" gives "save". Slashes
    // become single backslashes in the result. A path with nothing to cut, such as "name" or
    // "C:\", comes back as it was.
    const struct {
        std::string path;
        std::string parent;
    } cases[] = {
        {"save\\read\\a.sav", "save\\read"},
        {"save/read/", "save"},
        {"C:\\", "C:\\"},
        {"C:\\a\\", "C:"},
        {"name", "name"},
        {"\\\\server\\share", "\\\\server"},
        {"\\\\", "\\\\"},
        {"a//b\\\\c", "a\\b"},
        {"a\\\x95\x5C", "a"},             // the trail byte 0x5C never cuts
        {"a\x95\x5C" "b", "a\x95\x5C" "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetParentPath(c.path), c.parent) << c.path;
}

TEST(Path, SplittingFileNames)
{
    // The folder ends at the last separator or at the drive's colon, and the extension starts at
    // the last dot after that: "x.tar.gz" gives "x.tar" and "gz", while the dot in "a.b\c" belongs
    // to the folder. Unlike GetParentPath(), the folder keeps its slashes as written.
    const struct {
        std::string path;
        std::string name, extension;
        std::string folder, file;
    } cases[] = {
        {"bg\\title.bmp", "title", "bmp", "bg", "title.bmp"},
        {"noext", "noext", "", "", "noext"},
        {"save\\save01.sav", "save01", "sav", "save", "save01.sav"},
        {"C:\\file.txt", "file", "txt", "C:", "file.txt"},
        {"C:file.txt", "file", "txt", "C:", "file.txt"},
        {"\\file", "file", "", "\\", "file"},
        {"\\\\x", "x", "", "\\\\", "x"},                            // a folder of separators stays whole
        {"\\\\srv\\share\\f.x", "f", "x", "\\\\srv\\share", "f.x"},
        {"a.b\\c", "c", "", "a.b", "c"},
        {"x.tar.gz", "x.tar", "gz", "", "x.tar.gz"},
        {"scr/sub/a.txt", "a", "txt", "scr/sub", "a.txt"},
        {"\x95\x5Cname.bmp", "\x95\x5Cname", "bmp", "", "\x95\x5Cname.bmp"},  // 0x5C is a trail byte
        {"d\\\x95\x5C\\x", "x", "", "d\\\x95\x5C", "x"},
    };
    for (const auto& c : cases) {
        // The question marks would show up if a function left one of its outputs unwritten.
        std::string name = "?", extension = "?", folder = "?", file = "?";
        SplitFileName(c.path, name, extension);
        SplitPath(c.path, folder, file);
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(Path, DriveRoots)
{
    EXPECT_EQ(GetDriveRoot("C:\\x\\y"), "C:\\");
    // The slash becomes a backslash, but the drive letter keeps its case.
    EXPECT_EQ(GetDriveRoot("c:/x"), "c:\\");
    // A network path yields a single backslash, not the server and share.
    EXPECT_EQ(GetDriveRoot("\\\\srv\\share\\x"), "\\");
    EXPECT_EQ(GetDriveRoot("rel\\x"), "");
}

TEST_F(PathTest, FullPaths)
{
    EXPECT_EQ(GetFullPath("C:/a//b"), "C:\\a\\b");
    EXPECT_EQ(GetFullPath("C:\\\x95\x5C\\\\b"), "C:\\\x95\x5C\\b");  // the trail byte 0x5C is no backslash
    // Relative paths start from the current directory, which is the data folder at first.
    EXPECT_EQ(GetFullPath("scr\\a.txt"), dataWindows + "\\scr\\a.txt");
    EXPECT_EQ(GetFullPath("..\\x"), GetParentPath(dataWindows) + "\\x");
    // Relative paths that resolve to more than MAX_PATH bytes give nothing rather than a cut path.
    EXPECT_EQ(GetFullPath(std::string(300, 'n')), "");
    const std::string longAbsolute = "Z:\\" + std::string(300, 'n');
    EXPECT_EQ(GetFullPath(longAbsolute), longAbsolute);  // no system buffer involved
}

TEST_F(PathTest, ModuleFolderIsTheDataFolder)
{
    EXPECT_EQ(GetModuleFolder(), dataWindows);
    std::string host;
    // LongFolder() returns the Windows form while SetDataFolder() takes a host path, so it is
    // converted back.
    ASSERT_TRUE(platform::ToHostPath(LongFolder().c_str(), host));
    platform::SetDataFolder(host);
    EXPECT_EQ(GetModuleFolder(), "");  // the name did not fit the 260-byte buffer
}

TEST_F(PathTest, CurrentDirectory)
{
    EXPECT_EQ(GetCurrentDir(), dataWindows);
    fs::create_directories(root / "game" / "scr");
    EXPECT_TRUE(SetCurrentDir("scr"));
    EXPECT_EQ(GetCurrentDir(), dataWindows + "\\scr");
    EXPECT_FALSE(SetCurrentDir("missing"));
    // A failed change leaves the current directory where it was.
    EXPECT_EQ(GetCurrentDir(), dataWindows + "\\scr");

    // The change itself works with a long folder. Only asking for its name fails, and with it
    // every relative path, which needs that name.
    ASSERT_TRUE(SetCurrentDir(LongFolder()));
    EXPECT_EQ(GetCurrentDir(), "");
    EXPECT_EQ(GetFullPath("x"), "");
}

TEST_F(PathTest, CreateDirectoriesMakesEveryAncestor)
{
    EXPECT_FALSE(MakeDirectory(""));
    EXPECT_FALSE(CreateDirectories(""));
    EXPECT_TRUE(CreateDirectories("new\\read"));
    EXPECT_TRUE(fs::is_directory(root / "game" / "new" / "read"));
    // False means that nothing was created, so a caller cannot take it to mean the folder is
    // missing.
    EXPECT_FALSE(CreateDirectories("new\\read"));  // both exist
    EXPECT_FALSE(MakeDirectory("new"));
    // Slashes and a trailing separator are accepted, and the three missing levels are made in one
    // call.
    EXPECT_TRUE(CreateDirectories((dataWindows + "/a/b/c/").c_str()));
    EXPECT_TRUE(fs::is_directory(root / "game" / "a" / "b" / "c"));

    // The save folder is made on demand, and the data folder is never written.
    EXPECT_TRUE(CreateDirectories("save\\read"));
    EXPECT_TRUE(fs::is_directory(root / "saves" / "read"));
    EXPECT_FALSE(fs::exists(root / "game" / "save"));
}

}  // namespace
