#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "media/wave_sound_ds.h"
#include "media/wave_sound_player.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

class Players : public SoundDevice {
protected:
    CDirectSound* DeviceObject() { return CDirectSoundManager::Find(Window()); }

    static DWORD BufferBytes(CDirectSoundBuffer* buffer)
    {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD s1 = 0, s2 = 0;
        if (FAILED(buffer->GetInterface()->Lock(0, 0, &p1, &s1, &p2, &s2, DSBLOCK_ENTIREBUFFER))) return 0;
        buffer->GetInterface()->Unlock(p1, 0, p2, 0);
        return s1 + s2;
    }

    // Waits for a stream's thread to have filled the ring and started the buffer.
    static void WaitStarted(CWaveSoundDSStream& stream)
    {
        ASSERT_TRUE(testing_support::WaitUntil([&] {
            DWORD status = 0;
            return stream.GetBuffer()->GetStatus(&status) == 1 && (status & DSBSTATUS_PLAYING);
        }));
    }
};

// ---- which player ----

TEST_F(Players, SoundsFrom2000MsOnAreStreamed)
{
    struct Case {
        std::size_t frames;
        bool streamed;
    };
    // 44100 Hz mono 16 bits: 88155 frames are 1999 ms, 88200 are 2000 ms.
    for (const Case& c : {Case{88155, false}, Case{88200, true}, Case{441, false}}) {
        CWaveSoundDS sound(DeviceObject());
        ASSERT_TRUE(sound.Load(WriteWave("len.wav", WaveSpec{}, c.frames, Constant(100))));
        EXPECT_EQ(dynamic_cast<CWaveSoundDSStream*>(sound.GetPlayer()) != nullptr, c.streamed) << c.frames;
        EXPECT_EQ(sound.GetLength(), c.streamed ? 2000 : static_cast<int>(c.frames * 1000 / 44100));
    }
    CWaveSoundDS empty(DeviceObject());
    std::vector<std::uint8_t> bytes = WaveBytes(WaveSpec{}, {});
    std::memcpy(&bytes[36], "nope", 4);
    EXPECT_FALSE(empty.Load(WriteFile("nodata.wav", bytes))) << "a sound of length 0 is refused";
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_FALSE(empty.Play(false, 0));
}

// ---- static player ----

TEST_F(Players, AStaticBufferHoldsExactlyTheSoundsLength)
{
    CWaveSoundDSStatic player(DeviceObject());
    ASSERT_TRUE(player.Load(WriteWave("s1500.wav", WaveSpec{44100, 1, 16}, 66150, Constant(2000))));
    EXPECT_EQ(BufferBytes(player.GetBuffer()), 132300u);
    EXPECT_EQ(player.GetLength(), 1500);
    CWaveSoundDSStatic ogg(DeviceObject());
    ASSERT_TRUE(ogg.Load(WriteOgg("s.ogg", 22050, 2, 22050, Sine(200, 22050))));
    EXPECT_EQ(BufferBytes(ogg.GetBuffer()), 88200u);
}

TEST_F(Players, AStaticSoundPlayedOnceStopsAndPlaysAgainFromTheStart)
{
    CWaveSoundDSStatic player(DeviceObject());
    ASSERT_TRUE(player.Load(WriteWave("once.wav", WaveSpec{22050, 1, 8}, 2205, Constant(8000))));
    ASSERT_TRUE(player.Play(false, 0));
    EXPECT_TRUE(player.IsPlaying());
    auto mix = Render(8820);
    EXPECT_NEAR(static_cast<double>(LoudFrames(mix)), 4410, 2);
    EXPECT_EQ(mix[2 * 8000], 0) << "8-bit silence after the end";
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetPosition(), 100) << "the cursor stays at the end";
    ASSERT_TRUE(player.Play(false, 0));
    mix = Render(8820);
    EXPECT_NEAR(static_cast<double>(LoudFrames(mix)), 4410, 2);
    EXPECT_EQ(mix[0], (8000 >> 8) * 256);
}

