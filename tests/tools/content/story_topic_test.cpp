// The demo story's topic as the maker writes it: a voice for every voiced line of the scripts,
// each speaker with a pitch of its own (the game tells the speakers apart by the file names, the
// player by the voices); the effects as RIFF wave files of 16-bit PCM; the ending's music long
// enough to carry the credits; the new pictures at the screen's size with thumbnails that look
// like them.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/content/bmp_file.h"

using namespace content;

namespace {

// Runs the content maker's "story" command once for the suite and checks the files it leaves in a
// folder of its own. The voice test takes the expected file names from the scenario scripts,
// decodes each file to one channel, estimates a pitch for each loud window and compares the
// speakers by their medians. The other tests read the wave headers at fixed offsets, the music
// through libvorbisfile, and the pictures by average colour. The tests only read the shared
// folder, so their order does not matter once the suite's set-up has filled it.
class StoryTopic : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running at the same time apart; removing the folder
        // first clears what an earlier process with the same id may have left, so a stale file
        // cannot stand in for one the maker failed to write.
        s_Dir = std::filesystem::temp_directory_path() / ("zt_content_story_" + std::to_string(getpid()));
        std::filesystem::remove_all(s_Dir);
        const std::string command = std::string(ZT_MAKE_CONTENT) + " story " + s_Dir.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_Dir); }

    static std::filesystem::path s_Dir;
};

std::filesystem::path StoryTopic::s_Dir;

// The game's name of a file as a path below the output ("voice\aoi_001.ogg").
std::filesystem::path HostOf(const std::string& gameName)
{
    std::string name = gameName;
    // On a POSIX host a backslash is an ordinary character of a file name, so without the swap the
    // whole name would be looked up as one file in the output's top folder.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The voices the story's scenario scripts name (their source text), by speaker prefix.
std::map<std::string, std::set<std::string>> VoicesOfTheScripts()
{
    std::map<std::string, std::set<std::string>> voices;
    // The script source escapes the separator, so the pattern asks for two backslashes, as in
    // s2="voice\\aoi_001.ogg". Group 1 is the whole name and group 2 the three-letter speaker
    // prefix.
    const std::regex voice(R"re(s2="(voice\\\\([a-z]{3})_[0-9]{3}\.ogg)")re");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZT_STORY_SOURCE) / "scr")) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(text.begin(), text.end(), voice), end; m != end; ++m) {
            std::string name = (*m)[1];
            // Collapses the doubled backslash of the source into the single one of the game's
            // name; unique only moves the kept characters forward, so erase has to drop the tail.
            name.erase(std::unique(name.begin(), name.end(), [](char a, char b) { return a == '\\' && b == '\\'; }),
                       name.end());
            voices[(*m)[2]].insert(name);
        }
    }
    return voices;
}

// Adds the first two channels without halving, so equal stereo channels come out twice as loud as
// mono. One value is appended for each frame, which lets callers compare samples.size() with the
// rate to get seconds. False means the file could not be opened.
bool DecodeMono(const std::filesystem::path& path, std::vector<float>& samples, long& rate)
{
    OggVorbis_File file;
    if (ov_fopen(path.string().c_str(), &file) != 0) return false;
    rate = ov_info(&file, -1)->rate;
    const int channels = ov_info(&file, -1)->channels;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) samples.push_back(pcm[0][i] + (channels > 1 ? pcm[1][i] : 0.0f));
    }
    ov_clear(&file);
    return true;
}

