// The picture stage: what it records in the live store, "movie@" names, the noise overlay, and a
// live store saved and restored into a fresh stage, which must give the same picture.
#include "game/stage/adv_stage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/stage/picture_names.h"
#include "tests/game/stage/stage_fixture.h"
#include "tests/platform/dshow/movie_fixtures.h"

namespace {

using picture_test::CComposedScreen;
using picture_test::Colorref;
using picture_test::Near;
using picture_test::Rgb;
using namespace stage_test;

[[maybe_unused]] const auto* const s_Tables = ::testing::AddGlobalTestEnvironment(new picture_test::CBlendTablesEnvironment);

using AdvStage = StageTest;

TEST_F(AdvStage, RecordsEveryRequestedPictureInTheLiveStore)
{
    stage->SetLayer(0, "bg\\grey.bmp");
    stage->SetLayer(2, "chara\\left.bmp");
    EXPECT_EQ(live.GetInt(100), 1);
    EXPECT_EQ(live.GetInt(102), 1);
    EXPECT_EQ(live.GetString(2), "bg\\grey.bmp");
    EXPECT_EQ(live.GetString(4), "chara\\left.bmp");
    stage->SetBackgroundColor(0x000000FF);
    EXPECT_EQ(live.GetInt(100), 0);
    EXPECT_EQ(live.GetInt(104), 0xFF);
    stage->RemoveCharacters();
    EXPECT_EQ(live.GetInt(102), 0);
    EXPECT_EQ(live.GetString(4), "");
    // A picture that does not load is recorded all the same.
    stage->SetLayer(1, "chara\\nobody.bmp");
    EXPECT_EQ(live.GetString(3), "chara\\nobody.bmp");
    stage->ShowNoise();
    EXPECT_EQ(live.GetInt(105), 1);
    stage->HideNoise();
    EXPECT_EQ(live.GetInt(105), 0);
    stage->ClearAll();
    for (int i = 100; i <= 105; ++i) EXPECT_EQ(live.GetInt(i), 0) << i;
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(live.GetString(i), "") << i;
}

TEST_F(AdvStage, AMovieNameShowsTheMovieLayerInTheOverlayWhateverTheSlot)
{
    const std::string name = "movie@mov\\none.avi@ev\\still.bmp@true";
    stage->SetLayer(2, name);
    EXPECT_EQ(live.GetInt(102), 1);
    EXPECT_EQ(live.GetString(4), name);
    stage->Commit(0, 0);
    EXPECT_EQ(stage->GetScreen()->GetOverlayShown(0), stage->GetMovieLayer());
    EXPECT_EQ(stage->GetScreen()->GetLayerShown(2), nullptr);
    EXPECT_EQ(stage->GetMovieLayer()->GetMovieName(), "mov\\none.avi");
    EXPECT_TRUE(stage->GetMovieLayer()->IsLooping());
}

// Exactly "movie@" is a file name: a picture that does not exist, so a black background.
TEST_F(AdvStage, ExactlyMovieAtIsAPictureFileName)
{
    stage->SetLayer(0, "bg\\grey.bmp");
    stage->Commit(0, 0);
    stage->SetLayer(0, "movie@");
    stage->Commit(0, 0);
    EXPECT_EQ(stage->GetScreen()->GetOverlayShown(0), nullptr);
    EXPECT_EQ(stage->GetMovieLayer()->GetMovieName(), "");
    CComposedScreen out(stage.get());
    out.Draw();
    EXPECT_EQ(out.Pixel(400, 300), 0u);
}

TEST_F(AdvStage, MovieLayerNamesAreRecordedWithTheMovieFolderAndANewStillLater)
{
    stage->SetMovieLayer(0, "high\\mov\\mov01.avi", "high\\ev\\still.bmp", true);
    EXPECT_EQ(live.GetString(2), "movie@mov01.avi@high\\ev\\still.bmp@true");
    stage->SetMovieStill(0, "ev\\other.bmp");
    EXPECT_EQ(live.GetString(2), "movie@mov01.avi@ev\\other.bmp@true");
    // The movie goes on with its first still.
    EXPECT_EQ(stage->GetMovieLayer()->GetMovieName(), "mov01.avi");
    EXPECT_TRUE(stage->GetMovieLayer()->GetStill()->IsValid());
}

TEST_F(AdvStage, APictureByNameTakesTheNoiseOffTheScreenButARestoreShowsItAgain)
{
    Picture("obj\\noise2.bmp", 1600, 1200, [](int x, int y) { return Rgb(x & 255, y & 255, 77); });
    stage->SetLayer(0, "bg\\grey.bmp");
    stage->ShowNoise();
    stage->Commit(0, 0);
    stage->Update();
    EXPECT_EQ(stage->GetScreen()->GetOverlayShown(0), stage->GetNoiseLayer());
    EXPECT_TRUE(stage->GetNoiseLayer()->IsShown());
    stage->SetLayer(1, "chara\\centre.bmp");
    stage->Commit(0, 0);
    stage->Update();
    EXPECT_EQ(stage->GetScreen()->GetOverlayShown(0), nullptr);
    EXPECT_EQ(live.GetInt(105), 1);
    stage->Restore();
    EXPECT_EQ(stage->GetScreen()->GetOverlayShown(0), stage->GetNoiseLayer());
    stage->Update();
    EXPECT_TRUE(stage->GetNoiseLayer()->IsShown());
    CComposedScreen out(stage.get());
    out.Draw();
    EXPECT_EQ(out.Pixel(5, 6), Rgb(5, 6, 77));
}

TEST_F(AdvStage, RestoreTakesTheBackgroundColourWithRedInTheLowestByte)
{
    live.GetInt(100) = 0;
    live.GetInt(104) = 0x000000FF;
    stage->Restore();
    CComposedScreen out(stage.get());
    out.Draw();
    EXPECT_EQ(out.Pixel(400, 300), Rgb(255, 0, 0));
    live.GetInt(100) = 1;
    live.GetString(2) = "bg\\grey.bmp";
    stage->Restore();
    out.Draw();
    EXPECT_EQ(out.Pixel(400, 300), kGrey);
}

// The frames of a stage and of a fresh stage restored from its saved live store.
struct RestoreCase {
    const char* name;
    std::function<void(CAdvStage&)> build;
    int stillsForMovies;
};

class SavedAndRestored : public StageTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SavedAndRestored, GivesTheSamePicturePixelForPixel)
{
    Picture("obj\\noise2.bmp", 1600, 1200, [](int x, int y) { return Rgb(x & 255, (x ^ y) & 255, y & 255); });
    settings.GetInt(15) = GetParam().stillsForMovies;
    GetParam().build(*stage);
    stage->Commit(0, 0);
    CComposedScreen first(stage.get());
    first.Frame();

