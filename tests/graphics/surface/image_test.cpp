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
        platform::test::SetDesktopBpp(0);
    }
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
        const BYTE* p = image.GetBits() + static_cast<size_t>(h - 1 - y) * image.GetPitch() + x * (image.GetBpp() / 8);
        return static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
    }
    std::string m_Root;
};

TEST_F(ImageTest, TwentyFourBitsWithRowPadding)
{
    CBmpSpec spec;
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
    for (int entries : {256, 16}) {
        CBmpSpec spec;
        spec.width = 7, spec.height = 3, spec.bitCount = 8, spec.paletteEntries = entries;
        CDIBImage image;
        ASSERT_TRUE(Read(image, BuildBmp(spec, index, palette)));
        EXPECT_EQ(image.GetBpp(), 24);
        EXPECT_EQ(image.GetPitch(), 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                const DWORD i = index(x, y);
                ASSERT_EQ(At(image, x, y), i < static_cast<DWORD>(entries) ? palette[i] : 0u) << entries;
            }
    }
    // A larger header: the palette is read from offset 54 all the same, the pixels after 14 +
    // biSize + 1024.
    CBmpSpec v5;
    v5.width = 4, v5.height = 2, v5.bitCount = 8, v5.headerSize = 124;
    std::vector<BYTE> bmp = BuildBmp(v5, [](int, int) { return 1u; }, palette);
    bmp[54 + 4] = 0x11, bmp[54 + 5] = 0x22, bmp[54 + 6] = 0x33;  // entry 1 as read from offset 54
    CDIBImage image;
    ASSERT_TRUE(Read(image, bmp));
    EXPECT_EQ(At(image, 0, 0), 0x332211u);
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
    auto with = [&](const char* name, auto change) {
        std::vector<BYTE> b = valid;
        change(b);
        cases.push_back({name, b});
    };
    with("not BM", [](auto& b) { b[0] = 'X'; });
    with("4 bits", [](auto& b) { b[28] = 4; });
    with("16 bits", [](auto& b) { b[28] = 16; });
    with("header under 40 bytes", [](auto& b) { b[14] = 12; });
    with("width 0", [](auto& b) { std::memset(&b[18], 0, 4); });
    with("top-down", [](auto& b) { const LONG h = -4; std::memcpy(&b[22], &h, 4); });
    with("too large", [](auto& b) { const LONG w = 0x40000000; std::memcpy(&b[18], &w, 4); });
    with("too large area", [](auto& b) { const LONG w = 40000; std::memcpy(&b[18], &w, 4); std::memcpy(&b[22], &w, 4); });
    cases.push_back({"shorter than its headers", std::vector<BYTE>(valid.begin(), valid.begin() + 50)});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        CDIBImage image;
        EXPECT_FALSE(Read(image, c.bytes)) << c.name;
        EXPECT_EQ(image.GetBits(), nullptr) << c.name;
        EXPECT_EQ(image.GetSize().cx, 0) << c.name;
    }
}

// A truncated picture loads, the same way every time: what the file does not hold reads as 0.
TEST_F(ImageTest, TruncatedPixelsLoadDeterministically)
{
    CBmpSpec spec;
    spec.width = 5, spec.height = 4, spec.bitCount = 32;
    std::vector<BYTE> bmp = BuildBmp(spec, PatternPixel);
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
    alpha.pop_back();
    ASSERT_TRUE(Read(image, bmp, &alpha));
    EXPECT_EQ(image.GetAlphaBits(), nullptr);  // one byte short: no plane
    EXPECT_EQ(CDIBImage::AlphaFileName("bg\\bg05a.bmp"), "bg\\bg05a.alp");
    EXPECT_EQ(CDIBImage::AlphaFileName("a.bmp"), "a.alp");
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
        for (ISurface* s : {static_cast<ISurface*>(&memory), static_cast<ISurface*>(&dib), static_cast<ISurface*>(&ddraw)}) {
            ASSERT_TRUE(s->Load("bg\\ev.bmp", bpp, true)) << bpp;
            EXPECT_EQ(s->GetBpp(), bpp);
            EXPECT_TRUE(s->IsAlphaEnabled());
            EXPECT_EQ(BlitKindMode(s->GetBlitKind()), kBlitModeAlpha);
            EXPECT_EQ(s->GetAlphaPitch(), 13);
            EXPECT_EQ(s->GetColorKey(), 0x00FF00u);
            EXPECT_FALSE(s->IsColorKeyEnabled());
            const DWORD mask = bpp == 15 ? 0xF8F8F8 : bpp == 16 ? 0xF8FCF8 : 0xFFFFFF;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 13; ++x) {
                    ASSERT_EQ(s->GetPixel(x, y) & 0xFFFFFF, PatternPixel(x, y) & mask) << bpp << " " << x << "," << y;
                    ASSERT_EQ(s->GetAlpha(x, y), PatternAlpha(13, 5)[y * 13 + x]);
                }
            ASSERT_TRUE(s->Load("bg\\plain.bmp", bpp, true));
            EXPECT_FALSE(s->HasAlphaPlane());
            EXPECT_EQ(BlitKindMode(s->GetBlitKind()), kBlitModePlain);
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
    for (int i = 0; i < 4; ++i) reinterpret_cast<WORD*>(s15.GetBits() + (i / 2) * s15.GetPitch())[i % 2] = 0x7FFF;
    ASSERT_TRUE(s15.SaveBmp("white.bmp"));
    const std::vector<BYTE> white = Get("white.bmp");
    ASSERT_EQ(white.size(), 54u + 8 * 2);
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
    CMemorySurface empty;
    EXPECT_FALSE(empty.SaveBmp("empty.bmp"));
}

TEST_F(ImageTest, RestoreAllReloadsAndDropsWhatVanished)
{
    CBmpSpec spec;
    spec.width = 4, spec.height = 4;
    Put("bg/a.bmp", BuildBmp(spec, PatternPixel));
    Put("bg/b.bmp", BuildBmp(spec, PatternPixel));
    HWND owner = reinterpret_cast<HWND>(0x77);
    platform::test::SetDesktopBpp(32);
    CMemorySurface a, b;
    CDIBSurface c;
    for (ISurface* s : {static_cast<ISurface*>(&a), static_cast<ISurface*>(&b), static_cast<ISurface*>(&c)}) s->SetOwner(owner);
    ASSERT_TRUE(a.Load("bg\\a.bmp", 0, false));
    ASSERT_TRUE(b.Load("bg\\b.bmp", 0, false));
    ASSERT_TRUE(c.Load("bg\\a.bmp", 0, true));
    a.SetColorKey(0x0000FF);
    a.SetColorKeyEnabled(true);
    EXPECT_EQ(CSurfaceRegistry::Count(owner), 3);
    std::filesystem::remove(m_Root + "/game/bg/b.bmp");
    platform::test::SetDesktopBpp(16);
    CSurfaceRegistry::RestoreAll(owner);
    EXPECT_EQ(a.GetBpp(), 16);
    EXPECT_EQ(a.GetColorKey(), 0x00FF0000u);
    EXPECT_TRUE(a.IsColorKeyEnabled());
    EXPECT_EQ(a.GetPixel(1, 2), PatternPixel(1, 2) & 0xF8FCF8);
    EXPECT_EQ(c.GetBpp(), 16);
    EXPECT_EQ(c.GetBlitKind(), kBlitBaseDIB + 4);
    EXPECT_FALSE(b.IsCreated());  // its file vanished: released and dropped
    EXPECT_EQ(CSurfaceRegistry::Count(owner), 2);
}

}  // namespace
