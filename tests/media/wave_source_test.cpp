#include "media/wave_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "tests/media/sound_fixtures.h"

using namespace sound_test;

namespace {

TEST(WaveSource, TheExtensionChoosesTheDecoderInAnyCase)
{
    const std::string wave = WriteWave("a.wav", WaveSpec{}, 441, Constant(100));
    const std::string ogg = WriteOgg("b.ogg", 44100, 1, 4410, Sine(440, 44100));
    struct Case {
        std::string file;
        int type;
    };
    // The same bytes under other names: only "ogg" in any case selects Ogg Vorbis.
    const std::string upper = "c.OGG", other = "d.oga", bare = "e";
    std::filesystem::rename(TempPath(ogg), TempPath(upper));
    WriteFile(other, {});
    std::filesystem::copy_file(TempPath(wave), TempPath(bare));
    for (const Case& c : {Case{wave, 1}, Case{upper, 2}, Case{bare, 1}}) {
        CWaveSource source;
        EXPECT_TRUE(source.Open(c.file)) << c.file;
        EXPECT_EQ(source.GetType(), c.type) << c.file;
    }
    CWaveSource source;
    EXPECT_FALSE(source.Open(other)) << "an empty .oga is read as RIFF and refused";
    EXPECT_EQ(source.GetType(), 1);
    EXPECT_EQ(source.GetFormat(), nullptr);
}

TEST(WaveSourceRiff, FindsTheDataAfterOtherChunks)
{
    const WaveSpec spec{22050, 2, 16};
    std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 12, 0, 0, 0, 'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 0, 0, 0, 0};
    const std::string plain = WriteWave("plain.wav", spec, 22050, Sine(300, 22050));
    const std::string extra = WriteWave("extra.wav", spec, 22050, Sine(300, 22050), WaveOptions{list, 0});
    for (const std::string& file : {plain, extra}) {
        CWaveSourceRiff source;
        ASSERT_TRUE(source.Open(file));
        ASSERT_NE(source.GetFormat(), nullptr);
        EXPECT_EQ(source.GetFormat()->nSamplesPerSec, 22050u);
        EXPECT_EQ(source.GetFormat()->nChannels, 2);
        EXPECT_EQ(source.GetLength(), 1000);
        std::int16_t first[4];
        bool ended = true;
        ASSERT_EQ(source.Read(first, sizeof(first), false, &ended), sizeof(first));
        EXPECT_FALSE(ended);
        EXPECT_EQ(first[0], 0);
        EXPECT_EQ(first[2], Sine(300, 22050)(1, 0));
    }
}

TEST(WaveSourceRiff, WithoutADataChunkItHasNoLengthAndReadsNothing)
{
    std::vector<std::uint8_t> bytes = WaveBytes(WaveSpec{}, Pcm(WaveSpec{}, 100, Constant(5)));
    std::memcpy(&bytes[36], "junk", 4);
    CWaveSourceRiff source;
    EXPECT_TRUE(source.Open(WriteFile("nodata.wav", bytes)));
    EXPECT_EQ(source.GetLength(), 0);
    EXPECT_EQ(source.GetFormat(), nullptr);
    char buffer[16];
    bool ended = false;
    EXPECT_EQ(source.Read(buffer, sizeof(buffer), true, &ended), 0u);

    std::memcpy(&bytes[0], "RIFX", 4);
    EXPECT_FALSE(source.Open(WriteFile("notriff.wav", bytes)));
    EXPECT_FALSE(source.Open("missing.wav"));
    EXPECT_FALSE(source.Open(WriteFile("tiny.wav", {'R', 'I', 'F', 'F'})));
}

TEST(WaveSourceRiff, SeeksToWholeFramesOnly)
{
    const WaveSpec spec{44100, 2, 16};
    auto frameValue = [](std::size_t i, int c) { return static_cast<int>(i % 30000) * (c ? -1 : 1); };
    CWaveSourceRiff source;
    ASSERT_TRUE(source.Open(WriteWave("ten.wav", spec, 441000, frameValue)));
    EXPECT_EQ(source.GetLength(), 10000);
    struct Case {
        int ms;
        std::size_t frame;
    };
    // 1 ms is 176.4 bytes: 176, frame 44. 3 ms is 529.2 bytes, which must not start mid-frame: 528.
    for (const Case& c : {Case{1, 44}, Case{3, 132}, Case{1000, 44100}, Case{0, 0}}) {
        ASSERT_TRUE(source.SetPosition(c.ms));
        std::int16_t frame[2];
        source.Read(frame, sizeof(frame), false, nullptr);
        EXPECT_EQ(frame[0], frameValue(c.frame, 0)) << c.ms;
        EXPECT_EQ(frame[1], frameValue(c.frame, 1)) << c.ms << " channels swapped";
    }
    ASSERT_TRUE(source.SetPosition(1));
    EXPECT_EQ(source.GetPosition(), 0) << "176 bytes are 0.99 ms";
    ASSERT_TRUE(source.SetPosition(20000));
    bool ended = false;
    std::int16_t frame[2];
    EXPECT_EQ(source.Read(frame, sizeof(frame), false, &ended), 0u) << "past the end reads nothing";
    EXPECT_TRUE(ended);
}

TEST(WaveSourceRiff, ReadsWrapWithLoopAndEndWithout)
{
    const WaveSpec spec{8000, 1, 8};
    CWaveSourceRiff source;
    ASSERT_TRUE(source.Open(WriteWave("short.wav", spec, 10, [](std::size_t i, int) { return int(i) * 256; })));
    std::uint8_t buffer[25];
    bool ended = true;
    ASSERT_EQ(source.Read(buffer, sizeof(buffer), true, &ended), 25u);
    EXPECT_FALSE(ended);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(buffer[i], 128 + i % 10) << i;
    ASSERT_TRUE(source.SetPosition(0));
    EXPECT_EQ(source.Read(buffer, 4, false, &ended), 4u);
    EXPECT_EQ(source.Read(buffer, sizeof(buffer), false, &ended), 6u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(buffer[0], 128 + 4);
    EXPECT_EQ(source.Read(buffer, 3, false, &ended), 3u) << "the next read starts over";
    EXPECT_EQ(buffer[0], 128);
}

TEST(WaveSourceRiff, ATruncatedFilePlaysWhatItHoldsAndEnds)
{
    const WaveSpec spec{44100, 1, 16};
    auto bytes = WaveBytes(spec, Pcm(spec, 4410, Constant(700)), WaveOptions{{}, 44100 * 2 * 60});
    CWaveSourceRiff source;
    ASSERT_TRUE(source.Open(WriteFile("truncated.wav", bytes)));
    EXPECT_EQ(source.GetLength(), 100) << "the length is what the file holds, not what it claims";
    std::vector<std::int16_t> buffer(44100);
    bool ended = false;
    EXPECT_EQ(source.Read(buffer.data(), 88200, false, &ended), 8820u);
    EXPECT_TRUE(ended);
    // Looping wraps at the real end, so a loop of it never stalls.
    ASSERT_EQ(source.Read(buffer.data(), 88200, true, &ended), 88200u);
    EXPECT_FALSE(ended);
    EXPECT_EQ(buffer[44099], 700);
}

TEST(WaveSourceOgg, DecodesTo16BitsAndSeeksToWholeSeconds)
{
    const std::string file = WriteOgg("three.ogg", 44100, 2, 3 * 44100, Sine(440, 44100, 10000));
    CWaveSourceOgg source;
    ASSERT_TRUE(source.Open(file));
    const WAVEFORMATEX* format = source.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nBlockAlign, 4);
    EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(source.GetLength(), 3000);
    EXPECT_DOUBLE_EQ(source.GetLengthSeconds(), 3.0);
    ASSERT_TRUE(source.SetPosition(1500));
    EXPECT_EQ(source.GetPosition(), 1000);
    ASSERT_TRUE(source.SetPosition(2999));
    EXPECT_EQ(source.GetPosition(), 2000);

    // The whole stream, then the end; looping goes on past it.
    ASSERT_TRUE(source.SetPosition(0));
    std::vector<std::uint8_t> all(3 * 176400 + 4000);
    bool ended = false;
    EXPECT_EQ(source.Read(all.data(), static_cast<DWORD>(all.size()), false, &ended), 3u * 176400);
    EXPECT_TRUE(ended);
    ASSERT_EQ(source.Read(all.data(), static_cast<DWORD>(all.size()), true, &ended), all.size());
    EXPECT_FALSE(ended);
    std::int16_t peak = 0;
    for (std::size_t i = 0; i < 176400; i += 2) {
        std::int16_t s;
        std::memcpy(&s, &all[i], 2);
        peak = std::max<std::int16_t>(peak, s);
    }
    EXPECT_NEAR(peak, 10000, 600);
}

TEST(WaveSourceOgg, ALoopingReadOfAStreamWithoutSoundReturns)
{
    CWaveSourceOgg source;
    ASSERT_TRUE(source.Open(WriteOgg("empty.ogg", 22050, 1, 0, Constant(0))));
    EXPECT_EQ(source.GetLength(), 0);
    auto read = std::async(std::launch::async, [&] {
        std::vector<std::uint8_t> buffer(4096);
        bool ended = false;
        return source.Read(buffer.data(), 4096, true, &ended);
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the loop spins for ever";
    EXPECT_EQ(read.get(), 0u);
}

TEST(WaveSourceOgg, RefusesWhatIsNotOggVorbis)
{
    CWaveSourceOgg source;
    EXPECT_FALSE(source.Open(WriteWave("wave.ogg", WaveSpec{}, 4410, Constant(1))));
    EXPECT_FALSE(source.Open("none.ogg"));
    auto bytes = std::vector<std::uint8_t>(100, 'O');
    EXPECT_FALSE(source.Open(WriteFile("garbage.ogg", bytes)));
    EXPECT_EQ(source.GetFormat(), nullptr);
    EXPECT_EQ(source.GetLength(), 0);
}

}  // namespace
