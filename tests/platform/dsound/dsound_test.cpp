/*
 * Plays short, known sample data through the platform's DirectSound and checks the mixed output,
 * the cursors, the status bits and the error codes. Most tests run on a device in pull mode: data
 * goes in through Lock and Unlock, Play starts the buffer, and a render call both returns the next
 * frames and moves the cursors, so results are exact and need no waiting. A device has to be
 * created, initialised and given a cooperative level, in that order, before it can make buffers.
 * The tests near the end let SDL's dummy and disk drivers consume the mix instead and poll until
 * enough has been played. References are counted as in COM, so each test gives back its buffers
 * and devices before CoUninitialize.
 */
#include "platform/dsound/dsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"

namespace {

// A cooperative level with a null window is refused, so the tests pass this non-null value. It
// belongs to no real window.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)); }

// Derives the two dependent fields from the others: 44100 Hz, 2 channels and 16 bits give 4 bytes
// a frame and 176400 bytes a second. Nothing is checked here, so tests also use it to build
// formats that must be refused.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Each setter works only on a buffer created with its flag; otherwise it answers
// DSERR_CONTROLUNAVAIL.
constexpr DWORD kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2;

// A device in pull mode at 44100 Hz, 16 bits, stereo, made the way the sound code makes it.
class PullDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // The class has to be registered before CoCreateInstance can find it, and pull mode is
        // chosen before the device exists.
        platform::RegisterDirectSound();
        platform::SetDirectSoundPullMode(true);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                                   reinterpret_cast<void**>(&m_Device)),
                  S_OK);
        ASSERT_EQ(m_Device->Initialize(nullptr), DS_OK);
        // Priority level is needed for the SetFormat call below; with DSSCL_NORMAL it would answer
        // DSERR_PRIOLEVELNEEDED.
        ASSERT_EQ(m_Device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
        // A primary buffer is described with no size and no format; its format is set afterwards
        // through SetFormat.
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
        ASSERT_EQ(m_Device->CreateSoundBuffer(&desc, &m_Primary, nullptr), DS_OK);
        WAVEFORMATEX out = Pcm(44100, 2, 16);
        ASSERT_EQ(m_Primary->SetFormat(&out), DS_OK);
    }
    // Runs even when an assertion in SetUp failed, so the pointers may still be null. Buffers go
    // before their device, and the device before COM is closed.
    void TearDown() override
    {
        for (IDirectSoundBuffer* b : m_Buffers) b->Release();
        if (m_Primary) m_Primary->Release();
        if (m_Device) m_Device->Release();
        CoUninitialize();
    }

    // The fixture keeps the buffer's only reference and releases it in TearDown, so a test must
    // not release it itself. Buffers therefore outlive a loop pass and have to be stopped if the
    // next pass should not hear them.
    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, DWORD bytes, DWORD flags = kAllControls)
    {
        // The description takes a pointer to a format that is not const, hence the local copy.
        WAVEFORMATEX f = format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &f};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (buffer) m_Buffers.push_back(buffer);
        return buffer;
    }

    // Writes bytes at an offset through Lock and Unlock.
    static void Write(IDirectSoundBuffer* buffer, DWORD offset, const void* bytes, DWORD n)
    {
        // A range that runs past the end comes back in two parts, the second at the start of the
        // buffer. When it fits, p2 stays null and s2 is 0.
        void *p1 = nullptr, *p2 = nullptr;
        DWORD s1 = 0, s2 = 0;
        ASSERT_EQ(buffer->Lock(offset, n, &p1, &s1, &p2, &s2, 0), DS_OK);
        std::memcpy(p1, bytes, s1);
        // The source is continuous although the target is split, so the second part takes up where
        // the first s1 bytes ended.
        if (p2) std::memcpy(p2, static_cast<const std::uint8_t*>(bytes) + s1, s2);
        ASSERT_EQ(buffer->Unlock(p1, s1, p2, s2), DS_OK);
    }

    // Fills from offset 0 and converts samples to bytes: 4410 16-bit samples become 8820 bytes.
    // Lock refuses a length above the buffer's size, so the vector must not be longer than the
    // buffer.
    template <class T>
    static void Write(IDirectSoundBuffer* buffer, const std::vector<T>& samples)
    {
        Write(buffer, 0, samples.data(), static_cast<DWORD>(samples.size() * sizeof(T)));
    }

    // The next frames of the mix as interleaved stereo samples.
    std::vector<std::int16_t> Render(DWORD frames)
    {
        // Two samples a frame: frame i has its left sample at 2 * i and its right one at 2 * i +
        // 1. This fits only the stereo 16-bit format from SetUp; a test that changes the primary
        // format must render into its own array.
        std::vector<std::int16_t> out(frames * 2);
        EXPECT_TRUE(platform::RenderDirectSound(m_Device, out.data(), frames));
        return out;
    }

    IDirectSound* m_Device = nullptr;
    IDirectSoundBuffer* m_Primary = nullptr;
    std::vector<IDirectSoundBuffer*> m_Buffers;
};

