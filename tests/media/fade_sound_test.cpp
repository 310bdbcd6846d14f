/*
 * Checks how CFadeSound maps levels to device units and how its fades, counted loops and stops
 * behave when time is moved by hand. The map tests call static functions directly; the others
 * drive one channel through FadeChannel, which puts g_Now in place of the platform clock. A fade's
 * later steps are made on the timer thread, so a test loads a sound, starts the fade, moves the
 * clock and then reads the level back. Step waits for the timer thread, while a bare Advance has
 * to be followed by polling with WaitUntil.
 */
#include "media/fade_sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/kernel/time.h"
#include "runtime/timer_thread.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

// ---- level maps ----

TEST(SoundLevels, VolumeLevelsFollowTheLogarithmicMap)
{
    struct Case {
        int level;
        LONG attenuation;
    };
    // The last two cases are outside 0 to 1000: a negative level counts by its size, so -500 gives
    // the -1001 of 500, and 1500 is held at full volume.
    for (const Case& c : {Case{0, -10000}, Case{1, -8996}, Case{10, -6529}, Case{100, -3319}, Case{250, -2002},
                          Case{500, -1001}, Case{750, -415}, Case{900, -152}, Case{999, -1}, Case{1000, 0},
                          Case{-500, -1001}, Case{1500, 0}})
        EXPECT_EQ(CFadeSound::VolumeLevelToAttenuation(c.level), c.attenuation) << c.level;
}

TEST(SoundLevels, PanLevelsGrowSlowlyNearTheCentre)
{
    struct Case {
        int level;
        LONG pan;
    };
    // Pan mirrors the volume map from the other end: pan level 900 gives 3319, the attenuation of
    // volume level 100 with its sign turned. Negative levels give the same amounts to the other
    // side.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{10, 14}, Case{100, 152}, Case{500, 1001}, Case{900, 3319},
                          Case{999, 8996}, Case{1000, 10000}, Case{-500, -1001}, Case{-1000, -10000}})
        EXPECT_EQ(CFadeSound::PanLevelToPan(c.level), c.pan) << c.level;
}

TEST(SoundLevels, EveryLevelReadsBackUnchanged)
{
    // The round trip can hold for 1001 levels only if no two share an attenuation, even near full
    // volume, where 999 is -1 and 1000 is 0.
    for (int level = 0; level <= 1000; ++level)
        ASSERT_EQ(CFadeSound::AttenuationToVolumeLevel(CFadeSound::VolumeLevelToAttenuation(level)), level);
    for (int level = -1000; level <= 1000; ++level)
        ASSERT_EQ(CFadeSound::PanToPanLevel(CFadeSound::PanLevelToPan(level)), level);
    // Values between levels read as the next level up (towards full, or towards the side).
    EXPECT_EQ(CFadeSound::AttenuationToVolumeLevel(-1000), 501);
    // Anything below the range of the map reads as level 0.
    EXPECT_EQ(CFadeSound::AttenuationToVolumeLevel(-20000), 0);
    // Level -500 is -1001, so -1000 lies just inside it and reads as -500, the neighbour towards
    // the side.
    EXPECT_EQ(CFadeSound::PanToPanLevel(-1000), -500);
    EXPECT_EQ(CFadeSound::PanToPanLevel(0), 0);
}

// ---- channels on an injected clock ----

std::atomic<DWORD> g_Now{100000};
// Reads an atomic because the test thread moves the time while the timer thread is running. The
// time is never set back between tests, so they rely on differences alone.
DWORD TestClock() { return g_Now.load(); }