    live.SetFileName("save\\save01.sav");
    ASSERT_TRUE(live.Save());
    // As the game does: the stage exists, a save is loaded into the live store, the stage restores.
    CSaveStore loaded, loadedSettings;
    MakeStores(loaded, loadedSettings);
    loadedSettings.GetInt(15) = GetParam().stillsForMovies;
    CStageHost otherHost(&loaded, &loadedSettings);
    CAdvStage restored(&otherHost);
    loaded.SetFileName("save\\save01.sav");
    ASSERT_TRUE(loaded.Load());
    restored.Restore();
    CComposedScreen second(&restored);
    second.Frame();
    EXPECT_EQ(CComposedScreen::Difference(first.Image(), second.Image()), "");
    EXPECT_NE(first.Pixel(400, 300), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SavedAndRestored,
    ::testing::Values(
        RestoreCase{"BackgroundAndThreeCharacters",
                    [](CAdvStage& s) {
                        s.SetLayer(0, "bg\\sky.bmp");
                        s.SetLayer(1, "chara\\centre.bmp");
                        s.SetLayer(2, "chara\\left.bmp");
                        s.SetLayer(3, "chara\\right.bmp");
                    },
                    0},
        RestoreCase{"ColourAndOneCharacter",
                    [](CAdvStage& s) {
                        s.SetBackgroundColor(0x00336699);
                        s.SetLayer(3, "chara\\right.bmp");
                    },
                    0},
        RestoreCase{"NoiseOverTheBackground",
                    [](CAdvStage& s) {
                        s.SetLayer(0, "bg\\sky.bmp");
                        s.SetLayer(2, "chara\\left.bmp");
                        s.ShowNoise();
                    },
                    0},
        // A missing movie, and stills preferred: the still stands for the movie either way. (The
        // movie's slot comes after the character's, as the restore takes the slots in order.)
        RestoreCase{"MovieStill",
                    [](CAdvStage& s) {
                        s.SetLayer(1, "chara\\centre.bmp");
                        s.SetMovieLayer(3, "mov\\missing.avi", "ev\\still.bmp", true);
                    },
                    1},
        RestoreCase{"MissingMovieShowsItsStill",
                    [](CAdvStage& s) { s.SetMovieLayer(0, "mov\\missing.avi", "high\\ev\\still.bmp", false); }, 0}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

// Names in a saved live store come from a file the player can edit: one that leads out of the
// data folder loads nothing, as a missing file does, while the same picture inside it loads.
TEST_F(AdvStage, NamesInASavedLiveStoreThatLeadOutOfTheDataFolderLoadNothing)
{
    PictureAt(root, "outside.bmp", 800, 600, [](int, int) { return Rgb(255, 0, 255); });
    PictureAt(root, "outside_char.bmp", 400, 600, [](int, int) { return Rgb(0, 255, 255); });
    ASSERT_FALSE(movie_fixtures::MakeMovie(root + "/outside.avi", movie_fixtures::MovieSpec{}).empty());
    std::string absolute, absoluteMovie;
    ASSERT_TRUE(platform::FromHostPath(root + "/outside_char.bmp", absolute));
    ASSERT_TRUE(platform::FromHostPath(root + "/outside.avi", absoluteMovie));

    live.GetInt(100) = 1;
    live.GetString(2) = "..\\outside.bmp";
    live.GetInt(101) = 1;
    live.GetString(3) = absolute;
    live.GetInt(102) = 1;
    live.GetString(4) = "movie@..\\outside.avi@..\\outside.bmp@true";
    stage->Restore();
    CComposedScreen out(stage.get());
    out.Frame();
    EXPECT_EQ(out.Pixel(10, 10), 0u);
    EXPECT_EQ(out.Pixel(400, 300), 0u);
    EXPECT_EQ(stage->GetScreen()->GetLayerShown(1), nullptr);
    EXPECT_FALSE(stage->GetMovieLayer()->GetStill()->IsValid());
    EXPECT_FALSE(stage->GetMovieLayer()->IsValid());
    live.GetString(4) = "movie@" + absoluteMovie + "@" + absolute + "@true";
    stage->Restore();
    EXPECT_EQ(stage->GetMovieLayer()->GetMovieName(), absoluteMovie);
    EXPECT_FALSE(stage->GetMovieLayer()->IsValid());
    EXPECT_FALSE(stage->GetMovieLayer()->GetStill()->IsValid());

    // The same pictures inside the data folder load.
    std::filesystem::copy_file(root + "/outside.bmp", data + "/inside.bmp");
    std::filesystem::copy_file(root + "/outside_char.bmp", data + "/inside_char.bmp");
    live.GetString(2) = "inside.bmp";
    live.GetString(3) = "inside_char.bmp";
    live.GetInt(102) = 0;
    stage->Restore();
    out.Frame();
    EXPECT_EQ(out.Pixel(10, 10), Rgb(255, 0, 255));
    EXPECT_EQ(out.Pixel(400, 300), Rgb(0, 255, 255));
}

TEST_F(AdvStage, ACrossFadeCommitRecordsTheFinalPictureAtOnce)
{
    stage->SetLayer(0, "bg\\grey.bmp");
    stage->Commit(0, 0);
    CComposedScreen out(stage.get());
    out.Frame();
    stage->SetLayer(1, "chara\\centre.bmp");
    stage->Commit(1, 30);
    EXPECT_TRUE(stage->IsInTransition());
    EXPECT_EQ(live.GetString(3), "chara\\centre.bmp");
    // The commit's frame is the first of thirty.
    for (int i = 0; i < 28; ++i) out.Frame();
    EXPECT_TRUE(stage->IsInTransition());
    out.Frame();
    EXPECT_FALSE(stage->IsInTransition());
    EXPECT_TRUE(Near(out.Pixel(400, 300), kCentre));
}

}  // namespace
