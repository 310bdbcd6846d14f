/*
 * Checks how a window gets its DirectSound device, what the device falls back to when a step of
 * its start fails, and what becomes of buffers and loaded sounds when it goes. The manager keeps
 * devices by window handle: Initialize adds one, Find looks it up and Release ends it together
 * with its sounds. The first group starts devices itself under a made-up handle, while the later
 * groups use the one their shared fixture provides. Failure and control switches are global, so a
 * test that turns one on has to turn it back. Buffer calls such as Play, Lock and GetStatus answer
 * 1 for success, 0 for failure and -1 for a lost buffer.
 */
#include "media/direct_sound.h"

#include <gtest/gtest.h>

#include "media/sound_buffer.h"
#include "media/wave_sound_ds.h"
#include "media/window_sound.h"
#include "platform/com/com.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

// Made from a plain number, with no window created. It differs from the shared fixture's window,
// so the tests can start and release devices under it freely.
HWND OtherWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7777)); }

class DirectSoundDevices : public testing::Test {
protected:
    void SetUp() override { platform::SetDirectSoundPullMode(true); }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, before its own reset lines, so these
        // switches are cleared here as well.
        for (auto f : {platform::test::DirectSoundFailure::PriorityLevel, platform::test::DirectSoundFailure::NormalLevel,
                       platform::test::DirectSoundFailure::Initialize, platform::test::DirectSoundFailure::PrimaryBuffer})
            platform::test::SetDirectSoundFailure(f, false);
        // Many tests have already released the device by now, and a second Release finds nothing
        // to do.
        CDirectSoundManager::Release(OtherWindow());
    }
};

TEST_F(DirectSoundDevices, OneDevicePerWindow)
{
    ASSERT_TRUE(CDirectSoundManager::Initialize(OtherWindow()));
    CDirectSound* first = CDirectSoundManager::Find(OtherWindow());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetPrimaryBuffer(), nullptr);
    // A second Initialize is refused and does not replace the device, so pointers obtained from
    // Find stay good.
    EXPECT_FALSE(CDirectSoundManager::Initialize(OtherWindow()));
    EXPECT_EQ(CDirectSoundManager::Find(OtherWindow()), first);
    WAVEFORMATEX out{};
    ASSERT_TRUE(platform::GetDirectSoundOutputFormat(first->GetInterface(), &out));
    EXPECT_EQ(out.nSamplesPerSec, 44100u);
    EXPECT_EQ(out.wBitsPerSample, 16);
    EXPECT_EQ(out.nChannels, 2);
    EXPECT_EQ(CDirectSoundManager::Find(nullptr), nullptr);
}

TEST_F(DirectSoundDevices, APrimaryFormatCanBeGiven)
{
    // For PCM the byte rate is rate times block size: 22050 * 1 = 22050, with a block of 1 channel
    // * 8 bits / 8 = 1 byte.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
    ASSERT_TRUE(CDirectSoundManager::Initialize(OtherWindow(), &format));
    WAVEFORMATEX out{};
    ASSERT_TRUE(platform::GetDirectSoundOutputFormat(CDirectSoundManager::Find(OtherWindow())->GetInterface(), &out));
    EXPECT_EQ(out.nSamplesPerSec, 22050u);
    EXPECT_EQ(out.wBitsPerSample, 8);
}

TEST_F(DirectSoundDevices, WithoutPriorityTheDeviceRunsAtTheNormalLevel)
{
    // Either failure alone leaves a working device without a primary buffer, so callers must
    // expect GetPrimaryBuffer to answer null.
    for (auto failure : {platform::test::DirectSoundFailure::PriorityLevel, platform::test::DirectSoundFailure::PrimaryBuffer}) {
        platform::test::SetDirectSoundFailure(failure, true);
        ASSERT_TRUE(CDirectSoundManager::Initialize(OtherWindow()));
        CDirectSound* device = CDirectSoundManager::Find(OtherWindow());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetPrimaryBuffer(), nullptr);
        CDirectSoundSecondaryBuffer buffer(device);
        const WAVEFORMATEX format = CDirectSound::DefaultFormat();
        EXPECT_TRUE(buffer.Create(&format, 17640)) << "sounds still play";
        buffer.Release();
        // The device has to go before the next turn of the loop, as Initialize refuses a window
        // that already has one.
        CDirectSoundManager::Release(OtherWindow());
        platform::test::SetDirectSoundFailure(failure, false);
    }
}