class FadeChannel : public SoundDevice {
protected:
    void SetUp() override
    {
        // The clock is replaced before the device is set up, so nothing built there starts on real
        // time.
        platform::SetTestClock(&TestClock);
        SoundDevice::SetUp();
    }
    void TearDown() override
    {
        // The channel goes before the timer thread that serves its fades, then the device, and the
        // real clock returns last. Keep this order.
        m_Channel.reset();
        m_Timer.reset();
        SoundDevice::TearDown();
        platform::SetTestClock(nullptr);
    }
    CTimerThread* TimerThread() override
    {
        // Created at the first request and owned by the fixture. Sync uses m_Timer directly, so
        // the thread must have been requested before a test steps the clock.
        if (!m_Timer) m_Timer = std::make_unique<CTimerThread>();
        return m_Timer.get();
    }

    CFadeSound& Channel()
    {
        if (!m_Channel) m_Channel = std::make_unique<CFadeSound>();
        return *m_Channel;
    }

    static void Advance(DWORD ms) { g_Now += ms; }
    // Moves the clock on and waits until the timer thread has looked at every timer since.
    void Step(DWORD ms)
    {
        Advance(ms);
        Sync();
    }

    // Waits until the timer thread has made a whole pass after now.
    void Sync()
    {
        // One pass is not enough: the first flag may fire in a pass that was already under way
        // when the clock moved. The second is added after that, so its firing shows that a later
        // pass has come round.
        for (int pass = 0; pass < 2; ++pass) {
            auto fired = std::make_shared<std::atomic<bool>>(false);
            struct Flag {
                std::shared_ptr<std::atomic<bool>> flag;
                void Set() { flag->store(true); }
            };
            // The holder must outlive its callback, so it is deleted only after the flag has been
            // seen set.
            auto* holder = new Flag{fired};
            m_Timer->AddTimer(create_member_function_callback(holder, &Flag::Set), 0, 0, 1);
            ASSERT_TRUE(testing_support::WaitUntil([&] { return fired->load(); }));
            delete holder;
        }
    }

    std::unique_ptr<CTimerThread> m_Timer;
    std::unique_ptr<CFadeSound> m_Channel;
};

TEST_F(FadeChannel, AnEmptyChannelRefusesEverything)
{
    // Nothing is loaded here, so calls that need a buffer return false, while the getters fall
    // back to 0 and an empty name.
    CFadeSound& c = Channel();
    EXPECT_FALSE(c.PlayLoop(3, 0));
    EXPECT_FALSE(c.PlayLoop(0, 0));
    EXPECT_FALSE(c.FadeIn(0, 500, 0));
    EXPECT_FALSE(c.FadeOut(500));
    EXPECT_FALSE(c.FadeVolume(10, 500));
    EXPECT_FALSE(c.FadePan(10, 500));
    EXPECT_FALSE(c.SetVolumeLevel(10));
    EXPECT_EQ(c.GetVolume(), 0);
    EXPECT_EQ(c.GetFileName(), "");
    EXPECT_FALSE(c.Play(false, 0));
    EXPECT_FALSE(c.Load("missing.wav"));
}

TEST_F(FadeChannel, LevelsSetReadBackAndReachTheBuffer)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("lv.wav", WaveSpec{}, 4410, Constant(10000))));
    ASSERT_TRUE(c.SetVolumeLevel(500));
    EXPECT_EQ(c.GetVolume(), -1001);
    EXPECT_EQ(c.GetVolumeLevel(), 500);
    ASSERT_TRUE(c.SetPanLevel(-1000));
    EXPECT_EQ(c.GetPan(), -10000);
    EXPECT_EQ(c.GetPanLevel(), -1000);
    ASSERT_TRUE(c.SetPanLevel(0));
    EXPECT_EQ(c.GetPanLevel(), 0);
    ASSERT_TRUE(c.SetVolumeLevel(0));
    EXPECT_EQ(c.GetVolume(), -10000);
    ASSERT_TRUE(c.SetVolumeLevel(1000));
    EXPECT_EQ(c.GetVolume(), 0);
}

