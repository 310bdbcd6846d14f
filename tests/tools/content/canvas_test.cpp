// The drawing pieces: soft edges in the colours and the alpha plane, button columns whose five
// cells differ, rule ramps that hold every grey, colour-keyed pictures with hard edges, and the
// files as the game's image reader loads them.
#include "tools/content/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "graphics/surface/memory_surface.h"
#include "platform/kernel/folders.h"
#include "tools/content/bmp_file.h"
#include "tools/content/pieces.h"

using namespace content;

namespace {

// The process id in the folder's name keeps test programs that run at the same time apart. Tests
// remove the whole folder when they finish, so each call creates it again if needed.
std::string Scratch(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zt_content_canvas_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Alpha values strictly between 0 and 255.
int SoftAlphaCount(const CCanvas& c)
{
    int n = 0;
    for (BYTE a : c.AlphaPlane()) n += a > 0 && a < 255;
    return n;
}

// Mean absolute difference per colour channel between two areas of the same size, starting at
// column 0 and at rows ay and by. The scale is 0 to 255: if each channel of each pixel differs by
// 12, the result is 12. Alpha is not counted.
double MeanDistance(const CCanvas& a, int ay, const CCanvas& b, int by, int width, int height)
{
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD p = a.Pixel(x, ay + y), q = b.Pixel(x, by + y);
            sum += std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q));
        }
    return sum / (3.0 * width * height);
}

}  // namespace

TEST(ContentCanvas, ShapesHaveSoftEdgesInColourAndAlpha)
{
    CCanvas c(64, 64, 0x000000);
    c.FillEllipse(32, 32, 20, 20, 0xFFFFFF);
    EXPECT_EQ(c.Pixel(32, 32), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(2, 2), 0u);
    std::set<DWORD> edge;
    // Row 32 runs through the centre and crosses the edge on both sides. A hard edge would give
    // two colours, so a third one proves the blending.
    for (int x = 0; x < 64; ++x) edge.insert(c.Pixel(x, 32));
    EXPECT_GT(edge.size(), 2u) << "an antialiased edge has greys between black and white";

    CCanvas a(80, 40, 0x123456);
    // The plane starts fully transparent and the shape then raises it, so what lies outside the
    // shape keeps 0.
    a.EnableAlpha(0);
    a.AlphaRoundRect(0, 0, 80, 40, 10, 6);
    EXPECT_EQ(a.Alpha(40, 20), 255);
    EXPECT_EQ(a.Alpha(0, 0), 0) << "the rounded corner is transparent";
    EXPECT_GT(SoftAlphaCount(a), 80) << "the feathered edge holds values between 0 and 255";
}

TEST(ContentCanvas, DrawBlendsBySourceAlphaAndOpacity)
{
    CCanvas dst(4, 1, 0x000000);
    CCanvas src(4, 1, 0xFFFFFF);
    src.EnableAlpha(255);
    src.SetAlpha(1, 0, 0);
    // Three source alphas side by side: 255 replaces, 0 leaves the black target alone, and 128
    // gives 255 * 128 / 255 = 128. The tolerance of 1 allows for rounding.
    src.SetAlpha(2, 0, 128);
    dst.Draw(src, 0, 0);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dst.Pixel(1, 0), 0u);
    EXPECT_NEAR(Red(dst.Pixel(2, 0)), 128, 1);
    CCanvas half(1, 1, 0);
    // The source has no alpha plane here, so the last argument alone weighs the colour: red 255 at
    // opacity 64 of 255 gives 64.
    half.Draw(CCanvas(1, 1, 0xFF0000), 0, 0, 64);
    EXPECT_NEAR(Red(half.Pixel(0, 0)), 64, 1);
}

