// A movie's sound: mixed on the game's DirectSound device and the movie's clock while it plays.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dsound/dsound.h"
#include "tests/platform/dshow/graph_harness.h"

namespace {

using namespace movie_fixtures;
using testing_support::WaitUntil;

constexpr int kRate = 44100;

HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4321)); }

// The game's device in pull mode: its mix is rendered only when the test asks.
class MovieSound : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        platform::RegisterDirectSound();
        platform::SetDirectSoundPullMode(true);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                                   reinterpret_cast<void**>(&m_Device)),
                  S_OK);
        ASSERT_EQ(m_Device->Initialize(nullptr), DS_OK);
        ASSERT_EQ(m_Device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        Close();
        if (m_Device != nullptr) m_Device->Release();
        GraphTest::TearDown();
    }

    // Renders the next frames of the mix; while the movie runs, waits until its thread has read
    // the cursor twice since, so that it has seen where the sound is.
    std::vector<std::int16_t> Render(int frames, bool running = true)
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_TRUE(platform::RenderDirectSound(m_Device, out.data(), static_cast<DWORD>(frames)));
        const DWORD reads = platform::test::GetDirectSoundCursorReads(m_Device);
        if (running) {
            EXPECT_TRUE(WaitUntil([&] { return platform::test::GetDirectSoundCursorReads(m_Device) >= reads + 2; }));
        }
        return out;
    }

    static double Rms(const std::vector<std::int16_t>& stereo)
    {
        double sum = 0;
        for (std::int16_t s : stereo) sum += double(s) * s;
        return stereo.empty() ? 0 : std::sqrt(sum / stereo.size());
    }

    // The amplitude of one pitch in the left channel.
    static double Amplitude(const std::vector<std::int16_t>& stereo, double hz)
    {
        double re = 0, im = 0;
        const std::size_t n = stereo.size() / 2;
        for (std::size_t i = 0; i < n; ++i) {
            re += stereo[2 * i] * std::cos(2 * M_PI * hz * i / kRate);
            im += stereo[2 * i] * std::sin(2 * M_PI * hz * i / kRate);
        }
        return 2 * std::sqrt(re * re + im * im) / n;
    }

    MovieSpec SoundMovie()
    {
        MovieSpec spec;
        spec.frames = 30;
        spec.audioRate = kRate;
        return spec;
    }

    IDirectSound* m_Device = nullptr;
};

TEST_F(MovieSound, TheSoundIsMixedOnTheGamesDeviceAndIsTheClock)
{
    ASSERT_EQ(Build(Movie("tone.avi", SoundMovie())), S_OK);
    EXPECT_EQ(platform::test::GetDirectSoundBufferCount(m_Device), 1u);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForPicture(0));
    Advance(500);  // the tick clock does not move a movie that has sound
    EXPECT_EQ(Position(), 0.0);

    const std::vector<std::int16_t> first = Render(kRate / 10);
    // The position follows what was played, to the mixer's block.
    EXPECT_NEAR(Position(), 0.1, 512.0 / kRate);
    ASSERT_TRUE(WaitForPicture(3));
    EXPECT_NEAR(Amplitude(first, 441), 8000, 400);

    // Paused: silence is mixed and the position stays.
    ASSERT_EQ(control->Pause(), S_OK);
    const REFTIME paused = Position();
    EXPECT_LT(Rms(Render(kRate / 10, false)), 1.0);
    EXPECT_EQ(Position(), paused);
    ASSERT_EQ(control->Run(), S_OK);
    const std::vector<std::int16_t> resumed = Render(kRate / 10);
    EXPECT_NEAR(Amplitude(resumed, 441), 8000, 400);
    EXPECT_NEAR(Position(), paused + 0.1, 1024.0 / kRate);
}

TEST_F(MovieSound, TheSoundEndsWithTheMovieAndStartsAgainAfterARewind)
{
    MovieSpec spec = SoundMovie();
    spec.frames = 6;  // 0.2 s
    ASSERT_EQ(Build(Movie("tone.avi", spec)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    Render(kRate / 4, false);  // past the end: the thread may stop reading the cursor at once
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    REFTIME duration = 0;
    position->get_Duration(&duration);
    EXPECT_EQ(Position(), duration);
    EXPECT_LT(Rms(Render(kRate / 10, false)), 1.0);  // nothing more is heard

    ASSERT_EQ(position->put_CurrentPosition(0.0), S_OK);
    ASSERT_TRUE(WaitForPicture(0));
    EXPECT_NEAR(Amplitude(Render(kRate / 10), 441), 8000, 400);
}

// Its header claims some twenty years: the movie ends once its pictures and its sound have both been
// played, at the stop time, rather than playing silence for ever.
TEST_F(MovieSound, AMovieWhoseHeaderClaimsAnEnormousLengthEndsAfterItsSound)
{
    MovieSpec spec = SoundMovie();
    spec.frames = 6;  // 0.2 s
    const std::string path = m_Folder + "/claims.avi";
    WriteBytes(path, ClaimLength(ReadBytes(Movie("tone.avi", spec)), 0x7FFFFFFF));
    ASSERT_EQ(Build(path), S_OK);
    REFTIME duration = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_GT(duration, 1e7);
    ASSERT_EQ(position->put_StopTime(duration), S_OK);  // as the texture movie sets it
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_NEAR(Amplitude(Render(kRate / 10), 441), 8000, 400);
    Render(kRate / 2, false);
    LONG code = 0;
    ASSERT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(Position(), duration);
    EXPECT_EQ(renderer->LastPictureNumber(), 5);
}

TEST_F(MovieSound, SoundBeforeTheSeekTargetIsCutSoThatTheToneGoesOnInPhase)
{
    ASSERT_EQ(Build(Movie("tone.avi", SoundMovie())), S_OK);
    ASSERT_EQ(position->put_CurrentPosition(0.5), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_NEAR(Position(), 0.5, 1e-9);
    const std::vector<std::int16_t> mix = Render(kRate / 20);
    // The tone goes on in phase from 0.5 s: the first sample is the file's sample there.
    const long long at = kRate / 2;
    EXPECT_NEAR(mix[0], ToneSample(441, kRate, at), 2);
    EXPECT_NEAR(mix[200], ToneSample(441, kRate, at + 100), 2);
    EXPECT_NEAR(Position(), 0.55, 512.0 / kRate);
}

TEST_F(GraphTest, WithoutADeviceTheMovieIsSilentAndRunsOnTheTickClock)
{
    MovieSpec spec;
    spec.frames = 30;
    spec.audioRate = kRate;
    EXPECT_EQ(Build(Movie("tone.avi", spec)), VFW_S_AUDIO_NOT_RENDERED);
    ASSERT_EQ(control->Run(), S_OK);
    Advance(250);
    EXPECT_NEAR(Position(), 0.25, 1e-9);
    ASSERT_TRUE(WaitForPicture(7));
}

}  // namespace