TEST_F(FadeChannel, AShortFadeMakesTwoCalls)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("f.wav", WaveSpec{}, 4410, Constant(10000))));
    ASSERT_TRUE(c.Play(true, 0));
    ASSERT_TRUE(c.SetVolume(-1000));  // between levels: the first call shows by rounding it to level 501
    ASSERT_TRUE(c.FadeVolume(0, 10));
    // The first call is due 10 ms after the start, so at 9 ms the raw volume is still untouched.
    Step(9);
    EXPECT_EQ(c.GetVolume(), -1000);
    Advance(1);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolume() == CFadeSound::VolumeLevelToAttenuation(501); }));
    Advance(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolume() == -10000; }));
    EXPECT_TRUE(c.IsPlaying()) << "a plain fade does not stop the sound";
    // The fade is over: nothing overrides the volume any more.
    ASSERT_TRUE(c.SetVolume(-300));
    // Another 15 ms would bring the next call if the fade were still alive.
    Step(15);
    EXPECT_EQ(c.GetVolume(), -300);
}

TEST_F(FadeChannel, FadeOutStepsToSilenceAndStopsAtTheLastCall)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("out.wav", WaveSpec{}, 4410, Constant(10000))));
    ASSERT_TRUE(c.SetVolumeLevel(1000));
    ASSERT_TRUE(c.PlayLoop(0, 0));
    ASSERT_TRUE(c.FadeOut(1500));  // 100 steps, 101 calls
    // Call 0 comes after 10 ms and repeats the starting level; each later one comes 15 ms on and
    // takes off 10 levels. Call 50 is thus level 500, or -1001, and call 100 is silence.
    for (int call = 0; call <= 100; ++call) {
        Step(call == 0 ? 10 : 15);
        const LONG expected = CFadeSound::VolumeLevelToAttenuation(1000 - 10 * call);
        ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolume() == expected; })) << "call " << call;
        if (call < 100) {
            EXPECT_TRUE(c.IsPlaying()) << call;
        }
    }
    // Polled, because the stop may follow the last volume change by a moment.
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !c.IsPlaying(); }));
}

TEST_F(FadeChannel, SettingTheVolumeDuringAFadeOutStopsTheSoundAtOnce)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("cut.wav", WaveSpec{}, 4410, Constant(10000))));
    ASSERT_TRUE(c.PlayLoop(0, 0));
    ASSERT_TRUE(c.FadeOut(1500));
    Step(10);
    Step(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolume() < 0; }));
    // This ends the fade-out and stops the sound within the call itself, which is why IsPlaying is
    // read next without waiting.
    ASSERT_TRUE(c.SetVolumeLevel(700));
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(c.GetVolumeLevel(), 700);
    Step(15);
    EXPECT_EQ(c.GetVolumeLevel(), 700);
}

TEST_F(FadeChannel, PauseFreezesAFadeAndReplayContinuesIt)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("pz.wav", WaveSpec{}, 44100, Constant(10000))));
    ASSERT_TRUE(c.SetVolumeLevel(1000));
    ASSERT_TRUE(c.Play(true, 0));
    ASSERT_TRUE(c.FadeVolume(0, 150));  // 1000, 900, ... 0
    Step(10);
    Step(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolumeLevel() == 900; }));
    ASSERT_TRUE(c.Pause());
    Step(15);
    Step(15);
    EXPECT_EQ(c.GetVolumeLevel(), 900);
    ASSERT_TRUE(c.Replay());
    // Time spent paused is not caught up: the 30 ms before Replay would have been two steps, yet
    // the next level is 800 and not 600.
    Advance(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolumeLevel() == 800; }));
    EXPECT_TRUE(c.IsPlaying());
}

TEST_F(FadeChannel, FadeInStartsSilentAndRisesToTheLevelItHad)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("in.wav", WaveSpec{}, 44100, Constant(10000))));
    ASSERT_TRUE(c.SetVolumeLevel(600));
    ASSERT_TRUE(c.FadeIn(0, 30, 0));  // two steps: 0, 300, 600
    // Silence is set before FadeIn returns, with the clock not yet moved, so the sound cannot
    // start at its old level.
    EXPECT_EQ(c.GetVolumeLevel(), 0);
    EXPECT_TRUE(c.IsPlaying());
    EXPECT_TRUE(c.IsLoop());
    Step(10);
    Step(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolumeLevel() == 300; }));
    Advance(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetVolumeLevel() == 600; }));
}

