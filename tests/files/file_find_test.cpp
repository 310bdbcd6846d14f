// File search, the existence test and the file and folder lists.
#include "files/file_find.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/files/scratch.h"

namespace {

class FileFindTest : public ScratchGame {
protected:
    void SetUp() override
    {
        ScratchGame::SetUp();
        // The files are empty because these tests look at names only.
        Put("game/a.txt", "");
        Put("game/b.bmp", "");
        Put("game/cg/c1.bmp", "");
        Put("game/cg/c2.txt", "");
        Put("game/cg/deep/d.bmp", "");
        Put("game/x.bmp/inner.bmp", "");  // a folder whose name matches *.bmp
        Put("elsewhere/e.bmp", "");
        // A link to a folder outside the data folder; if a list followed it, e.bmp would turn up.
        std::filesystem::create_directory_symlink(root + "/elsewhere", data + "/linked");
    }
    // Cuts the data folder off the front. A path that does not start with it comes back whole, so
    // it fails the comparison instead of passing as a shorter name.
    std::string Rel(const std::string& path) const
    {
        const std::string prefix = Win(data) + "\\";
        return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    }
};

TEST_F(FileFindTest, FindMatchesFilesFoldersAndWildcards)
{
    // "cg\\" is not found although cg is, because nothing follows the separator. Wildcards match
    // folders as well as files.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"a.txt", true}, {"A.TXT", true}, {"cg", true}, {"CG\\Deep", true}, {"cg\\*.bmp", true},
        {"cg\\*.ogg", false}, {"missing.txt", false}, {"missing\\*.*", false}, {"cg\\", false},
        {"c?\\c1.bmp", false},  // wildcards only in the last component
    };
    for (const auto& c : cases) EXPECT_EQ(IsFileExist(c.path), c.found) << c.path;
    CFileFind find;
    WIN32_FIND_DATAA record;
    // The pattern is matched without regard to case; the folder deep lies beside the two files but
    // does not begin with c.
    ASSERT_TRUE(find.FindFirst("cg\\C*", &record));
    EXPECT_STREQ(record.cFileName, "c1.bmp");
    ASSERT_TRUE(find.FindNext(&record));
    EXPECT_STREQ(record.cFileName, "c2.txt");
    EXPECT_FALSE(find.FindNext(&record));
    find.Close();
    // After Close the search answers false, as it does at its end.
    EXPECT_FALSE(find.FindNext(&record));
}

TEST_F(FileFindTest, FileListsRecurseThroughFoldersMatchingThePattern)
{
    CFileList list;
    list.List("", "*.txt", false);  // the current folder, bare names
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Get(0), "a.txt");

    // *.* also matches names without a dot, as "linked" and the files below cg and deep show.
    list.List(Win(data), "*.*", true);
    std::vector<std::string> all;
    for (int i = 0; i < list.GetCount(); ++i) all.push_back(Rel(list.Get(i)));
    // Every file; the linked folder is not followed and counts as a file.
    EXPECT_EQ(all, (std::vector<std::string>{"a.txt", "b.bmp", "cg\\c1.bmp", "cg\\c2.txt", "cg\\deep\\d.bmp", "linked",
                                             "x.bmp\\inner.bmp"}));

    // cg is not entered, so c1.bmp is left out although it matches, while x.bmp is entered because
    // its own name does. The trailing backslash must not lead to a doubled one in the results.
    list.List(Win(data) + "\\", "*.bmp", true);  // only folders matching *.bmp are entered
    all.clear();
    for (int i = 0; i < list.GetCount(); ++i) all.push_back(Rel(list.Get(i)));
    EXPECT_EQ(all, (std::vector<std::string>{"b.bmp", "x.bmp\\inner.bmp"}));

    // An index below 0 or at the count gives an empty string.
    EXPECT_EQ(list.Get(-1), "");
    EXPECT_EQ(list.Get(list.GetCount()), "");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(FileFindTest, FolderListsNameOnlyPlainFolders)
{
    CFolderList folders;
    folders.List(Win(data));
    // The link is left out, and deep too, since only the first level is listed.
    ASSERT_EQ(folders.GetCount(), 2);
    EXPECT_EQ(folders.Get(0), "cg");
    EXPECT_EQ(folders.Get(1), "x.bmp");
    EXPECT_EQ(folders.Get(2), "");
    // Listing a folder that does not exist still drops the earlier names.
    folders.List("missing");
    EXPECT_EQ(folders.GetCount(), 0);
}

}  // namespace
