/*
 * Checks the sound handles end to end over a DirectSound device whose mix advances only as the
 * test renders it. Each test writes a small wave file into the data folder, loads it by its
 * relative name, and judges the result by the handle's answers, the device's buffer count or
 * rendered samples. The fixture's registered application supplies the window that ties a handle to
 * that device.
 */
#include "media/window_sound.h"

#include <gtest/gtest.h>

#include "media/wave_sound_ds.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

class SoundHandles : public SoundDevice {};

TEST_F(SoundHandles, AnEmptyHandleAnswersNothing)
{
    CLockedSound sound;
    EXPECT_EQ(sound.GetFileName(), "");
    EXPECT_EQ(sound.GetVolume(), 0);
    EXPECT_FALSE(sound.Play(false, 0));
    EXPECT_FALSE(sound.Stop());
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.GetLength(), 0);
    EXPECT_FALSE(sound.IsLoaded());
    EXPECT_FALSE(sound.Load("missing.wav"));
    EXPECT_FALSE(sound.IsLoaded());
}

TEST_F(SoundHandles, AHandleMadeWithoutAWindowNeverLoads)
{
    // The application has to go before the handle is constructed, since the point is a handle that
    // finds no window at that moment.
    CAppManager::RemoveApp(m_App.get());
    CSound sound;
    EXPECT_EQ(sound.GetWindow(), nullptr);
    EXPECT_FALSE(sound.Load(WriteWave("w.wav", WaveSpec{}, 441, Constant(1))));
    sound.SetWindow(Window());
    EXPECT_TRUE(sound.Load("w.wav")) << "SetWindow takes effect at the next Load";
}

TEST_F(SoundHandles, LoadingAgainReleasesThePreviousSoundFirst)
{
    CLockedSound sound;
    ASSERT_TRUE(sound.Load(WriteWave("one.wav", WaveSpec{}, 4410, Constant(3000))));
    EXPECT_EQ(sound.GetFileName(), "one.wav");
    ASSERT_TRUE(sound.Play(true, 0));
    EXPECT_EQ(platform::test::GetDirectSoundBufferCount(Device()), 1u);
    ASSERT_TRUE(sound.Load(WriteWave("two.wav", WaveSpec{}, 4410, Constant(-3000))));
    EXPECT_EQ(platform::test::GetDirectSoundBufferCount(Device()), 1u);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.GetFileName(), "two.wav");
    ASSERT_TRUE(sound.Play(false, 0));
    EXPECT_EQ(Render(10)[0], -3000);
    // A failed load still drops the old sound: the buffer count falls to 0 and the name is empty.
    ASSERT_FALSE(sound.Load("missing.wav"));
    EXPECT_EQ(platform::test::GetDirectSoundBufferCount(Device()), 0u);
    EXPECT_EQ(sound.GetFileName(), "");
}

TEST_F(SoundHandles, EveryCallReachesThePlayer)
{
    CLockedSound sound;
    ASSERT_TRUE(sound.Load(WriteWave("all.wav", WaveSpec{22050, 2, 16}, 22050, Constant(1000))));
    EXPECT_EQ(sound.GetLength(), 1000);
    EXPECT_TRUE(sound.SetVolume(-100));
    EXPECT_EQ(sound.GetVolume(), -100);
    EXPECT_TRUE(sound.SetPan(2500));
    EXPECT_EQ(sound.GetPan(), 2500);
    EXPECT_FALSE(sound.SetFrequency(11025)) << "no frequency control by default";
    EXPECT_TRUE(sound.Play(true, 500));
    EXPECT_EQ(sound.GetPosition(), 500);
    EXPECT_TRUE(sound.IsLoop());
    EXPECT_TRUE(sound.Pause());
    EXPECT_TRUE(sound.IsPause());
    EXPECT_TRUE(sound.Replay());
    EXPECT_TRUE(sound.SetPosition(250));
    // 250 ms is 5512.5 frames; cut to 5512 frames, that reads back as 249.98 ms, hence 249. The
    // 500 ms above are exactly 11025 frames and come back unchanged.
    EXPECT_EQ(sound.GetPosition(), 249) << "250 ms is not a whole number of frames at 22050 Hz";
    EXPECT_TRUE(sound.Stop());
    sound.Close();
    EXPECT_FALSE(sound.IsLoaded());
}

}  // namespace
