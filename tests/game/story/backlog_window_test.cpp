// The backlog: its cap of 79 lines, scrolling within the list, showing a line in the message
// window's places, and the voice replay with the master volume from the settings.
#include "game/story/backlog_window.h"

#include <gtest/gtest.h>

#include "game/sound_channel_manager.h"
#include "game/story/message_window.h"
#include "story_test_support.h"

namespace {

using story_test::StoryFixture;

// Feeds lines to a backlog through AddEntry and reads them back by index, where 0 is the newest
// line. Open, Older, Newer and ShowEntry choose the line that the name sprite and the message text
// present. Voice replay reaches the sound channels through the owner, so those tests set volumes
// first, replay a line, and then read the channel and the live store.
class BacklogTest : public StoryFixture {
protected:
    void SetUp() override
    {
        StoryFixture::SetUp();
        m_Folders.PutData("voice\\kei_0001.wav", game_test::GameFolders::Wave(44100));
        m_Folders.PutData("voice\\zzz_0001.wav", game_test::GameFolders::Wave(44100));
        m_Folders.PutData("se\\other.wav", game_test::GameFolders::Wave(44100));
        // The mode is asked for only after the base class has set itself up.
        m_Backlog.SetOwner(Mode());
    }
    void TearDown() override
    {
        // The backlog is a member and outlives TearDown, so it lets go of the mode before the base
        // class cleans up.
        m_Backlog.SetOwner(nullptr);
        StoryFixture::TearDown();
    }
    CSoundChannelManager& Channels() { return *Mode()->GetChannels(); }
    void Fill(int lines)
    {
        // Lines are added in rising order, so after Fill(n) index 0 holds "line n-1".
        for (int i = 0; i < lines; ++i)
            m_Backlog.AddEntry("n" + std::to_string(i), "line " + std::to_string(i), "", 100, 0);
    }
    // A level may change a little on its way to an attenuation and back, so an expected level
    // takes the same two conversions before it is compared with what a sound reports.
    static int Stored(int level)
    {
        return CFadeSound::AttenuationToVolumeLevel(CFadeSound::VolumeLevelToAttenuation(level));
    }

