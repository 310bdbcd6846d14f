// The shell's demo topics as the maker writes them: every picture the boot, title, menu and dialog
// screens load, at its size, with a soft alpha plane, a colour key or a grey ramp as its screen
// uses it; the system sounds short, enveloped and not silent; the opening movie an AVI with
// pictures and sound; the optional packs only when asked for. And the probe the end-to-end tests
// check pictures with.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "tools/content/bmp_file.h"

using namespace content;

namespace {

// What a picture carries besides its colours, which selects the checks in the first test. Soft
// needs an .alp file beside the picture, Key marks its clear pixels with 0x00FF00, Grey is an
// 8-bit ramp, and None is a plain picture with neither plane nor key.
enum class Plane { Soft, Key, None, Grey };

struct CPictureCase {
    const char* name;
    int width, height;
    Plane plane;
};

// The sizes follow how a picture is cut up: 2400 by 600 is three frames of 800 side by side, a
// height of 200 is five button cells of 40, and 160 is five cells of 32. A change of size in the
// maker has to be repeated here.
const CPictureCase kPictures[] = {
    {"obj/a_000_000.bmp", 800, 600, Plane::None},  {"obj/b_000_000.bmp", 800, 600, Plane::None},
    {"obj/c_000_000.bmp", 2400, 600, Plane::None}, {"obj/c_001_000.bmp", 176, 128, Plane::Soft},
    {"obj/c_003_000.bmp", 176, 128, Plane::Soft},  {"obj/c_003_001.bmp", 176, 128, Plane::Soft},
    {"obj/c_001_001.bmp", 800, 32, Plane::Soft},   {"obj/c_003_002.bmp", 800, 32, Plane::Soft},
    {"obj/c_003_003.bmp", 800, 32, Plane::Soft},   {"obj/c_001_002.bmp", 256, 32, Plane::Soft},
    {"obj/c_002_000.bmp", 142, 200, Plane::Soft},  {"obj/c_002_001.bmp", 248, 200, Plane::Soft},
    {"obj/c_002_002.bmp", 140, 200, Plane::Soft},  {"obj/c_002_003.bmp", 142, 200, Plane::Soft},
    {"obj/c_002_004.bmp", 104, 200, Plane::Soft},  {"obj/c_002_005.bmp", 132, 200, Plane::Soft},
    {"obj/c_002_006.bmp", 138, 200, Plane::Soft},  {"obj/c_002_007.bmp", 142, 200, Plane::Soft},
    {"obj/c_002_008.bmp", 140, 200, Plane::Soft},  {"obj/c_002_009.bmp", 166, 200, Plane::Soft},
    {"obj/c_003_004.bmp", 192, 200, Plane::Soft},  {"obj/d_007_000.bmp", 304, 112, Plane::Soft},
    {"obj/d_007_002.bmp", 304, 112, Plane::Soft},  {"obj/d_007_004.bmp", 304, 112, Plane::Soft},
    {"obj/d_007_001.bmp", 304, 112, Plane::Grey},  {"obj/d_009_000.bmp", 64, 160, Plane::Key},
    {"obj/d_009_001.bmp", 64, 160, Plane::Key},    {"effect/effect03.bmp", 800, 600, Plane::Grey},
};

class ShellTopic : public ::testing::Test {
protected:
    // Runs the maker once for all tests of the suite, with both topics written into the same
    // folder. Leftovers are removed first, because a stale file could hide one the maker no longer
    // writes. The tests share the result and must leave the made files as they are; they add files
    // of their own beside them.
    static void SetUpTestSuite()
    {
        s_Dir = std::filesystem::temp_directory_path() / ("zt_content_shell_" + std::to_string(getpid()));
        std::filesystem::remove_all(s_Dir);
        for (const char* topic : {"shell", "opening-movie"}) {
            const std::string command = std::string(ZT_MAKE_CONTENT) + " " + topic + " " + s_Dir.string();
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_Dir); }

    // Gives the probe's exit code, or -1 when it did not end by itself, so a crash cannot pass for
    // one of the expected codes. The tests below expect 0 when the asked condition holds, 1 when
    // it does not and 2 for a request that cannot be carried out.
    static int Probe(const std::string& arguments)
    {
        const std::string command = std::string(ZT_PROBE) + " " + arguments + " > /dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Static because the suite-wide set-up fills it before any test object exists.
    static std::filesystem::path s_Dir;
};

std::filesystem::path ShellTopic::s_Dir;

// Mean brightness over all three channels of a rectangle, from 0 to 255. The rectangle must lie
// within the picture and must not be empty, as its area is the divisor.
double MeanChannel(const CCanvas& c, int x0, int y0, int w, int h)
{
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) sum += Red(c.Pixel(x, y)) + Green(c.Pixel(x, y)) + Blue(c.Pixel(x, y));
    return sum / (3.0 * w * h);
}

}  // namespace