TEST(ContentCanvas, RuleRampsHoldEveryGreyInOrder)
{
    // The straight ramp is 300 pixels wide, which leaves room for all 256 greys in a single row.
    // The radial one is held to the looser limit of more than 200 levels.
    const struct {
        const char* name;
        CCanvas ramp;
        bool radial;
    } cases[] = {
        {"diagonal", MakeRuleRamp(800, 600, 28, 0.06), false},
        {"straight", MakeRuleRamp(300, 20, 0, 0), false},
        {"radial", MakeRadialRamp(304, 112, false), true},
    };
    for (const auto& c : cases) {
        std::set<int> levels;
        for (int y = 0; y < c.ramp.Height(); ++y)
            for (int x = 0; x < c.ramp.Width(); ++x) {
                const DWORD p = c.ramp.Pixel(x, y);
                // Equal channels make the pixel a grey, so the blue channel can stand for its
                // level from here on.
                ASSERT_EQ(Red(p), Blue(p)) << c.name;
                ASSERT_EQ(Green(p), Blue(p)) << c.name;
                levels.insert(Blue(p));
            }
        if (!c.radial) {
            EXPECT_EQ(levels.size(), 256u) << c.name;
        }
        EXPECT_GT(levels.size(), 200u) << c.name;
        if (c.radial) {
            EXPECT_LT(Blue(c.ramp.Pixel(152, 56)), 8) << "the centre changes first";
            EXPECT_GT(Blue(c.ramp.Pixel(0, 0)), 247);
        } else {
            // The order is sampled at three points, top left, middle and bottom right, which must
            // rise strictly. For the straight ramp these are (0,0), (150,10) and (299,19).
            EXPECT_LT(Blue(c.ramp.Pixel(0, 0)), Blue(c.ramp.Pixel(c.ramp.Width() / 2, c.ramp.Height() / 2))) << c.name;
            EXPECT_LT(Blue(c.ramp.Pixel(c.ramp.Width() / 2, c.ramp.Height() / 2)),
                      Blue(c.ramp.Pixel(c.ramp.Width() - 1, c.ramp.Height() - 1)))
                << c.name;
        }
    }
}

TEST(ContentCanvas, ButtonColumnsShowFiveDifferentCells)
{
    const CCanvas column = MakeButtonColumn(142, 40, "开始 START", MenuButtonTheme());
    ASSERT_EQ(column.Width(), 142);
    ASSERT_EQ(column.Height(), 5 * 40);
    ASSERT_TRUE(column.HasAlpha());
    // Compares each of the ten pairs once. Cell a starts at row a * 40, so the disabled cell,
    // number 4, begins at row 160.
    for (int a = 0; a < kButtonCells; ++a)
        for (int b = a + 1; b < kButtonCells; ++b)
            EXPECT_GT(MeanDistance(column, a * 40, column, b * 40, 142, 40), 12.0) << "cells " << a << " and " << b;
    // These points are the centres of cells of 142 by 40: row 20 is the first cell, row 60 the
    // second and row 180 the fifth.
    EXPECT_EQ(column.Alpha(71, 20), 255) << "the normal cell is opaque inside its soft edge";
    EXPECT_EQ(column.Alpha(71, 60), 255) << "the hover cell is opaque";
    EXPECT_LT(column.Alpha(71, 4 * 40 + 20), 200) << "the disabled cell is faint";
    EXPECT_EQ(column.Alpha(0, 0), 0);
    EXPECT_GT(SoftAlphaCount(column), 100);
}

TEST(ContentCanvas, ColourKeyedPicturesHaveHardEdgesAndNoStrayKey)
{
    // The worst case for a key: the visible face has the key's own colour. ToColorKey must fill
    // what is transparent with the key, move the opaque pixels off it and drop the alpha plane, as
    // the picture can then carry its transparency in colour alone.
    CCanvas c(40, 40, 0x00FF00);  // a face that happens to be the key colour
    c.EnableAlpha(0);
    c.AlphaEllipse(20, 20, 15, 15, 4);
    c.ToColorKey(0x00FF00);
    EXPECT_FALSE(c.HasAlpha());
    EXPECT_EQ(c.Pixel(0, 0), 0x00FF00u);
    EXPECT_NE(c.Pixel(20, 20), 0x00FF00u) << "an opaque pixel never reads as the key";
}

