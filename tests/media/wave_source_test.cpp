/*
 * Checks how sound files are opened, measured, sought and read as PCM through one facade class and
 * its two decoders, one for RIFF waves and one for Ogg Vorbis. The tests write small files with
 * the shared fixtures, sometimes damage or rebuild their bytes, open them and compare what comes
 * back with the samples that went in. Lengths and positions are in milliseconds and reads are in
 * bytes, so most expectations follow from a format's bytes per second. A read returns fewer bytes
 * than asked when it meets the end without looping, and reports that through its last argument.
 */
#include "media/wave_source.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <future>
#include <iterator>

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
    // The Ogg file is moved, not copied, to its upper-case name, so only the wave is still there
    // under the name it was written with.
    std::filesystem::rename(TempPath(ogg), TempPath(upper));
    WriteFile(other, {});
    std::filesystem::copy_file(TempPath(wave), TempPath(bare));
    for (const Case& c : {Case{wave, 1}, Case{upper, 2}, Case{bare, 1}}) {
        // Each case gets a new source, so a type or format left by the case before cannot satisfy
        // the checks.
        CWaveSource source;
        EXPECT_TRUE(source.Open(c.file)) << c.file;
        EXPECT_EQ(source.GetType(), c.type) << c.file;
    }
    CWaveSource source;
    EXPECT_FALSE(source.Open(other)) << "an empty .oga is read as RIFF and refused";
    // The type is settled by the name before the content is looked at, so it stays 1 although the
    // open failed and there is no format.
    EXPECT_EQ(source.GetType(), 1);
    EXPECT_EQ(source.GetFormat(), nullptr);
}

TEST(WaveSourceRiff, FindsTheDataAfterOtherChunks)
{
    const WaveSpec spec{22050, 2, 16};
    // The chunk is 8 bytes of header and a body of 12: INFO, ISFT and a size of 0. That is an even
    // size, so no pad byte follows it.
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
        // Four 16-bit samples are two stereo frames, stored left, right, left, right. first[2] is
        // therefore the left sample of frame 1, which a data start that is off by a few bytes
        // would miss.
        std::int16_t first[4];
        // Starts as true so that the check below proves the read itself cleared it.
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
    // In a plain wave the 12-byte RIFF header and the 24-byte format chunk put the data chunk's id
    // at offset 36. Renaming it leaves a valid RIFF file with a format but no data, which opens
    // and yet answers no format, no length and no bytes.
    std::memcpy(&bytes[36], "junk", 4);
    CWaveSourceRiff source;
    EXPECT_TRUE(source.Open(WriteFile("nodata.wav", bytes)));
    EXPECT_EQ(source.GetLength(), 0);
    EXPECT_EQ(source.GetFormat(), nullptr);
    char buffer[16];
    bool ended = false;
    // The read asks for looping on purpose: with nothing to wrap to it must answer 0 bytes instead
    // of going round for ever.
    EXPECT_EQ(source.Read(buffer, sizeof(buffer), true, &ended), 0u);

    // The same source object is opened again here, so these refusals also have to work after an
    // earlier successful open.
    std::memcpy(&bytes[0], "RIFX", 4);
    EXPECT_FALSE(source.Open(WriteFile("notriff.wav", bytes)));
    EXPECT_FALSE(source.Open("missing.wav"));
    EXPECT_FALSE(source.Open(WriteFile("tiny.wav", {'R', 'I', 'F', 'F'})));
}

