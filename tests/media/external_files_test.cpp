// Wave and Ogg Vorbis files made by other programs (sox and oggenc, installed by
// scripts/install-deps) play. Each case skips when its tool is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/wave_sound_ds.h"
#include "media/wave_sound_player.h"
#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class ExternalFiles : public SoundDevice {
protected:
    // Loads a file, plays it once and answers how many frames were heard.
    std::size_t Heard(const std::string& name, std::size_t renderFrames, bool& streamed)
    {
        CWaveSoundDS sound(CDirectSoundManager::Find(Window()));
        EXPECT_TRUE(sound.Load(name)) << name;
        streamed = dynamic_cast<CWaveSoundDSStream*>(sound.GetPlayer()) != nullptr;
        EXPECT_TRUE(sound.Play(false, 0));
        if (streamed) {
            auto* stream = static_cast<CWaveSoundDSStream*>(sound.GetPlayer());
            EXPECT_TRUE(testing_support::WaitUntil([&] {
                DWORD status = 0;
                return stream->GetBuffer()->GetStatus(&status) == 1 && (status & DSBSTATUS_PLAYING);
            }));
            return LoudFrames(RenderPaced(renderFrames, [&] { return sound.IsPlaying(); }), 3000);
        }
        return LoudFrames(Render(renderFrames), 3000);
    }
};

TEST_F(ExternalFiles, WaveFilesMadeBySoxPlay)
{
    if (!Installed("sox")) GTEST_SKIP() << "sox is not installed";
    struct Case {
        const char* name;
        const char* format;  // sox output options
        double seconds;
        bool streamed;
    };
    for (const Case& c : {Case{"sox8.wav", "-r 11025 -c 1 -b 8", 0.5, false}, Case{"sox16.wav", "-r 48000 -c 2 -b 16", 2.5, true},
                          Case{"sox22.wav", "-r 22050 -c 1 -b 16", 1.0, false}}) {
        ASSERT_TRUE(RunTool("sox -n " + std::string(c.format) + " '" + TempPath(c.name) + "' synth " +
                        std::to_string(c.seconds) + " square 441 vol 0.5"));
        bool streamed = false;
        const std::size_t heard = Heard(c.name, static_cast<std::size_t>(44100 * (c.seconds + 1)), streamed);
        EXPECT_EQ(streamed, c.streamed) << c.name;
        EXPECT_NEAR(static_cast<double>(heard), 44100 * c.seconds, 44100 * 0.02) << c.name;
    }
}

TEST_F(ExternalFiles, OggFilesMadeByOggencPlay)
{
    if (!Installed("oggenc")) GTEST_SKIP() << "oggenc is not installed";
    for (double seconds : {1.0, 3.0}) {
        const std::string wave = "src" + std::to_string(static_cast<int>(seconds)) + ".wav";
        const std::string ogg = "enc" + std::to_string(static_cast<int>(seconds)) + ".ogg";
        WriteWave(wave, WaveSpec{44100, 2, 16}, static_cast<std::size_t>(44100 * seconds), Sine(441, 44100, 16000));
        ASSERT_TRUE(RunTool("oggenc -Q -q 4 -o '" + TempPath(ogg) + "' '" + TempPath(wave) + "'"));
        bool streamed = false;
        const std::size_t heard = Heard(ogg, static_cast<std::size_t>(44100 * (seconds + 1)), streamed);
        EXPECT_EQ(streamed, seconds >= 2.0);
        // A sine of 16000 is above 3000 in 88% of its frames.
        EXPECT_NEAR(static_cast<double>(heard), 44100 * seconds * 0.88, 44100 * seconds * 0.03) << ogg;
    }
}

}  // namespace
