// Rendered text pictures, pixel for pixel: every style the game uses, the supersampled bases,
// Chinese and Latin strings at several sizes, and a whole message text of the message window, each
// against the hash of the picture this renderer gave when the table was recorded. Any change to
// the text road (measuring, rasterising, blending, supersampling, outlines, caching) must keep them.
// The pictures depend on the installed face and the rasteriser, so the table holds for the face it
// was recorded with and the cases skip on a machine whose Chinese face is another.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

#include "graphics/compose/surface_facade.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/cpu.h"
#include "platform/kernel/codepage.h"
#include "runtime/cpu_info.h"
#include "ui/message_text.h"
#include "ui/text_surface.h"

namespace {

constexpr char kRecordedFamily[] = "WenQuanYi Micro Hei";

std::string Cp(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, out));
    return out;
}

bool RecordedFace()
{
    HFONT font = CreateFontA(22, 0, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 4, 0, "simhei");
    const std::string family = platform::test::GetFontFaceFamily(font);
    DeleteObject(font);
    return family == kRecordedFamily;
}

struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    void Add(int v) { Add(&v, sizeof v); }
};

// Size, margin, colour rows and alpha rows of a rendered surface.
std::uint64_t HashOf(CTextSurface& s)
{
    Hash h;
    int w = 0, height = 0, mx = 0, my = 0;
    s.GetDimensions(&w, &height);
    s.GetMargin(&mx, &my);
    h.Add(w);
    h.Add(height);
    h.Add(mx);
    h.Add(my);
    CSurfaceLock lock(&s);
    const BYTE* bits = s.GetBits();
    const BYTE* alpha = s.GetAlphaBits();
    const int rowBytes = w * s.GetBpp() / 8;
    for (int y = 0; y < height && bits != nullptr && alpha != nullptr; ++y) {
        h.Add(bits + y * s.GetPitch(), static_cast<size_t>(rowBytes));
        h.Add(alpha + y * s.GetAlphaPitch(), static_cast<size_t>(w));
    }
    return h.value;
}

struct PictureCase {
    const char* name;
    const char* utf8;
    int style;
    int height;
    int weight;
    int bpp;
    std::uint64_t hash;
};

// Recorded from the renderer as it stood before the text road was made faster.
const PictureCase kPictures[] = {
    {"HanPlain12", "汉字的渲染", 0, 12, 0, 32, 0x7f57edb432d390cd},
    {"HanPlain22", "汉字的渲染", 0, 22, 0, 32, 0x1c118a91995460bb},
    {"HanSuper2At16", "我们一起去看海吧", 1, 16, 0, 32, 0xab394ac7400774f},
    {"HanSuper2At22", "我们一起去看海吧", 1, 22, 0, 32, 0xd18b78c2ab92bc7a},
    {"HanSuper4At12", "春眠不觉晓处处闻啼鸟", 2, 12, 0, 32, 0xdc0ca52b0639583a},
    {"HanSuper4At22", "春眠不觉晓处处闻啼鸟", 2, 22, 0, 32, 0x5276682ee96e7d48},
    {"HanSuper4At30", "夜来风雨声", 2, 30, 0, 32, 0x7bd8fe7c3098e196},
    {"HanShadow", "花落知多少", 3, 22, 0, 32, 0xa2b55f5ca3a1e5eb},
    {"HanShadowSuper2", "花落知多少", 4, 22, 0, 32, 0xda81799380cb7ba9},
    {"HanShadowSuper4", "花落知多少", 5, 22, 0, 32, 0xfe13ce9cf26f20b0},
    {"HanOutline", "白日依山尽", 6, 22, 0, 32, 0x32863c311a997578},
    {"HanOutlineSuper2", "白日依山尽", 7, 22, 0, 32, 0x73378a713aedba4d},
    {"HanOutlineSuper4", "白日依山尽", 8, 22, 0, 32, 0x3dc906c6aa267ed},
    {"HanOutlineSuper4At16", "黄河入海流", 8, 16, 0, 32, 0xc9210b7b0f954b53},
    {"HanOutlineSuper4At24", "欲穷千里目", 8, 24, 0, 32, 0x212de5fb2828debb},
    {"HanOutlineSuper4Bold", "更上一层楼", 8, 22, 700, 32, 0x596c75794786b0b6},
    {"HanOutlineSuper4Depth16", "更上一层楼", 8, 22, 0, 16, 0xb331f7cc90cd6ff9},
    {"HanOutlineSuper4Depth24", "更上一层楼", 8, 22, 0, 24, 0x147b83aea9229e51},
    {"HanLines", "第一行\n第二行更长一些\n三", 8, 22, 0, 32, 0x9e269307e911a03f},
    {"DashFirst", "——", 1406, 22, 0, 32, 0xd79ead062bbd19cc},
    {"DashInner", "—", 1606, 22, 0, 32, 0x8a0a9e71486b177b},
    {"DashLast", "—", 1306, 22, 0, 32, 0x8c5d69f2d46624a1},
    {"DashNoTop", "—", 1108, 22, 0, 32, 0xd0623d0afa1dceb4},
    {"DashLeftRight", "—", 1507, 22, 0, 32, 0x16c6d549e1471340},
    {"LatinPlain", "The quick brown fox, 42!", 0, 16, 0, 32, 0x2a93b84d2989502f},
    {"LatinSuper2", "Jumps over the lazy dog.", 1, 18, 0, 32, 0xae9b5aed53a8a36},
    {"LatinSuper4", "Hello, world", 2, 22, 0, 32, 0xf1adeaacdb94415c},
    {"LatinOutline", "Save 01 - Chapter 3", 8, 22, 0, 32, 0x18db982f3f819a86},
    {"LatinOutlineSmall", "gjpqy AVWA", 8, 12, 0, 32, 0x4a6db7f242c9ad25},
    {"MixedOutline", "第3章「Start」……", 8, 22, 0, 32, 0x8187b74ceff7924b},
    {"MixedShadowBold", "选项 A：是", 5, 20, 700, 32, 0x4bdfd5a3f2a53d9f},
};