TEST_F(Players, PauseAndReplayKeepTheCursor)
{
    CWaveSoundDSStatic player(DeviceObject());
    ASSERT_TRUE(player.Load(WriteWave("pause.wav", WaveSpec{44100, 2, 16}, 44100, Constant(3000))));
    EXPECT_FALSE(player.Replay()) << "nothing paused";
    ASSERT_TRUE(player.Play(true, 0));
    Render(4410);
    ASSERT_TRUE(player.Pause());
    EXPECT_TRUE(player.IsPause());
    EXPECT_FALSE(player.Pause()) << "already paused";
    EXPECT_EQ(player.GetPosition(), 100);
    EXPECT_EQ(LoudFrames(Render(100)), 0u);
    ASSERT_TRUE(player.Replay());
    EXPECT_FALSE(player.IsPause());
    EXPECT_TRUE(player.IsLoop());
    Render(4410);
    EXPECT_EQ(player.GetPosition(), 200);
    ASSERT_TRUE(player.Stop());
    EXPECT_EQ(player.GetPosition(), 0);
}

TEST_F(Players, StaticPositionsAreWholeFrames)
{
    // 44100 Hz stereo 16 bits: 3 ms is 529.2 bytes, which would start inside a frame.
    CWaveSoundDSStatic player(DeviceObject());
    ASSERT_TRUE(player.Load(WriteWave("pos.wav", WaveSpec{44100, 2, 16}, 44100,
                                      [](std::size_t i, int c) { return c ? -int(i % 20000) : int(i % 20000); })));
    ASSERT_TRUE(player.SetPosition(3));
    DWORD play = 0;
    ASSERT_TRUE(player.GetBuffer()->GetCurrentPosition(&play, nullptr));
    EXPECT_EQ(play, 528u);
    ASSERT_TRUE(player.Play(false, 3));
    const auto mix = Render(1);
    EXPECT_EQ(mix[0], 132);
    EXPECT_EQ(mix[1], -132);
}

TEST_F(Players, ALostStaticBufferIsRebuiltAndPlaysOn)
{
    CWaveSoundDSStatic player(DeviceObject());
    ASSERT_TRUE(player.Load(WriteWave("lost.wav", WaveSpec{44100, 1, 16}, 44100, Constant(5000))));
    ASSERT_TRUE(player.SetVolume(-600));
    ASSERT_TRUE(player.Play(true, 0));
    Render(22050);
    platform::test::LoseDirectSoundBuffer(player.GetBuffer()->GetInterface());
    EXPECT_EQ(LoudFrames(Render(100)), 0u);
    EXPECT_TRUE(player.IsPlaying()) << "restored on the way";
    EXPECT_EQ(player.GetVolume(), -600);
    EXPECT_NEAR(player.GetPosition(), 502, 3);
    const auto mix = Render(100);
    EXPECT_NEAR(mix[198], 5000 * 0.5012, 2);
}

// ---- streaming player ----

