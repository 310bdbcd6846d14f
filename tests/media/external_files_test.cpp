// Wave and Ogg Vorbis files made by other programs (sox, oggenc, ffmpeg and Python's wave module;
// scripts/install-deps installs the tools) play. Each case skips when its tool is missing.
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

// ffmpeg writes a LIST chunk between the format and the data, so the data does not start on a
// 4-byte step from offset 36.
TEST_F(ExternalFiles, WaveFilesMadeByFfmpegPlay)
{
    if (!Installed("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* name;
        const char* options;  // ffmpeg output options
        double seconds;
        int rate;
        bool streamed;
    };
    for (const Case& c : {Case{"ff16.wav", "-ac 1 -c:a pcm_s16le", 1.0, 22050, false},
                          Case{"ff8.wav", "-ac 1 -c:a pcm_u8", 0.5, 11025, false},  // odd data size, padded
                          Case{"ffst.wav", "-ac 2 -c:a pcm_s16le -metadata title=Zantorie -metadata artist=test", 2.5, 48000, true}}) {
        const std::string rate = std::to_string(c.rate);
        ASSERT_TRUE(RunTool("ffmpeg -nostdin -y -f lavfi -i 'aevalsrc=0.5*sgn(sin(2*PI*441*t)):s=" + rate +
                            ":d=" + std::to_string(c.seconds) + "' " + c.options + " '" + TempPath(c.name) + "'"))
            << c.name;
        bool streamed = false;
        const std::size_t heard = Heard(c.name, static_cast<std::size_t>(44100 * (c.seconds + 1)), streamed);
        EXPECT_EQ(streamed, c.streamed) << c.name;
        EXPECT_NEAR(static_cast<double>(heard), 44100 * c.seconds, 44100 * 0.02) << c.name;
    }
}

// Python's wave module writes the canonical header; the same file written again by Python with a
// LIST chunk of odd size first and an 18-byte format record plays the same.
TEST_F(ExternalFiles, WaveFilesWrittenWithPythonPlay)
{
    if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string script = WriteFile("wave_writer.py", [] {
        const std::string text = R"(import math, struct, sys, wave
path, layout = sys.argv[1], sys.argv[2]
rate = 22050
frames = b''.join(struct.pack('<h', 16000 if math.sin(2 * math.pi * 441 * i / rate) >= 0 else -16000)
                  for i in range(rate))
w = wave.open(path, 'wb')
w.setnchannels(1)
w.setsampwidth(2)
w.setframerate(rate)
w.writeframes(frames)
w.close()
if layout == 'rechunked':
    data = open(path, 'rb').read()
    fmt = data[20:36] + b'\0\0'
    info = b'INFOISFT' + struct.pack('<I', 7) + b'python\0' + b'\0'
    body = b'WAVE' + b'LIST' + struct.pack('<I', len(info) - 1) + info + b'fmt ' + struct.pack('<I', 18) + fmt
    body += b'data' + struct.pack('<I', len(frames)) + frames
    open(path, 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
)";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    for (const char* layout : {"canonical", "rechunked"}) {
        const std::string name = std::string("py-") + layout + ".wav";
        ASSERT_TRUE(RunTool("python3 '" + TempPath(script) + "' '" + TempPath(name) + "' " + layout)) << layout;
        bool streamed = false;
        const std::size_t heard = Heard(name, 44100 * 2, streamed);
        EXPECT_FALSE(streamed);
        EXPECT_NEAR(static_cast<double>(heard), 44100, 44100 * 0.02) << layout;
    }
}

}  // namespace
