// The opening movie's player: the window's DirectDraw device, play, pause on deactivation, restore
// after a lost surface or a depth change, drawing into device contexts, and its sound.
#include "media/direct_show_movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/surface/dib_surface.h"
#include "graphics/surface/direct_draw.h"
#include "graphics/surface/memory_surface.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/time.h"
#include "platform/user/message.h"
#include "tests/media/sound_fixtures.h"
#include "tests/platform/dshow/movie_fixtures.h"

namespace {

using movie_fixtures::MakeMovie;
using movie_fixtures::MovieSpec;
using testing_support::WaitUntil;

constexpr WPARAM kActive = 1;  // WA_ACTIVE

// Each test runs on a millisecond counter that moves only through Advance, and on a desktop of
// fixed depth, so the expected picture number can be worked out by hand. At 30 pictures a second,
// 100 ms gives picture 3.
class OpeningMoviePlayer : public sound_test::SoundDevice {
protected:
    void SetUp() override
    {
        SoundDevice::SetUp();
        // Picture reads red from bits 16 to 23 of a pixel, so the depth is pinned before a movie
        // creates its surface.
        platform::test::SetDesktopBpp(32);
        // The counter is a global that the previous test has moved, so it is put back to a known
        // start before the clock is installed.
        movie_fixtures::g_Milliseconds = 1000;
        platform::SetTestClock(&movie_fixtures::TestClock);
    }
    void TearDown() override
    {
        platform::SetTestClock(nullptr);
        // A test may leave the window with a DirectDraw device, as the first one does on purpose.
        // Dropping it here lets the next test start with none, and it has to happen while the base
        // fixture still has its window.
        CDirectDrawManager::Finalize(Window());
        platform::test::SetDesktopBpp(0);
        SoundDevice::TearDown();
    }

    static std::string Movie(const std::string& name, MovieSpec spec = {})
    {
        // A count of 10 is replaced by 30, which makes one second of movie, long enough to reach
        // picture 6 at 200 ms. A test therefore cannot get exactly 10 frames through this helper.
        if (spec.frames == 10) spec.frames = 30;
        MakeMovie(sound_test::TempPath(name), spec);
        return name;
    }
    static void Advance(int ms) { movie_fixtures::g_Milliseconds += static_cast<DWORD>(ms); }

    // The stored pixel at (x, y) of the movie's frame surface.
    static DWORD FramePixel(CDirectShowMovie& movie, int x = 2, int y = 2)
    {
        IDirectDrawSurface4* surface = movie.GetSurface();
        // The marker stands for a missing surface or a failed lock. Picture turns it into 0xAD,
        // which is 173, a number no 30-frame movie reaches, so the failure shows up in the
        // comparison.
        if (surface == nullptr) return 0xDEADBEEF;
        DDSURFACEDESC2 desc{};
        // DirectDraw checks the size field and refuses the call if it is not filled in.
        desc.dwSize = sizeof desc;
        if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return 0xDEADBEEF;
        // Rounds up to whole bytes: 24 bits give 31 / 8 = 3, and 15 bits give 22 / 8 = 2.
        const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount + 7) / 8;
        // Starts at zero because a 24-bit pixel fills only three of the four bytes. Rows below are
        // stepped by lPitch, which may be wider than the visible pixels.
        DWORD v = 0;
        std::memcpy(&v, static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch + x * bytes, static_cast<std::size_t>(bytes));
        surface->Unlock(nullptr);
        return v;
    }
    // The picture a 32-bit frame surface holds (the lossless pattern's red).
    static int Picture(CDirectShowMovie& movie) { return static_cast<int>(FramePixel(movie) >> 16 & 0xFF); }
};

TEST_F(OpeningMoviePlayer, OpensOnTheWindowsDeviceStoppedAndItsCloseLetsTheDeviceGo)
{
    CDirectShowMovie movie;
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window()), nullptr);
    MovieSpec spec;
    spec.width = 40;
    spec.height = 30;
    ASSERT_TRUE(movie.Open(Movie("temp", spec).c_str()));
    EXPECT_NE(CDirectDrawManager::GetDirectDraw(Window()), nullptr);
    EXPECT_TRUE(movie.IsOpen());
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsPaused());
    EXPECT_EQ(movie.GetSize().cx, 40);
    int width = 0, height = 0;
    movie.GetSize(&width, &height);
    EXPECT_EQ(height, 30);
    ASSERT_NE(movie.GetSurface(), nullptr);
    movie.Close();
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(movie.GetSurface(), nullptr);
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window()), nullptr);

    // A device the player did not make stays after it.
    ASSERT_TRUE(CDirectDrawManager::Initialize(Window()));
    // The file written for the first Open is still there, so only the owner of the device differs
    // this time.
    ASSERT_TRUE(movie.Open("temp"));
    movie.Close();
    EXPECT_NE(CDirectDrawManager::GetDirectDraw(Window()), nullptr);
}