TEST_F(Players, AStreamIsPlayingAsSoonAsPlayReturns)
{
    CWaveSoundDSStream stream(DeviceObject());
    ASSERT_TRUE(stream.Load(WriteWave("s.wav", WaveSpec{}, 132300, Constant(4000))));
    EXPECT_EQ(stream.GetLength(), 3000);
    ASSERT_TRUE(stream.Play(false, 0));
    EXPECT_TRUE(stream.IsPlaying());
    ASSERT_TRUE(stream.Stop());
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(Players, AStreamPlayedOnceEndsAfterItsData)
{
    struct Case {
        std::size_t frames;  // 44100 Hz mono 16 bits
        const char* what;
    };
    // 2000 ms ends in the first fill's range; with 3500 ms the data end wraps behind the play
    // cursor when draining begins, which must pass the ring's end first.
    for (const Case& c : {Case{88200, "2000 ms"}, Case{154350, "3500 ms"}}) {
        CWaveSoundDSStream stream(DeviceObject());
        ASSERT_TRUE(stream.Load(WriteWave("once.wav", WaveSpec{}, c.frames, Constant(4000))));
        ASSERT_TRUE(stream.Play(false, 0));
        WaitStarted(stream);
        const auto mix = RenderPaced(c.frames + 88200, [&] { return stream.IsPlaying(); });
        EXPECT_NEAR(static_cast<double>(LoudFrames(mix)), static_cast<double>(c.frames), 2) << c.what;
        for (std::size_t i = 0; i < 44100; ++i) ASSERT_EQ(mix[2 * i], 4000) << c.what << " gap at " << i;
        EXPECT_TRUE(testing_support::WaitUntil([&] { return !stream.IsPlaying(); })) << c.what;
        EXPECT_EQ(LoudFrames(Render(44100)), 0u);
    }
}

// The game polls a channel and plays it again the moment it has ended (counted loops do).
TEST_F(Players, AStreamThatEndedByItselfPlaysAgainAtOnce)
{
    CWaveSoundDSStream stream(DeviceObject());
    ASSERT_TRUE(stream.Load(WriteWave("again.wav", WaveSpec{}, 88200, Constant(4000))));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(stream.Play(false, 0));
        EXPECT_TRUE(stream.IsPlaying()) << round;
        WaitStarted(stream);
        const auto mix = RenderPaced(88200 + 44100, [&] { return stream.IsPlaying(); });
        EXPECT_NEAR(static_cast<double>(LoudFrames(mix)), 88200.0, 2) << round;
        ASSERT_TRUE(testing_support::WaitUntil([&] { return !stream.IsPlaying(); })) << round;
    }
}

TEST_F(Players, ALoopingStreamGoesOnAcrossTheEndWithoutAGap)
{
    struct Case {
        std::size_t frames;  // of a 100 Hz sine at 44100 Hz, whole periods, so the loop is seamless
        const char* what;
    };
    // 2.0 s is exactly the first fill: the next read starts at the very end of the data.
    for (const Case& c : {Case{97020, "2.2 s"}, Case{88200, "2.0 s"}}) {
        CWaveSoundDSStream stream(DeviceObject());
        ASSERT_TRUE(stream.Load(WriteWave("loop.wav", WaveSpec{}, c.frames, Sine(100, 44100, 20000))));
        ASSERT_TRUE(stream.Play(true, 0));
        WaitStarted(stream);
        const auto mix = RenderPaced(6 * 44100, [&] { return stream.IsPlaying(); });
        const double maxStep = 20000 * 2 * M_PI * 100 / 44100 + 2;
        // The write cursor leads the play cursor a little at the start; from there on the sine is whole.
        std::size_t first = 0;
        while (first < 4410 && mix[2 * first] == 0 && mix[2 * first + 2] == 0) ++first;
        std::size_t quiet = 0, longestQuiet = 0;
        for (std::size_t i = first + 1; i < 6 * 44100; ++i) {
            ASSERT_LE(std::abs(mix[2 * i] - mix[2 * i - 2]), maxStep) << c.what << " at " << i;
            quiet = std::abs(mix[2 * i]) < 300 ? quiet + 1 : 0;
            longestQuiet = std::max(longestQuiet, quiet);
        }
        EXPECT_LT(longestQuiet, 10u) << c.what << ": silence at the seam";
        EXPECT_TRUE(stream.IsPlaying());
        EXPECT_TRUE(stream.IsLoop());
    }
}

TEST_F(Players, PauseThenReplayContinuesFromThePausePosition)
{
    // The sample value tells the source frame: value = frame / 3 (22050 Hz mono).
    CWaveSoundDSStream stream(DeviceObject());
    ASSERT_TRUE(stream.Load(WriteWave("pos.wav", WaveSpec{22050, 1, 16}, 88200, [](std::size_t i, int) { return int(i / 3); })));
    ASSERT_TRUE(stream.Play(false, 0));
    WaitStarted(stream);
    RenderPaced(44100, [&] { return stream.IsPlaying(); });
    const int before = stream.GetPosition();
    ASSERT_TRUE(stream.Pause());
    const int paused = stream.GetPosition();
    EXPECT_EQ(paused, before);
    EXPECT_NEAR(paused, 1000, 15);
    EXPECT_TRUE(stream.IsPause());
    ASSERT_TRUE(stream.Replay());
    WaitStarted(stream);
    const auto mix = RenderPaced(4410, [&] { return stream.IsPlaying(); });
    std::size_t i = 0;
    while (i < 4410 && mix[2 * i] == 0) ++i;
    ASSERT_LT(i, 4410u);
    EXPECT_NEAR(mix[2 * i] * 3.0 / 22.05, paused, 25) << "heard from where it was paused";

    // Replay while playing starts over.
    ASSERT_TRUE(stream.Replay());
    WaitStarted(stream);
    const auto again = RenderPaced(4410, [&] { return stream.IsPlaying(); });
    i = 0;
    while (i < 4410 && again[2 * i] == 0 && again[2 * i + 2] == 0) ++i;
    EXPECT_LT(again[2 * i + 2], 100);
}