// Counts samples, not frames: 4410 of them fill 2205 stereo frames.
std::vector<std::int16_t> Constant(std::size_t n, std::int16_t value) { return std::vector<std::int16_t>(n, value); }

// Volume is in hundredths of a decibel, so the gain is 10 to the power of volume / 2000: -600
// gives 0.5012 and turns 20000 into about 10024. The lowest value, -10000, is expected to be
// silent.
TEST_F(PullDevice, VolumeFollowsTheDecibelLaw)
{
    struct Case {
        LONG volume;
        double gain;
    };
    for (const Case& c : {Case{0, 1.0}, Case{-600, 0.5012}, Case{-2000, 0.1}, Case{-6000, 0.001}, Case{-10000, 0.0}}) {
        IDirectSoundBuffer* b = Make(Pcm(44100, 1, 16), 8820);
        Write(b, Constant(4410, 20000));
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const auto out = Render(1000);
        // Samples 1998 and 1999 are the left and right of the last of 1000 frames. Both carry the
        // mono voice at the same level.
        EXPECT_NEAR(out[1998], 20000 * c.gain, 1.0) << c.volume;
        EXPECT_NEAR(out[1999], 20000 * c.gain, 1.0) << c.volume;
        // The buffer lives until TearDown, so without this it would be mixed into the next case.
        b->Stop();
    }
}

// A positive pan lowers the left side and a negative one the right, on the same scale as the
// volume. The two multiply: at volume -600 and pan 600, 10000 becomes about 2512 on the left and
// 5012 on the right.
TEST_F(PullDevice, PanAttenuatesOnlyTheFarSide)
{
    struct Case {
        LONG pan;
        double left, right;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{600, 0.5012, 1}, Case{-600, 1, 0.5012}, Case{10000, 0, 1},
                          Case{-10000, 1, 0}}) {
        IDirectSoundBuffer* b = Make(Pcm(44100, 2, 16), 8820);
        Write(b, Constant(4410, 10000));
        ASSERT_EQ(b->SetVolume(-600), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const auto out = Render(500);
        EXPECT_NEAR(out[998], 10000 * 0.5012 * c.left, 1.5) << c.pan;
        EXPECT_NEAR(out[999], 10000 * 0.5012 * c.right, 1.5) << c.pan;
        b->Stop();
    }
}