TEST_F(OpeningMoviePlayer, AMovieThatCannotOpenLeavesThePlayerClosed)
{
    CDirectShowMovie movie;
    sound_test::WriteFile("temp", std::vector<std::uint8_t>{});  // what a missing "mv.dat" leaves
    EXPECT_FALSE(movie.Open("temp"));
    EXPECT_FALSE(movie.Open("missing.avi"));
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_FALSE(movie.Play());
    EXPECT_FALSE(movie.Update());
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_FALSE(movie.NeedsRestore());
    // A failed Open must also give back any device it made on the way.
    EXPECT_EQ(CDirectDrawManager::GetDirectDraw(Window()), nullptr);
    CAppManager::RemoveApp(m_App.get());  // no window: nothing opens
    EXPECT_FALSE(movie.Open(Movie("clip.avi").c_str()));
}

TEST_F(OpeningMoviePlayer, PlayStartsAtZeroAndPlayAgainStartsOver)
{
    CDirectShowMovie movie;
    ASSERT_TRUE(movie.Open(Movie("clip.avi").c_str()));
    ASSERT_TRUE(movie.Play());
    EXPECT_TRUE(movie.IsPlaying());
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 0);
    Advance(100);
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 3);
    // No Stop comes first: Play on a running movie takes the current tick as its new start, so the
    // following Update shows picture 0 again.
    ASSERT_TRUE(movie.Play());
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 0);
}

TEST_F(OpeningMoviePlayer, UpdateAfterTheLastPictureAnswersFalseAndStopsPlaying)
{
    CDirectShowMovie movie;
    MovieSpec spec;
    spec.frames = 5;
    ASSERT_TRUE(movie.Open(Movie("clip.avi", spec).c_str()));
    ASSERT_TRUE(movie.Play());
    ASSERT_TRUE(movie.Update());
    // Five pictures last about 167 ms, so one second is well past the end.
    Advance(1000);
    EXPECT_FALSE(movie.Update());
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(Picture(movie), 4);  // the last picture stays in the surface
    EXPECT_TRUE(movie.Stop());
}

TEST_F(OpeningMoviePlayer, DeactivationPausesAndActivationResumesAtThePausedTime)
{
    CDirectShowMovie movie;
    ASSERT_TRUE(movie.Open(Movie("clip.avi").c_str()));
    ASSERT_TRUE(movie.Play());
    // Activating a movie that was never paused changes nothing.
    EXPECT_EQ(movie.OnMessage(Window(), WM_ACTIVATE, kActive, 0), 0);
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsPaused());
    Advance(100);
    EXPECT_EQ(movie.OnMessage(Window(), WM_ACTIVATE, WA_INACTIVE, 0), 0);
    EXPECT_TRUE(movie.IsPaused());
    EXPECT_FALSE(movie.Pause());  // already paused
    // Longer than the whole movie. If time spent paused were counted, the Update after activation
    // would find the end instead of picture 3.
    Advance(5000);
    EXPECT_EQ(movie.OnMessage(Window(), WM_ACTIVATE, kActive, 0), 0);
    EXPECT_FALSE(movie.IsPaused());
    EXPECT_TRUE(movie.IsPlaying());
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 3);  // 100 ms in, as when it was paused
    Advance(100);
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 6);
}

// A display change while the window is inactive: the movie is opened again and goes on from the
// paused time (opening again must not forget that it was paused).
TEST_F(OpeningMoviePlayer, ADepthChangeWhilePausedReopensTheMovieAndResumesIt)
{
    CDirectShowMovie movie;
    ASSERT_TRUE(movie.Open(Movie("clip.avi").c_str()));
    ASSERT_TRUE(movie.Play());
    Advance(100);
    movie.OnMessage(Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    // The depth changes while the movie is paused, so nothing happens until activation, which has
    // to reopen it, seek to 100 ms and clear the pause.
    platform::test::SetDesktopBpp(24);
    Advance(2000);
    movie.OnMessage(Window(), WM_ACTIVATE, kActive, 0);
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsPaused());
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(movie.GetSurface()->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 24u);
    ASSERT_TRUE(movie.Update());
    // Picture works at 24 bits too, because red is still the third byte of the pixel.
    EXPECT_EQ(Picture(movie), 3);
}