TEST(WaveSourceRiff, SeeksToWholeFramesOnly)
{
    const WaveSpec spec{44100, 2, 16};
    // The right sample is the negative of the left, so a seek that lands 2 bytes into a frame
    // shows up as swapped signs. The remainder keeps values below 30000, inside 16 bits: frame
    // 44100 holds 14100 and -14100.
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
    // The sound lasts 10000 ms. Seeking to 20000 succeeds all the same, and it is the next read
    // that answers nothing and reports the end.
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
    // Each sample is i * 256, which becomes 128 + i in unsigned 8-bit form, so a byte's value
    // tells which of the ten frames it came from.
    ASSERT_TRUE(source.Open(WriteWave("short.wav", spec, 10, [](std::size_t i, int) { return int(i) * 256; })));
    std::uint8_t buffer[25];
    bool ended = true;
    // One call has to wrap twice: 25 bytes are 10, 10 and 5. Reaching the end while looping is not
    // an end, so the flag must come back false.
    ASSERT_EQ(source.Read(buffer, sizeof(buffer), true, &ended), 25u);
    EXPECT_FALSE(ended);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(buffer[i], 128 + i % 10) << i;
    ASSERT_TRUE(source.SetPosition(0));
    EXPECT_EQ(source.Read(buffer, 4, false, &ended), 4u);
    // Four of the ten bytes are gone, so a request for 25 gets the last 6 and the end flag
    // together. Callers must use the bytes of a read that reports the end.
    EXPECT_EQ(source.Read(buffer, sizeof(buffer), false, &ended), 6u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(buffer[0], 128 + 4);
    EXPECT_EQ(source.Read(buffer, 3, false, &ended), 3u) << "the next read starts over";
    EXPECT_EQ(buffer[0], 128);
}

TEST(WaveSourceRiff, ATruncatedFilePlaysWhatItHoldsAndEnds)
{
    const WaveSpec spec{44100, 1, 16};
    // The header claims 60 seconds of data, 5292000 bytes, while the file holds 4410 frames of 2
    // bytes, 8820 bytes or 100 ms.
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
    // The last sample of a buffer ten times as long as the data shows that each pass was filled
    // with sound and none with silence.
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
    // Two channels of 16 bits make a 4-byte frame, and 44100 frames a second make 176400 bytes.
    // The byte counts below build on this figure.
    EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(source.GetLength(), 3000);
    EXPECT_DOUBLE_EQ(source.GetLengthSeconds(), 3.0);
    // Ogg seeks drop the part below a second: 1500 ms lands on 1000, and 2999 on 2000 rather than
    // on the nearer 3000.
    ASSERT_TRUE(source.SetPosition(1500));
    EXPECT_EQ(source.GetPosition(), 1000);
    ASSERT_TRUE(source.SetPosition(2999));
    EXPECT_EQ(source.GetPosition(), 2000);

    // The whole stream, then the end; looping goes on past it.
    ASSERT_TRUE(source.SetPosition(0));
    // Room for the three seconds, 529200 bytes, and 4000 more, so that the plain read must stop
    // short and the looping one must wrap.
    std::vector<std::uint8_t> all(3 * 176400 + 4000);
    bool ended = false;
    EXPECT_EQ(source.Read(all.data(), static_cast<DWORD>(all.size()), false, &ended), 3u * 176400);
    EXPECT_TRUE(ended);
    ASSERT_EQ(source.Read(all.data(), static_cast<DWORD>(all.size()), true, &ended), all.size());
    EXPECT_FALSE(ended);
    std::int16_t peak = 0;
    // Looks at the first second only, 176400 bytes, in steps of one 16-bit sample across both
    // channels.
    for (std::size_t i = 0; i < 176400; i += 2) {
        std::int16_t s;
        // The buffer holds bytes, so the sample is copied out instead of being read through a cast
        // pointer.
        std::memcpy(&s, &all[i], 2);
        peak = std::max<std::int16_t>(peak, s);
    }
    // Vorbis is lossy, so the peak can only be near the amplitude of 10000 that was encoded.
    EXPECT_NEAR(peak, 10000, 600);
}

TEST(WaveSourceOgg, ALoopingReadOfAStreamWithoutSoundReturns)
{
    CWaveSourceOgg source;
    ASSERT_TRUE(source.Open(WriteOgg("empty.ogg", 22050, 1, 0, Constant(0))));
    EXPECT_EQ(source.GetLength(), 0);
    // The read runs on a thread of its own so that its time can be measured. The launch policy
    // matters: a deferred task would make wait_for answer deferred, which is not ready, without
    // having run at all.
    auto read = std::async(std::launch::async, [&] {
        std::vector<std::uint8_t> buffer(4096);
        bool ended = false;
        return source.Read(buffer.data(), 4096, true, &ended);
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the loop spins for ever";
    EXPECT_EQ(read.get(), 0u);
}

// A file can claim a length in milliseconds that no int holds (an Ogg stream whose last page lies
// about its end, a wave whose bytes per second are absurdly few): it is held to the largest and
// never wraps to a negative length, which would make a player take the sound whole.
TEST(WaveSource, LengthsBeyondAnIntAreHeldToTheRange)
{
    // One byte a second makes 2200000 bytes last 2200000000 ms, more than INT_MAX, which is
    // 2147483647.
    CWaveSourceRiff slow;
    ASSERT_TRUE(slow.Open(WriteWave("slow.wav", WaveSpec{1, 1, 8}, 2200000, Constant(0))));
    EXPECT_EQ(slow.GetLength(), INT_MAX);
    // The position has to pass the limit as well: 2190000 bytes read are 2190000000 ms, still
    // beyond INT_MAX but before the end of the data.
    std::vector<std::uint8_t> buffer(2190000);
    bool ended = false;
    ASSERT_EQ(slow.Read(buffer.data(), static_cast<DWORD>(buffer.size()), false, &ended), buffer.size());
    EXPECT_EQ(slow.GetPosition(), INT_MAX);

    const std::string name = WriteOgg("far.ogg", 44100, 1, 10 * 44100, Sine(440, 44100));
    std::ifstream in(TempPath(name), std::ios::binary);
    // The extra parentheses keep this a variable; without them the line would declare a function.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same file is written again below, so the reading stream is closed first.
    in.close();
    // Walk to the last page and set its granule position to 2^40 samples, with a fresh checksum.
    std::size_t last = 0;
    // An Ogg page is a 27-byte header whose last byte counts the segments, a table with one length
    // byte for each segment, and the body. The step to the next page is 27, plus the count, plus
    // the sum of the table.
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        ASSERT_EQ(std::memcmp(&bytes[at], "OggS", 4), 0);
        last = at;
        std::size_t length = 27 + bytes[at + 26];
        for (int k = 0; k < bytes[at + 26]; ++k) length += bytes[at + 27 + k];
        at += length;
    }
    ogg_page page;
    // The page points into the byte vector instead of owning a copy, so the vector must not be
    // resized before the checksum is set.
    page.header = &bytes[last];
    page.header_len = 27 + bytes[last + 26];
    page.body = &bytes[last + page.header_len];
    page.body_len = static_cast<long>(bytes.size() - last - page.header_len);
    const std::uint64_t granule = std::uint64_t(1) << 40;
    // The granule position is the 8-byte little-endian number at offset 6 of the page header. It
    // has to be written before the checksum is computed, as the checksum covers it.
    for (int b = 0; b < 8; ++b) bytes[last + 6 + b] = static_cast<std::uint8_t>(granule >> (8 * b));
    ogg_page_checksum_set(&page);
    WriteFile(name, bytes);

    CWaveSourceOgg source;
    ASSERT_TRUE(source.Open(name));
    // 2^40 samples at 44100 a second are about 24.9 million seconds. The length in seconds keeps
    // that size, while the one in milliseconds is held to INT_MAX.
    ASSERT_GT(source.GetLengthSeconds(), 1e7);
    EXPECT_EQ(source.GetLength(), INT_MAX);
    EXPECT_GE(source.GetPosition(), 0);
}

TEST(WaveSourceOgg, RefusesWhatIsNotOggVorbis)
{
    CWaveSourceOgg source;
    EXPECT_FALSE(source.Open(WriteWave("wave.ogg", WaveSpec{}, 4410, Constant(1))));
    EXPECT_FALSE(source.Open("none.ogg"));
    // Round parentheses give 100 bytes of the letter O; braces would give a vector of just two
    // elements.
    auto bytes = std::vector<std::uint8_t>(100, 'O');
    EXPECT_FALSE(source.Open(WriteFile("garbage.ogg", bytes)));
    EXPECT_EQ(source.GetFormat(), nullptr);
    EXPECT_EQ(source.GetLength(), 0);
}

// ---- RIFF chunks ----

struct Chunk {
    // Exactly four characters are copied from here, so an id shorter than four has to be filled
    // with blanks, as in "fmt ".
    const char* id;
    std::vector<std::uint8_t> body;
    // The default stands for the true size of the body, so a chunk cannot be made to claim exactly
    // this value.
    DWORD claimedSize = 0xFFFFFFFF;  // the size field written, when not the body's size
};

// Builds the body of a format chunk: 16 bytes of fields, then extra zero bytes. An extra of 2
// gives the 18-byte record and 24 gives the 40 bytes of the extensible size. For 22050 Hz, stereo
// and 16 bits the block is 4 and the rate in bytes is 88200.
std::vector<std::uint8_t> FormatBody(const WaveSpec& spec, std::size_t extra)
{
    std::vector<std::uint8_t> out;
    const WORD block = static_cast<WORD>(spec.channels * spec.bits / 8);
    Put16(out, WAVE_FORMAT_PCM);
    Put16(out, spec.channels);
    Put32(out, spec.rate);
    Put32(out, spec.rate * block);
    Put16(out, block);
    Put16(out, spec.bits);
    out.resize(out.size() + extra, 0);  // an 18-byte record's extra size is 0 for PCM
    return out;
}

// Lays the chunks one after another behind the RIFF header. A claimed size changes only the size
// field; the body and its pad byte still follow the real size, so such a file misleads a reader
// that trusts the field.
std::vector<std::uint8_t> RiffOf(const std::vector<Chunk>& chunks)
{
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.id, c.id + 4);
        Put32(out, c.claimedSize != 0xFFFFFFFF ? c.claimedSize : static_cast<DWORD>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
        // Chunks start on even offsets. The pad byte is not counted in the size field, so a reader
        // must add it by itself.
        if (c.body.size() & 1) out.push_back(0);  // the pad byte
    }
    // The RIFF size leaves out the id and the size field, 8 bytes, and can only be filled in once
    // the chunks are in place.
    const DWORD riffSize = static_cast<DWORD>(out.size() - 8);
    std::memcpy(&out[4], &riffSize, 4);
    return out;
}

TEST(WaveSourceRiff, FindsFormatAndDataByWalkingTheChunks)
{
    const WaveSpec spec{22050, 2, 16};
    const auto ramp = [](std::size_t i, int c) { return int(i % 1000) * 7 + c; };
    const std::vector<std::uint8_t> pcm = Pcm(spec, 2205, ramp);  // 100 ms
    // 17 bytes, an odd size, so a reader that forgets the pad byte looks for the next chunk one
    // byte too early.
    const std::vector<std::uint8_t> info = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 5, 0, 0, 0, 'z', 't', '-', '1', 0};
    // A complete small data chunk of four 9s. Taking it for the real one would give 4 bytes of
    // sound instead of 8820.
    std::vector<std::uint8_t> fake = {'d', 'a', 't', 'a', 4, 0, 0, 0, 9, 9, 9, 9};
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
    };
    const Case cases[] = {
        {"an 18-byte format", {{"fmt ", FormatBody(spec, 2)}, {"data", pcm}}},
        {"a LIST of odd size first", {{"LIST", info}, {"fmt ", FormatBody(spec, 0)}, {"data", pcm}}},
        {"a LIST between", {{"fmt ", FormatBody(spec, 0)}, {"LIST", info}, {"data", pcm}}},
        {"an extensible-sized format and a fact", {{"fmt ", FormatBody(spec, 24)}, {"fact", {1, 2, 3, 4}}, {"data", pcm}}},
        // A "data" word on a 4-byte step inside another chunk is that chunk's, not the data.
        {"a data word inside a chunk", {{"fmt ", FormatBody(spec, 0)}, {"junk", fake}, {"data", pcm}}},
        // Chunk sizes that lead nowhere: the data is still found by the scan from offset 36.
        {"a format size that lies", {{"fmt ", FormatBody(spec, 0), 0x7FFFFFF0}, {"data", pcm}}},
        {"a format too short to be one", {{"fmt ", FormatBody(spec, 0), 14}, {"data", pcm}}},
    };
    for (const Case& c : cases) {
        CWaveSourceRiff source;
        ASSERT_TRUE(source.Open(WriteFile("chunks.wav", RiffOf(c.chunks)))) << c.name;
        const WAVEFORMATEX* format = source.GetFormat();
        ASSERT_NE(format, nullptr) << c.name;
        EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM) << c.name;
        EXPECT_EQ(format->nSamplesPerSec, 22050u) << c.name;
        EXPECT_EQ(format->nChannels, 2) << c.name;
        EXPECT_EQ(format->wBitsPerSample, 16) << c.name;
        // Zero in all cases: the 16-byte format has no such field in the file, and FormatBody
        // fills the extra bytes of the longer ones with zeros.
        EXPECT_EQ(format->cbSize, 0) << c.name;
        EXPECT_EQ(source.GetLength(), 100) << c.name;
        // The 64 spare bytes show that the read stops at the end of the data and not at the end of
        // the buffer.
        std::vector<std::uint8_t> all(pcm.size() + 64);
        bool ended = false;
        EXPECT_EQ(source.Read(all.data(), static_cast<DWORD>(all.size()), false, &ended), pcm.size()) << c.name;
        EXPECT_TRUE(ended) << c.name;
        all.resize(pcm.size());
        EXPECT_EQ(all, pcm) << c.name;
        // 50 ms of 88200 bytes a second are 4410 bytes, or 1102.5 frames. The seek goes down to
        // frame 1102, whose left sample is 102 * 7 = 714.
        ASSERT_TRUE(source.SetPosition(50));
        std::int16_t frame[2];
        source.Read(frame, sizeof(frame), false, nullptr);
        EXPECT_EQ(frame[0], ramp(1102, 0)) << c.name;
    }
}