TEST_F(DirectSoundDevices, ADeviceThatCannotStartIsNotListed)
{
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::PriorityLevel, true);
    // Both levels must fail here, because a refused priority level alone only makes the device
    // fall back to the normal one.
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::NormalLevel, true);
    EXPECT_FALSE(CDirectSoundManager::Initialize(OtherWindow()));
    EXPECT_EQ(CDirectSoundManager::Find(OtherWindow()), nullptr);
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::NormalLevel, false);
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::PriorityLevel, false);

    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::Initialize, true);
    EXPECT_FALSE(CDirectSoundManager::Initialize(OtherWindow()));
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::Initialize, false);

    platform::test::SetCoInitializeFailure(true);
    EXPECT_FALSE(CDirectSoundManager::Initialize(OtherWindow()));
    platform::test::SetCoInitializeFailure(false);
    EXPECT_FALSE(CDirectSoundManager::Initialize(nullptr)) << "a window is needed";
    EXPECT_EQ(CDirectSoundManager::Find(OtherWindow()), nullptr);
    // COM counts its initializations per thread, so a start that fails halfway has to undo its
    // own, or the count would stay above zero.
    EXPECT_EQ(platform::GetComInitializeDepth(), 0u) << "every failed start ends its COM use";
}

TEST_F(DirectSoundDevices, ReleasingAWindowWithoutADeviceDoesNothing)
{
    ASSERT_TRUE(CDirectSoundManager::Initialize(OtherWindow()));
    CDirectSoundManager::Release(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x9999)));
    EXPECT_NE(CDirectSoundManager::Find(OtherWindow()), nullptr);
    CDirectSoundManager::Release(OtherWindow());
    EXPECT_EQ(CDirectSoundManager::Find(OtherWindow()), nullptr);
    EXPECT_EQ(platform::GetComInitializeDepth(), 0u);
}

TEST_F(DirectSoundDevices, ReleasingTheDeviceClosesItsSounds)
{
    ASSERT_TRUE(CDirectSoundManager::Initialize(OtherWindow()));
    const std::string file = WriteWave("r.wav", WaveSpec{}, 4410, Constant(1000));
    CWaveSoundDS sound(CDirectSoundManager::Find(OtherWindow()));
    ASSERT_TRUE(sound.Load(file));
    ASSERT_TRUE(sound.Play(false, 0));
    // The sound object outlives its device. Release closes it from the device's side, so later
    // calls answer failure or zero instead of using a device that is gone.
    CDirectSoundManager::Release(OtherWindow());
    EXPECT_FALSE(sound.IsLoaded());
    EXPECT_FALSE(sound.Play(false, 0));
    EXPECT_EQ(sound.GetLength(), 0);
    EXPECT_FALSE(sound.Load(file)) << "the device is gone";
}

// Buffers, on a device made for the test.
class SoundBuffers : public SoundDevice {
protected:
    CDirectSound* DeviceObject() { return CDirectSoundManager::Find(Window()); }
};

TEST_F(SoundBuffers, ASecondaryBufferIsSilentOnceCreated)
{
    for (WORD bits : {8, 16}) {
        // Mono, so a block is bits / 8 bytes. 16 bits give 2 bytes and 44100 bytes a second, 8
        // bits give 1 byte and 22050.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 22050u * bits / 8, static_cast<WORD>(bits / 8), bits, 0};
        CDirectSoundSecondaryBuffer buffer(DeviceObject());
        ASSERT_TRUE(buffer.Create(&format, 2000));
        void *p1, *p2;
        DWORD s1, s2;
        ASSERT_EQ(buffer.Lock(0, 2000, &p1, &s1, &p2, &s2), 1);
        // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed around 0. Zero
        // bytes in an 8-bit buffer would be the lowest level, not silence.
        const std::uint8_t silence = bits == 8 ? 0x80 : 0;
        // A lock that starts at offset 0 does not wrap round, so the first part covers the whole
        // buffer.
        for (DWORD i = 0; i < s1; ++i) ASSERT_EQ(static_cast<std::uint8_t*>(p1)[i], silence) << bits << " bits";
        buffer.Unlock(p1, s1, p2, s2);
        ASSERT_EQ(buffer.Play(true), 1);
        const auto mix = Render(100);
        EXPECT_EQ(mix[198], 0) << bits << " bits: silence is heard as silence";
        buffer.Stop();
    }
}