TEST_F(ShellTopic, EveryPictureHasItsSizeAndPlane)
{
    for (const CPictureCase& p : kPictures) {
        CCanvas picture;
        CBmpInfo info;
        std::string error;
        ASSERT_TRUE(ReadBmp((s_Dir / p.name).string(), picture, &info, &error)) << error;
        EXPECT_EQ(info.width, p.width) << p.name;
        EXPECT_EQ(info.height, p.height) << p.name;
        // The plane's file has the picture's name with another extension, obj/c_001_000.alp for
        // example. The comparison works both ways: a picture of another kind must not have such a
        // file.
        const bool hasAlp = std::filesystem::exists(s_Dir / std::filesystem::path(p.name).replace_extension(".alp"));
        EXPECT_EQ(hasAlp, p.plane == Plane::Soft) << p.name;
        if (p.plane == Plane::Soft) {
            int opaque = 0, soft = 0, clear = 0;
            // Sorts each alpha value into one of three groups. All three must occur, so a plane
            // that is fully opaque, fully clear or without graded edges fails.
            for (BYTE a : picture.AlphaPlane()) opaque += a == 255, soft += a > 0 && a < 255, clear += a == 0;
            EXPECT_GT(opaque, 0) << p.name;
            EXPECT_GT(soft, 0) << p.name << ": soft edges, not only 0 and 255";
            EXPECT_GT(clear, 0) << p.name;
        }
        if (p.plane == Plane::Grey) {
            EXPECT_EQ(info.bitCount, 8) << p.name;
            std::set<int> levels;
            // One channel is enough, because the pixels of a grey picture have equal channels.
            for (DWORD c : picture.Pixels()) levels.insert(Blue(c));
            EXPECT_GT(levels.size(), 200u) << p.name << ": a ramp, not a few steps";
        }
        if (p.plane == Plane::Key) {
            int key = 0;
            for (DWORD c : picture.Pixels()) key += c == 0x00FF00u;
            EXPECT_GT(key, 0) << p.name << ": the corners are the colour key";
            // The key may cover less than a quarter of the picture: below 2560 of the 10240 pixels
            // for 64 by 160. More would mean that the key has eaten into the button's face.
            EXPECT_LT(key, p.width * p.height / 4) << p.name;
        }
        if (p.plane != Plane::Grey) {
            // Not a flat fill: the pictures have gradients, shapes and text.
            std::set<DWORD> colours(picture.Pixels().begin(), picture.Pixels().end());
            EXPECT_GT(colours.size(), 50u) << p.name;
        }
    }
}

TEST_F(ShellTopic, TheBackdropsThreeFramesDifferAndButtonCellsDiffer)
{
    CCanvas backdrop;
    ASSERT_TRUE(ReadBmp((s_Dir / "obj/c_000_000.bmp").string(), backdrop, nullptr, nullptr));
    // One sample from the upper half of each 800-pixel frame. All three pairs are compared, so the
    // first and the last frame may not look alike either.
    const double frames[] = {MeanChannel(backdrop, 0, 0, 800, 300), MeanChannel(backdrop, 800, 0, 800, 300),
                             MeanChannel(backdrop, 1600, 0, 800, 300)};
    EXPECT_GT(std::abs(frames[0] - frames[1]), 10);
    EXPECT_GT(std::abs(frames[1] - frames[2]), 10);
    EXPECT_GT(std::abs(frames[0] - frames[2]), 10);

    for (const char* name : {"obj/c_002_000.bmp", "obj/c_002_009.bmp", "obj/d_009_000.bmp"}) {
        CCanvas button;
        ASSERT_TRUE(ReadBmp((s_Dir / name).string(), button, nullptr, nullptr));
        // The cell height comes from the picture, 40 for the first two names and 32 for the third.
        // The sum is divided by three channels and the cell's area, so the limit of 12 means the
        // same for each size.
        const int cell = button.Height() / 5;
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b) {
                double sum = 0;
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < button.Width(); ++x) {
                        const DWORD p = button.Pixel(x, a * cell + y), q = button.Pixel(x, b * cell + y);
                        sum += std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q));
                    }
                EXPECT_GT(sum / (3.0 * cell * button.Width()), 12.0) << name << ": cells " << a << " and " << b;
            }
    }
}

TEST_F(ShellTopic, SystemSoundsAreShortEnvelopedTones)
{
    const struct {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {{"se/se_233.ogg", 0.05, 0.3}, {"se/se_234.ogg", 0.1, 0.4}, {"se/se_236.ogg", 0.3, 1.2}};
    for (const auto& c : cases) {
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen((s_Dir / c.name).string().c_str(), &file), 0) << c.name;
        const double seconds = ov_time_total(&file, -1);
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        double peak = 0, tail = 0;
        // The -1 asks for the whole file, not one logical stream. The total has to be known before
        // decoding, as it decides where the tail begins.
        const long total = static_cast<long>(ov_pcm_total(&file, -1));
        long at = 0;
        int section = 0;
        for (;;) {
            float** pcm = nullptr;
            // Returns the samples per channel it decoded, at most 4096 here and often fewer, so
            // the loop has to go on until 0 at the end of the file. A negative error code ends it
            // as well.
            const long n = ov_read_float(&file, &pcm, 4096, &section);
            if (n <= 0) break;
            for (long i = 0; i < n; ++i, ++at) {
                // Looks at the first channel alone, which exists in mono and stereo files alike.
                const double v = std::abs(pcm[0][i]);
                peak = std::max(peak, v);
                // The tail is the last twentieth: of 8000 samples those after index 7600. Its
                // loudest sample, not its mean, is compared with a quarter of the peak, so a
                // single late click is enough to fail.
                if (at > total - total / 20) tail = std::max(tail, v);
            }
        }
        // Frees the decoder and closes the file, before the checks that use the collected numbers.
        ov_clear(&file);
        EXPECT_GT(peak, 0.3) << c.name << ": not silence";
        EXPECT_LT(tail, peak / 4) << c.name << ": the envelope has died away at the end";
    }
}