    CBacklogWindow m_Backlog;
};

TEST_F(BacklogTest, AfterAHundredLinesTheSeventyNineNewestAreKept)
{
    Fill(100);
    EXPECT_EQ(m_Backlog.GetCount(), 79);
    EXPECT_EQ(m_Backlog.GetEntry(0)->text, "line 99");
    EXPECT_EQ(m_Backlog.GetEntry(78)->text, "line 21") << "index 78 is the oldest kept";
    // An index past either end answers a null pointer, so callers have to test the result.
    EXPECT_EQ(m_Backlog.GetEntry(79), nullptr);
    EXPECT_EQ(m_Backlog.GetEntry(-1), nullptr);

    // A second backlog stops exactly at the cap, where nothing may be lost yet.
    CBacklogWindow small;
    for (int i = 0; i < 79; ++i)
        small.AddEntry("", std::to_string(i), "", 100, 0);
    EXPECT_EQ(small.GetCount(), 79) << "79 lines are all kept";
    EXPECT_EQ(small.GetEntry(78)->text, "0");
    // One line past the cap pushes out just the oldest, "0", and moves "1" to index 78.
    small.AddEntry("", "79", "", 100, 0);
    EXPECT_EQ(small.GetCount(), 79);
    EXPECT_EQ(small.GetEntry(78)->text, "1");
}

TEST_F(BacklogTest, OlderAndNewerStayInsideTheListAndOpenIt)
{
    Fill(3);
    EXPECT_FALSE(m_Backlog.IsShown());
    // Starts on the middle one of three entries: Older raises the index and Newer lowers it.
    m_Backlog.Open(1);
    EXPECT_TRUE(m_Backlog.IsShown());
    EXPECT_EQ(m_Backlog.GetCurrent(), 1);
    m_Backlog.Older();
    EXPECT_EQ(m_Backlog.GetCurrent(), 2);
    m_Backlog.Older();
    EXPECT_EQ(m_Backlog.GetCurrent(), 2) << "the oldest entry stays";
    // Two steps would reach index 0 from 2; the two extra ones must not take it below.
    for (int i = 0; i < 4; ++i)
        m_Backlog.Newer();
    EXPECT_EQ(m_Backlog.GetCurrent(), 0) << "index 0 stays";
    m_Backlog.Close();
    EXPECT_FALSE(m_Backlog.IsShown());
    // Closing also puts the index back to 0, so the next opening starts from the newest line.
    EXPECT_EQ(m_Backlog.GetCurrent(), 0);
    m_Backlog.Newer();
    EXPECT_TRUE(m_Backlog.IsShown()) << "a step opens the backlog";

    // Scrolling an empty backlog shows nothing and keeps index 0.
    CBacklogWindow empty;
    empty.Older();
    EXPECT_EQ(empty.GetCurrent(), 0);
    EXPECT_EQ(empty.GetNameSprite()->GetImage(), nullptr);
}

TEST_F(BacklogTest, AFrameScrollsAtMostFiveEntriesHoweverFarTheWheelTurns)
{
    // The result is the size of the turn capped at 5, without its sign: -9 and 12 both give 5. The
    // caller picks the direction by calling Older or Newer.
    const struct {
        int wheel, steps;
    } cases[] = {{-1, 1}, {-5, 5}, {-9, 5}, {3, 3}, {12, 5}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CBacklogWindow::WheelSteps(c.wheel), c.steps) << c.wheel;

    Fill(20);
    m_Backlog.Open(0);
    for (int i = 0; i < CBacklogWindow::WheelSteps(-9); ++i)
        m_Backlog.Older();
    // Nine notches move from 0 to 5, not to 9.
    EXPECT_EQ(m_Backlog.GetCurrent(), 5);
    for (int i = 0; i < CBacklogWindow::WheelSteps(8); ++i)
        m_Backlog.Newer();
    EXPECT_EQ(m_Backlog.GetCurrent(), 0);
}

TEST_F(BacklogTest, AnEntryShowsWholeAtTheMessageWindowsPlaces)
{
    m_Backlog.AddEntry("\xC0\xEE", "\xC4\xE3\xBA\xC3 first", "", 100, 0);
    m_Backlog.AddEntry("\xCD\xF5", "\xCA\xC0\xBD\xE7 second", "", 100, 0);
    // The line added first is the older one, so index 1 is "first".
    m_Backlog.Open(1);
    EXPECT_EQ(m_Backlog.GetMessageText()->GetText(), "\xC4\xE3\xBA\xC3 first");
    EXPECT_EQ(m_Backlog.GetNameSprite()->GetPosition().x, CMessageWindow::NameX);
    EXPECT_EQ(m_Backlog.GetNameSprite()->GetPosition().y, CMessageWindow::NameY);
    EXPECT_EQ(m_Backlog.GetMessageText()->GetPosition().x, CMessageWindow::TextX);
    EXPECT_EQ(m_Backlog.GetMessageText()->GetPosition().y, CMessageWindow::TextY);
    EXPECT_EQ(m_Backlog.GetNameSprite()->GetAlpha(), 256);
    EXPECT_EQ(m_Backlog.GetMessageText()->GetAlpha(), 256);
    EXPECT_TRUE(m_Backlog.GetMessageText()->IsActive());
    // The message window reveals a line over several frames; the backlog must not.
    EXPECT_FALSE(m_Backlog.GetMessageText()->IsAnimating()) << "shown whole at once";
    Frame(m_Backlog);
    // Yellow text (red and green, no blue) from the name's place down.
    int yellow = 0, other = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const DWORD p = Pixel(x, y);
            // Shifts bind tighter than &, so each term picks one channel of an 0xRRGGBB pixel. Dim
            // pixels at the edges of the glyphs fail the thresholds and are not counted.
            if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 60) {
                ++yellow;
                // Counts the yellow pixels that lie left of or above the name's place, where none
                // may be.
                if (x < CMessageWindow::NameX || y < CMessageWindow::NameY)
                    ++other;
            }
        }
    EXPECT_GT(yellow, 50);
    EXPECT_EQ(other, 0);

    // An index beyond the list changes nothing on screen.
    m_Backlog.ShowEntry(7);
    // Index 7 is past the two entries, so the line shown before has to stay up.
    EXPECT_EQ(m_Backlog.GetMessageText()->GetText(), "\xC4\xE3\xBA\xC3 first");
    EXPECT_EQ(m_Backlog.GetNameSprite()->GetAlpha(), 256);

    m_Backlog.Close();
    EXPECT_EQ(m_Backlog.GetNameSprite()->GetImage(), nullptr);
    EXPECT_EQ(m_Backlog.GetMessageText()->GetText(), "");
    EXPECT_EQ(m_Backlog.GetCount(), 2) << "closing keeps the lines";
    // Reset, unlike Close, drops the lines as well.
    m_Backlog.Reset();
    EXPECT_EQ(m_Backlog.GetCount(), 0);
    EXPECT_FALSE(m_Backlog.IsShown());
}

