/*
 * Checks how volumes, masters, pans and endless loops reach the channels and the game's live
 * store. The fixture builds a game and a channel manager on top of it; the tests drive the
 * manager, then read channel objects and store side by side. The Bgm, Se and Voice masters govern
 * channels 0 to 9, 10 to 19 and 20 to 29. The store holds a channel's file name at string 10 +
 * channel, its volume at int 110 + channel, its pan at int 160 + channel, and a loop bit mask for
 * each group at ints 106 to 108.
 */
#include "game/sound_channel_manager.h"

#include <gtest/gtest.h>

#include "game/game_main.h"
#include "game_test_support.h"

namespace {

using game_test::GameFixture;

class SoundChannelManagerTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        m_Folders.PutData("t.wav", game_test::GameFolders::Wave(44100));
        m_Game = std::make_unique<CGameMain>();
        m_Channels = std::make_unique<CSoundChannelManager>(m_Game.get());
    }
    void TearDown() override
    {
        // The manager was given a raw pointer to the game, so it goes first, while the game still
        // exists.
        m_Channels.reset();
        m_Game.reset();
        GameFixture::TearDown();
    }
    CSaveStore& Live() { return *m_Game->GetLiveStore(); }
    // A level set on a channel is held as an attenuation, and the trip there and back may round
    // it. Expected values take the same trip, so the comparisons can be exact.
    static int Stored(int level) { return CFadeSound::AttenuationToVolumeLevel(CFadeSound::VolumeLevelToAttenuation(level)); }

    std::unique_ptr<CGameMain> m_Game;
    std::unique_ptr<CSoundChannelManager> m_Channels;
};

TEST(SoundChannelLevels, OwnVolumeTimesTheGroupMasterOverAHundredTimesTen)
{
    // The division by 100 drops the fraction before the multiplication by ten: 55 * 70 = 3850
    // gives 38, then 380, not 385. Likewise 1 * 99 gives 0 and 99 * 99 = 9801 gives 980.
    const struct {
        int volume, master, level;
    } cases[] = {{55, 70, 380}, {100, 100, 1000}, {0, 100, 0}, {100, 0, 0}, {1, 99, 0}, {99, 99, 980}, {50, 80, 400}};
    for (const auto& c : cases)
        EXPECT_EQ(CSoundChannelManager::ScaleLevel(c.volume, c.master), c.level) << c.volume << " at " << c.master;
}

TEST_F(SoundChannelManagerTest, AChannelPlaysAtItsScaledLevelAndFollowsItsMaster)
{
    m_Channels->SetBgmMasterVolume(70);
    m_Channels->SetSeMasterVolume(50);
    ASSERT_TRUE(m_Channels->Load(3, "t.wav"));
    ASSERT_TRUE(m_Channels->Load(13, "t.wav"));
    m_Channels->SetVolume(3, 55);
    m_Channels->SetVolume(13, 55);
    m_Channels->Play(3, 1);
    m_Channels->Play(13, 1);
    // Channel 3 has 55 * 70 / 100 = 38, so 380; channel 13 follows the other master with 55 * 50 /
    // 100 = 27, so 270.
    EXPECT_EQ(m_Channels->GetChannel(3)->GetVolumeLevel(), Stored(380));
    EXPECT_EQ(m_Channels->GetChannel(13)->GetVolumeLevel(), Stored(270));
    // A master change reaches every active channel of its group at once, and only that group.
    m_Channels->SetBgmMasterVolume(20);
    EXPECT_EQ(m_Channels->GetChannel(3)->GetVolumeLevel(), Stored(110));
    EXPECT_EQ(m_Channels->GetChannel(13)->GetVolumeLevel(), Stored(270));
    EXPECT_EQ(m_Channels->GetMasterVolume(0), 20);
}

TEST_F(SoundChannelManagerTest, TheChannelStateIsMirroredInTheLiveStore)
{
    ASSERT_TRUE(m_Channels->Load(2, "t.wav"));
    m_Channels->SetVolume(2, 64);
    m_Channels->SetPan(2, -30);
    m_Channels->Play(2, 0);
    EXPECT_EQ(Live().GetString(10 + 2), "t.wav");
    EXPECT_EQ(Live().GetInt(110 + 2), 64);
    EXPECT_EQ(Live().GetInt(160 + 2), -30);
    // A play count of 0 means an endless loop, which sets the bit for the channel's place in its
    // group.
    EXPECT_EQ(Live().GetInt(106), 1 << 2);
    // The pan is scaled by ten like the volume, so -30 becomes -300 before the conversion.
    EXPECT_EQ(m_Channels->GetChannel(2)->GetPanLevel(), CFadeSound::PanToPanLevel(CFadeSound::PanLevelToPan(-300)));

    m_Channels->Load(27, "missing.wav");  // recorded even though it does not load
    EXPECT_EQ(Live().GetString(10 + 27), "missing.wav");
    m_Channels->Play(27, 0);
    // Channel 27 is the eighth of its group, hence bit 7. The bit is set although no sound was
    // loaded.
    EXPECT_EQ(Live().GetInt(108), 1 << 7);
    m_Channels->Load(15, "t.wav");
    m_Channels->Play(15, 1);  // a counted loop is not restarted by a save
    EXPECT_EQ(Live().GetInt(107), 0);

    m_Channels->Stop(2);
    EXPECT_EQ(Live().GetInt(106), 0);
    EXPECT_FALSE(m_Channels->IsActive(2));
    EXPECT_EQ(Live().GetInt(110 + 2), 64) << "the volume stays recorded";
}