TEST_F(Players, TheStreamPositionFollowsTheHeardSound)
{
    CWaveSoundDSStream stream(DeviceObject());
    ASSERT_TRUE(stream.Load(WriteWave("p.wav", WaveSpec{44100, 2, 16}, 2 * 44100 + 22050, Constant(100))));
    ASSERT_TRUE(stream.Play(true, 0));
    WaitStarted(stream);
    RenderPaced(44100 * 3, [&] { return stream.IsPlaying(); });
    // 3 s into a 2.5 s loop: 500 ms, whatever the source has read ahead (and wrapped) by now.
    EXPECT_NEAR(stream.GetPosition(), 500, 15);
}

TEST_F(Players, ALostStreamIsRebuiltWithoutADeadlock)
{
    CWaveSoundDSStream stream(DeviceObject());
    ASSERT_TRUE(stream.Load(WriteWave("lost.wav", WaveSpec{}, 44100 * 4, Constant(3000))));
    ASSERT_TRUE(stream.SetVolume(-600));
    ASSERT_TRUE(stream.Play(true, 0));
    WaitStarted(stream);
    RenderPaced(44100, [&] { return stream.IsPlaying(); });
    // IsPlaying holds the lock when it finds the buffer lost and rebuilds it: the rebuild waits
    // for the thread, which must be able to take the lock to end. Lost again at once, the buffer
    // is found lost while the thread the last rebuild started still waits for the lock.
    auto playing = std::async(std::launch::async, [&] {
        bool all = true;
        for (int i = 0; i < 20; ++i) {
            platform::test::LoseAllDirectSoundBuffers(Device());
            all = stream.IsPlaying() && all;
        }
        return all;
    });
    if (playing.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: IsPlaying on a lost stream never returned\n");
        std::_Exit(1);  // the stuck thread cannot be joined
    }
    EXPECT_TRUE(playing.get());
    WaitStarted(stream);
    EXPECT_EQ(stream.GetVolume(), -600);
    const auto mix = RenderPaced(22050, [&] { return stream.IsPlaying(); });
    EXPECT_NEAR(mix[2 * 22049], 3000 * 0.5012, 2);
}

TEST_F(Players, A8BitStreamIsSilentAfterItsData)
{
    CWaveSoundDSStream stream(DeviceObject());
    ASSERT_TRUE(stream.Load(WriteWave("eight.wav", WaveSpec{22050, 1, 8}, 46305, Constant(6000))));
    ASSERT_TRUE(stream.Play(false, 0));
    WaitStarted(stream);
    const auto mix = RenderPaced(44100 * 4, [&] { return stream.IsPlaying(); });
    std::size_t silent = 0, full = 0;
    for (std::size_t i = 0; i < mix.size(); i += 2) {
        silent += mix[i] == 0;
        full += mix[i] <= -30000;
    }
    EXPECT_EQ(full, 0u) << "zero bytes are full negative scale in 8-bit PCM";
    EXPECT_NEAR(static_cast<double>(LoudFrames(mix)), 92610, 4);
    EXPECT_NEAR(static_cast<double>(silent), 4 * 44100 - 92610, 4) << "everything else is silence";
}