TEST(ContentCanvas, FilesLoadThroughTheGameReaderWithTheirAlphaPlane)
{
    CCanvas c(33, 17);  // an odd width: rows are padded in the file, not in the plane
    // The factors keep the values within a byte, at most 32 * 7 = 224 and 16 * 13 = 208, and give
    // each pixel its own colour, so swapped axes or a shifted row cannot go unnoticed. At 24 bits
    // a row takes 99 bytes and is padded to 100.
    c.Shade(0, 0, 33, 17, [](int x, int y) { return Rgb(x * 7, y * 13, 200); });
    c.EnableAlpha(0);
    c.AlphaRoundRect(0, 0, 33, 17, 6, 4);
    const std::string path = Scratch("pic.bmp");
    ASSERT_TRUE(c.SaveBmp(path));
    // SaveBmp writes the alpha plane to a second file with the same stem, since the 24-bit picture
    // has no room for it.
    ASSERT_TRUE(std::filesystem::exists(Scratch("pic.alp")));

    // The game's reader takes names relative to the data folder, so the scratch folder has to be
    // set before the load.
    platform::SetDataFolder(std::filesystem::path(path).parent_path().string());
    CMemorySurface surface;
    ASSERT_TRUE(surface.Load("pic.bmp", 32, false));
    ASSERT_EQ(surface.GetSize().cx, 33);
    ASSERT_EQ(surface.GetSize().cy, 17);
    ASSERT_TRUE(surface.HasAlphaPlane());
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) {
            ASSERT_EQ(surface.GetPixel(x, y), c.Pixel(x, y)) << x << "," << y;
            ASSERT_EQ(surface.GetAlpha(x, y), c.Alpha(x, y)) << x << "," << y;
        }

    // The same files are read again through the tools' own reader, which must return the identical
    // pixels and plane. That makes it fit for judging pictures in other tests.
    CCanvas back;
    CBmpInfo info;
    ASSERT_TRUE(ReadBmp(path, back, &info, nullptr));
    EXPECT_EQ(info.bitCount, 24);
    EXPECT_EQ(back.Pixels(), c.Pixels());
    EXPECT_EQ(back.AlphaPlane(), c.AlphaPlane());

    const std::string grey = Scratch("rule.bmp");
    // The grey file has 8 bits a pixel. A ramp 64 pixels wide skips levels, but its ends must
    // still be 0 and 255.
    ASSERT_TRUE(MakeRuleRamp(64, 8, 0, 0).SaveGreyBmp(grey));
    ASSERT_TRUE(ReadBmp(grey, back, &info, nullptr));
    EXPECT_EQ(info.bitCount, 8);
    EXPECT_EQ(Blue(back.Pixel(63, 0)), 255);
    EXPECT_EQ(back.Pixel(0, 0), 0u);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(ContentCanvas, TheReaderRefusesFilesThatAreNotPictures)
{
    const std::string path = Scratch("bad.bmp");
    // The contents are std::string, not C strings, so that the zero bytes in the truncated header
    // count towards the length written.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a bmp", std::string(80, 'x')},
        {"truncated header", std::string("BM") + std::string(20, '\0')},
    };
    for (const auto& c : cases) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        CCanvas out;
        std::string error;
        EXPECT_FALSE(ReadBmp(path, out, nullptr, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A header that claims more rows than the file holds.
    CCanvas c(10, 10, 0x808080);
    ASSERT_TRUE(c.SaveBmp(path));
    // The ten rows alone need 10 * 32 = 320 bytes, so after the cut to 100 the header is whole but
    // most of the pixels are gone. The reader must compare the claimed size with what the file
    // holds.
    std::filesystem::resize_file(path, 100);
    CCanvas out;
    EXPECT_FALSE(ReadBmp(path, out, nullptr, nullptr));
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(ContentCanvas, DigitPicturesAreCentredSoftAndDistinct)
{
    CTextSpec spec;
    spec.size = 28;
    spec.outline = 1;
    // A set of whole alpha planes: two digits drawn alike would collapse into one entry, so a size
    // of 10 proves that they all differ.
    std::set<std::vector<BYTE>> planes;
    for (char d = '0'; d <= '9'; ++d) {
        const CCanvas digit = MakeGlyphPicture(std::string(1, d), 24, 32, spec);
        ASSERT_EQ(digit.Width(), 24);
        ASSERT_EQ(digit.Height(), 32);
        ASSERT_TRUE(digit.HasAlpha());
        EXPECT_EQ(digit.Alpha(0, 0), 0) << d;
        EXPECT_GT(SoftAlphaCount(digit), 10) << d;
        // The ink's middle lies near the picture's.
        double sx = 0, sy = 0, sum = 0;
        // Sums for the centre of gravity, with alpha as the weight. Column indices run from 0 to
        // 23 and rows from 0 to 31, so the middle of the picture is at 11.5 and 15.5.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 24; ++x) sx += x * digit.Alpha(x, y), sy += y * digit.Alpha(x, y), sum += digit.Alpha(x, y);
        // Fatal on purpose: a blank picture would make the divisions below 0 / 0.
        ASSERT_GT(sum, 0) << d;
        EXPECT_NEAR(sx / sum, 11.5, 3.0) << d;
        EXPECT_NEAR(sy / sum, 15.5, 4.0) << d;
        planes.insert(digit.AlphaPlane());
    }
    EXPECT_EQ(planes.size(), 10u);
}
