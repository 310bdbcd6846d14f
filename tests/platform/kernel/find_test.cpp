// Directory searches and drives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "tests/platform/kernel/kernel_scratch.h"

namespace {

// The fixture folds a whole search into one value, so a test can compare names, their order and a
// failure in a single expectation. Tests lay out host files with Put, whose paths start at the
// scratch root, and then search with Windows-style paths, which start at the data folder when they
// are relative.
class FindTest : public KernelScratch {
protected:
    // Names and attributes of everything a search finds, or the error.
    static std::vector<std::string> Find(const std::string& path, std::vector<DWORD>* attributes = nullptr)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA record;
        HANDLE h = FindFirstFileA(path.c_str(), &record);
        // A failed search becomes one pseudo-name such as "<error 2>", so failures fit in the same
        // tables as results.
        if (h == INVALID_HANDLE_VALUE) return {"<error " + std::to_string(GetLastError()) + ">"};
        // FindFirstFileA has already filled the record with the first entry, so the body must run
        // before FindNextFileA overwrites it.
        do {
            names.push_back(record.cFileName);
            if (attributes) attributes->push_back(record.dwFileAttributes);
        } while (FindNextFileA(h, &record));
        // The end of a listing is also a FALSE return, told apart from a real failure only by its
        // error code. It is read before FindClose, which could change it.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(FindTest, WildcardsMatchTheLastComponentInAnyCase)
{
    Put("game/bg/Ev01.BMP", "12345");
    Put("game/bg/ev02.bmp", "");
    Put("game/bg/ev10.txt", "");
    Put("game/bg/readme", "");
    std::filesystem::create_directories(data + "/bg/sub");
    // Error 2 means the folder was reached but nothing in it matched, error 3 that the folder
    // itself was not found. Names are compared in order: "." and ".." first, then the sorted
    // entries. "*.*" also matches names without a dot, such as readme and sub.
    const struct {
        std::string path;
        Names names;
    } cases[] = {
        {"bg\\*.*", {".", "..", "Ev01.BMP", "ev02.bmp", "ev10.txt", "readme", "sub"}},
        {"bg\\*", {".", "..", "Ev01.BMP", "ev02.bmp", "ev10.txt", "readme", "sub"}},
        {"BG/*.bmp", {"Ev01.BMP", "ev02.bmp"}},
        {"bg\\ev0?.*", {"Ev01.BMP", "ev02.bmp"}},
        {"bg\\*1*", {"Ev01.BMP", "ev10.txt"}},
        {"bg\\ev01.bmp", {"Ev01.BMP"}},  // no wildcard: the one entry, named as on disk
        {"bg\\SUB", {"sub"}},
        {"bg\\*.ogg", {"<error 2>"}},
        {"bg\\missing.bmp", {"<error 2>"}},
        {"nothere\\*.*", {"<error 3>"}},
        {"nothere\\x.bmp", {"<error 3>"}},
        {"bg\\", {"<error 2>"}},
        {"Z:\\", {"<error 2>"}},
        {"C:\\*.*", {"<error 3>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Find(c.path), c.names) << c.path;

    WIN32_FIND_DATAA record;
    HANDLE h = FindFirstFileA("bg\\ev01.bmp", &record);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(record.nFileSizeLow, 5u);
    // A file time counts 100-nanosecond steps from 1601, so a present-day time has a non-zero high
    // half.
    EXPECT_NE(record.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(h);
    // The first close ends the handle, so a second one must report failure.
    EXPECT_FALSE(FindClose(h));
}

TEST_F(FindTest, AttributesAreSynthesisedAndFolderLinksNotFollowed)
{
    Put("game/plain.txt", "");
    Put("game/locked.txt", "");
    std::filesystem::permissions(data + "/locked.txt", std::filesystem::perms::owner_read);
    std::filesystem::create_directories(data + "/folder");
    Put("outside/x.txt", "");
    std::filesystem::create_directory_symlink(root + "/outside", data + "/linkdir");
    std::filesystem::create_symlink(data + "/plain.txt", data + "/linkfile");
    std::filesystem::create_symlink(data + "/gone", data + "/dangling");
    std::vector<DWORD> attributes;
    const Names names = Find(Win(data) + "\\*", &attributes);
    // This must stop the test on a mismatch, because the fixed indexes below rely on exactly these
    // eight names in this order.
    ASSERT_EQ(names, (Names{".", "..", "dangling", "folder", "linkdir", "linkfile", "locked.txt", "plain.txt"}));
    EXPECT_EQ(attributes[0], FILE_ATTRIBUTE_DIRECTORY);
    // The dangling link has no target to describe, so it shows as a link itself. The link to a
    // plain file, index 5, takes its target's attributes without the reparse flag.
    EXPECT_EQ(attributes[2], FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(attributes[3], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes[4], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(attributes[5], FILE_ATTRIBUTE_ARCHIVE);
    // Permission bits do not hold back root, so the read-only attribute is expected only for other
    // users.
    if (geteuid() != 0) {
        EXPECT_EQ(attributes[6], FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    }
    EXPECT_EQ(attributes[7], FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FindTest, NamesComeInTheGamesCodePage)
{
    Put("game/背景/立ち絵.bmp", "");
    Put("game/bad\xFF.bmp", "");  // not UTF-8: left out
    std::string folder, file;
    ASSERT_TRUE(platform::Utf8ToCodePage("背景", folder));
    ASSERT_TRUE(platform::Utf8ToCodePage("立ち絵.bmp", file));
    EXPECT_EQ(Find(folder + "\\*.bmp"), (Names{file}));
    // The only .bmp directly in the data folder is the undecodable one, so the search ends as if
    // nothing matched.
    EXPECT_EQ(Find("*.bmp"), (Names{"<error 2>"}));
    EXPECT_EQ(Find("*"), (Names{".", "..", folder}));
}

TEST_F(FindTest, TheSaveAndCdRomFoldersKeepTheirInsideNames)
{
    Put("saves/a.sav", "");
    platform::SetSaveFolder(root + "/saves");
    // The host folder is called "saves" and the data folder holds no "save", yet the search
    // reports the name the program uses.
    EXPECT_EQ(Find("save"), (Names{"save"}));
    EXPECT_EQ(Find("save\\*.sav"), (Names{"a.sav"}));
    Put("cd/data/gamedata/x.bmp", "");
    platform::SetCdRomFolder(root + "/cd");
    EXPECT_EQ(Find("Q:\\data\\GameData\\*.bmp"), (Names{"x.bmp"}));
}

TEST_F(FindTest, DriveTypes)
{
    EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("z:"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED);
    // SetUp leaves no CD-ROM folder set, so Q: does not exist until SetCdRomFolder is called
    // below.
    EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_NO_ROOT_DIR);
    // Only a drive root has a type; a path below it is answered like a missing drive.
    EXPECT_EQ(GetDriveTypeA("Z:\\x"), DRIVE_NO_ROOT_DIR);
    platform::SetCdRomFolder(root);
    EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("q:/"), DRIVE_CDROM);
}

}  // namespace
