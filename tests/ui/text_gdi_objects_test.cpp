// Text is measured and drawn through GDI fonts and DCs made for every call: whatever the text
// pieces do, every GDI object they make is given back.
#include <gtest/gtest.h>

#include <string>

#include "graphics/compose/surface_facade.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "ui/font.h"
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

}  // namespace

TEST(TextGdiObjects, MeasuringDrawingAndRenderingGiveEveryObjectBack)
{
    // A lone lead byte at the end and a lead byte before a line break are in the text too.
    const std::string text = Cp("汉字与Latin\n第二行——") + "\x81\n\xB0";
    const int before = platform::test::GetLiveGdiObjects();
    {
        CFont font;
        font.SetSize(18, 0);
        EXPECT_GT(font.GetTextExtent(text).cy, 0);
        CSurface canvas;
        ASSERT_TRUE(canvas.Create(200, 80, 32, true));
        HDC dc = canvas.GetDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(font.DrawText(dc, 3, 4, text));
        canvas.ReleaseDC();

        for (int style : kStyles) {
            for (bool flag : {false, true}) {
                CTextSurface surface;
                surface.GetFont()->SetSize(16, 0);
                EXPECT_TRUE(surface.Render(text, style, 0, flag)) << style;
                EXPECT_TRUE(surface.Restore()) << style;
            }
        }

        CTextSprite sprite;
        EXPECT_TRUE(sprite.SetText(text, 8, 0, false));
        EXPECT_FALSE(sprite.SetText("", 0, 0, false));

        CMessageText message;
        message.SetAppearType(1);
        message.SetAppearSpeed(2);
        message.SetText(text);
        message.StartShow();
        for (int i = 0; i < 40; ++i) message.Update();
        message.Draw(&canvas, 0, 0, 200, 80);
        message.StartHide();
        message.Update();
        message.ClearText();
    }
    EXPECT_EQ(platform::test::GetLiveGdiObjects(), before);
}
