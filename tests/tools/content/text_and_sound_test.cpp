// Labels through the text layer and sounds through libvorbisenc: text leaves soft ink, sounds
// decode to their length and are not silent, and the output keeps names inside its folder.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/content/output.h"
#include "tools/content/synth.h"
#include "tools/content/text.h"

using namespace content;

namespace {

// Checks the maker's labels, synthesised sounds, sound encoders and output folder by their
// results: pixels, samples decoded again, header bytes and host paths. The tests that write files
// put them into one scratch folder per process and remove it when they finish. ScratchDir creates
// the folder again on each call, so it works after another test has removed it, but tests of one
// process must not use it at the same time.
std::filesystem::path ScratchDir()
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zt_content_text_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct CDecoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
};

bool Decode(const std::string& path, CDecoded& out)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    // Copied out at once, because info points into the decoder's state, which ov_clear releases.
    out.rate = info->rate;
    out.channels = info->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n <= 0) break;
        // libvorbisfile hands out one array per channel; going through the channels inside the
        // frame loop stores them interleaved, left 0, right 0, left 1, right 1.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return true;
}

}  // namespace

TEST(ContentText, ChineseAndLatinLabelsLeaveSoftInk)
{
    for (const char* label : {"开始游戏", "START", "结束游戏吗？"}) {
        CTextSpec spec;
        spec.size = 24;
        spec.color = 0xFFE080;
        const CCanvas text = RenderText(label, spec);
        ASSERT_GT(text.Width(), 0) << label;
        ASSERT_TRUE(text.HasAlpha());
        int opaque = 0, soft = 0;
        // Counts full and partial coverage apart; fully transparent pixels count for neither. A
        // label drawn without smoothing would have ink but no soft pixels.
        for (BYTE a : text.AlphaPlane()) opaque += a == 255, soft += a > 0 && a < 255;
        EXPECT_GT(opaque, 20) << label;
        EXPECT_GT(soft, 20) << label << ": supersampled edges";
    }
    CTextSpec spec;
    const int plain = RenderText("赞托莉", spec).Width();
    spec.spacing = 10;
    EXPECT_EQ(RenderText("赞托莉", spec).Width(), plain + 20) << "two gaps between three characters";
    // Spacing goes back to 0 so that the next width shows the outline alone: 2 pixels on the left
    // and 2 on the right of the whole label, 4 in all and not 4 for each character.
    spec.spacing = 0;
    spec.outline = 2;
    EXPECT_EQ(RenderText("赞托莉", spec).Width(), plain + 4);
}