TEST(WaveSourceRiff, DataOfOddSizeEndsBeforeItsPadByte)
{
    const WaveSpec spec{11025, 1, 8};
    // 1103 frames of one byte give the odd size, and RiffOf then adds a pad byte before the LIST
    // chunk.
    const std::vector<std::uint8_t> pcm = Pcm(spec, 1103, [](std::size_t i, int) { return int(i % 200) * 100; });
    CWaveSourceRiff source;
    ASSERT_TRUE(source.Open(WriteFile("odd.wav", RiffOf({{"fmt ", FormatBody(spec, 0)}, {"data", pcm}, {"LIST", {'I', 'N', 'F', 'O'}}}))));
    std::vector<std::uint8_t> all(3000);
    bool ended = false;
    EXPECT_EQ(source.Read(all.data(), 3000, false, &ended), 1103u);
    EXPECT_TRUE(ended);
    // Looping joins the last byte of the data to its first, skipping the pad byte and the chunk after it.
    ASSERT_EQ(source.Read(all.data(), 3000, true, &ended), 3000u);
    EXPECT_EQ(all[1102], pcm[1102]);
    // Sample 0 of the ramp is stored as 128 in 8 bits and the pad byte is 0, so a loop that took
    // in the pad would fail here.
    EXPECT_EQ(all[1103], pcm[0]);
}

