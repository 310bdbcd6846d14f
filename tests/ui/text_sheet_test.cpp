// Whole pictures of the text pieces at work, kept beside the tests for looking at: one string of
// the game's code page, Chinese characters with a Latin run, in every style (text_styles.bmp),
// and frames of a message text appearing character by character (message_frames.bmp). The
// checks are on coverage, not on exact glyphs, which differ between FreeType versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/compose/surface_facade.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/codepage.h"
#include "ui/message_text.h"
#include "ui/text_sprite.h"
#include "ui/text_surface.h"

namespace {

std::string Cp(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, out));
    return out;
}

const int kStyles[] = {0,    1,    2,    3,    4,    5,    6,    7,    8,    1106, 1107, 1108, 1206, 1207,
                       1208, 1306, 1307, 1308, 1406, 1407, 1408, 1506, 1507, 1508, 1606, 1607, 1608};

long Coverage(ISurface& s)
{
    long sum = 0;
    const SIZE size = s.GetSize();
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) sum += s.GetAlpha(x, y);
    return sum;
}

}  // namespace

TEST(TextSheet, OneStringInEveryStyleWithNoMissingGlyphs)
{
    const std::string sample = Cp("汉字与Latin字母 Zantorie 0123，测试完毕。");
    CFont font;
    font.SetSize(22, 0);
    HFONT handle = font.CreateFontHandle();
    EXPECT_EQ(platform::test::GetFontFaceFamily(handle), "WenQuanYi Micro Hei");
    EXPECT_TRUE(platform::test::FontHasGlyphs(handle, sample.c_str(), static_cast<int>(sample.size())));
    DeleteObject(handle);

    constexpr int kRow = 34, kLabel = 90;
    CSurface sheet;
    ASSERT_TRUE(sheet.Create(640, kRow * static_cast<int>(std::size(kStyles)) + 8, 32, true));
    sheet.FillAll(0x707070);
    sheet.Fill(0xA0C0E0, 0, 0, kLabel - 6, sheet.GetSize().cy);
    int y = 4;
    long plainCoverage = 0;
    for (int style : kStyles) {
        CTextSurface text;
        text.GetFont()->SetSize(22, 0);
        text.GetFont()->SetColor(0xFFFFFF);
        text.SetShadowColor(0x000000);
        ASSERT_TRUE(text.Render(sample, style, 32, false)) << style;
        const long coverage = Coverage(text);
        if (style == 0) plainCoverage = coverage;
        // Every style covers at least what the plain text does; the copies add to it.
        EXPECT_GT(coverage, plainCoverage * 3 / 4) << style;
        if (style >= 3) {
            EXPECT_GT(coverage, plainCoverage) << style;
        }
        sheet.Blt(&text, kLabel, y, 256);

        CTextSurface label;
        label.GetFont()->SetSize(14, 0);
        ASSERT_TRUE(label.Render("style " + std::to_string(style), 0, 32, false));
        sheet.Blt(&label, 6, y + 5, 256);
        y += kRow;
    }
    const std::string path = std::string(ZT_TEST_BINARY_DIR) + "/text_styles.bmp";
    EXPECT_TRUE(sheet.SaveBmp(path.c_str()));
}

TEST(TextSheet, FramesOfAMessageAppearingCharacterByCharacter)
{
    // As the message window sets it up: a 22-pixel white font, 48 bytes a line, four lines,
    // 5 pixels between them, each character fading in over 5 frames.
    CMessageText text;
    text.GetFont()->SetSize(22, 0);
    text.GetFont()->SetColor(0xFFFFFF);
    text.SetLineLength(48);
    text.SetMaxLines(4);
    text.SetLineSpacing(5);
    text.SetAppearType(1);
    text.SetAppearSpeed(5);
    text.SetText(Cp("「这里是消息窗口。」文字一个一个地出现——像打字机一样。\nThe Latin run keeps its own width: ABC xyz.\n"
                    "第三行：显示完毕之后，整行同时可见。"));
    text.SetPosition(12, 10);
    ASSERT_EQ(text.GetLineCount(), 4) << "the first line wraps at 48 bytes";

    constexpr int kFrameHeight = 128, kWidth = 560;
    const int shots[] = {0, 6, 14, 24, 40, 60, 80, 100};
    CSurface strip;
    ASSERT_TRUE(strip.Create(kWidth, kFrameHeight * static_cast<int>(std::size(shots)), 32, true));
    CSurface frame;
    ASSERT_TRUE(frame.Create(kWidth, kFrameHeight, 32, false));

    text.StartShow();
    long previous = -1;
    int shot = 0;
    for (int f = 0; f <= shots[std::size(shots) - 1]; ++f) {
        if (f > 0) text.Update();
        if (f != shots[shot]) continue;
        frame.FillAll(0x503020);
        text.Draw(&frame, 0, 0, kWidth, kFrameHeight);
        long lit = 0;
        for (int yy = 0; yy < kFrameHeight; ++yy)
            for (int x = 0; x < kWidth; ++x) lit += (frame.GetPixel(x, yy) & 0xFF) > 0xC0;
        EXPECT_GE(lit, previous) << "frame " << f << ": what has appeared stays";
        if (shot > 0 && f < 80) {
            EXPECT_GT(lit, previous) << "frame " << f << ": more has appeared";
        }
        previous = lit;
        strip.Blt(&frame, 0, shot * kFrameHeight, 256);
        strip.Fill(0xFFFFFF, 0, shot * kFrameHeight, kWidth, shot * kFrameHeight + 1);
        ++shot;
    }
    EXPECT_FALSE(text.IsShowing()) << "every character has appeared after 100 frames";
    const std::string path = std::string(ZT_TEST_BINARY_DIR) + "/message_frames.bmp";
    EXPECT_TRUE(strip.SaveBmp(path.c_str()));
}
