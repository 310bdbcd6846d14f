// The movie layer: the movie or its still by the player's setting and the anime replay, a missing
// movie tried again without its extension and then standing for by its still, the still's "high\"
// folder, looping, and names that lead out of the data folder.
#include "game/stage/movie_layer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/stage/stage_host.h"
#include "platform/dshow/dshow.h"
#include "platform/kernel/time.h"
#include "tests/adv/adv_screen_support.h"
#include "tests/platform/dshow/movie_fixtures.h"
#include "tests/support/wait_until.h"

namespace {

using movie_fixtures::MakeMovie;
using movie_fixtures::MovieSpec;
using picture_test::Rgb;
using testing_support::WaitUntil;

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it; the variable exists just to make the call happen.
[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

constexpr DWORD kStill = Rgb(250, 200, 0);
// The same colour that Drawn fills the target with, so reading it back means the layer left that
// pixel alone.
constexpr DWORD kEmpty = Rgb(7, 7, 7);

// Gives each test a scratch data folder, a clock it moves by hand, the two stores behind a stage
// host, and a 64 x 48 target to draw on. Layers are locals of the test bodies, so they are gone
// before TearDown removes the clock.
class MovieLayer : public picture_test::ScratchData {
protected:
    void SetUp() override
    {
        ScratchData::SetUp();
        // Reset before the clock is installed, so time added by an earlier test does not carry
        // over.
        movie_fixtures::g_Milliseconds = 1000;
        platform::SetTestClock(&movie_fixtures::TestClock);
        live.SetIntCount(1000);
        settings.SetIntCount(2000);
        Solid("ev\\still.bmp", 64, 48, kStill);
        target.Create(64, 48, 32, false);
    }
    void TearDown() override
    {
        platform::SetTestClock(nullptr);
        ScratchData::TearDown();
    }

    // A lossless movie below the data folder: picture n's pixel (x, y) is red n, green x, blue y.
    void Movie(const std::string& relative, int frames = 10)
    {
        MovieSpec spec;
        spec.frames = frames;
        std::string host = data + "/" + relative;
        // Tests name files with backslashes as the game does; the host's file functions need
        // forward slashes.
        for (char& c : host) c = c == '\\' ? '/' : c;
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        // A failed ASSERT leaves just this helper and the calling test goes on, so tests that need
        // the movie check IsValid themselves.
        ASSERT_FALSE(MakeMovie(host, spec).empty());
    }
    DWORD Drawn(CMovieLayer& layer, int x = 10, int y = 10)
    {
        // Refilled on each call, so a pixel from an earlier drawing cannot pass for a new one.
        target.FillAll(0x070707);
        layer.Draw(&target, 0, 0, 64, 48);
        // The mask drops the top byte of the 32-bit pixel, leaving the three colour bytes that Rgb
        // values are compared with.
        return target.GetPixel(x, y) & 0xFFFFFF;
    }
    static void Settle()
    {
        const unsigned long passes = platform::test::GetMovieThreadPasses();
        // Waits for two passes because one may already be under way when the count is read, having
        // looked at the clock before the test moved it.
        ASSERT_TRUE(WaitUntil([&] { return platform::test::GetMovieThreadPasses() >= passes + 2; }));
    }

    CSaveStore live, settings;
    bool anime = false;
    // Declared after the stores because it takes their addresses, and so destroyed before them.
    CStageHost host{&live, &settings};
    CSurface target;
};

TEST_F(MovieLayer, AMissingMovieIsTriedWithoutItsExtensionThenShowsItsStillThenNothing)
{
    // The file on disk has no extension, so opening "mov\\clip.avi" can succeed only through the
    // second try.
    Movie("mov\\clip");
    CMovieLayer layer(&host);
    layer.Open("mov\\clip.avi", "ev\\still.bmp", false);
    EXPECT_TRUE(layer.IsValid());
    EXPECT_TRUE(layer.IsShowingMovie());

    CMovieLayer missing(&host);
    missing.Open("mov\\none.avi", "ev\\still.bmp", false);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(missing.IsShowingMovie());
    EXPECT_EQ(Drawn(missing), kStill);
    // The next Open repeats the movie name. On a movie that is already open a repeated name keeps
    // the old still, so the layer is closed first to have the new one taken.
    missing.Close();
    missing.Open("mov\\none.avi", "ev\\nostill.bmp", false);
    EXPECT_EQ(Drawn(missing), kEmpty);
}

TEST_F(MovieLayer, TheStillStandsForTheMovieWhenThePlayerPrefersStillsUnlessAnAnimeReplays)
{
    Movie("mov\\clip.avi");
    host.SetAnimeReplayFlag(&anime);
    CMovieLayer layer(&host);
    layer.Open("mov\\clip.avi", "ev\\still.bmp", true);
    ASSERT_TRUE(layer.IsValid());
    EXPECT_TRUE(layer.IsShowingMovie());
    // The setting and the anime flag are looked at when the layer is asked, so both changes take
    // effect without opening the movie again.
    settings.GetInt(15) = 1;
    EXPECT_FALSE(layer.IsShowingMovie());
    EXPECT_EQ(Drawn(layer), kStill);
    anime = true;
    EXPECT_TRUE(layer.IsShowingMovie());
}

TEST_F(MovieLayer, DrawsTheMoviesCurrentPicture)
{
    Movie("mov\\clip.avi");
    CMovieLayer layer(&host);
    layer.Open("mov\\clip.avi", "ev\\still.bmp", false);
    ASSERT_TRUE(layer.IsValid());
    Settle();
    movie_fixtures::g_Milliseconds += 34;
    Settle();
    // The 32 x 24 picture lands bottom-left: target row 30 shows its row 6.
    EXPECT_TRUE(WaitUntil([&] { return Drawn(layer, 10, 30) == Rgb(0, 10, 6); }));
    // The 24 rows of the picture fill target rows 24 to 47, which is why row 30 shows row 30 - 24
    // = 6. Row 10 lies above them and keeps the fill colour; the still is not drawn behind the
    // movie.
    EXPECT_EQ(Drawn(layer, 10, 10), kEmpty);
}

TEST_F(MovieLayer, TheSameMovieAgainGoesOnAndKeepsItsStillAndLoopFlag)
{
    Movie("mov\\clip.avi");
    Solid("ev\\other.bmp", 64, 48, Rgb(1, 2, 250));
    // Stills are preferred here so that the drawn colour tells which still the layer holds.
    settings.GetInt(15) = 1;
    CMovieLayer layer(&host);
    layer.Open("mov\\clip.avi", "ev\\still.bmp", true);
    layer.Pause();
    EXPECT_TRUE(layer.IsPaused());
    // Reopening the same name ends the pause but ignores the new still and the false loop flag.
    layer.Open("mov\\clip.avi", "ev\\other.bmp", false);
    EXPECT_FALSE(layer.IsPaused());
    EXPECT_TRUE(layer.IsLooping());
    EXPECT_EQ(Drawn(layer), kStill);
    // A different name takes the new still and loop flag, even though no such movie exists.
    layer.Open("mov\\clip2.avi", "ev\\other.bmp", false);
    EXPECT_FALSE(layer.IsLooping());
    EXPECT_EQ(Drawn(layer), Rgb(1, 2, 250));
}

// Only a leading "high\" goes: a still in a "high" folder deeper down loads under its own name.
TEST_F(MovieLayer, OnlyALeadingHighFolderIsDroppedFromTheStill)
{
    Solid("bg\\high\\x.bmp", 64, 48, Rgb(9, 99, 199));
    settings.GetInt(15) = 1;
    CMovieLayer layer(&host);
    // The picture exists just as "ev\\still.bmp", so its colour appears only if the leading folder
    // was dropped.
    layer.Open("mov\\none.avi", "high\\ev\\still.bmp", false);
    EXPECT_EQ(Drawn(layer), kStill);
    layer.Open("mov\\none2.avi", "bg\\high\\x.bmp", false);
    EXPECT_EQ(Drawn(layer), Rgb(9, 99, 199));
}

TEST_F(MovieLayer, ALoopingMovieStartsAgainAtItsEnd)
{
    Movie("mov\\clip.avi", 6);
    CMovieLayer layer(&host);
    layer.Open("mov\\clip.avi", "", true);
    CTextureMovie* movie = layer.GetMovie();
    Settle();
    // Far past the end of six frames. The movie thread moves the position, so the test waits for
    // it to reach the duration before calling Update.
    movie_fixtures::g_Milliseconds += 1000;
    ASSERT_TRUE(WaitUntil([&] { return movie->GetPosition() >= movie->GetDuration(); }));
    layer.Update();
    // Exactly 0.0 can be expected because the test clock stands still after the restart.
    EXPECT_EQ(movie->GetPosition(), 0.0);

    CMovieLayer once(&host);
    once.Open("mov\\clip.avi", "", false);
    Settle();
    movie_fixtures::g_Milliseconds += 1000;
    ASSERT_TRUE(WaitUntil([&] { return once.GetMovie()->GetPosition() >= once.GetMovie()->GetDuration(); }));
    once.Update();
    // Without the loop flag, Update leaves the movie at its end.
    EXPECT_EQ(once.GetMovie()->GetPosition(), once.GetMovie()->GetDuration());
}

// Movie and still names come from scripts and saves: none leads out of the data folder.
TEST_F(MovieLayer, NamesThatLeadOutOfTheDataFolderOpenNothing)
{
    MovieSpec spec;
    // Built in the folder above the data folder, so that the files really exist and a missing file
    // cannot explain the refusal.
    ASSERT_FALSE(MakeMovie(root + "/outside.avi", spec).empty());
    PictureAt(root, "outside.bmp", 64, 48, [](int, int) { return Rgb(255, 0, 255); });
    std::string absolute;
    ASSERT_TRUE(platform::FromHostPath(root + "/outside.avi", absolute));
    settings.GetInt(15) = 1;
    CMovieLayer layer(&host);
    layer.Open("..\\outside.avi", "..\\outside.bmp", false);
    EXPECT_FALSE(layer.IsValid());
    EXPECT_EQ(Drawn(layer), kEmpty);
    layer.Open(absolute, "", false);
    EXPECT_FALSE(layer.IsValid());
    // The same movie opens once it is inside the data folder, so it was its place and not its
    // content that kept it shut.
    std::filesystem::copy_file(root + "/outside.avi", data + "/inside.avi");
    layer.Open("inside.avi", "", false);
    EXPECT_TRUE(layer.IsValid());
}

}  // namespace