// A looping read that ended exactly at the end of the data (a sound of exactly the ring's fill)
// goes on from the start instead of answering nothing.
TEST(WaveSourceRiff, ALoopingReadAfterOneThatEndedAtTheEndGoesOnFromTheStart)
{
    const WaveSpec spec{8000, 1, 8};
    CWaveSourceRiff source;
    ASSERT_TRUE(source.Open(WriteWave("exact.wav", spec, 10, [](std::size_t i, int) { return int(i) * 256; })));
    std::uint8_t buffer[25];
    bool ended = true;
    // The request is exactly as long as the data. The read fills its buffer and leaves the source
    // standing at the end, which is the state the next call starts from.
    ASSERT_EQ(source.Read(buffer, 10, true, &ended), 10u);
    EXPECT_FALSE(ended);
    ASSERT_EQ(source.Read(buffer, 25, true, &ended), 25u);
    EXPECT_FALSE(ended);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(buffer[i], 128 + i % 10) << i;
    // Without loop the read after it still reports the end.
    ASSERT_TRUE(source.SetPosition(0));
    ASSERT_EQ(source.Read(buffer, 10, false, &ended), 10u);
    // A read that fills its buffer reports no end, even if it took the last byte. The end shows in
    // the next call, which comes back short.
    EXPECT_FALSE(ended);
    EXPECT_EQ(source.Read(buffer, 10, false, &ended), 0u);
    EXPECT_TRUE(ended);
}