// The pitch of the loud stretches of a voice: for each window, the shortest period (100 to 550 Hz)
// whose autocorrelation comes near the best one.
std::vector<double> Pitches(const std::vector<float>& s, long rate)
{
    std::vector<double> pitches;
    const size_t window = 2048;
    // Windows overlap by half. The 600 spare samples leave room for the longest lag, rate / 100,
    // which is 441 at 44100 Hz, so the shifted window stays inside s. A recording too short for
    // one window gives no pitch.
    for (size_t at = 0; at + window + 600 < s.size(); at += window / 2) {
        double energy = 0;
        for (size_t i = 0; i < window; ++i) energy += s[at + i] * s[at + i];
        // Skips windows whose RMS is under 0.1, where noise would decide the pitch; this also
        // keeps the division by energy below away from zero.
        if (std::sqrt(energy / window) < 0.1) continue;
        // Lags are periods in samples, so the highest pitch gives the shortest lag: at 44100 Hz
        // they run from 80 to 441.
        const int lo = static_cast<int>(rate / 550), hi = static_cast<int>(rate / 100);
        std::vector<double> r(static_cast<size_t>(hi) + 1, 0);
        double best = 0;
        for (int lag = lo; lag <= hi; ++lag) {
            double sum = 0;
            for (size_t i = 0; i < window; ++i) sum += s[at + i] * s[at + i + static_cast<size_t>(lag)];
            r[static_cast<size_t>(lag)] = sum / energy;
            best = std::max(best, r[static_cast<size_t>(lag)]);
        }
        for (int lag = lo; lag <= hi; ++lag) {
            // A periodic sound matches itself just as well after two or three periods, so the best
            // lag alone could give half or a third of the pitch. At 44100 Hz a 300 Hz voice
            // matches at 147, 294 and 441; the first lag within 90% of the best lies near 147. It
            // comes slightly before the peak, so the estimate leans a little high.
            if (r[static_cast<size_t>(lag)] >= 0.9 * best) {
                pitches.push_back(static_cast<double>(rate) / lag);
                break;
            }
        }
    }
    return pitches;
}

// Takes a copy because it sorts. An even count gives the upper middle value (1, 2, 3, 4 gives 3),
// and an empty list gives 0, which falls below every range in the voice test.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

TEST_F(StoryTopic, EveryVoicedLineHasItsVoiceAndEachSpeakerAPitchOfItsOwn)
{
    const auto voices = VoicesOfTheScripts();
    // Also keeps the test from passing on nothing: if no script line matched the pattern, the loop
    // below would have no file to check.
    ASSERT_EQ(voices.size(), 4u) << "the four speakers";
    std::map<std::string, double> pitch;
    for (const auto& [speaker, files] : voices) {
        std::vector<double> all;
        for (const std::string& file : files) {
            std::vector<float> samples;
            long rate = 0;
            ASSERT_TRUE(DecodeMono(s_Dir / HostOf(file), samples, rate)) << file;
            EXPECT_GT(samples.size(), static_cast<size_t>(rate) / 2) << file << " lasts half a second at least";
            EXPECT_LT(samples.size(), static_cast<size_t>(rate) * 4) << file << " is a line, not a speech";
            const std::vector<double> p = Pitches(samples, rate);
            EXPECT_FALSE(p.empty()) << file << " is not silent";
            all.insert(all.end(), p.begin(), p.end());
        }
        // The median runs over the windows of all the speaker's files together, so a few windows
        // with a wrong octave hardly move it.
        pitch[speaker] = Median(all);
    }
    // Low to high: Kei, Rin, Mio, Aoi, each in a range of its own and clearly apart from the next.
    struct Range {
        const char* speaker;
        double low, high;
    };
    // Neighbouring ranges overlap (200 to 240 belongs to both rin and mio), so the ranges alone do
    // not keep the speakers apart. The 12% step below does: with rin at 220, mio must lie above
    // 246.4.
    const Range order[4] = {{"kei", 95, 160}, {"rin", 160, 240}, {"mio", 200, 300}, {"aoi", 260, 420}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(pitch[order[i].speaker], order[i].low) << order[i].speaker;
        EXPECT_LE(pitch[order[i].speaker], order[i].high) << order[i].speaker;
        if (i + 1 < 4) {
            EXPECT_GT(pitch[order[i + 1].speaker], pitch[order[i].speaker] * 1.12)
                << order[i + 1].speaker << " over " << order[i].speaker;
        }
    }
}

