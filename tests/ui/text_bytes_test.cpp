// Text of any bytes, as damaged scripts or tables could hand over: lead bytes at the end or before
// line breaks, bytes the code page does not map, null bytes inside. Every text piece measures,
// draws and lays it out without touching anything outside its pictures, and the message text never
// splits a two-byte character or lets a line grow past its length by more than one byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "graphics/compose/surface_facade.h"
#include "runtime/text.h"
#include "ui/font.h"
#include "ui/message_text.h"
#include "ui/text_surface.h"

namespace {

std::string RandomBytes(std::mt19937& rng, int length)
{
    // Mostly lead bytes, line breaks and a few plain bytes, so that every odd pairing comes up.
    static const unsigned char kBytes[] = {0x81, 0xA1, 0xAA, 0xB0, 0xFE, 0xFF, 0x80, 0x0A, 0x0D, 0x00, 0x20, 'A', 0x40, 0x7F};
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(kBytes[rng() % sizeof kBytes]);
    return s;
}

}  // namespace

TEST(TextBytes, AnyBytesAreMeasuredDrawnRenderedAndLaidOut)
{
    std::mt19937 rng(4242);
    CSurface canvas;
    ASSERT_TRUE(canvas.Create(160, 60, 32, true));
    const int styles[] = {0, 2, 3, 8, 1406};
    for (int round = 0; round < 120; ++round) {
        const std::string text = RandomBytes(rng, static_cast<int>(rng() % 24));

        CFont font;
        font.SetSize(12, 0);
        const SIZE extent = font.GetTextExtent(text);
        EXPECT_GE(extent.cx, 0);
        HDC dc = canvas.GetDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(font.DrawText(dc, static_cast<int>(rng() % 200) - 40, static_cast<int>(rng() % 80) - 20, text));
        canvas.ReleaseDC();

        CTextSurface surface;
        surface.GetFont()->SetSize(12, 0);
        if (surface.Render(text, styles[round % 5], 0, false)) {
            const SIZE size = surface.GetSize();
            EXPECT_GT(size.cx, 0);
            canvas.Blt(&surface, static_cast<int>(rng() % 200) - 40, static_cast<int>(rng() % 80) - 20, 256);
        }

        CMessageText message;
        message.GetFont()->SetSize(12, 0);
        message.SetLineLength(static_cast<int>(rng() % 8));
        message.SetText(text);
        message.AppendText(RandomBytes(rng, static_cast<int>(rng() % 8)));
        for (int line = 0; line < message.GetLineCount(); ++line) {
            // A line holds its length, or one byte more when a two-byte character starts on its last
            // byte; a length of 0 wraps before every character.
            EXPECT_LE(message.GetLineByteCount(line), std::max(message.GetLineLength() + 1, 2)) << round;
            for (int i = 0; i < message.GetLineCharCount(line); ++i) {
                std::string character;
                ASSERT_TRUE(message.GetCharText(line, i, &character));
                ASSERT_FALSE(character.empty());
                // A two-byte character is a lead byte with its trail byte; one byte is never a lead.
                EXPECT_EQ(character.size(), IsLeadByte(static_cast<unsigned char>(character[0])) ? 2u : 1u) << round;
            }
        }
        message.ShowAll();
        message.Draw(&canvas, 0, 0, 160, 60);
    }
}