TEST_F(BacklogTest, TheVoiceMasterIsTheVoiceVolumeTimesTheSpeakersPercentage)
{
    CSaveStore& settings = *Game().GetSettingsStore();
    settings.GetInt(SETTING_VOICE_VOLUME) = 80;
    // The four speakers get 50, 40, 30 and 20 percent, in the order aoi, kei, mio, rin.
    for (int k = 0; k < 4; ++k)
        settings.GetInt(SETTING_CHARACTER_VOICE + k) = 50 - 10 * k;
    // With the voice volume at 80, kei gives 80 x 40 / 100 = 32. The folder is optional and case
    // does not matter, as the mio row shows. A name with no known speaker, or an empty one, gets
    // the plain 80.
    const struct {
        const char* voice;
        int master;
    } cases[] = {
        {"voice\\aoi_0001.ogg", 40}, {"kei_0001.wav", 32},    {"VOICE\\MIO_2.ogg", 24},
        {"rin.ogg", 16},             {"voice\\zzz_1.ogg", 80}, {"", 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceMasterVolume(settings, c.voice), c.master) << c.voice;
    settings.GetInt(SETTING_CHARACTER_VOICE + 1) = 33;
    // 80 x 33 / 100 is 26.4, and the fraction is dropped.
    EXPECT_EQ(VoiceMasterVolume(settings, "kei_1.ogg"), 26) << "integer arithmetic";
}

TEST_F(BacklogTest, ReplayPlaysTheLinesVoiceOnceOnChannelTwentyUnderTheSpeakersMaster)
{
    Game().GetSetting(SETTING_VOICE_VOLUME) = 80;
    Game().GetSetting(SETTING_CHARACTER_VOICE + 1) = 50;  // kei
    m_Backlog.AddEntry("kei", "voiced", "voice\\kei_0001.wav", 60, -40);
    m_Backlog.AddEntry("", "silent", "", 100, 0);
    // Index 0 is the silent line and index 2 is past the end; both answer false.
    EXPECT_FALSE(m_Backlog.HasVoice(0));
    EXPECT_TRUE(m_Backlog.HasVoice(1));
    EXPECT_FALSE(m_Backlog.HasVoice(2));

    m_Backlog.PlayVoice(1);
    // Master 2 is the one that SetVoiceMasterVolume sets.
    EXPECT_EQ(Channels().GetMasterVolume(2), 40) << "80 x 50 / 100";
    EXPECT_TRUE(Channels().IsPlaying(CBacklogWindow::VoiceChannel));
    // The channel stores the line's own 60, while the sound itself plays at that level scaled by
    // the master of 40.
    EXPECT_EQ(Channels().GetStoredVolume(CBacklogWindow::VoiceChannel), 60);
    CFadeSound* voice = Channels().GetChannel(CBacklogWindow::VoiceChannel);
    EXPECT_EQ(voice->GetVolumeLevel(), Stored(CSoundChannelManager::ScaleLevel(60, 40)))
        << "the line's own volume on top of the master";
    // The line's pan of -40 reaches the sound as a pan level of -400, ten times the number.
    EXPECT_EQ(voice->GetPanLevel(), CFadeSound::PanToPanLevel(CFadeSound::PanLevelToPan(-400)));
    EXPECT_EQ(Game().GetLiveStore()->GetInt(106 + 2) & 1, 0) << "played once, not as an endless loop";

    // Through the current index too.
    Channels().Stop(CBacklogWindow::VoiceChannel);
    // The channel was stopped first, so the sound found playing below can only come from this
    // second replay. Without an argument, HasVoice and PlayVoice use the current index, here 1.
    m_Backlog.Open(1);
    EXPECT_TRUE(m_Backlog.HasVoice());
    m_Backlog.PlayVoice();
    EXPECT_TRUE(Channels().IsPlaying(CBacklogWindow::VoiceChannel));
}

TEST_F(BacklogTest, ReplayingALineWithoutVoiceLeavesTheVoiceChannelAsItWas)
{
    m_Backlog.AddEntry("", "silent", "", 100, 0);
    // Puts another sound on the voice channel, with a master and a volume that a replay would be
    // seen to change.
    ASSERT_TRUE(Channels().Load(CBacklogWindow::VoiceChannel, "se\\other.wav"));
    Channels().SetVoiceMasterVolume(70);
    Channels().SetVolume(CBacklogWindow::VoiceChannel, 30);
    Channels().Play(CBacklogWindow::VoiceChannel, 1);
    m_Backlog.PlayVoice(0);
    // Indexes past the end and below 0 have to be as harmless as a line without a voice.
    m_Backlog.PlayVoice(5);
    m_Backlog.PlayVoice(-1);
    EXPECT_EQ(Channels().GetMasterVolume(2), 70);
    EXPECT_EQ(Channels().GetStoredVolume(CBacklogWindow::VoiceChannel), 30);
    // The live store keeps the file name of channel 20 here; loading a voice would have replaced
    // it.
    EXPECT_EQ(Game().GetLiveStore()->GetString(CSoundChannelManager::FileStringBase + 20), "se\\other.wav");
    EXPECT_TRUE(Channels().IsPlaying(CBacklogWindow::VoiceChannel));
}

TEST_F(BacklogTest, AMissingVoiceFilePlaysNothingAndWithoutAnOwnerNothingHappens)
{
    m_Backlog.AddEntry("", "gone", "voice\\kei_9999.wav", 100, 0);
    // SetUp puts down no file of this name, so there is nothing to load.
    m_Backlog.PlayVoice(0);
    EXPECT_FALSE(Channels().IsPlaying(CBacklogWindow::VoiceChannel));

    CBacklogWindow alone;
    // This voice file does exist, so the silence comes from the lack of an owner and not from a
    // failed load.
    alone.AddEntry("", "x", "voice\\kei_0001.wav", 100, 0);
    alone.PlayVoice(0);
    EXPECT_FALSE(Channels().IsPlaying(CBacklogWindow::VoiceChannel));
}

}  // namespace