TEST_F(PullDevice, GettersAnswerExactlyWhatWasSetAndControlsNeedTheirFlags)
{
    IDirectSoundBuffer* b = Make(Pcm(22050, 1, 8), 2205);
    LONG volume = 1, pan = 1;
    DWORD frequency = 0;
    EXPECT_EQ(b->SetVolume(-1234), DS_OK);
    EXPECT_EQ(b->SetPan(4321), DS_OK);
    EXPECT_EQ(b->SetFrequency(30001), DS_OK);
    ASSERT_EQ(b->GetVolume(&volume), DS_OK);
    ASSERT_EQ(b->GetPan(&pan), DS_OK);
    ASSERT_EQ(b->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(volume, -1234);
    EXPECT_EQ(pan, 4321);
    EXPECT_EQ(frequency, 30001u);
    // DSBFREQUENCY_ORIGINAL goes back to the rate of the buffer's format, and the getter then
    // reports that rate rather than the constant.
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    b->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);

    // Each value lies one step outside its range: volume runs from -10000 to 0, pan ends at 10000,
    // and the lowest frequency is 100.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);

    // Without the frequency flag even reading the frequency is refused; the buffer with no flags
    // refuses volume and pan too.
    IDirectSoundBuffer* plain = Make(Pcm(22050, 1, 8), 2205, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    EXPECT_EQ(plain->SetFrequency(44100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    IDirectSoundBuffer* bare = Make(Pcm(22050, 1, 8), 2205, 0);
    EXPECT_EQ(bare->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(bare->SetPan(0), DSERR_CONTROLUNAVAIL);

    WAVEFORMATEX format{};
    DWORD written = 0;
    ASSERT_EQ(b->GetFormat(&format, sizeof(format), &written), DS_OK);
    // The structure's fields add up to 18 bytes: 16 up to the bit depth and 2 for cbSize. Padding
    // in the type would change this.
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 8);
}

// A sine of the given frequency in the given format, a whole number of periods long.
std::vector<std::uint8_t> Sine(const WAVEFORMATEX& f, double hz, std::size_t frames, double amplitude)
{
    std::vector<std::uint8_t> bytes(frames * f.nBlockAlign);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / f.nSamplesPerSec);
        for (int c = 0; c < f.nChannels; ++c) {
            if (f.wBitsPerSample == 8) {
                // 8-bit samples are unsigned with silence at 128, so 16000 becomes 63 + 128 = 191.
                bytes[i * f.nBlockAlign + c] = static_cast<std::uint8_t>(std::lround(v / 256.0) + 128);
            } else {
                const auto s = static_cast<std::int16_t>(std::lround(v));
                // The samples lie in a byte vector, so each is copied in as bytes. Channel 1 of
                // frame 3 in 16-bit stereo starts at byte 3 * 4 + 2 = 14.
                std::memcpy(&bytes[i * f.nBlockAlign + 2 * c], &s, 2);
            }
        }
    }
    return bytes;
}

TEST_F(PullDevice, ResamplesEveryRateToTheOutput)
{
    struct Case {
        DWORD rate;
        WORD channels, bits;
        DWORD setFrequency;  // 0: the buffer's own
        double heardHz;
    };
    // 441 Hz over one second of data; with a frequency set the pitch moves by the same ratio.
    for (const Case& c : {Case{22050, 1, 16, 0, 441}, Case{48000, 2, 16, 0, 441}, Case{11025, 1, 8, 0, 441},
                          Case{44100, 2, 8, 0, 441}, Case{22050, 1, 16, 44100, 882}}) {
        const WAVEFORMATEX f = Pcm(c.rate, c.channels, c.bits);
        IDirectSoundBuffer* b = Make(f, c.rate * f.nBlockAlign);
        // The temporary vector lives until the end of the whole statement, so its data is still
        // valid while Write copies it.
        Write(b, 0, Sine(f, 441, c.rate, 16000).data(), c.rate * f.nBlockAlign);
        if (c.setFrequency) {
            ASSERT_EQ(b->SetFrequency(c.setFrequency), DS_OK);
        }
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        // One second of output. The buffer holds one second at its own rate, so the case played at
        // twice its rate loops and goes through the data twice.
        const auto out = Render(44100);
        // Compare with the ideal sine at the output rate (8-bit data is coarser).
        const double tolerance = c.bits == 8 ? 300 : 60;
        double worst = 0;
        int crossings = 0;
        for (std::size_t i = 1; i < 44100; ++i) {
            const double ideal = 16000 * std::sin(2 * M_PI * c.heardHz * static_cast<double>(i) / 44100.0);
            worst = std::max(worst, std::fabs(out[2 * i] - ideal));
            // Mono goes to both sides, and the stereo data has the same sine in both channels.
            EXPECT_EQ(out[2 * i], out[2 * i + 1]);
            // A sine changes sign twice a period, so 441 Hz gives about 882 changes in a second.
            // This catches a wrong pitch separately from a wrong shape.
            if ((out[2 * i - 2] < 0) != (out[2 * i] < 0)) ++crossings;
        }
        EXPECT_LT(worst, tolerance) << c.rate << " Hz, " << c.bits << " bits";
        EXPECT_NEAR(crossings, 2 * c.heardHz, 2) << c.rate;
        b->Stop();
    }
}

TEST_F(PullDevice, ALoopingBufferPlaysOnAcrossItsEndWithoutASeam)
{
    // 48000 Hz resampled to 44100: the seam falls between output frames, so the interpolation must
    // reach from the last frame into the first.
    const WAVEFORMATEX f = Pcm(48000, 1, 16);
    const std::size_t frames = 4800;  // 100 ms, 10 periods of 100 Hz
    IDirectSoundBuffer* b = Make(f, static_cast<DWORD>(frames * 2));
    Write(b, 0, Sine(f, 100, frames, 30000).data(), static_cast<DWORD>(frames * 2));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto out = Render(44100);  // ten seams
    // The steepest step between neighbouring frames is about 427; the 2 allows for rounding. A
    // click at a seam would exceed it.
    const double maxStep = 30000 * 2 * M_PI * 100 / 44100 + 2;  // steepest slope of the sine
    // An assertion rather than an expectation, so one bad seam does not produce a long list of
    // failures.
    for (std::size_t i = 1; i < 44100; ++i) ASSERT_LE(std::abs(out[2 * i] - out[2 * i - 2]), maxStep) << i;
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(PullDevice, LockWrapsIntoASecondPartAndOnlyUnlockedBytesAreHeard)
{
    const WAVEFORMATEX f = Pcm(44100, 1, 16);
    IDirectSoundBuffer* b = Make(f, 1000);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD s1 = 0, s2 = 0;
    // 200 bytes are left from offset 800 to the end at 1000, so the other 200 of the 400 wrap
    // round to offset 0.
    ASSERT_EQ(b->Lock(800, 400, &p1, &s1, &p2, &s2, 0), DS_OK);
    EXPECT_EQ(s1, 200u);
    EXPECT_EQ(s2, 200u);
    ASSERT_NE(p2, nullptr);
    auto* a = static_cast<std::int16_t*>(p1);
    auto* c = static_cast<std::int16_t*>(p2);
    for (int i = 0; i < 100; ++i) a[i] = static_cast<std::int16_t>(1000 + i);
    for (int i = 0; i < 100; ++i) c[i] = static_cast<std::int16_t>(2000 + i);
    // Only the second part is handed over: the first stays silent for the mixer.
    ASSERT_EQ(b->Unlock(p1, 0, p2, s2), DS_OK);

    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto out = Render(500);
    // The second part is the start of the buffer and so is heard first. The first part, from byte
    // 800, is samples 400 to 499.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(out[2 * i], 2000 + i);
    for (int i = 100; i < 400; ++i) EXPECT_EQ(out[2 * i], 0);
    for (int i = 400; i < 500; ++i) EXPECT_EQ(out[2 * i], 0) << "never unlocked";

    // A range within one part has no second part.
    ASSERT_EQ(b->Lock(0, 10, &p1, &s1, &p2, &s2, 0), DS_OK);
    EXPECT_EQ(s1, 10u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(s2, 0u);
    EXPECT_EQ(b->Unlock(p1, s1, nullptr, 0), DS_OK);
    // Whole buffer, and the failures.
    ASSERT_EQ(b->Lock(0, 0, &p1, &s1, &p2, &s2, DSBLOCK_ENTIREBUFFER), DS_OK);
    // With DSBLOCK_ENTIREBUFFER the length of 0 passed in is ignored. Without the flag it is an
    // error, as checked below.
    EXPECT_EQ(s1, 1000u);
    EXPECT_EQ(b->Unlock(p1, s1, p2, s2), DS_OK);
    // The offset must be below the size and the length between 1 and the size: 1000 is already
    // outside, and 1002 is longer than the buffer.
    EXPECT_EQ(b->Lock(1000, 4, &p1, &s1, &p2, &s2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 0, &p1, &s1, &p2, &s2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 1002, &p1, &s1, &p2, &s2, 0), DSERR_INVALIDPARAM);
    std::int16_t outside[4];
    // Unlock accepts only memory that belongs to the buffer, not a foreign pointer.
    EXPECT_EQ(b->Unlock(outside, 8, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(PullDevice, CursorsMoveWithTheMixAndStopKeepsThem)
{
    const WAVEFORMATEX f = Pcm(22050, 2, 16);  // half the output rate: a frame of data per two out
    IDirectSoundBuffer* b = Make(f, 22050 * 4);
    DWORD play = 1, write = 1;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Render(1000);
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // 1000 output frames at 44100 Hz use up 500 frames at 22050 Hz, which at 4 bytes each puts the
    // cursor at 2000.
    EXPECT_EQ(play, 500u * 4);
    // While playing, the write cursor runs ahead of the play cursor by whole frames; before Play
    // both were 0.
    EXPECT_GT(write, play);
    EXPECT_EQ((write - play) % 4, 0u);
    ASSERT_EQ(b->Stop(), DS_OK);
    // Rendering after Stop must not move the cursor: a later Play goes on from the same place.
    Render(1000);
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 500u * 4);
    // Starts at a value that is not 0, so the check fails if GetStatus writes nothing.
    DWORD status = 7;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    // An odd offset is taken to the frame it lies in.
    ASSERT_EQ(b->SetCurrentPosition(4 * 100 + 3), DS_OK);
    b->GetCurrentPosition(&play, nullptr);
    // Offset 403 lies in frame 100, which starts at byte 400.
    EXPECT_EQ(play, 400u);
    // 88201 is one byte past the buffer's size of 88200.
    EXPECT_EQ(b->SetCurrentPosition(22050 * 4 + 1), DSERR_INVALIDPARAM);
}

TEST_F(PullDevice, ABufferPlayedOnceStopsAtItsEnd)
{
    const WAVEFORMATEX f = Pcm(44100, 1, 16);
    IDirectSoundBuffer* b = Make(f, 200);
    Write(b, Constant(100, 5000));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    const auto out = Render(300);
    // 200 bytes are 100 samples, so output frame 99 is the last one heard and frame 100 is already
    // silent, in the same render call.
    EXPECT_EQ(out[2 * 99], 5000);
    EXPECT_EQ(out[2 * 100], 0);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    // The offset equals the buffer's size, one past the last byte; it does not go back to 0.
    EXPECT_EQ(play, 200u) << "the cursor stays at the end";
    // Played once more from there it ends at once; looping starts over.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Render(1)[0], 5000);
}

TEST_F(PullDevice, ALostBufferRefusesPlayAndLockUntilRestored)
{
    const WAVEFORMATEX f = Pcm(44100, 1, 8);
    IDirectSoundBuffer* b = Make(f, 441);
    Write(b, std::vector<std::uint8_t>(441, 0xC0));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 0xC0 is 192, which is 64 above the 8-bit silence of 128, and scaling to 16 bits multiplies
    // it by 256.
    EXPECT_EQ(Render(10)[0], 64 * 256);
    platform::test::LoseDirectSoundBuffer(b);
    DWORD status = 0;
    b->GetStatus(&status);
    // Losing the buffer adds a bit and leaves the playing and looping bits set, although nothing
    // is heard any more.
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST | DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Render(10)[0], 0);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    void *p1, *p2;
    DWORD s1, s2;
    EXPECT_EQ(b->Lock(0, 10, &p1, &s1, &p2, &s2, 0), DSERR_BUFFERLOST);
    ASSERT_EQ(b->Restore(), DS_OK);
    b->GetStatus(&status);
    // Restore clears the playing state along with the loss, so the sound has to be started again
    // and its data written again.
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Render(10)[0], 0) << "restored contents are silence (0x80 for 8 bits)";
}

TEST_F(PullDevice, VoicesAddUpAndClip)
{
    IDirectSoundBuffer* a = Make(Pcm(44100, 1, 16), 200);
    IDirectSoundBuffer* b = Make(Pcm(44100, 2, 8), 400);
    Write(a, Constant(100, 20000));
    Write(b, std::vector<std::uint8_t>(400, 0x80 + 40));  // 10240
    a->Play(0, 0, DSBPLAY_LOOPING);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // 20000 from the first voice plus 10240 from the second, still within 16 bits.
    EXPECT_EQ(Render(4)[0], 30240);
    IDirectSoundBuffer* c = Make(Pcm(44100, 1, 16), 200);
    Write(c, Constant(100, 20000));
    c->Play(0, 0, DSBPLAY_LOOPING);
    // The sum is now 50240 and is held at the 16-bit maximum; a plain cast would wrap it to
    // -15296.
    EXPECT_EQ(Render(4)[0], 32767);
    // Only the three secondary buffers count, not the primary one from SetUp.
    EXPECT_EQ(platform::test::GetDirectSoundBufferCount(m_Device), 3u);
}

TEST_F(PullDevice, ThePrimaryBufferSetsTheOutputFormat)
{
    WAVEFORMATEX out{};
    ASSERT_TRUE(platform::GetDirectSoundOutputFormat(m_Device, &out));
    EXPECT_EQ(out.nSamplesPerSec, 44100u);
    EXPECT_EQ(out.nChannels, 2);
    EXPECT_EQ(out.wBitsPerSample, 16);

    WAVEFORMATEX small = Pcm(22050, 1, 8);
    ASSERT_EQ(m_Primary->SetFormat(&small), DS_OK);
    ASSERT_TRUE(platform::GetDirectSoundOutputFormat(m_Device, &out));
    EXPECT_EQ(out.nSamplesPerSec, 22050u);
    IDirectSoundBuffer* b = Make(Pcm(22050, 2, 16), 400);
    Write(b, Constant(200, 256 * 20));
    b->Play(0, 0, DSBPLAY_LOOPING);
    // At one byte a frame, 4 frames need just 4 bytes. Render would misread this format, so the
    // platform call is made directly.
    std::uint8_t bytes[4];
    ASSERT_TRUE(platform::RenderDirectSound(m_Device, bytes, 4));
    // 256 * 20 scales down to 20 above the silence at 128. Both channels hold the same value, so
    // adding left and right without halving would give 40 above it.
    EXPECT_EQ(bytes[3], 128 + 20);

    WAVEFORMATEX bad = Pcm(44100, 3, 16);
    EXPECT_EQ(m_Primary->SetFormat(&bad), DSERR_BADFORMAT);
    EXPECT_EQ(m_Primary->SetFormat(nullptr), DSERR_BADFORMAT);
}

TEST_F(PullDevice, BadDescriptionsAreRefused)
{
    WAVEFORMATEX f = Pcm(44100, 2, 16);
    IDirectSoundBuffer* b = nullptr;
    // One thing is wrong at a time and is put right before the next check. Here it is the null
    // format.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 4000, 0, nullptr};
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
    desc.lpwfxFormat = &f;
    desc.dwSize = 20;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);
    desc.dwSize = sizeof(DSBUFFERDESC);
    // Less than one frame, which takes 4 bytes in this format.
    desc.dwBufferBytes = 2;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);
    // An unsupported bit depth, a rate below the lowest and no channels at all. The loop takes
    // copies because the description needs a pointer to a format that is not const.
    for (WAVEFORMATEX wrong : {Pcm(44100, 2, 24), Pcm(50, 1, 16), Pcm(44100, 0, 16)}) {
        desc.lpwfxFormat = &wrong;
        desc.dwBufferBytes = 4000;
        EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
    }
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(m_Device->Initialize(nullptr), DSERR_ALREADYINITIALIZED);

    // The description is valid again, so only the forced failure can explain the error. The switch
    // is not tied to this device and must be turned off again, or later buffers would fail too.
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::SecondaryBuffer, true);
    desc.lpwfxFormat = &f;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_OUTOFMEMORY);
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::SecondaryBuffer, false);
}

