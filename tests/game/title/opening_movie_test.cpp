// The opening movie's copy: a private file made anew in the user's temporary folder, never a file
// of the user's in the current folder, and gone after the movie, after a skip and after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/game_scene_type.h"
#include "game/title/boot_scenes.h"
#include "media/direct_show_movie.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/time.h"
#include "tests/platform/dshow/movie_fixtures.h"
#include "title_test_support.h"

namespace {

using namespace title_test;

class OpeningMovieTest : public TitleSideTest {
protected:
    void SetUp() override
    {
        movie_fixtures::g_Milliseconds = 1000;
        platform::SetTestClock(&movie_fixtures::TestClock);
        TitleSideTest::SetUp();
        PutPictures();
        // A file of the user's where the movie was once copied to.
        Put("temp", "the user's own file");
    }
    void TearDown() override
    {
        TitleSideTest::TearDown();
        platform::SetTestClock(nullptr);
    }

    std::set<std::string> TempFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folders.Root() + "/tmp"))
            names.insert(entry.path().filename().string());
        return names;
    }
    void ExpectUsersFileUntouched() const
    {
        EXPECT_EQ(movie_fixtures::ReadBytes(Host("temp")), "the user's own file");
    }
    // The title with the movie pushed over it, as a screen that offers the movie would do.
    COpeningMovieScene* PlayOverTitle()
    {
        Manager()->RequestChange(GAMESCENE_TITLE);
        Frame();
        Manager()->RequestPushKeep(GAMESCENE_OPENING_MOVIE);
        Frame();
        return Scene<COpeningMovieScene>();
    }
    // Frames with the clock moving as the frame rate would, until the title is back.
    int FramesUntilTitle(int limit = 600)
    {
        for (int i = 1; i <= limit; ++i) {
            movie_fixtures::g_Milliseconds += 17;
            Frame();
            if (Current() == GAMESCENE_TITLE) return i;
        }
        return -1;
    }
};

TEST_F(OpeningMovieTest, ItPlaysFromAPrivateCopyThatIsGoneWhenTheMovieEnds)
{
    movie_fixtures::MovieSpec spec;
    spec.frames = 12;
    ASSERT_FALSE(movie_fixtures::MakeMovie(Host("mv.dat"), spec).empty());
    COpeningMovieScene* scene = PlayOverTitle();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetMovie(), nullptr);
    EXPECT_TRUE(scene->GetMovie()->IsPlaying());
    const std::set<std::string> copies = TempFolder();
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy = m_Folders.Root() + "/tmp/" + *copies.begin();
    EXPECT_EQ(movie_fixtures::ReadBytes(copy), movie_fixtures::ReadBytes(Host("mv.dat")));
    ExpectUsersFileUntouched();

    EXPECT_GT(FramesUntilTitle(), 0) << "the scene leaves when the movie has ended";
    EXPECT_TRUE(TempFolder().empty());
    ExpectUsersFileUntouched();
}

TEST_F(OpeningMovieTest, AClickEndsTheMovieAndTheCopyGoesWithIt)
{
    movie_fixtures::MovieSpec spec;
    spec.frames = 300;
    ASSERT_FALSE(movie_fixtures::MakeMovie(Host("mv.dat"), spec).empty());
    ASSERT_NE(PlayOverTitle(), nullptr);
    Frames(3);
    EXPECT_EQ(Current(), GAMESCENE_OPENING_MOVIE);
    EXPECT_EQ(TempFolder().size(), 1u);
    Click();
    EXPECT_EQ(FramesUntilTitle(5), 2) << "the press asks for the pop, the next frame carries it out";
    EXPECT_TRUE(TempFolder().empty());
    ExpectUsersFileUntouched();
}

TEST_F(OpeningMovieTest, AMissingOrDamagedMovieLeavesNothingBehindAndTheRoadGoesOn)
{
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"not a movie", true, std::string("RIFF\x10\0\0\0AVI garbage garbage", 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remove("mv.dat");
        if (c.present) Put("mv.dat", c.bytes);
        COpeningMovieScene* scene = PlayOverTitle();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->GetTempFile().empty());
        EXPECT_TRUE(TempFolder().empty()) << "removed as soon as the copy or the opening failed";
        EXPECT_EQ(FramesUntilTitle(5), 1);
        EXPECT_TRUE(TempFolder().empty());
        ExpectUsersFileUntouched();
    }
}

TEST_F(OpeningMovieTest, PrivateFilesAreNewFilesOfTheirOwnInTheTemporaryFolder)
{
    std::string first, second;
    HANDLE a = INVALID_HANDLE_VALUE, b = INVALID_HANDLE_VALUE;
    ASSERT_TRUE(COpeningMovieScene::CreatePrivateTempFile(first, a));
    ASSERT_TRUE(COpeningMovieScene::CreatePrivateTempFile(second, b));
    EXPECT_NE(first, second);
    EXPECT_EQ(TempFolder().size(), 2u);
    CloseHandle(a);
    CloseHandle(b);

    // Without a usable temporary folder nothing is made, and the current folder is not used instead.
    setenv("TMPDIR", (m_Folders.Root() + "/no such folder").c_str(), 1);
    std::string none;
    HANDLE c = INVALID_HANDLE_VALUE;
    EXPECT_FALSE(COpeningMovieScene::CreatePrivateTempFile(none, c));
    EXPECT_EQ(c, INVALID_HANDLE_VALUE);
    ExpectUsersFileUntouched();
}

}  // namespace
