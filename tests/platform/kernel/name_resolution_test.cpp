// Names matched case-insensitively through cached folder listings, and the confinement of
// game-data paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/file.h"
#include "platform/kernel/handle.h"
#include "tests/platform/kernel/kernel_scratch.h"

namespace {

class NameResolutionTest : public KernelScratch {};

TEST_F(NameResolutionTest, EachComponentMatchesExactlyElseInAnyCase)
{
    Put("game/BG/Sub/Ev01.BMP", "");
    Put("game/bg2/a.bmp", "");
    Put("game/bg2/A.bmp", "");  // both cases: the exact one wins
    const std::string cases[][2] = {
        {"bg\\sub\\ev01.bmp", data + "/BG/Sub/Ev01.BMP"},
        {"BG/SUB/EV01.BMP", data + "/BG/Sub/Ev01.BMP"},
        {"bg\\sub\\new.bmp", data + "/BG/Sub/new.bmp"},  // the missing rest as given
        {"bg\\missing\\x.BMP", data + "/BG/missing/x.BMP"},
        {"bg2\\a.bmp", data + "/bg2/a.bmp"},
        {"bg2\\A.bmp", data + "/bg2/A.bmp"},
        {Win(data) + "\\bg\\Sub", data + "/BG/Sub"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host(c[0]), c[1]) << c[0];
}

TEST_F(NameResolutionTest, ListingsSeeWhatTheProgramAndOthersChange)
{
    std::filesystem::create_directories(data + "/bg");
    EXPECT_EQ(Host("bg\\ev01.bmp"), data + "/bg/ev01.bmp");  // listed now, while missing

    HANDLE h = CreateFileA("bg\\Ev01.bmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(Host("bg\\EV01.BMP"), data + "/bg/Ev01.bmp");

    ASSERT_TRUE(MoveFileExA("bg\\ev01.bmp", "bg\\Renamed.bmp", 0));
    EXPECT_EQ(Host("bg\\renamed.BMP"), data + "/bg/Renamed.bmp");
    EXPECT_EQ(Host("bg\\EV01.BMP"), data + "/bg/EV01.BMP");

    ASSERT_TRUE(CreateDirectoryA("bg\\Sub", nullptr));
    EXPECT_EQ(Host("bg\\sub"), data + "/bg/Sub");
    ASSERT_TRUE(RemoveDirectoryA("bg\\sub"));
    EXPECT_EQ(Host("bg\\sub"), data + "/bg/sub");
    ASSERT_TRUE(DeleteFileA("bg\\renamed.bmp"));
    EXPECT_EQ(Host("bg\\renamed.BMP"), data + "/bg/renamed.BMP");

    // Changes made by other programs, right after the folder was listed.
    Put("game/bg/Other.bmp", "");
    EXPECT_EQ(Host("bg\\other.bmp"), data + "/bg/Other.bmp");
    std::filesystem::rename(data + "/bg/Other.bmp", data + "/bg/Moved.bmp");
    EXPECT_EQ(Host("bg\\other.bmp"), data + "/bg/other.bmp");
    EXPECT_EQ(Host("bg\\moved.bmp"), data + "/bg/Moved.bmp");
}

TEST_F(NameResolutionTest, GameDataPathsStayInsideTheGameFolders)
{
    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {"bg\\a.bmp", true},
        {"save\\slot.sav", true},
        {"SAVE\\..\\bg\\a.bmp", true},
        {Win(data), true},
        {Win(data) + "\\x\\..\\..\\game\\a", true},
        {"..\\a.bmp", false},
        {"bg\\..\\..\\a.bmp", false},
        {Win(root) + "\\other\\a.bmp", false},
        {Win(data) + "x\\a.bmp", false},  // a sibling whose name begins with the data folder's
        {"\\etc\\passwd", false},
        {"C:\\a.bmp", false},
        {"Q:\\a.bmp", false},  // no CD-ROM drive
        {"\\\\server\\share\\a.bmp", false},
    };
    for (const auto& c : cases) {
        std::string full;
        EXPECT_EQ(platform::ConfineGameDataPath(c.path.c_str(), full), c.inside) << c.path;
    }
    platform::SetCdRomFolder(root + "/cd");
    std::string full;
    EXPECT_TRUE(platform::ConfineGameDataPath("Q:\\data\\..\\..\\x", full));
    EXPECT_EQ(full, "Q:\\x");
    EXPECT_TRUE(platform::IsPathInsideFolder("z:\\A\\b\\C", "Z:\\a/B"));
    EXPECT_FALSE(platform::IsPathInsideFolder("Z:\\a", "Z:\\a\\b"));
}

}  // namespace
