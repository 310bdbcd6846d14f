// A sound that is refused says why in the log (ZANTORIE_LOG=1): the field, the size or the chunk.
// The log is read once per process, so each case runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/wave_sound_ds.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

class RefusedSounds : public SoundDevice {
protected:
    void SetUp() override
    {
        setenv("ZANTORIE_LOG", "1", 1);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        SoundDevice::SetUp();
    }

    // Loads the file in a process of its own and expects the load to fail with the message.
    void ExpectRefused(const std::string& name, const std::string& pattern)
    {
        EXPECT_EXIT(
            {
                CWaveSoundDS sound(CDirectSoundManager::Find(Window()));
                const bool loaded = sound.Load(name);
                std::fflush(stderr);
                std::_Exit(loaded ? 1 : 0);
            },
            testing::ExitedWithCode(0), pattern)
            << name;
    }
};

std::vector<std::uint8_t> WithFormatTag(std::vector<std::uint8_t> bytes, WORD tag, WORD bits)
{
    std::memcpy(&bytes[20], &tag, 2);
    std::memcpy(&bytes[34], &bits, 2);
    return bytes;
}

TEST_F(RefusedSounds, SayWhyInTheLog)
{
    const WaveSpec spec{44100, 1, 16};
    auto noData = WaveBytes(spec, Pcm(spec, 100, Constant(5)));
    std::memcpy(&noData[36], "junk", 4);
    auto notRiff = WaveBytes(spec, Pcm(spec, 100, Constant(5)));
    std::memcpy(&notRiff[0], "RIFX", 4);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string pattern;
    };
    const Case cases[] = {
        {"notriff.wav", notRiff, "CWaveSourceRiff::Open\\(\\) notriff.wav has no \"RIFF\" at its start"},
        {"nodata.wav", noData, "CWaveSourceRiff::Open\\(\\) nodata.wav has no \"data\" chunk"},
        {"empty.wav", WaveBytes(spec, {}), "CWaveSoundDSStatic::_LoadSource\\(\\) empty.wav has no sound: 0 ms at 88200 bytes per second"},
        // 32-bit floating point: a format the device takes no buffer of, short and long.
        {"float.wav", WithFormatTag(WaveBytes(WaveSpec{44100, 1, 16}, Pcm(spec, 44100, Constant(5))), 3, 32),
         "CWaveSoundDSStatic::_LoadSource\\(\\) float.wav: no buffer of 88200 bytes for format tag 3, 1 channels, 44100 Hz, 32 bits"},
        {"longfloat.wav", WithFormatTag(WaveBytes(WaveSpec{44100, 1, 16}, Pcm(spec, 3 * 44100, Constant(5))), 3, 32),
         "CWaveSoundDSStream::Load\\(\\) longfloat.wav: no buffer of 264600 bytes for format tag 3"},
        {"garbage.ogg", std::vector<std::uint8_t>(100, 'O'), "CWaveSourceOgg::Open\\(\\) garbage.ogg is no Ogg Vorbis stream \\(-[0-9]+\\)"},
    };
    for (const Case& c : cases) ExpectRefused(WriteFile(c.name, c.bytes), c.pattern);
    ExpectRefused("missing.wav", "CWaveSourceRiff::Open\\(\\) missing.wav cannot be read");
}

TEST_F(RefusedSounds, ALinkInAnotherFormatIsNamed)
{
    auto first = ReadFile(WriteOgg("a.ogg", 44100, 2, 44100, Sine(440, 44100), 31));
    const auto second = ReadFile(WriteOgg("b.ogg", 22050, 1, 22050, Sine(440, 22050), 32));
    first.insert(first.end(), second.begin(), second.end());
    const std::string name = WriteFile("chain.ogg", first);
    EXPECT_EXIT(
        {
            CWaveSoundDS sound(CDirectSoundManager::Find(Window()));
            const bool loaded = sound.Load(name);
            std::fflush(stderr);
            std::_Exit(loaded && sound.GetLength() == 1000 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "CWaveSourceOgg::Open\\(\\) chain.ogg: link 2 of 2 has another rate or channel count");
}

// sox writes floating-point samples with an 18-byte format and a fact chunk before the data.
TEST_F(RefusedSounds, AFloatingPointFileFromSoxNamesItsFormat)
{
    if (!Installed("sox")) GTEST_SKIP() << "sox is not installed";
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -e floating-point -b 32 '" + TempPath("soxfloat.wav") +
                           "' synth 0.5 sine 441 >/dev/null 2>&1")
                              .c_str()),
              0);
    ExpectRefused("soxfloat.wav", "CWaveSoundDSStatic::_LoadSource\\(\\) soxfloat.wav: no buffer of 44100 bytes for format tag 3, 1 "
                                  "channels, 22050 Hz, 32 bits");
}

}  // namespace