TEST_F(SoundChannelManagerTest, AnIdleChannelKeepsItsVolumeForTheNextPlay)
{
    ASSERT_TRUE(m_Channels->Load(5, "t.wav"));
    m_Channels->SetBgmMasterVolume(100);
    // Sets a level directly on the channel, past the manager, so that any write by the manager
    // would show.
    m_Channels->GetChannel(5)->SetVolumeLevel(777);
    m_Channels->SetVolume(5, 40);
    EXPECT_EQ(Live().GetInt(115), 40);
    EXPECT_EQ(m_Channels->GetChannel(5)->GetVolumeLevel(), Stored(777)) << "an idle channel is not touched";
    EXPECT_FALSE(m_Channels->FadeVolume(5, 90, 100));
    EXPECT_EQ(Live().GetInt(115), 40) << "a fade of an idle channel changes nothing";
    m_Channels->Play(5, 1);
    // Play applies the recorded volume: 40 * 100 / 100 = 40, so 400 replaces the 777.
    EXPECT_EQ(m_Channels->GetChannel(5)->GetVolumeLevel(), Stored(400));
}

TEST_F(SoundChannelManagerTest, AMasterEqualToTheCurrentOneChangesNothing)
{
    ASSERT_TRUE(m_Channels->Load(21, "t.wav"));
    m_Channels->SetVoiceMasterVolume(0);  // the first setting always applies
    m_Channels->SetVolume(21, 100);
    m_Channels->Play(21, 1);
    EXPECT_EQ(m_Channels->GetChannel(21)->GetVolumeLevel(), 0);
    // With the master at 0 a reapplied volume would give 0, so a surviving 500 shows that the
    // repeated setting was skipped.
    m_Channels->GetChannel(21)->SetVolumeLevel(500);
    m_Channels->SetVoiceMasterVolume(0);
    EXPECT_EQ(m_Channels->GetChannel(21)->GetVolumeLevel(), Stored(500));
}

TEST_F(SoundChannelManagerTest, RestoreRestartsTheEndlessLoopsAndGivesTheOthersTheirVolumeAndPan)
{
    m_Channels->SetBgmMasterVolume(100);  // gives every music channel its stored volume, 0
    // Writes the store by hand, as a loaded save would leave it: bit 1 marks channel 1 as looping,
    // and its name, volume and pan sit at 11, 111 and 161.
    Live().GetInt(106) = 1 << 1;
    Live().GetString(11) = "t.wav";
    Live().GetInt(111) = 50;
    Live().GetInt(161) = 20;
    Live().GetString(12) = "t.wav";  // recorded, but not looping
    Live().GetInt(112) = 30;
    m_Channels->Restore();
    EXPECT_TRUE(m_Channels->IsActive(1));
    EXPECT_EQ(Live().GetInt(106), 1 << 1);
    EXPECT_FALSE(m_Channels->IsActive(2));
    EXPECT_EQ(m_Channels->GetStoredVolume(1), 50);
    EXPECT_EQ(m_Channels->GetStoredVolume(2), 30);
}

TEST_F(SoundChannelManagerTest, ChannelNumbersOutsideTheThirtyTouchNothing)
{
    CSaveStore before;
    before.CopyFrom(Live());
    // Covers both edges and the extremes. -1 matters because -1 / 10 is 0 in C++, so a group
    // number alone would look valid. The last value is the smallest int, written as a difference
    // because 2147483648 does not fit an int.
    for (int channel : {30, 31, 1000, -1, -10, -2147483647 - 1}) {
        EXPECT_FALSE(m_Channels->Load(channel, "t.wav")) << channel;
        EXPECT_FALSE(m_Channels->SetVolume(channel, 50)) << channel;
        EXPECT_FALSE(m_Channels->SetPan(channel, 50)) << channel;
        EXPECT_FALSE(m_Channels->Play(channel, 0)) << channel;
        EXPECT_FALSE(m_Channels->FadeIn(channel, 0, 100)) << channel;
        EXPECT_FALSE(m_Channels->FadeOut(channel, 100)) << channel;
        EXPECT_FALSE(m_Channels->FadeVolume(channel, 50, 100)) << channel;
        EXPECT_FALSE(m_Channels->FadePan(channel, 50, 100)) << channel;
        EXPECT_FALSE(m_Channels->Stop(channel)) << channel;
        EXPECT_FALSE(m_Channels->Close(channel)) << channel;
        EXPECT_FALSE(m_Channels->IsPlaying(channel)) << channel;
        EXPECT_FALSE(m_Channels->IsActive(channel)) << channel;
        EXPECT_EQ(m_Channels->GetChannel(channel), nullptr) << channel;
    }
    // Comparing the built files catches a stray write to a neighbouring entry, which the return
    // values would not reveal.
    EXPECT_EQ(Live().BuildFile(), before.BuildFile());
}

}  // namespace
