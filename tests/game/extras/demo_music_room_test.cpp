// The demo's music room: on the demo data folder (when the build has made it) every picture the
// room loads is there, its sixteen tracks fill the first column and start the second, and each
// track is a sound of its own that plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "music_room_fixture.h"

namespace {

using namespace music_test;

const std::string kDemoData = std::string(ZT_TEST_BINARY_DIR) + "/../../../demo/data";

class DemoMusicRoom : public MusicRoomTest {
protected:
    void SetUp() override
    {
        MusicRoomTest::SetUp();
        if (!std::filesystem::exists(kDemoData + "/cfg/soundview.txt"))
            GTEST_SKIP() << "the demo data folder has not been made";
        platform::SetDataFolder(std::filesystem::canonical(kDemoData).string());
    }
};

TEST_F(DemoMusicRoom, EveryPictureIsThereAndTheSixteenTracksPlay)
{
    for (int id = 0; id < 16; ++id) Game().GetSetting(SETTING_BGM_HEARD + id) = 1;
    OpenRoom();
    CSoundViewScene* room = Room();
    ASSERT_EQ(room->GetTracks().size(), 16u);
    for (int i = 0; i < CSoundViewScene::CONTROL_COUNT; ++i) {
        EXPECT_TRUE(room->GetControl(i)->IsValid()) << "control " << i;
        EXPECT_TRUE(room->GetHelpSprite(i)->IsValid()) << "help " << i;
    }
    std::set<std::string> music;
    for (size_t n = 0; n < room->GetTracks().size(); ++n) {
        const CSoundViewTrack& track = *room->GetTracks()[n];
        EXPECT_TRUE(track.heard) << n;
        EXPECT_TRUE(const_cast<CFadeButton&>(track.button).IsValid()) << n;
        music.insert(track.music);
    }
    EXPECT_EQ(music.size(), 16u) << "a file of its own for every track";
    EXPECT_EQ(room->GetTracks()[15]->button.GetPosition().x, 424) << "the second column";

    // The pictures of the screen are there: the panel and the time's digits.
    EXPECT_NE(Screen(400, 500), 0u);
    for (int n = 0; n < 16; ++n) {
        room->Select(n);
        room->Play();
        ASSERT_TRUE(room->IsPlaying()) << n;
        EXPECT_TRUE(Music()->IsPlaying()) << n;
        EXPECT_GT(Music()->GetLength(), 10000) << n;
        Frame();
        EXPECT_TRUE(room->GetCaption()->IsValid()) << n;
    }
    room->Stop();
}

}  // namespace
