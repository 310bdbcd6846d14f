// Stop, SetVolume and FadeOut from two threads at once while the timer thread runs the fades, the
// streaming thread refills and a third thread renders the mix. Meant for ThreadSanitizer too; a
// watchdog ends the run when it stalls, which is a deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "media/fade_sound.h"
#include "runtime/timer_thread.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

// Unlike the fade tests on an injected clock, this fixture leaves the real clock in place, so
// timers fire whenever they fall due among the other threads' calls.
class FadeStress : public SoundDevice {
protected:
    CTimerThread* TimerThread() override
    {
        if (!m_Timer) m_Timer = std::make_unique<CTimerThread>();
        return m_Timer.get();
    }
    void TearDown() override
    {
        // The timer thread goes before the device; the test has already released its channels by
        // then.
        m_Timer.reset();
        SoundDevice::TearDown();
    }
    std::unique_ptr<CTimerThread> m_Timer;
};

TEST_F(FadeStress, StopSetVolumeAndFadeOutFromTwoThreads)
{
    // Three seconds of music is long enough to be streamed, while the 100 ms effect gets a static
    // buffer, so both kinds of player are under load.
    const std::string music = WriteWave("music.wav", WaveSpec{22050, 2, 16}, 22050 * 3, Sine(220, 22050));
    const std::string effect = WriteWave("effect.wav", WaveSpec{22050, 1, 8}, 2205, Sine(880, 22050));
    struct Channel {
        std::unique_ptr<CFadeSound> sound;
    } channels[2];
    channels[0].sound = std::make_unique<CFadeSound>();
    channels[1].sound = std::make_unique<CFadeSound>();
    ASSERT_TRUE(channels[0].sound->Load(music));
    ASSERT_TRUE(channels[1].sound->Load(effect));

    std::atomic<int> finished{0};
    std::atomic<bool> rendering{true};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (finished.load() < 2) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "deadlock: the channel calls have not finished in 90 s\n");
                // Stuck threads cannot be joined, so the process ends at once without running
                // destructors.
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::thread renderer([&] {
        std::vector<std::int16_t> out(2 * 512);
        while (rendering.load()) {
            platform::RenderDirectSound(Device(), out.data(), 512);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Fixed seeds repeat each thread's choice of calls, though not how the two interleave. Both
    // pick from both channels, so they often meet on one. Results are ignored, since the other
    // thread may have just changed the state.
    auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 400; ++i) {
            CFadeSound& c = *channels[random() % 2].sound;
            switch (random() % 7) {
            case 0: c.Stop(); break;
            // The cast comes before the minus because random() is unsigned and would wrap round.
            case 1: c.SetVolume(-static_cast<LONG>(random() % 5000)); break;
            // From 0 to 59 ms, so a fade has a few 15 ms steps at most and often ends amid other
            // calls.
            case 2: c.FadeOut(static_cast<int>(random() % 60)); break;
            case 3: c.PlayLoop(static_cast<int>(random() % 3), 0); break;
            case 4: c.FadeIn(0, static_cast<int>(random() % 60), 0); break;
            case 5: c.SetVolumeLevel(static_cast<int>(random() % 1001)); break;
            case 6: c.IsPlaying(); break;
            }
            if (random() % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(random() % 4));
        }
        finished.fetch_add(1);
    };
    std::thread a(worker, 1u), b(worker, 2u);
    a.join();
    b.join();
    watchdog.join();
    // Rendering goes on until both workers are done, so the mix overlaps all their calls.
    rendering = false;
    renderer.join();
    for (Channel& c : channels) {
        c.sound->Stop();
        EXPECT_FALSE(c.sound->IsPlaying());
        // With the other callers gone, a level that does not read back exactly would mean a fade
        // outlived Stop.
        c.sound->SetVolumeLevel(321);
        EXPECT_EQ(c.sound->GetVolumeLevel(), 321) << "no fade is left to change it";
    }
    channels[0].sound.reset();
    channels[1].sound.reset();
}

}  // namespace