TEST_F(FadeChannel, PanFades)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("pan.wav", WaveSpec{}, 4410, Constant(10000))));
    // No Play comes first: a pan fade also runs on a sound that is loaded but not playing.
    ASSERT_TRUE(c.FadePan(-1000, 15));  // 0, -1000
    Step(10);
    Step(15);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return c.GetPan() == -10000; }));
    ASSERT_TRUE(c.FadePan(500, 10000));
    ASSERT_TRUE(c.SetPan(77)) << "a raw pan ends the fade";
    Step(10);
    Step(15);
    EXPECT_EQ(c.GetPan(), 77);
}

TEST_F(FadeChannel, CountedLoopsPlayTheGivenNumberOfTimes)
{
    struct Case {
        int count;
        std::size_t frames;  // of a 44100 Hz sound
        int plays;
    };
    // A 10 ms sound is watched from its start: a first delay of length - 20 would be negative.
    for (const Case& c : {Case{1, 4410, 1}, Case{3, 4410, 3}, Case{2, 441, 2}}) {
        m_Channel.reset();
        CFadeSound& channel = Channel();
        ASSERT_TRUE(channel.Load(WriteWave("loop.wav", WaveSpec{}, c.frames, Constant(9000))));
        ASSERT_TRUE(channel.PlayLoop(c.count, 0));
        EXPECT_FALSE(channel.IsLoop());
        std::size_t loud = 0;
        // One round more than the expected plays, so a surplus restart would add loud frames. For
        // a count of 3 the total must be 3 * 4410 = 13230.
        for (int round = 0; round < c.plays + 1; ++round) {
            loud += LoudFrames(Render(c.frames + 100));
            // The clock has not moved since the sound ran out, so the watch has not restarted it
            // yet.
            ASSERT_FALSE(channel.IsPlaying());
            Advance(static_cast<DWORD>(c.frames * 1000 / 44100));
            Sync();
            Step(1);
        }
        EXPECT_EQ(loud, c.frames * c.plays) << c.count;
    }
}

TEST_F(FadeChannel, CountsBelowOneLoopWithoutEnd)
{
    for (int count : {0, -1}) {
        m_Channel.reset();
        CFadeSound& c = Channel();
        ASSERT_TRUE(c.Load(WriteWave("endless.wav", WaveSpec{}, 441, Constant(9000))));
        ASSERT_TRUE(c.PlayLoop(count, 0));
        EXPECT_TRUE(c.IsLoop());
        // Ten times the sound's length without a quiet frame and without moving the clock, so the
        // repeats do not depend on a timer.
        EXPECT_EQ(LoudFrames(Render(4410)), 4410u);
        EXPECT_TRUE(c.IsPlaying());
    }
}

TEST_F(FadeChannel, StopEndsFadesAndWatches)
{
    CFadeSound& c = Channel();
    ASSERT_TRUE(c.Load(WriteWave("st.wav", WaveSpec{}, 4410, Constant(9000))));
    ASSERT_TRUE(c.PlayLoop(5, 0));
    ASSERT_TRUE(c.FadeVolume(0, 1500));
    ASSERT_TRUE(c.FadePan(1000, 1500));
    ASSERT_TRUE(c.Stop());
    const LONG volume = c.GetVolume(), pan = c.GetPan();
    Render(5000);
    // These 500 ms lie well inside the 1500 ms fades, so a fade that survived Stop would still be
    // changing the values.
    for (int i = 0; i < 5; ++i) {
        Step(100);
    }
    EXPECT_FALSE(c.IsPlaying()) << "no watch restarts it";
    EXPECT_EQ(c.GetVolume(), volume);
    EXPECT_EQ(c.GetPan(), pan);
}

}  // namespace