// Close, Stop and Pause wait for the stream's thread with the stream's lock released, so that the
// thread can finish its step. A Play from another thread (a fade's timer, say) must not start a new
// thread in that moment: Close would then take the buffer from under it.
TEST_F(Players, PlayFromAnotherThreadNeverSlipsIntoCloseStopOrPause)
{
    const std::string file = WriteWave("race.wav", WaveSpec{}, 44100 * 3, Constant(3000));
    CWaveSoundDSStream stream(DeviceObject());
    std::atomic<bool> done{false};
    std::atomic<int> plays{0};
    std::thread other([&] {
        while (!done) {
            if (stream.Play(true, 0)) ++plays;
            // A short pause between tries lets the test's own calls take the lock (a plain yield
            // starves them under ThreadSanitizer); the tries still fall into every call's middle.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int round = 0; round < 60; ++round) {
        ASSERT_TRUE(stream.Load(file)) << round;
        // Each step finds a thread running, started by the other thread's Play.
        for (int step = 0; step < 3; ++step) {
            const int before = plays;
            ASSERT_TRUE(testing_support::WaitUntil([&] { return plays > before; })) << round;
            if (step == 0) stream.Stop();
            if (step == 1) stream.Pause();
            if (step == 2) stream.Close();
        }
        EXPECT_EQ(stream.GetBuffer(), nullptr) << round;
        EXPECT_FALSE(stream.IsPlaying()) << round;
        EXPECT_EQ(platform::test::GetDirectSoundBufferCount(Device()), 0u) << round;
    }
    done = true;
    other.join();
}

// A chained Ogg file: the stream plays the links in the first one's format and ends (or, looping,
// starts over) at a link in another format or one that cannot be decoded, on its own thread.
TEST_F(Players, AStreamOfAChainEndsOrLoopsAtALinkItCannotPlay)
{
    const auto first = ReadFile(WriteOgg("first.ogg", 44100, 1, 2 * 44100 + 22050, Constant(8000), 41));
    const auto other = ReadFile(WriteOgg("mono22.ogg", 22050, 2, 22050, Constant(8000), 42));
    std::vector<std::uint8_t> broken;
    for (const auto& damaged : DamagedSetups(ReadFile(WriteOgg("second.ogg", 44100, 1, 44100, Constant(8000), 43)))) {
        auto chain = first;
        chain.insert(chain.end(), damaged.begin(), damaged.end());
        CWaveSourceOgg source;
        if (source.Open(WriteFile("probe.ogg", chain))) {
            std::vector<std::uint8_t> all(6 * 88200);
            bool ended = false;
            if (source.Read(all.data(), static_cast<DWORD>(all.size()), false, &ended) == 2 * 88200 + 44100) {
                broken = chain;
                break;
            }
        }
    }
    ASSERT_FALSE(broken.empty()) << "no damage broke the second link";
    auto foreign = first;
    foreign.insert(foreign.end(), other.begin(), other.end());
    for (const auto& [name, bytes] : {std::pair{"foreign.ogg", foreign}, std::pair{"broken.ogg", broken}}) {
        for (bool loop : {false, true}) {
            CWaveSoundDS sound(DeviceObject());
            ASSERT_TRUE(sound.Load(WriteFile(name, bytes))) << name;
            auto* stream = dynamic_cast<CWaveSoundDSStream*>(sound.GetPlayer());
            ASSERT_NE(stream, nullptr) << name;
            // A link in another format is known when the file opens, a broken one only when it is reached.
            EXPECT_EQ(sound.GetLength(), name == std::string("foreign.ogg") ? 2500 : 3500) << name;
            ASSERT_TRUE(sound.Play(loop, 0));
            WaitStarted(*stream);
            const auto mix = RenderPaced(6 * 44100, [&] { return sound.IsPlaying(); });
            // Vorbis rings a little at the start and the end of a constant.
            const double loud = static_cast<double>(LoudFrames(mix, 4000));
            EXPECT_NEAR(loud, loop ? 6 * 44100 : 2.5 * 44100, 44100 * 0.05) << name << (loop ? " looping" : " once");
            EXPECT_EQ(sound.IsPlaying(), loop) << name;
        }
    }
}

}  // namespace
