// "movie@" names, the "high\" folder of still pictures and the movie folder rewrite.
#include "game/stage/picture_names.h"

#include <gtest/gtest.h>

namespace {

// Covers telling a movie name from a plain picture name, cutting it into parts, building it again,
// and dropping folder prefixes. The table rows run one by one through ParseMovieName, and
// MakeMovieName is then checked against literal text and by feeding its result back to the parser.
// The last two tests cover the prefix functions, which look at the start of the name only.
struct MovieNameCase {
    const char* name;
    bool isMovie;
    const char* movie;
    const char* still;
    const char* loop;
};

class MovieNames : public ::testing::TestWithParam<MovieNameCase> {};

TEST_P(MovieNames, SplitIntoMovieStillAndLoopText)
{
    const MovieNameCase& c = GetParam();
    CMovieName parsed;
    // An ASSERT, so that a wrong answer ends the case before the parts are compared.
    ASSERT_EQ(ParseMovieName(c.name, parsed), c.isMovie) << c.name;
    // For other names only the answer counts; what the parser leaves in the parts is not tested.
    if (!c.isMovie) return;
    EXPECT_EQ(parsed.movie, c.movie);
    EXPECT_EQ(parsed.still, c.still);
    EXPECT_EQ(parsed.loop, c.loop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieNames,
    ::testing::Values(MovieNameCase{"movie@mov\\a.avi@ev\\a.bmp@true", true, "mov\\a.avi", "ev\\a.bmp", "true"},
                      MovieNameCase{"movie@mov\\a.avi@ev\\a.bmp@false", true, "mov\\a.avi", "ev\\a.bmp", "false"},
                      // Without further separators the rest is every later part: it never loops.
                      MovieNameCase{"movie@mov\\a.avi", true, "mov\\a.avi", "mov\\a.avi", "mov\\a.avi"},
                      MovieNameCase{"movie@mov\\a.avi@ev\\a.bmp", true, "mov\\a.avi", "ev\\a.bmp", "ev\\a.bmp"},
                      MovieNameCase{"movie@a@b@true@extra", true, "a", "b", "true"},
                      MovieNameCase{"movie@x", true, "x", "x", "x"},
                      // Exactly "movie@" is a picture file name.
                      MovieNameCase{"movie@", false, "", "", ""}, MovieNameCase{"Movie@a.avi@b@true", false, "", "", ""},
                      MovieNameCase{"bg\\movie@a.bmp", false, "", "", ""}, MovieNameCase{"", false, "", "", ""}));

TEST(MovieNames, AreMadeFromMovieStillAndLoopFlag)
{
    EXPECT_EQ(MakeMovieName("mov\\a.avi", "ev\\a.bmp", true), "movie@mov\\a.avi@ev\\a.bmp@true");
    // An empty still keeps its separator, so the flag remains the third part.
    EXPECT_EQ(MakeMovieName("mov\\a.avi", "", false), "movie@mov\\a.avi@@false");
    CMovieName parsed;
    ASSERT_TRUE(ParseMovieName(MakeMovieName("m.avi", "s.bmp", false), parsed));
    EXPECT_EQ(parsed.loop, "false");
}

// Only a leading "high\" goes: a "high" folder deeper in the name is part of it.
TEST(PictureNames, OnlyALeadingHighFolderIsDropped)
{
    EXPECT_EQ(StripHighFolder("high\\ev\\a.bmp"), "ev\\a.bmp");
    EXPECT_EQ(StripHighFolder("bg\\high\\x.bmp"), "bg\\high\\x.bmp");
    EXPECT_EQ(StripHighFolder("ev\\a.bmp"), "ev\\a.bmp");
    // The folder alone leaves an empty name.
    EXPECT_EQ(StripHighFolder("high\\"), "");
    // The backslash belongs to the prefix, so a name that merely begins with the same letters
    // stays whole.
    EXPECT_EQ(StripHighFolder("highway.bmp"), "highway.bmp");
    // The match is case-sensitive.
    EXPECT_EQ(StripHighFolder("High\\a.bmp"), "High\\a.bmp");
}

TEST(PictureNames, TheHighMovieFolderBecomesTheMovieFolder)
{
    // Both folders go, leaving the bare file name.
    EXPECT_EQ(ShortenMovieFolder("high\\mov\\mov01.avi"), "mov01.avi");
    EXPECT_EQ(ShortenMovieFolder("mov\\mov01.avi"), "mov\\mov01.avi");
    EXPECT_EQ(ShortenMovieFolder("high\\mov\\mov01@high\\mov\\mov02"), "mov01@high\\mov\\mov02");
}

}  // namespace