TEST_F(SoundBuffers, TheDefaultSwitchesGiveVolumeAndPanButNotFrequency)
{
    EXPECT_TRUE(CDirectSoundSetting::IsPanControl());
    EXPECT_FALSE(CDirectSoundSetting::IsFrequencyControl());
    EXPECT_TRUE(CDirectSoundSetting::IsGlobalFocus());
    EXPECT_TRUE(CDirectSoundSetting::IsHardwareAllowed());
    const WAVEFORMATEX format = CDirectSound::DefaultFormat();
    CDirectSoundSecondaryBuffer buffer(DeviceObject());
    ASSERT_TRUE(buffer.Create(&format, 4000));
    // DirectSound counts volume and pan in hundredths of a decibel: -500 is 5 dB quieter, and a
    // pan of 300 lowers the left channel by 3 dB.
    EXPECT_TRUE(buffer.SetVolume(-500));
    EXPECT_TRUE(buffer.SetPan(300));
    EXPECT_FALSE(buffer.SetFrequency(22050));
    LONG volume = 0;
    EXPECT_TRUE(buffer.GetVolume(&volume));
    EXPECT_EQ(volume, -500);

    // The switch counts when a buffer is created, so a new buffer is made to see its effect. It is
    // static and is turned off again for the tests that follow.
    CDirectSoundSetting::SetFrequencyControl(true);
    CDirectSoundSecondaryBuffer tunable(DeviceObject());
    ASSERT_TRUE(tunable.Create(&format, 4000));
    EXPECT_TRUE(tunable.SetFrequency(22050));
    CDirectSoundSetting::SetFrequencyControl(false);
}

TEST_F(SoundBuffers, EveryOperationFailsWithoutABuffer)
{
    CDirectSoundSecondaryBuffer buffer(DeviceObject());
    EXPECT_FALSE(buffer.Create(nullptr, 4000));
    EXPECT_EQ(buffer.GetInterface(), nullptr);
    DWORD flags = 0;
    // With no buffer the answer is 0, not -1, since there is nothing that Restore could bring
    // back.
    EXPECT_EQ(buffer.GetStatus(&flags), 0);
    EXPECT_EQ(buffer.Play(false), 0);
    EXPECT_FALSE(buffer.Stop());
    EXPECT_FALSE(buffer.SetVolume(0));
    void *p1, *p2;
    DWORD s1, s2;
    EXPECT_EQ(buffer.Lock(0, 4, &p1, &s1, &p2, &s2), 0);
    CDirectSoundSecondaryBuffer orphan(nullptr);
    const WAVEFORMATEX format = CDirectSound::DefaultFormat();
    EXPECT_FALSE(orphan.Create(&format, 4000));
}

TEST_F(SoundBuffers, ALostBufferIsReportedApart)
{
    const WAVEFORMATEX format = CDirectSound::DefaultFormat();
    CDirectSoundSecondaryBuffer buffer(DeviceObject());
    ASSERT_TRUE(buffer.Create(&format, 4000));
    ASSERT_EQ(buffer.Play(true), 1);
    platform::test::LoseDirectSoundBuffer(buffer.GetInterface());
    DWORD flags = 0;
    EXPECT_EQ(buffer.GetStatus(&flags), -1);
    EXPECT_EQ(buffer.Play(true), -1);
    void *p1, *p2;
    DWORD s1, s2;
    EXPECT_EQ(buffer.Lock(0, 4, &p1, &s1, &p2, &s2), -1);
    // Restore brings back the buffer's memory but not its contents, so a real caller has to write
    // the sound data again before playing.
    EXPECT_EQ(buffer.Restore(), 1);
    EXPECT_EQ(buffer.GetStatus(&flags), 1);
}

}  // namespace

namespace {

class SoundHolder : public SoundDevice {};

TEST_F(SoundHolder, TheHolderOwnsItsWindowsDeviceForItsLife)
{
    EXPECT_EQ(CAppManager::GetSoundDevice(), m_Holder.get());
    EXPECT_EQ(m_Holder->GetWindow(), Window());
    const std::string file = WriteWave("h.wav", WaveSpec{}, 4410, Constant(1000));
    CLockedSound sound;
    ASSERT_TRUE(sound.Load(file));
    // Destroying the holder releases the window's device and also clears the pointer CAppManager
    // hands out, so nobody can pick up a dead holder.
    m_Holder.reset();
    EXPECT_EQ(CDirectSoundManager::Find(Window()), nullptr);
    EXPECT_EQ(CAppManager::GetSoundDevice(), nullptr);
    EXPECT_FALSE(sound.Play(false, 0)) << "the device's sounds were closed with it";
    // The sound was never handed a device, so Load has to find one for itself, and now there is
    // none.
    EXPECT_FALSE(sound.Load(file));
}

}  // namespace