// ---- Ogg links ----

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    // The first argument is a copy, so the caller's links stay whole and can be joined again. Ogg
    // streams written one after another form a chain, so no header needs to change.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads the whole sound without loop; answers the bytes and whether the end was reported.
std::vector<std::uint8_t> ReadAll(IWaveSource& source, bool& ended)
{
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> chunk(65536);
    ended = false;
    // The limit of 1000 reads, at most 65536000 bytes, stops the loop for a source that goes on
    // without reporting its end.
    for (int reads = 0; reads < 1000 && !ended; ++reads) {
        const DWORD n = source.Read(chunk.data(), static_cast<DWORD>(chunk.size()), false, &ended);
        // Only the n bytes just read are added, and this comes before the end flag is tested
        // again, because the last read may bring both bytes and the end.
        all.insert(all.end(), chunk.begin(), chunk.begin() + n);
        // Nothing read also stops the loop, with ended perhaps still false, so callers check the
        // flag as well as the bytes.
        if (n == 0) break;
    }
    return all;
}

TEST(WaveSourceOgg, AChainEndsAtALinkInAnotherFormat)
{
    const auto stereo = ReadFile(WriteOgg("l1.ogg", 44100, 2, 44100, Sine(440, 44100, 9000), 11));
    const auto stereo2 = ReadFile(WriteOgg("l2.ogg", 44100, 2, 22050, Sine(660, 44100, 9000), 12));
    const auto mono = ReadFile(WriteOgg("l3.ogg", 22050, 1, 22050, Sine(330, 22050, 9000), 13));
    const auto fast = ReadFile(WriteOgg("l4.ogg", 48000, 2, 48000, Sine(440, 48000, 9000), 14));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DWORD rate;
        int channels;
        // The sound stops at the first change of format. With stereo, mono, stereo2 only the first
        // 176400 bytes count, although the third link has the first one's format again.
        std::size_t soundBytes;  // of the links in the first one's format
    };
    const Case cases[] = {
        {"same format", Joined(stereo, stereo2), 44100, 2, 176400 + 88200},
        {"then mono at half the rate", Joined(stereo, mono), 44100, 2, 176400},
        {"then another rate", Joined(stereo, fast), 44100, 2, 176400},
        {"mono first", Joined(mono, stereo), 22050, 1, 44100},
        {"a third link after the change", Joined(Joined(stereo, mono), stereo2), 44100, 2, 176400},
    };
    for (const Case& c : cases) {
        CWaveSourceOgg source;
        ASSERT_TRUE(source.Open(WriteFile("chain.ogg", c.bytes))) << c.name;
        ASSERT_NE(source.GetFormat(), nullptr);
        EXPECT_EQ(source.GetFormat()->nSamplesPerSec, c.rate) << c.name;
        EXPECT_EQ(source.GetFormat()->nChannels, c.channels) << c.name;
        // For the two stereo links this is 264600 * 1000 / 176400 = 1500 ms. Links behind a change
        // of format add nothing to the length.
        const int length = static_cast<int>(c.soundBytes * 1000 / source.GetFormat()->nAvgBytesPerSec);
        EXPECT_EQ(source.GetLength(), length) << c.name;
        EXPECT_DOUBLE_EQ(source.GetLengthSeconds(), length / 1000.0) << c.name;
        bool ended = false;
        const auto all = ReadAll(source, ended);
        EXPECT_EQ(all.size(), c.soundBytes) << c.name;
        EXPECT_TRUE(ended) << c.name;
        std::uint8_t more[64];
        // The Ogg source stays at its end here, whereas the RIFF source starts over on the read
        // after one that reported it.
        EXPECT_EQ(source.Read(more, sizeof(more), false, &ended), 0u) << c.name << ": nothing after the end";
        EXPECT_TRUE(ended);
        // A looping read goes back to the first link at the change.
        ASSERT_TRUE(source.SetPosition(0));
        // With the source back at the start, the wrap falls at offset soundBytes, and the 4000
        // bytes behind it must equal the beginning of the sound.
        std::vector<std::uint8_t> looped(c.soundBytes + 4000);
        ASSERT_EQ(source.Read(looped.data(), static_cast<DWORD>(looped.size()), true, &ended), looped.size()) << c.name;
        EXPECT_FALSE(ended);
        EXPECT_TRUE(std::equal(looped.begin() + c.soundBytes, looped.end(), all.begin())) << c.name;
    }
}