TEST(ContentText, OutlineAndFillKeepTheirColours)
{
    CTextSpec spec;
    spec.size = 40;
    spec.color = 0xFF0000;
    spec.outline = 2;
    spec.outlineColor = 0x0000FF;
    const CCanvas text = RenderText("I", spec);
    bool red = false, blue = false;
    for (int y = 0; y < text.Height(); ++y)
        for (int x = 0; x < text.Width(); ++x) {
            // Only opaque pixels are looked at, as the soft edges need not hold a pure colour. One
            // exact match of each colour is enough.
            if (text.Alpha(x, y) < 255) continue;
            red = red || text.Pixel(x, y) == 0xFF0000u;
            blue = blue || text.Pixel(x, y) == 0x0000FFu;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    // Empty text gives an image of width 0, even though the outline set above would widen any
    // other label.
    EXPECT_EQ(RenderText("", spec).Width(), 0);
}

TEST(ContentSound, TonesFollowTheirEnvelopeAndEncodeToOggOfTheirLength)
{
    CPcm pcm(44100, 2, 0.5);
    CTone tone;
    tone.start = 0.1;
    tone.length = 0.3;
    tone.frequency = 880;
    tone.envelope = {0.01, 0.05, 0.5, 0.1};
    pcm.AddTone(tone);
    EXPECT_EQ(pcm.Rms(0, 0.099), 0.0) << "silent before the tone starts";
    EXPECT_GT(pcm.Rms(0.12, 0.3), 0.1);
    // The tone spans 0.1 + 0.3 = 0.4 seconds, so its fade has to end inside the length. A tail
    // added after it would still sound at 0.41.
    EXPECT_EQ(pcm.Rms(0.41, 0.5), 0.0) << "silent after the release";
    pcm.Normalize(0.8);
    EXPECT_NEAR(pcm.Peak(), 0.8, 1e-6);

    const std::string path = (ScratchDir() / "tone.ogg").string();
    ASSERT_TRUE(EncodeOgg(pcm, path));
    CDecoded decoded;
    ASSERT_TRUE(Decode(path, decoded));
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    // Both sides count every channel: half a second of stereo at 44100 Hz is 22050 frames or 44100
    // values. The encoder has to mark the true end of the stream, or the padding of the last block
    // would be decoded too.
    EXPECT_EQ(decoded.samples.size(), pcm.Samples().size());
    double loud = 0, early = 0;
    for (size_t i = 0; i < decoded.samples.size(); ++i) {
        // The integer division turns an interleaved index into its frame, so both channels get the
        // same time: index 8820 is frame 4410, at 0.1 seconds.
        const double t = static_cast<double>(i / 2) / 44100;
        if (t > 0.15 && t < 0.3) loud = std::max(loud, static_cast<double>(std::abs(decoded.samples[i])));
        if (t < 0.08) early = std::max(early, static_cast<double>(std::abs(decoded.samples[i])));
    }
    EXPECT_GT(loud, 0.3);
    // Vorbis is lossy and can smear a sound to just before its start, so the quiet stretch ends
    // 0.02 seconds ahead of the tone and may hold a little noise instead of exact zeros.
    EXPECT_LT(early, 0.02);
    std::filesystem::remove_all(ScratchDir());
}

// The effects are RIFF wave files: a header the game's wave reader walks by chunk sizes, then the
// samples as 16-bit little-endian PCM in the sound's own rate and channel count.
TEST(ContentSound, WaveFilesHoldTheirFormatAndTheSamplesAsPcm)
{
    struct Case {
        int rate, channels;
    };
    // The two cases differ in rate and in channel count, so a header with either value fixed fails
    // one of them. Their bytes a second are equal (44100 x 1 x 2 and 22050 x 2 x 2 are both
    // 88200); block align, 2 against 4, tells them apart.
    for (const Case c : {Case{44100, 1}, Case{22050, 2}}) {
        CPcm pcm(c.rate, c.channels, 0.25);
        CTone tone;
        tone.length = 0.2;
        tone.frequency = 440;
        tone.pan = 0.5;
        pcm.AddTone(tone);
        const std::string path = (ScratchDir() / "tone.wav").string();
        ASSERT_TRUE(EncodeWave(pcm, path));
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto u32 = [&](size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                              static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                              static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                              static_cast<unsigned char>(bytes[at + 3]) << 24);
        };
        auto u16 = [&](size_t at) { return u32(at) & 0xFFFF; };
        const std::vector<std::int16_t> expected = pcm.ToInt16();
        // The header takes 44 bytes and each value two: 0.25 seconds of mono at 44100 Hz is 11025
        // values, so 22094 bytes. It is fatal because the fixed offsets below rely on it.
        ASSERT_EQ(bytes.size(), 44 + expected.size() * 2);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(u32(4), bytes.size() - 8) << "the RIFF chunk spans the rest of the file";
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(u16(20), 1u) << "PCM";
        EXPECT_EQ(u16(22), static_cast<std::uint32_t>(c.channels));
        EXPECT_EQ(u32(24), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(u32(28), static_cast<std::uint32_t>(c.rate * c.channels * 2)) << "bytes a second";
        EXPECT_EQ(u16(32), static_cast<std::uint32_t>(c.channels * 2)) << "block align";
        EXPECT_EQ(u16(34), 16u);
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(u32(40), expected.size() * 2);
        bool same = true;
        // Stops at the first difference and reports once, where a check for each sample could
        // print thousands of failures.
        for (size_t i = 0; i < expected.size() && same; ++i)
            same = static_cast<std::int16_t>(u16(44 + i * 2)) == expected[i];
        EXPECT_TRUE(same) << "the samples follow as they are";
    }
    // The encoder must report a folder that does not exist instead of creating it.
    EXPECT_FALSE(EncodeWave(CPcm(44100, 1, 0.1), (ScratchDir() / "missing" / "x.wav").string()));
    std::filesystem::remove_all(ScratchDir());
}

TEST(ContentOutput, NamesStayInsideTheOutputAndFoldersRedirect)
{
    const std::filesystem::path root = ScratchDir() / "out";
    CContentOutput out(root.string());
    out.Redirect("cfg", (ScratchDir() / "staged").string());
    // HostPath answers a refused name with an empty string. The names climb out directly, climb
    // out after entering a folder, start at a root with either slash, name a drive, or are empty.
    for (const char* bad : {"..\\x.bmp", "obj\\..\\..\\x.bmp", "\\abs.bmp", "/abs.bmp", "c:\\x.bmp", ""})
        EXPECT_TRUE(out.HostPath(bad).empty()) << bad;
    EXPECT_EQ(out.HostPath("obj\\a.bmp"), (root / "obj" / "a.bmp").string());
    // The redirected folder is matched without regard to case, and only the rest of the name is
    // kept below its new place.
    EXPECT_EQ(out.HostPath("CFG\\list.txt"), (ScratchDir() / "staged" / "list.txt").string());
    EXPECT_EQ(out.HostPath("cfg.pak"), (root / "cfg.pak").string()) << "a file is not its folder";

    ASSERT_TRUE(out.SaveText("cfg\\readme.txt", "设定 A"));
    std::ifstream in(ScratchDir() / "staged" / "readme.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The literal is UTF-8, where the text takes eight bytes; in the code page each of the two
    // characters takes two, which makes six with the space and the A.
    EXPECT_EQ(bytes, "\xC9\xE8\xB6\xA8 A") << "written in the game's code page";
    EXPECT_FALSE(out.SaveBytes("..\\escape.txt", "x"));
    EXPECT_TRUE(out.Failed());
    // The refused write sets the failure state but is not listed, so only the readme counts as
    // written.
    EXPECT_EQ(out.Written().size(), 1u);
    std::filesystem::remove_all(ScratchDir());
}