TEST_F(ShellTopic, TheOpeningMovieIsAnAviWithPicturesAndSound)
{
    // The movie is named .dat, so its kind has to be read from its bytes.
    std::ifstream in(s_Dir / "mv.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 10000u);
    // A RIFF file opens with four letters, then a size of four bytes, then the form type, which is
    // why the second check starts at byte 8. Each stream header names its type, vids for pictures
    // and auds for sound.
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "AVI ");
    EXPECT_NE(bytes.find("vids"), std::string::npos);
    EXPECT_NE(bytes.find("auds"), std::string::npos);
}

TEST_F(ShellTopic, OptionalPacksComeOnlyWhenAskedFor)
{
    // The suite's set-up asked for two topics only, so the folder pt must be absent. The pack made
    // next goes into a separate folder and does not disturb this check, whatever the order of the
    // tests.
    EXPECT_FALSE(std::filesystem::exists(s_Dir / "pt"));
    const std::filesystem::path packs = s_Dir / "packs";
    ASSERT_EQ(std::system((std::string(ZT_MAKE_CONTENT) + " anime-part " + packs.string()).c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(packs / "pt" / "anm_part"));
    EXPECT_FALSE(std::filesystem::exists(packs / "pt" / "anm_full"));
    // An unknown topic must end in a failure code, so that a misspelt name in a build does not
    // pass unnoticed.
    EXPECT_NE(std::system((std::string(ZT_MAKE_CONTENT) + " no-such-topic " + packs.string() + " 2>/dev/null").c_str()), 0);
}

TEST_F(ShellTopic, TheProbeFindsAPictureWhereItIsDrawn)
{
    // A "shot": the logo's opaque pixels over the backdrop at the logo's place.
    CCanvas shot, logo;
    ASSERT_TRUE(ReadBmp((s_Dir / "obj/c_000_000.bmp").string(), shot, nullptr, nullptr));
    // The backdrop file is 2400 pixels wide; the crop keeps its first frame, the size of a game
    // screen.
    shot = shot.Crop(0, 0, 800, 600);
    ASSERT_TRUE(ReadBmp((s_Dir / "obj/c_001_000.bmp").string(), logo, nullptr, nullptr));
    shot.Draw(logo, 312, 24);
    const std::string path = (s_Dir / "shot.bmp").string();
    ASSERT_TRUE(shot.SaveBmp(path));
    const std::string logoPath = (s_Dir / "obj/c_001_000.bmp").string();
    EXPECT_EQ(Probe("match " + path + " 312 24 " + logoPath), 0);
    EXPECT_EQ(Probe("match " + path + " 300 24 " + logoPath), 1) << "not at another place";
    // The other logo has the same size, 176 by 128, so only its content can make the match fail.
    EXPECT_EQ(Probe("match " + path + " 312 24 " + (s_Dir / "obj/c_003_000.bmp").string()), 1) << "not another logo";
    const std::string button = (s_Dir / "obj/c_002_000.bmp").string();
    // The numbers after --from give the part of the picture to look for: here the second cell, 142
    // by 40 starting at row 40. It is found at row 40 of the same file, but not at row 0, where
    // the normal cell lies.
    EXPECT_EQ(Probe("match " + button + " 0 40 " + button + " --from 0 40 142 40"), 0);
    EXPECT_EQ(Probe("match " + button + " 0 0 " + button + " --from 0 40 142 40"), 1) << "the hover cell is not the normal one";
    // The expected colour is taken from the picture itself and passed as six hex digits with
    // leading zeros. Six digits and the closing zero byte fit the buffer of eight.
    EXPECT_EQ(Probe("near " + path + " 0 0 " + [&] {
                  char hex[8];
                  std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(shot.Pixel(0, 0)));
                  return std::string(hex);
              }()),
              0);
    EXPECT_EQ(Probe("differ " + path + " " + path + " 0 0 800 600"), 1) << "a picture does not differ from itself";
    // Column 900 lies outside the 800-pixel shot. That must give 2 and not 1, so a wrong
    // coordinate in a test script cannot be mistaken for a picture that differs.
    EXPECT_EQ(Probe("pixel " + path + " 900 0 2>/dev/null"), 2);
}