TEST(WaveSourceOgg, DamagedCodebooksAreRefusedOrEndTheSoundWithoutACrash)
{
    const auto bytes = ReadFile(WriteOgg("books.ogg", 44100, 1, 44100, Sine(440, 44100)));
    int refused = 0;
    // Damage may have two outcomes: Open refuses the file and leaves no format, or the file opens
    // and a plain read comes to an end.
    for (const auto& damaged : DamagedSetups(bytes)) {
        const std::string name = WriteFile("damaged.ogg", damaged);
        CWaveSourceOgg source;
        if (!source.Open(name)) {
            ++refused;
            EXPECT_EQ(source.GetFormat(), nullptr);
            continue;
        }
        bool ended = false;
        const auto all = ReadAll(source, ended);
        EXPECT_TRUE(ended);
        // One second of mono 16-bit sound is 88200 bytes; damage may shorten the sound but not
        // lengthen it.
        EXPECT_LE(all.size(), 88200u);
        std::vector<std::uint8_t> looped(4096);
        // How much this read delivers depends on the damage, so its result is not checked; it only
        // has to return.
        source.Read(looped.data(), 4096, true, &ended);
    }
    EXPECT_GE(refused, 1) << "no damage reached the decoder's set-up";
}

TEST(WaveSourceOgg, ALinkThatCannotBeDecodedEndsTheSoundThere)
{
    const auto first = ReadFile(WriteOgg("good.ogg", 44100, 1, 44100, Sine(440, 44100), 21));
    const auto second = ReadFile(WriteOgg("bad.ogg", 44100, 1, 44100, Sine(880, 44100), 22));
    int endedAtTheLink = 0;
    for (const auto& damaged : DamagedSetups(second)) {
        CWaveSourceOgg source;
        // A refused chain tells nothing about the break between the links, so it is passed over.
        // The count at the end makes sure that not every variant went this way.
        if (!source.Open(WriteFile("broken.ogg", Joined(first, damaged)))) continue;  // vorbisfile refused the chain
        bool ended = false;
        const auto all = ReadAll(source, ended);
        EXPECT_TRUE(ended);
        // The second link either decodes (the damage left valid codebooks) or ends the sound.
        EXPECT_TRUE(all.size() == 88200u || all.size() == 176400u) << all.size();
        // Both links were decoded here, so there is no early end to look at.
        if (all.size() != 88200u) continue;
        ++endedAtTheLink;
        std::uint8_t more[64];
        EXPECT_EQ(source.Read(more, sizeof(more), false, &ended), 0u);
        EXPECT_TRUE(ended);
        // Looping goes on from the start of the first link.
        ASSERT_TRUE(source.SetPosition(0));
        // Three times the first link. The two comparisons below find it again at 0 and at 88200,
        // so the broken link adds no bytes between the passes.
        std::vector<std::uint8_t> looped(3 * 88200);
        ASSERT_EQ(source.Read(looped.data(), static_cast<DWORD>(looped.size()), true, &ended), looped.size());
        EXPECT_FALSE(ended);
        EXPECT_TRUE(std::equal(looped.begin(), looped.begin() + 88200, all.begin()));
        EXPECT_TRUE(std::equal(looped.begin() + 88200, looped.begin() + 2 * 88200, all.begin()));
    }
    EXPECT_GE(endedAtTheLink, 1) << "no damage broke the second link";
}

}  // namespace