// Walks through the required order on a bare device, trying each step too early first. The fixture
// cannot serve here because its device is already initialised.
TEST(DirectSoundDevice, NeedsInitialisationAndPriorityForTheFormat)
{
    platform::RegisterDirectSound();
    platform::SetDirectSoundPullMode(true);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IDirectSound* device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                               reinterpret_cast<void**>(&device)),
              S_OK);
    DSBUFFERDESC primary{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&primary, &b, nullptr), DSERR_UNINITIALIZED);
    EXPECT_EQ(device->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DSERR_UNINITIALIZED);
    EXPECT_FALSE(platform::GetDirectSoundOutputFormat(device, nullptr));

    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::Initialize, true);
    EXPECT_EQ(device->Initialize(nullptr), DSERR_NODRIVER);
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::Initialize, false);
    // A failed Initialize leaves the device usable: the second attempt on the same object
    // succeeds.
    ASSERT_EQ(device->Initialize(nullptr), DS_OK);
    // Initialised is not enough: without a cooperative level not even a primary buffer can be
    // made.
    EXPECT_EQ(device->CreateSoundBuffer(&primary, &b, nullptr), DSERR_PRIOLEVELNEEDED);

    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::PriorityLevel, true);
    EXPECT_EQ(device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DSERR_ALLOCATED);
    platform::test::SetDirectSoundFailure(platform::test::DirectSoundFailure::PriorityLevel, false);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    ASSERT_EQ(device->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
    ASSERT_EQ(device->CreateSoundBuffer(&primary, &b, nullptr), DS_OK);
    WAVEFORMATEX f = Pcm(44100, 2, 16);
    // Normal level is enough to create the primary buffer, but changing its format needs priority.
    EXPECT_EQ(b->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    b->Release();
    device->Release();
    CoUninitialize();
}

// The real output through SDL: the dummy driver consumes the mix in real time.
TEST(DirectSoundOutput, TheDummyDriverMovesTheCursors)
{
    // SDL picks its driver from the environment when audio is opened, so this comes before the
    // device is set up.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::RegisterDirectSound();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IDirectSound* device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                               reinterpret_cast<void**>(&device)),
              S_OK);
    ASSERT_EQ(device->Initialize(nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX f = Pcm(44100, 2, 16);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kAllControls, 44100 * 4, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    std::int16_t silence[4] = {};
    EXPECT_FALSE(platform::RenderDirectSound(device, silence, 1)) << "a device with an output is driven by it";
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        DWORD play = 0;
        b->GetCurrentPosition(&play, nullptr);
        // 4410 frames of 4 bytes are a tenth of a second. The buffer lasts a full second, so the
        // cursor passes this mark well before it wraps.
        return play >= 4410 * 4;
    }));
    b->Release();
    device->Release();
    CoUninitialize();
}

