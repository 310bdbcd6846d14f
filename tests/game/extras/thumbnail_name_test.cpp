// Thumbnail names: plain pictures mirrored under "obj\small\", names already there unchanged, and
// story movies named by their still picture or by the movie table.
#include "game/extras/thumbnail_name.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

struct NameCase {
    const char* name;
    bool stillPictures;
    const char* thumbnail;
};

TEST(ThumbnailName, PlainAndMovieNames)
{
    const NameCase cases[] = {
        {"ev\\cg_001.bmp", false, "obj\\small\\ev\\cg_001.bmp"},
        {"obj\\small\\ev\\cg_001.bmp", false, "obj\\small\\ev\\cg_001.bmp"},
        {"obj/small/ev/cg_001.bmp", true, "obj/small/ev/cg_001.bmp"},
        {"obj\\smal", false, "obj\\small\\obj\\smal"},  // shorter than the folder: always prefixed
        {"", false, "obj\\small\\"},
        // Six characters are no movie name.
        {"movie@", false, "obj\\small\\movie@"},
        {"movie@", true, "obj\\small\\movie@"},
        // The movie field in any letter case; the still's high-quality folder removed.
        {"movie@MOV\\K-004.AVI@high\\ev\\k04.bmp@1", false, "obj\\small\\movie\\mo_002_003_000.bmp"},
        {"movie@MOV\\K-004.AVI@high\\ev\\k04.bmp@1", true, "obj\\small\\ev\\k04.bmp"},
        // Only the folder name goes, wherever it stands.
        {"movie@mov\\k-004.avi@ev\\high\\x.bmp@0", true, "obj\\small\\ev\\x.bmp"},
        {"movie@mov\\k-004.avi@high", true, "obj\\small\\high"},
        // A file inside a folder of the movie field is still found.
        {"movie@high\\mov\\a-002.avi@ev\\a02.bmp@0", false, "obj\\small\\movie\\mo_000_001_000.bmp"},
        // Without "@" after the movie the still is empty; without a loop field it is the rest.
        {"movie@mov\\sp-05.avi", false, "obj\\small\\movie\\mo_005_004_000.bmp"},
        {"movie@mov\\sp-05.avi", true, "obj\\small\\"},
        {"movie@mov\\sp-05.avi@ev\\sp.bmp", true, "obj\\small\\ev\\sp.bmp"},
        // A variant's letter keeps it apart from the plain file.
        {"movie@mov\\ha-003aa.avi@x@0", false, "obj\\small\\movie\\mo_001_002_001.bmp"},
        {"movie@mov\\a-003.avi@x@0", false, "obj\\small\\movie\\mo_000_002_000.bmp"},
        // Not in the table: no thumbnail, so the cell shows only its frame.
        {"movie@mov\\z-001.avi@ev\\z.bmp@0", false, ""},
        {"movie@@ev\\z.bmp@0", false, ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(CThumbnailName(c.name, c.stillPictures), c.thumbnail) << c.name << " still " << c.stillPictures;
}

TEST(ThumbnailName, NamingAThumbnailAgainChangesNothing)
{
    for (const char* name : {"ev\\cg_001.bmp", "bg\\bg01.bmp", "movie@mov\\k-004.avi@ev\\k04.bmp@1"}) {
        for (bool still : {false, true}) {
            const std::string once = CThumbnailName(name, still);
            EXPECT_EQ(CThumbnailName(once, still), once) << name;
        }
    }
}

TEST(ThumbnailName, TheMovieTableHasEightyOneDistinctFilesEachFoundAsItsOwnEntry)
{
    ASSERT_EQ(GetThumbnailMovieCount(), 81);
    std::set<std::string> files, numbers;
    for (int i = 0; i < GetThumbnailMovieCount(); ++i) {
        const ThumbnailMovie& movie = GetThumbnailMovie(i);
        files.insert(movie.file);
        numbers.insert(movie.number);
        std::string upper = movie.file;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::string expected = std::string("obj\\small\\movie\\mo_") + movie.number + ".bmp";
        EXPECT_EQ(CThumbnailName(std::string("movie@") + upper + "@ev\\s.bmp@0", false), expected) << movie.file;
        EXPECT_EQ(CThumbnailName(std::string("movie@") + movie.file + "@ev\\s.bmp@0", true), "obj\\small\\ev\\s.bmp");
    }
    EXPECT_EQ(files.size(), 81u);
    EXPECT_EQ(numbers.size(), 81u);
    // The first and the last entries, in the order the table is searched.
    EXPECT_STREQ(GetThumbnailMovie(0).file, "mov\\k-003a.avi");
    EXPECT_STREQ(GetThumbnailMovie(0).number, "002_002_000");
    EXPECT_STREQ(GetThumbnailMovie(80).file, "mov\\k-002.avi");
    EXPECT_STREQ(GetThumbnailMovie(80).number, "002_001_000");
}

TEST(ThumbnailName, WithoutAGameTheMoviesShowTheirOwnThumbnail)
{
    EXPECT_EQ(CThumbnailName("movie@mov\\k-004.avi@ev\\k04.bmp@1"), "obj\\small\\movie\\mo_002_003_000.bmp");
    EXPECT_EQ(CThumbnailName("ev\\cg_001.bmp"), "obj\\small\\ev\\cg_001.bmp");
}

}  // namespace