TEST_F(StoryTopic, EffectsAreRiffWavesOfPcmAndTheEndingMusicCarriesTheCredits)
{
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Case c : {Case{"se/step.wav", 0.2, 0.8}, Case{"se/firework.wav", 1.0, 3.0}}) {
        std::ifstream in(s_Dir / c.name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Must be fatal: the reads at fixed offsets need a whole 44-byte header, and bytes.size()
        // - 44 would wrap round on a shorter file.
        ASSERT_GE(bytes.size(), 44u) << c.name;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << c.name;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << c.name;
        auto u16 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
        EXPECT_EQ(u16(20), 1) << c.name << ": PCM";
        EXPECT_EQ(u16(34), 16) << c.name << ": 16 bits";
        const int channels = u16(22);
        const double rate = u16(24) | u16(26) << 16;
        // Takes everything after the header as samples of two bytes: 44100 such bytes at 44100 Hz
        // mono make 0.5 seconds.
        const double seconds = static_cast<double>(bytes.size() - 44) / (rate * channels * 2);
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        int loudest = 0;
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(u16(i)))));
        // 16000 is about half of the 16-bit full scale. The cast to int16_t above restores the
        // sign, and widening to int before abs lets -32768 count as 32768.
        EXPECT_GT(loudest, 16000) << c.name << " is not silent";
    }
    OggVorbis_File music;
    ASSERT_EQ(ov_fopen((s_Dir / "bgm/m13.ogg").string().c_str(), &music), 0);
    EXPECT_GE(ov_time_total(&music, -1), 20.0) << "a loop of its own length under the credits";
    EXPECT_EQ(ov_info(&music, -1)->channels, 2);
    ov_clear(&music);
}

TEST_F(StoryTopic, NewPicturesFillTheScreenAndTheirThumbnailsLookLikeThem)
{
    for (const char* name : {"bg/bg_005.bmp", "ev/ev_002.bmp"}) {
        CCanvas picture, small;
        ASSERT_TRUE(ReadBmp((s_Dir / name).string(), picture, nullptr, nullptr)) << name;
        ASSERT_TRUE(ReadBmp((s_Dir / "obj/small" / name).string(), small, nullptr, nullptr)) << name;
        EXPECT_EQ(picture.Width(), 800);
        EXPECT_EQ(picture.Height(), 600);
        // A picture that covers the whole screen must come without an .alp file beside it, here
        // bg/bg_005.alp or ev/ev_002.alp.
        EXPECT_FALSE(std::filesystem::exists(s_Dir / std::filesystem::path(name).replace_extension(".alp")))
            << name << " covers the screen";
        EXPECT_EQ(small.Width(), 145) << "the save screen's thumbnail size";
        EXPECT_EQ(small.Height(), 109);
        // Each quarter of the thumbnail has about the colour of that quarter of the picture.
        for (int q = 0; q < 4; ++q) {
            const int bx = q % 2, by = q / 2;
            double big[3] = {0, 0, 0}, little[3] = {0, 0, 0};
            for (int y = by * 300; y < by * 300 + 300; ++y)
                for (int x = bx * 400; x < bx * 400 + 400; ++x) {
                    const DWORD p = picture.Pixel(x, y);
                    big[0] += Red(p), big[1] += Green(p), big[2] += Blue(p);
                }
            // Half of 145 x 109 rounded down, so the thumbnail's last column and last row belong
            // to no quarter.
            const int w = 72, h = 54;
            for (int y = by * h; y < by * h + h; ++y)
                for (int x = bx * w; x < bx * w + w; ++x) {
                    const DWORD p = small.Pixel(x, y);
                    little[0] += Red(p), little[1] += Green(p), little[2] += Blue(p);
                }
            // Compares mean channel values, which differ in pixel count but not in scale, and
            // allows 8 of 255 levels for the resampling. Going by quarters also catches a mirrored
            // thumbnail, which an average over the whole picture would miss.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(big[c] / (400 * 300), little[c] / (w * h), 8) << name << " quarter " << q;
        }
    }
}