TEST(DirectSoundOutput, TheDiskDriverWritesTheMix)
{
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::string file = std::string(ZT_TEST_BINARY_DIR) + "/disk_output_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    platform::RegisterDirectSound();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IDirectSound* device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                               reinterpret_cast<void**>(&device)),
              S_OK);
    ASSERT_EQ(device->Initialize(nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX f = Pcm(44100, 1, 16);
    // 882 bytes are 441 mono frames, or 10 ms, so the loop repeats about a hundred times for each
    // second counted below.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), kAllControls, 882, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    void *p1, *p2;
    DWORD s1, s2;
    ASSERT_EQ(b->Lock(0, 882, &p1, &s1, &p2, &s2, 0), DS_OK);
    // The range starts at 0 and spans the whole buffer, so there is no second part to fill.
    for (DWORD i = 0; i < s1 / 2; ++i) static_cast<std::int16_t*>(p1)[i] = 1234;
    ASSERT_EQ(b->Unlock(p1, s1, p2, s2), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // The output runs from the cooperative level on, so the file starts with silence of a length that
    // depends on how busy the machine is: count the played samples wherever they are.
    long played = 0;
    // The byte offset up to which the file has been counted. Every scan opens the file anew and
    // goes on from here, so no sample counts twice.
    std::streamoff scanned = 0;
    auto scan = [&] {
        std::ifstream in(file, std::ios::binary);
        if (!in) return;
        in.seekg(scanned);
        std::int16_t s = 0;
        // The offset moves on only after a complete sample was read; a half-written one at the end
        // is read again by the next scan.
        while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
            scanned += static_cast<std::streamoff>(sizeof s);
            // Adds 1 for a match and 0 otherwise. At full volume the value arrives unchanged, and
            // the mono voice counts once in each channel.
            played += s == 1234;
        }
    };
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        scan();
        return played >= 2 * 44100;  // one second of stereo output
    }));
    b->Release();
    device->Release();  // closes the output and flushes the file
    CoUninitialize();
    std::remove(file.c_str());
    // Repeats the awaited condition so that a timeout also reports how many samples did arrive.
    EXPECT_GE(played, 2 * 44100);
}

