/*
 * Builds BMP, alpha and archive bytes from known patterns, has the reader or a surface load them,
 * and compares the decoded pixels with the same patterns. Reader tests mostly pass bytes in memory
 * through Read; surface tests write files with Put, load them by game path from the folders chosen
 * in SetUp, and fetch saved files with Get. BMP rows are stored bottom first, so At converts to
 * coordinates that count from the top. Many cases patch header fields by byte offset, with the
 * info header at 14 and, for a 40-byte header, its end at 54.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/surface/dd_surface.h"
#include "graphics/surface/dib_surface.h"
#include "graphics/surface/direct_draw.h"
#include "graphics/surface/image_reader.h"
#include "graphics/surface/memory_surface.h"
#include "graphics/surface/surface_registry.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/folders.h"
#include "tools/archive/archive_writer.h"
#include "tools/image/bmp_builder.h"

namespace {

// A game folder per test, removed afterwards.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zt-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        std::filesystem::create_directories(m_Root + "/game/bg");
        platform::SetCdRomFolder("");
        platform::SetSaveFolder(m_Root + "/saves");
        platform::SetDataFolder(m_Root + "/game");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Root);
        // Undoes the depth a test may have set, so that it does not carry over into the next one.
        platform::test::SetDesktopBpp(0);
    }
    // The name goes straight to the host file system, so it uses forward slashes where Load is
    // given backslashes. The folder must already exist; SetUp makes bg.
    void Put(const std::string& name, const std::vector<BYTE>& bytes)
    {
        std::ofstream out(m_Root + "/game/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<BYTE> Get(const std::string& name)
    {
        std::ifstream in(m_Root + "/game/" + name, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A null alp passes no alpha source at all, which differs from passing one that is too short.
    // The sources end with this call and the bytes are often temporaries, yet tests read the
    // pixels afterwards, so the image has to keep its own copy.
    static bool Read(CDIBImage& image, const std::vector<BYTE>& bmp, const std::vector<BYTE>* alp = nullptr)
    {
        CMemoryImageSource a(bmp.data(), bmp.size());
        if (alp == nullptr) return image.LoadFrom(a, nullptr);
        CMemoryImageSource b(alp->data(), alp->size());
        return image.LoadFrom(a, &b);
    }
    // The colour of stored row r (bottom-up), column x of a reader's 24 or 32-bit rows.
    static DWORD At(CDIBImage& image, int x, int y)
    {
        int w, h;
        image.GetDimensions(&w, &h);
        // Row y from the top is stored row h - 1 - y. With h = 3, pitch 436 and 24 bits, pixel (2,
        // 0) lies at 2 * 436 + 2 * 3 = 878.
        const BYTE* p = image.GetBits() + static_cast<size_t>(h - 1 - y) * image.GetPitch() + x * (image.GetBpp() / 8);
        // The bytes are stored blue, green, red, and come back as 0xRRGGBB. The fourth byte of a
        // 32-bit pixel is left out.
        return static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
    }
    std::string m_Root;
};

TEST_F(ImageTest, TwentyFourBitsWithRowPadding)
{
    CBmpSpec spec;
    // 145 pixels take 435 bytes, so each row ends in one byte of padding. A reader that ignored it
    // would drift by one byte a row.
    spec.width = 145, spec.height = 3;
    CDIBImage image;
    ASSERT_TRUE(Read(image, BuildBmp(spec, PatternPixel)));
    EXPECT_EQ(image.GetPitch(), 436);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetAlphaBits(), nullptr);
    EXPECT_EQ(image.GetAlphaPitch(), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 145; ++x) ASSERT_EQ(At(image, x, y), PatternPixel(x, y));
}

TEST_F(ImageTest, HeadersAndOffsetsOtherProgramsWrite)
{
    struct Case {
        const char* name;
        int bits;
        DWORD header, compression;
        long long offBits;
    };
    // Compression 3 means bit masks. After a 40-byte header they stand between the header and the
    // pixels, while a version 5 header holds them itself, so the two cases put the pixels in
    // different places relative to the header.
    const Case cases[] = {
        {"32 bits", 32, 40, 0, -1},
        {"offset pointing elsewhere", 24, 40, 0, 1000},
        {"V4 header", 24, 108, 0, -1},
        {"V5 header with masks", 32, 124, 3, -1},
        {"masks after a 40-byte header", 32, 40, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBmpSpec spec;
        spec.width = 13, spec.height = 4, spec.bitCount = c.bits, spec.headerSize = c.header;
        spec.compression = c.compression, spec.offBits = c.offBits;
        CDIBImage image;
        ASSERT_TRUE(Read(image, BuildBmp(spec, PatternPixel)));
        EXPECT_EQ(image.GetBpp(), c.bits);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(At(image, x, y), PatternPixel(x, y)) << x << "," << y;
    }
}

TEST_F(ImageTest, EightBitsThroughThePalette)
{
    std::vector<DWORD> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(PatternPixel(i, 3));
    auto index = [](int x, int y) { return static_cast<DWORD>((x * 3 + y * 11) & 0xFF); };
    // With 16 entries some indices fall past the palette and must read as black: pixel (6, 0) has
    // index 18.
    for (int entries : {256, 16}) {
        CBmpSpec spec;
        spec.width = 7, spec.height = 3, spec.bitCount = 8, spec.paletteEntries = entries;
        CDIBImage image;
        ASSERT_TRUE(Read(image, BuildBmp(spec, index, palette)));
        EXPECT_EQ(image.GetBpp(), 24);
        // The picture is widened to three bytes a pixel, so 7 pixels take 21 bytes and the row is
        // padded to 24.
        EXPECT_EQ(image.GetPitch(), 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                const DWORD i = index(x, y);
                ASSERT_EQ(At(image, x, y), i < static_cast<DWORD>(entries) ? palette[i] : 0u) << entries;
            }
    }
}

// Version 4 and 5 info headers (108 and 124 bytes, as ImageMagick writes them): the palette follows
// the header, not offset 54, which lies inside it; full and shorter palettes alike.
TEST_F(ImageTest, EightBitsWithALargerInfoHeaderReadThePaletteAfterIt)
{
    std::vector<DWORD> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(PatternPixel(i, 7));
    // The mask keeps indices under 16, so even the short palette has a colour for each pixel and a
    // wrong colour can only come from reading the wrong place.
    auto index = [](int x, int y) { return static_cast<DWORD>((x * 5 + y * 3) & 0x0F); };
    for (DWORD header : {108u, 124u}) {
        for (int entries : {256, 16}) {
            SCOPED_TRACE(std::to_string(header) + " " + std::to_string(entries));
            CBmpSpec spec;
            spec.width = 9, spec.height = 4, spec.bitCount = 8, spec.headerSize = header, spec.paletteEntries = entries;
            // Bytes from 54 up to the palette are overwritten next; for a 108-byte header the
            // palette starts at 14 + 108 = 122. A reader that looked for it at 54 would pick up
            // this filler as colours.
            std::vector<BYTE> bmp = BuildBmp(spec, index, palette);
            // The version 4 and 5 fields where a 40-byte header's palette would start.
            for (size_t i = 54; i < 14 + header; ++i) bmp[i] = static_cast<BYTE>(0xC0 + i);
            CDIBImage image;
            ASSERT_TRUE(Read(image, bmp));
            EXPECT_EQ(image.GetBpp(), 24);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 9; ++x) ASSERT_EQ(At(image, x, y), palette[index(x, y)]) << x << "," << y;
        }
    }
}

// command -v exits with 0 only when the shell can resolve the name, so the status alone answers
// the question.
bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// ImageMagick's 8-bit BMP (a version 5 header) shows the same pixels as the 24-bit file it makes of it.
TEST_F(ImageTest, EightBitFilesMadeByImageMagickShowTheirColours)
{
    // Another program may also be called convert, so its version text has to name ImageMagick as
    // well.
    if (!Installed("convert") || std::system("convert -version 2>/dev/null | grep -q ImageMagick") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string eight = m_Root + "/game/im8.bmp", full = m_Root + "/game/im24.bmp";
    ASSERT_EQ(std::system(("convert -size 37x40 gradient:red-blue -type Palette -compress none '" + eight + "'").c_str()), 0);
    // The reference is made from the 8-bit file and not from the gradient, so any loss from
    // reducing the colours is already in both and they can be compared exactly. BMP3 asks for the
    // older 40-byte header.
    ASSERT_EQ(std::system(("convert '" + eight + "' -type TrueColor -compress none 'BMP3:" + full + "'").c_str()), 0);
    const std::vector<BYTE> bmp8 = Get("im8.bmp"), bmp24 = Get("im24.bmp");
    // The header bytes read below, up to offset 30, must exist.
    ASSERT_GE(bmp8.size(), 54u);
    DWORD headerSize = 0;
    std::memcpy(&headerSize, &bmp8[14], 4);
    // With a 40-byte header the palette would start at 54 and this test would not exercise the
    // larger header.
    ASSERT_GT(headerSize, 40u) << "ImageMagick wrote an older header";
    ASSERT_EQ(bmp8[28], 8);  // 8 bits a pixel,
    ASSERT_EQ(bmp8[30], 0);  // uncompressed
    CDIBImage image8, image24;
    ASSERT_TRUE(Read(image8, bmp8));
    ASSERT_TRUE(Read(image24, bmp24));
    ASSERT_EQ(image24.GetBpp(), 24);
    // Counting shows how many of the 1480 pixels differ, where an assertion would stop at the
    // first.
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 37; ++x) differing += At(image8, x, y) != At(image24, x, y);
    EXPECT_EQ(differing, 0);
    // The corners are checked against fixed colours, because two readings that both swapped red
    // and blue would still agree with each other.
    EXPECT_EQ(At(image8, 0, 0), 0xFF0000u);   // the gradient starts red at the top
    EXPECT_EQ(At(image8, 36, 39), 0x0000FFu);  // and ends blue at the bottom
}

TEST_F(ImageTest, RefusedFiles)
{
    CBmpSpec good;
    good.width = 4, good.height = 4;
    const std::vector<BYTE> valid = BuildBmp(good, PatternPixel);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    // Each case changes a fresh copy of a file that is otherwise valid, so the refusal can be put
    // down to that one change.
    auto with = [&](const char* name, auto change) {
        std::vector<BYTE> b = valid;
        change(b);
        cases.push_back({name, b});
    };
    with("not BM", [](auto& b) { b[0] = 'X'; });
    with("4 bits", [](auto& b) { b[28] = 4; });
    with("16 bits", [](auto& b) { b[28] = 16; });
    // The header size is little-endian, so writing its low byte turns 40 into 12.
    with("header under 40 bytes", [](auto& b) { b[14] = 12; });
    with("width 0", [](auto& b) { std::memset(&b[18], 0, 4); });
    // A negative height marks rows stored top first, which this reader does not accept.
    with("top-down", [](auto& b) { const LONG h = -4; std::memcpy(&b[22], &h, 4); });
    with("too large", [](auto& b) { const LONG w = 0x40000000; std::memcpy(&b[18], &w, 4); });
    // At 24 bits, 40000 x 40000 pixels come to 4,800,000,000 bytes, more than a 32-bit size can
    // count.
    with("too large area", [](auto& b) { const LONG w = 40000; std::memcpy(&b[18], &w, 4); std::memcpy(&b[22], &w, 4); });
    // The two headers need 14 + 40 = 54 bytes.
    cases.push_back({"shorter than its headers", std::vector<BYTE>(valid.begin(), valid.begin() + 50)});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        CDIBImage image;
        EXPECT_FALSE(Read(image, c.bytes)) << c.name;
        EXPECT_EQ(image.GetBits(), nullptr) << c.name;
        EXPECT_EQ(image.GetSize().cx, 0) << c.name;
        EXPECT_FALSE(image.GetFailure().empty()) << c.name;
    }
}

// A small file may claim a picture no surface can hold: it is refused from its header, before any
// pixel memory is taken, and the reason names the field or the size at fault.
TEST_F(ImageTest, RefusalsSayWhy)
{
    struct Case {
        const char* name;
        int width, height, bits;
        DWORD header;
        const char* reason;  // a part of GetFailure()
    };
    // The area limit shows in two rows: 9000x8000 at four bytes a pixel is 288,000,000 bytes, over
    // 256 MiB (268,435,456). 8192x8192 at four bytes is exactly that limit and is refused although
    // the file itself has only 24 bits a pixel.
    const Case cases[] = {
        {"30000x17000 in a few KB", 30000, 17000, 8, 40, "30000x17000"},
        {"one side over 16384", 16385, 1, 24, 40, "16385x1"},
        {"over 256 MiB at 32 bits", 9000, 8000, 32, 124, "9000x8000"},
        {"256 MiB at 32 bits", 8192, 8192, 24, 40, "8192x8192"},
        {"16 bits", 4, 4, 16, 40, "biBitCount 16"},
        {"4 bits", 4, 4, 4, 40, "biBitCount 4"},
        {"a 12-byte header", 4, 4, 24, 12, "biSize 12"},
    };
    for (const Case& c : cases) {
        CBmpSpec spec;
        // The file is built as a 2x2 picture and the claimed size is patched in afterwards, so the
        // file stays tiny whatever its header says.
        spec.width = 2, spec.height = 2, spec.bitCount = c.bits, spec.headerSize = c.header < 40 ? 40 : c.header;
        std::vector<BYTE> bmp = BuildBmp(spec, PatternPixel);
        const LONG w = c.width, h = c.height;
        std::memcpy(&bmp[18], &w, 4);
        std::memcpy(&bmp[22], &h, 4);
        // The builder was given 40 in this case, so the smaller size is written over the finished
        // header.
        if (c.header < 40) std::memcpy(&bmp[14], &c.header, 4);
        CDIBImage image;
        EXPECT_FALSE(Read(image, bmp)) << c.name;
        EXPECT_NE(image.GetFailure().find(c.reason), std::string::npos) << c.name << ": " << image.GetFailure();
    }
    std::vector<BYTE> notBmp = BuildBmp(CBmpSpec{}, PatternPixel);
    // 'P' is 0x50 and 'K' is 0x4B; read as a little-endian word they give the 0x4B50 expected in
    // the reason.
    notBmp[0] = 'P', notBmp[1] = 'K';
    CDIBImage image;
    EXPECT_FALSE(Read(image, notBmp));
    EXPECT_NE(image.GetFailure().find("bfType 0x4B50"), std::string::npos) << image.GetFailure();
    // The same image is used again, so the new reason has to replace the one from the failed read
    // above.
    EXPECT_FALSE(image.Load("bg\\missing.bmp"));
    EXPECT_NE(image.GetFailure().find("cannot be opened"), std::string::npos) << image.GetFailure();
    // The largest side still loads; a load that succeeds clears the reason.
    CBmpSpec edge;
    edge.width = 16384, edge.height = 1;
    ASSERT_TRUE(Read(image, BuildBmp(edge, PatternPixel)));
    EXPECT_TRUE(image.GetFailure().empty());
}

// A truncated picture loads, the same way every time: what the file does not hold reads as 0.
TEST_F(ImageTest, TruncatedPixelsLoadDeterministically)
{
    CBmpSpec spec;
    spec.width = 5, spec.height = 4, spec.bitCount = 32;
    std::vector<BYTE> bmp = BuildBmp(spec, PatternPixel);
    // A row takes 5 * 4 = 20 bytes. What is left holds rows y = 3 and y = 2, all of pixel (0, 1)
    // and three of the four bytes of pixel (1, 1).
    bmp.resize(54 + 2 * 20 + 7);  // the two bottom rows and a bit of the third
    CDIBImage image;
    ASSERT_TRUE(Read(image, bmp));
    EXPECT_EQ(At(image, 0, 3), PatternPixel(0, 3));
    EXPECT_EQ(At(image, 0, 1), PatternPixel(0, 1));
    EXPECT_EQ(At(image, 1, 1), PatternPixel(1, 1));  // its colour bytes made it, its fourth did not
    EXPECT_EQ(At(image, 4, 0), 0u);
    EXPECT_EQ(At(image, 2, 1), 0u);
    // Cut inside the palette of an 8-bit file.
    CBmpSpec eight;
    eight.width = 3, eight.height = 3, eight.bitCount = 8;
    std::vector<BYTE> short8 = BuildBmp(eight, [](int, int) { return 200u; });
    // Only 6 bytes of palette remain and no pixel data; entry 200 would have started at 54 + 200 *
    // 4 = 854.
    short8.resize(60);
    CDIBImage image8;
    ASSERT_TRUE(Read(image8, short8));
    EXPECT_EQ(At(image8, 1, 1), 0u);
}

TEST_F(ImageTest, AlphaPlanes)
{
    CBmpSpec spec;
    spec.width = 6, spec.height = 3;
    const std::vector<BYTE> bmp = BuildBmp(spec, PatternPixel);
    std::vector<BYTE> alpha = PatternAlpha(6, 3);
    CDIBImage image;
    ASSERT_TRUE(Read(image, bmp, &alpha));
    ASSERT_NE(image.GetAlphaBits(), nullptr);
    EXPECT_EQ(image.GetAlphaPitch(), 6);
    EXPECT_EQ(std::memcmp(image.GetAlphaBits(), alpha.data(), alpha.size()), 0);
    // 17 bytes cannot fill 6 x 3 pixels. The picture must still load, and since the image is used
    // again, the plane of the earlier read must be gone.
    alpha.pop_back();
    ASSERT_TRUE(Read(image, bmp, &alpha));
    EXPECT_EQ(image.GetAlphaBits(), nullptr);  // one byte short: no plane
    EXPECT_EQ(CDIBImage::AlphaFileName("bg\\bg05a.bmp"), "bg\\bg05a.alp");
    EXPECT_EQ(CDIBImage::AlphaFileName("a.bmp"), "a.alp");
    // Only what follows the last dot is replaced, so "ev.1" survives, and a single or doubled
    // forward slash becomes one backslash.
    EXPECT_EQ(CDIBImage::AlphaFileName("bg//x/ev.1.bmp"), "bg\\x\\ev.1.alp");
}

// Loading converts the picture into the surface's own format, top row first, the alpha plane as
// the file stores it.
TEST_F(ImageTest, SurfacesLoadIntoEveryDepth)
{
    CBmpSpec spec;
    spec.width = 13, spec.height = 5;
    Put("bg/ev.bmp", BuildBmp(spec, PatternPixel));
    Put("bg/ev.alp", PatternAlpha(13, 5));
    Put("bg/plain.bmp", BuildBmp(spec, PatternPixel));
    CDirectDraw dd(nullptr);
    for (int bpp : {15, 16, 24, 32}) {
        CMemorySurface memory;
        CDIBSurface dib;
        CDDSurface ddraw(&dd);
        // All three back ends run the same checks through the interface, so a difference between
        // them shows up as a failure.
        for (ISurface* s : {static_cast<ISurface*>(&memory), static_cast<ISurface*>(&dib), static_cast<ISurface*>(&ddraw)}) {
            ASSERT_TRUE(s->Load("bg\\ev.bmp", bpp, true)) << bpp;
            EXPECT_EQ(s->GetBpp(), bpp);
            EXPECT_TRUE(s->IsAlphaEnabled());
            EXPECT_EQ(BlitKindMode(s->GetBlitKind()), kBlitModeAlpha);
            EXPECT_EQ(s->GetAlphaPitch(), 13);
            EXPECT_EQ(s->GetColorKey(), 0x00FF00u);
            EXPECT_FALSE(s->IsColorKeyEnabled());
            // 15 bits keep five bits of each channel and 16 bits keep six of green. The lost low
            // bits read back as 0: a channel of 0x56 returns as 0x50 with five bits and as 0x54
            // with six.
            const DWORD mask = bpp == 15 ? 0xF8F8F8 : bpp == 16 ? 0xF8FCF8 : 0xFFFFFF;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 13; ++x) {
                    ASSERT_EQ(s->GetPixel(x, y) & 0xFFFFFF, PatternPixel(x, y) & mask) << bpp << " " << x << "," << y;
                    // The plane is indexed from its first row as the file has it, with no flip
                    // like the one the picture's rows need.
                    ASSERT_EQ(s->GetAlpha(x, y), PatternAlpha(13, 5)[y * 13 + x]);
                }
            // Loaded into the surface that still holds ev.bmp: with no .alp file beside the new
            // picture, the old plane must not stay behind.
            ASSERT_TRUE(s->Load("bg\\plain.bmp", bpp, true));
            EXPECT_FALSE(s->HasAlphaPlane());
            EXPECT_EQ(BlitKindMode(s->GetBlitKind()), kBlitModePlain);
            // A failed load leaves the surface released, and does not keep the picture it held
            // before.
            EXPECT_FALSE(s->Load("bg\\missing.bmp", bpp, true));
            EXPECT_FALSE(s->IsCreated());
        }
    }
}

TEST_F(ImageTest, LoadsFromAPak)
{
    CBmpSpec spec;
    spec.width = 9, spec.height = 4, spec.bitCount = 32;
    std::vector<BYTE> pak;
    std::string error;
    ASSERT_TRUE(BuildPakArchive({{"ev01.bmp", BuildBmp(spec, PatternPixel)}, {"ev01.alp", PatternAlpha(9, 4)}}, pak, error));
    // SetUp made this folder. With it gone the picture can only come from bg.pak, whose entries
    // carry no folder name.
    std::filesystem::remove_all(m_Root + "/game/bg");
    Put("bg.pak", pak);
    CMemorySurface s;
    ASSERT_TRUE(s.Load("bg\\ev01.bmp", 32, false));
    EXPECT_TRUE(s.HasAlphaPlane());
    EXPECT_EQ(s.GetPixel(8, 3) & 0xFFFFFF, PatternPixel(8, 3));
}

TEST_F(ImageTest, SaveBmpBytes)
{
    CMemorySurface s;
    ASSERT_TRUE(s.Create(145, 109, 24, false));
    s.FillAll(0x123456);
    ASSERT_TRUE(s.SaveBmp("out.bmp"));
    const std::vector<BYTE> file = Get("out.bmp");
    // A row is 435 bytes padded to 436, so the file holds 54 + 436 * 109 = 47578 bytes.
    ASSERT_EQ(file.size(), 47578u);
    DWORD v;
    std::memcpy(&v, &file[2], 4);
    EXPECT_EQ(v, 47578u);
    std::memcpy(&v, &file[10], 4);
    EXPECT_EQ(v, 54u);
    std::memcpy(&v, &file[14], 4);
    EXPECT_EQ(v, 40u);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(file[54], 0x12);  // blue first (the COLORREF's high byte)
    EXPECT_EQ(file[56], 0x56);

    CMemorySurface s15;
    ASSERT_TRUE(s15.Create(2, 2, 15, false));
    // Sets all fifteen colour bits of pixel (i % 2, i / 2), going through the pitch to reach the
    // second row.
    for (int i = 0; i < 4; ++i) reinterpret_cast<WORD*>(s15.GetBits() + (i / 2) * s15.GetPitch())[i % 2] = 0x7FFF;
    ASSERT_TRUE(s15.SaveBmp("white.bmp"));
    const std::vector<BYTE> white = Get("white.bmp");
    // The file is written at 24 bits: two pixels take 6 bytes, padded to 8, for two rows.
    ASSERT_EQ(white.size(), 54u + 8 * 2);
    // Five-bit channels are widened by a shift with no rounding up, so full white 31 becomes 31 *
    // 8 = 0xF8 and not 0xFF.
    EXPECT_EQ(white[54], 0xF8);
    EXPECT_EQ(white[55], 0xF8);
    EXPECT_EQ(white[56], 0xF8);

    // Saved and loaded again, the picture is the same at 24 bits; the bottom row is stored first.
    CMemorySurface src;
    ASSERT_TRUE(src.Create(7, 3, 32, false));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) src.SetPixel(x, y, PatternPixel(x, y));
    ASSERT_TRUE(src.SaveBmp("round.bmp"));
    CMemorySurface back;
    ASSERT_TRUE(back.Load("round.bmp", 24, false));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(back.GetPixel(x, y), PatternPixel(x, y));
    // Never created, so there is nothing to write.
    CMemorySurface empty;
    EXPECT_FALSE(empty.SaveBmp("empty.bmp"));
}

// A surface whose pixels cannot be reached (a DirectDraw surface refuses a lock while its device
// context is out) saves nothing: the thumbnail already on disk stays as it was.
TEST_F(ImageTest, ASaveThatCannotReadThePixelsLeavesTheOldFile)
{
    CMemorySurface old;
    ASSERT_TRUE(old.Create(3, 2, 24, false));
    old.FillAll(0x123456);
    ASSERT_TRUE(old.SaveBmp("thumb.bmp"));
    const std::vector<BYTE> before = Get("thumb.bmp");
    ASSERT_EQ(before.size(), 54u + 12 * 2);

    CDirectDraw dd(reinterpret_cast<HWND>(static_cast<intptr_t>(7)));
    CDDSurface s(&dd);
    // Comes before Create, which lists a surface for restoring if it restores itself.
    s.SetAutoRestore(false);
    ASSERT_TRUE(s.Create(5, 5, 32, false));
    ASSERT_NE(s.GetDC(), nullptr);
    EXPECT_FALSE(s.SaveBmp("thumb.bmp"));
    // Comparing all bytes also catches a save that truncates the file before it finds the pixels
    // out of reach.
    EXPECT_EQ(Get("thumb.bmp"), before);
    s.ReleaseDC();
    EXPECT_TRUE(s.SaveBmp("thumb.bmp"));
    // The new size proves the file was replaced: five rows of 15 bytes, each padded to 16.
    EXPECT_EQ(Get("thumb.bmp").size(), 54u + 16 * 5);
}

TEST_F(ImageTest, RestoreAllReloadsAndDropsWhatVanished)
{
    CBmpSpec spec;
    spec.width = 4, spec.height = 4;
    Put("bg/a.bmp", BuildBmp(spec, PatternPixel));
    Put("bg/b.bmp", BuildBmp(spec, PatternPixel));
    // No window is created; the value only groups the three surfaces for Count and RestoreAll.
    HWND owner = reinterpret_cast<HWND>(0x77);
    platform::test::SetDesktopBpp(32);
    CMemorySurface a, b;
    CDIBSurface c;
    for (ISurface* s : {static_cast<ISurface*>(&a), static_cast<ISurface*>(&b), static_cast<ISurface*>(&c)}) s->SetOwner(owner);
    // A depth of 0 takes the desktop's, so these surfaces start at 32 bits and can follow the
    // change to 16.
    ASSERT_TRUE(a.Load("bg\\a.bmp", 0, false));
    ASSERT_TRUE(b.Load("bg\\b.bmp", 0, false));
    ASSERT_TRUE(c.Load("bg\\a.bmp", 0, true));
    // Set after loading, so the checks below show that the key and its flag outlive the reload.
    a.SetColorKey(0x0000FF);
    a.SetColorKeyEnabled(true);
    EXPECT_EQ(CSurfaceRegistry::Count(owner), 3);
    std::filesystem::remove(m_Root + "/game/bg/b.bmp");
    // The new depth must be in place before RestoreAll, because the surfaces pick it up as they
    // load again.
    platform::test::SetDesktopBpp(16);
    CSurfaceRegistry::RestoreAll(owner);
    EXPECT_EQ(a.GetBpp(), 16);
    EXPECT_EQ(a.GetColorKey(), 0x00FF0000u);
    EXPECT_TRUE(a.IsColorKeyEnabled());
    EXPECT_EQ(a.GetPixel(1, 2), PatternPixel(1, 2) & 0xF8FCF8);
    EXPECT_EQ(c.GetBpp(), 16);
    // The offset 4 stands for 16 bits in plain mode: a.bmp has no alpha file, and c has no colour
    // key switched on.
    EXPECT_EQ(c.GetBlitKind(), kBlitBaseDIB + 4);
    EXPECT_FALSE(b.IsCreated());  // its file vanished: released and dropped
    EXPECT_EQ(CSurfaceRegistry::Count(owner), 2);
}

}  // namespace