TEST_F(OpeningMoviePlayer, ALostSurfaceIsOpenedAgainAtTheTimeReached)
{
    CDirectShowMovie movie;
    ASSERT_TRUE(movie.Open(Movie("clip.avi").c_str()));
    ASSERT_TRUE(movie.Play());
    ASSERT_TRUE(movie.Update());
    Advance(200);
    platform::test::LoseDirectDrawSurfaces();
    EXPECT_TRUE(movie.NeedsRestore());
    // False here does not mean the end of the movie. A caller has to ask IsPlaying as well, which
    // stays true after a reopening and turns false after the last picture.
    EXPECT_FALSE(movie.Update());  // opens again instead
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_FALSE(movie.NeedsRestore());
    ASSERT_TRUE(movie.Update());
    // The clock has not moved since the loss, so 200 ms at 30 pictures a second gives picture 6.
    EXPECT_EQ(Picture(movie), 6);
}

TEST_F(OpeningMoviePlayer, DrawsOnlyIntoSurfacesWithADeviceContext)
{
    CDirectShowMovie movie;
    MovieSpec spec;
    spec.solid = 0x3366CC;
    spec.width = 16;
    spec.height = 12;
    ASSERT_TRUE(movie.Open(Movie("solid.avi", spec).c_str()));
    CMemorySurface memory;
    ASSERT_TRUE(memory.Create(16, 12, 32, false));
    memory.FillAll(0);
    CDIBSurface dib;
    // Twice the movie's 16 by 12 in both directions, so a frame copied without stretching would
    // miss the far corner at (31, 23).
    ASSERT_TRUE(dib.Create(32, 24, 32, true));
    dib.FillAll(0);
    movie.OnDraw(&dib);  // not playing: nothing
    EXPECT_EQ(dib.GetPixel(5, 5), 0u);
    ASSERT_TRUE(movie.Play());
    movie.OnDraw(&memory);
    EXPECT_EQ(memory.GetPixel(5, 5), 0u);
    movie.OnDraw(&dib);  // the frame stretched over the whole surface
    EXPECT_EQ(dib.GetPixel(0, 0), 0x3366CCu);
    EXPECT_EQ(dib.GetPixel(31, 23), 0x3366CCu);
    movie.OnMessage(Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    // Wipes the colour of the earlier draw, which would otherwise look like a picture drawn while
    // paused.
    dib.FillAll(0);
    movie.OnDraw(&dib);  // paused: nothing
    EXPECT_EQ(dib.GetPixel(5, 5), 0u);
}

TEST_F(OpeningMoviePlayer, TheSoundPlaysOnTheGamesDeviceAndLeadsThePictures)
{
    CDirectShowMovie movie;
    MovieSpec spec;
    spec.frames = 30;
    spec.audioRate = 44100;
    ASSERT_TRUE(movie.Open(Movie("tone.avi", spec).c_str()));
    ASSERT_TRUE(movie.Play());
    ASSERT_TRUE(movie.Update());
    Advance(500);  // the tick clock does not move a movie with sound
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 0);
    // 44100 / 5 is 8820 frames, or 200 ms of sound. Rendering them is what moves the movie on to
    // picture 6.
    const std::vector<std::int16_t> mix = RenderPaced(44100 / 5, [] { return true; });
    ASSERT_TRUE(movie.Update());
    EXPECT_EQ(Picture(movie), 6);  // 200 ms of sound played
    double re = 0, im = 0;
    // Measures the strength of the 441 Hz tone in the left channel, which is every second sample
    // of the stereo mix. Using both cosine and sine makes the result independent of the phase at
    // which the tone starts.
    for (std::size_t i = 0; i < mix.size() / 2; ++i) {
        re += mix[2 * i] * std::cos(2 * M_PI * 441 * i / 44100.0);
        im += mix[2 * i] * std::sin(2 * M_PI * 441 * i / 44100.0);
    }
    // Twice the length of the sum divided by the number of frames is the amplitude of the sine.
    // 8820 frames hold 88.2 periods of 100 frames, not a whole number, so the result is only near
    // 8000.
    EXPECT_NEAR(2 * std::sqrt(re * re + im * im) / (mix.size() / 2), 8000, 400);
}

}  // namespace
