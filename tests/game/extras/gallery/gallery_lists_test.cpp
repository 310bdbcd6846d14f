// The gallery's list files as the viewers read them, malformed lines included.
#include "game/extras/gallery/gallery_lists.h"

#include "game/store/save_store.h"
#include "gallery_fixture.h"

namespace {

using gallery_test::GalleryTest;

// Reduces the entries to their row ids, so a whole list compares with one nested literal. The
// order of groups and rows is kept, and an entry without rows would show as an empty inner vector,
// which tells a dropped group from an empty one.
std::vector<std::vector<int>> Ids(const std::vector<CgViewEntry>& entries)
{
    std::vector<std::vector<int>> ids;
    for (const CgViewEntry& entry : entries) {
        ids.emplace_back();
        for (const CgViewRow& row : entry.rows) ids.back().push_back(row.id);
    }
    return ids;
}

TEST_F(GalleryTest, CgListsKeepWellFormedGroupsAndSkipOrCloseMalformedOnes)
{
    const struct {
        const char* what;
        const char* text;
        std::vector<std::vector<int>> ids;
    } cases[] = {
        {"groups in file order, lines outside them ignored",
         "1 ev\\x.bmp\r\n#p -\r\n3 ev\\a.bmp\r\n4 ev\\b.bmp\r\n## -\r\n9 ev\\y.bmp\r\n#p -\r\n5 ev\\c.bmp\r\n## -\r\n",
         {{3, 4}, {5}}},
        {"an id that is not a number is skipped", "#p -\r\nabc ev\\a.bmp\r\n7 ev\\b.bmp\r\n-x ev\\c.bmp\r\n## -\r\n", {{7}}},
        {"ids outside the settings' CG range are skipped", "#p -\r\n-1 ev\\a.bmp\r\n1450 ev\\b.bmp\r\n1449 ev\\c.bmp\r\n0 ev\\d.bmp\r\n## -\r\n",
         {{1449, 0}}},
        {"#p inside an open group closes it", "#p -\r\n1 ev\\a.bmp\r\n#p -\r\n2 ev\\b.bmp\r\n## -\r\n", {{1}, {2}}},
        {"a group without rows is no entry", "#p -\r\n## -\r\n#p -\r\nz ev\\a.bmp\r\n## -\r\n#p -\r\n6 ev\\b.bmp\r\n## -\r\n", {{6}}},
        {"the end of the file closes an open group", "#p -\r\n8 ev\\a.bmp\r\n9 ev\\b.bmp\r\n", {{8, 9}}},
        {"the markers are case-sensitive", "#P -\r\n1 ev\\a.bmp\r\n#p -\r\n2 ev\\b.bmp\r\n#P -\r\n## -\r\n", {{2}}},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file and reads it afresh, so after the loop the file holds
        // the text of the last case. The checks below build on that: adding a case at the end
        // changes what they read.
        Put("cfg\\cgview1.txt", c.text);
        EXPECT_EQ(Ids(gallery::ReadCgList("cfg\\cgview1.txt")), c.ids) << c.what;
    }
    const std::vector<CgViewEntry> entries = gallery::ReadCgList("cfg\\cgview1.txt");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rows[0].name, "ev\\b.bmp");
    EXPECT_TRUE(gallery::ReadCgList("cfg\\cgview4.txt").empty()) << "a missing file is an empty category";
}

TEST_F(GalleryTest, ReplayListsCountTheirCompletionFromTheUnlockFlags)
{
    // Ten scenes, four of them with both extra files named (which do not exist): total 14. Five
    // scenes seen: 5 of 14 is 35 percent.
    std::string text = "// id picture target a b\r\n";
    // Ids 0 to 3 name two extra files and raise the total from 10 to 14. Id 4 names just one,
    // which adds nothing.
    for (int id = 0; id < 10; ++id) {
        text += std::to_string(id) + " ev\\s" + std::to_string(id) + ".bmp " + std::to_string(100 + id);
        text += id < 4 ? " nowhere\\a.bin nowhere\\b.bin\r\n" : id == 4 ? " only-one.bin\r\n" : "\r\n";
    }
    // Neither line may become a row or enter the total: counted, they would make it 16 and the
    // result 31 percent.
    text += "x ev\\bad.bmp 5\r\n600 ev\\far.bmp 6\r\n";
    Put("cfg\\playview2.txt", text);
    CSaveStore settings;
    settings.SetIntCount(2000);
    // Scenes 0 and 2 are among those with extra files, but as the files do not exist only the
    // scenes themselves count: 5, not more.
    for (int id : {0, 2, 5, 6, 7}) settings.GetInt(SETTING_REPLAY_SEEN + id) = 1;
    const gallery::PlayList list = gallery::ReadPlayList("cfg\\playview2.txt", &settings);
    ASSERT_EQ(list.rows.size(), 10u) << "a line with an id that is no number, or outside 0-499, is skipped";
    EXPECT_EQ(list.rows[3].id, 3);
    EXPECT_EQ(list.rows[3].target, 103);
    EXPECT_EQ(list.rows[3].name, "ev\\s3.bmp");
    // Integer division rounds down: 500 / 14 gives 35, not 36.
    EXPECT_EQ(list.percent, 5 * 100 / 14);

    const gallery::PlayList missing = gallery::ReadPlayList("cfg\\playview3.txt", &settings);
    EXPECT_TRUE(missing.rows.empty());
    // With no rows the total is 0 as well, so the percentage has to be 0 without a division by it.
    EXPECT_EQ(missing.percent, 0);
}

TEST_F(GalleryTest, AnimeListsKeepEveryLineWithoutTestingTheIds)
{
    // The same kinds of id that the replay list drops, 9999 and abc, stay here, and names after
    // the target do not disturb the line.
    Put("pt\\animeview1.txt", "0 ev\\a.bmp 4\r\n9999 ev\\b.bmp 5 x y\r\nabc ev\\c.bmp 6\r\n");
    const std::vector<PlayViewRow> rows = gallery::ReadAnimeList("pt\\animeview1.txt");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].target, 5);
    EXPECT_EQ(rows[2].name, "ev\\c.bmp");
}

}  // namespace