// The pixel paths the processor allows, and the plain ones forced (every vector form must give
// the bytes of the plain one).
enum class Paths { Native, Plain, Sse2 };

// Forces a CPU flag word for the life of a case.
class CForcedPaths {
public:
    explicit CForcedPaths(Paths paths)
    {
        if (paths == Paths::Plain) platform::SetTestCpuFlags(0);
        if (paths == Paths::Sse2) platform::SetTestCpuFlags(CPU_SSE2);
    }
    ~CForcedPaths() { platform::ClearTestCpuFlags(); }
    CForcedPaths(const CForcedPaths&) = delete;
    CForcedPaths& operator=(const CForcedPaths&) = delete;
};

class TextPixels : public ::testing::TestWithParam<std::tuple<PictureCase, Paths>> {};

TEST_P(TextPixels, RendersTheRecordedPicture)
{
    if (!RecordedFace()) GTEST_SKIP() << "the Chinese face is not the one the table was recorded with";
    const PictureCase& c = std::get<0>(GetParam());
    const CForcedPaths forced(std::get<1>(GetParam()));
    CTextSurface s;
    s.SetAutoRestore(false);
    s.GetFont()->SetSize(c.height, 0);
    s.GetFont()->SetWeight(c.weight);
    s.GetFont()->SetColor(0xF0E0D0);
    s.SetShadowColor(0x102030);
    s.SetShadowAlpha(200);
    s.SetShadowOffset(2, 3);
    ASSERT_TRUE(s.Render(Cp(c.utf8), c.style, c.bpp, false));
    const std::uint64_t hash = HashOf(s);
    EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    // The same picture again (from whatever keeps rendered pictures) is still the same.
    CTextSurface again;
    again.SetAutoRestore(false);
    *again.GetFont() = *s.GetFont();
    again.SetShadowColor(0x102030);
    again.SetShadowAlpha(200);
    again.SetShadowOffset(2, 3);
    ASSERT_TRUE(again.Render(Cp(c.utf8), c.style, c.bpp, false));
    EXPECT_EQ(HashOf(again), hash) << c.name;
}

std::string PictureName(const ::testing::TestParamInfo<std::tuple<PictureCase, Paths>>& info)
{
    static const char* const kPaths[] = {"", "Plain", "Sse2"};
    return std::string(std::get<0>(info.param).name) + kPaths[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Recorded, TextPixels,
                         ::testing::Combine(::testing::ValuesIn(kPictures),
                                            ::testing::Values(Paths::Native, Paths::Plain, Paths::Sse2)),
                         PictureName);

// The message window's text: 22-pixel white characters in style 8, 48 bytes a line, drawn onto a
// black screen; the hash covers every character's place, size and the screen's pixels.
std::uint64_t MessageHash(const std::string& text, int style)
{
    CMessageText message;
    message.GetFont()->SetSize(22, 0);
    message.GetFont()->SetColor(0xFFFFFF);
    message.SetStyle(style);
    message.SetLineLength(48);
    message.SetMaxLines(4);
    message.SetLineSpacing(5);
    message.SetText(text);
    message.ShowAll();
    CSurface screen;
    EXPECT_TRUE(screen.Create(640, 160, 32, false));
    screen.FillAll(0);
    message.Draw(&screen, 0, 0, 640, 160);
    Hash h;
    for (int line = 0; line < message.GetLineCount(); ++line) {
        for (int i = 0; i < message.GetLineCharCount(line); ++i) {
            POINT p{0, 0};
            SIZE size{0, 0};
            message.GetCharPosition(line, i, &p);
            message.GetCharSize(line, i, &size);
            h.Add(p.x);
            h.Add(p.y);
            h.Add(size.cx);
            h.Add(size.cy);
        }
    }
    CSurfaceLock lock(&screen);
    long ink = 0;
    for (int y = 0; y < 160 && screen.GetBits() != nullptr; ++y) {
        const BYTE* row = screen.GetBits() + y * screen.GetPitch();
        h.Add(row, 640 * 4);
        for (int x = 0; x < 640 * 4; ++x) ink += row[x];
    }
    EXPECT_GT(ink, 0) << "the text drew nothing";
    return h.value;
}

struct MessageCase {
    const char* name;
    const char* utf8;
    int style;
    std::uint64_t hash;
};

const MessageCase kMessages[] = {
    {"ThreeLines",
     "夜深了，城市的灯火一盏一盏地熄灭。她站在窗前，望着远处的海面——那里曾经有一艘船，载着她所有的梦想离开。"
     "\n“你还在等他吗？”身后传来轻轻的声音。",
     8, 0x2f49da9ba9c06b63},
    {"DashesAndLatin", "他说：“Version 2.0 就要发布了——————真的吗？”\nOK!", 8, 0x4f58c936f3c2fe3c},
    {"Super2Style", "风吹过麦田，金色的波浪一层一层地涌向天边。", 7, 0xd281a99baf7207cc},
};

class MessagePixels : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessagePixels, DrawsTheRecordedText)
{
    if (!RecordedFace()) GTEST_SKIP() << "the Chinese face is not the one the table was recorded with";
    const MessageCase& c = GetParam();
    const std::uint64_t hash = MessageHash(Cp(c.utf8), c.style);
    EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    // Built again, now of characters drawn before.
    EXPECT_EQ(MessageHash(Cp(c.utf8), c.style), hash) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Recorded, MessagePixels, ::testing::ValuesIn(kMessages),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

}  // namespace