// The device a movie's sound goes through: the oldest one with a cooperative level, until it goes.
TEST(SharedDevice, IsTheOldestDeviceWithACooperativeLevelWhileItLives)
{
    platform::RegisterDirectSound();
    platform::SetDirectSoundPullMode(true);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Holds only if no device from an earlier test in the same process is still alive.
    EXPECT_EQ(platform::FindDirectSoundDevice(), nullptr);
    auto make = [] {
        IDirectSound* device = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                                   reinterpret_cast<void**>(&device)),
                  S_OK);
        EXPECT_EQ(device->Initialize(nullptr), DS_OK);
        return device;
    };
    IDirectSound* first = make();
    IDirectSound* second = make();
    EXPECT_EQ(platform::FindDirectSoundDevice(), nullptr);  // no cooperative level yet
    // The second device gets its level first and is the one found, so age counts from the
    // cooperative level and not from creation.
    ASSERT_EQ(second->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
    ASSERT_EQ(first->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    IDirectSound* found = platform::FindDirectSoundDevice();
    EXPECT_EQ(found, second);
    second->Release();  // the found reference keeps it alive
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    // Shows that the device still works after its creator's reference is gone.
    EXPECT_EQ(found->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    if (primary) primary->Release();
    // This was the last reference, so the device goes and the search moves on to the remaining
    // one.
    found->Release();
    EXPECT_EQ(platform::FindDirectSoundDevice(), first);
    first->Release();  // the reference Find gave
    first->Release();
    EXPECT_EQ(platform::FindDirectSoundDevice(), nullptr);
    CoUninitialize();
}

}  // namespace
