/*
 * Checks the small functions behind a slot row: splitting numbers into drawable digits, choosing
 * the first page, cutting comments, naming slot files and encoding the thumbnail. They take plain
 * values or a surface and return their results, so no screen or game has to run. Expected values
 * sit at the edges, where a number has too many digits, a slot lies outside the list or a cut
 * would fall inside a character.
 */
#include "game/saveload/save_slot_view.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "graphics/compose/surface_facade.h"

namespace {

// -1 marks a place that shows no digit. For 123 the tens come to 12, which is no digit, and the
// units to 3; for -20 they are -2 and 0.
TEST(SaveSlotViewTest, TwoDigitValuesShowOnlyDigitsFromZeroToNine)
{
    const struct {
        int value;
        std::array<int, 2> digits;
    } cases[] = {{9, {0, 9}}, {5, {0, 5}}, {0, {0, 0}}, {42, {4, 2}}, {99, {9, 9}},
                 {123, {-1, 3}}, {100, {-1, 0}}, {-7, {0, -1}}, {-20, {-1, 0}}};
    for (const auto& c : cases) EXPECT_EQ(save_slot::TwoDigits(c.value), c.digits) << c.value;
}

TEST(SaveSlotViewTest, TheYearShowsFourDigits)
{
    EXPECT_EQ(save_slot::FourDigits(2026), (std::array<int, 4>{2, 0, 2, 6}));
    EXPECT_EQ(save_slot::FourDigits(0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(save_slot::FourDigits(-1), (std::array<int, 4>{0, 0, 0, -1}));
}

TEST(SaveSlotViewTest, TheFirstPageHoldsTheLastSavedSlotAndIsZeroOutsideTheSlots)
{
    const struct {
        int slot, page;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {19, 4}, {20, 0}, {-1, 0}, {-400, 0}, {1 << 30, 0}};
    for (const auto& c : cases) EXPECT_EQ(save_slot::FirstPage(c.slot), c.page) << c.slot;
}

TEST(SaveSlotViewTest, ACommentIsCutAtItsLineLengthWithoutSplittingADoubleByteCharacter)
{
    // The limit is 36 bytes, not characters: after 35 letters a two-byte character would end at
    // byte 37, so it is dropped whole and 35 bytes remain.
    const std::string a36(36, 'a');
    const std::string kanji = "\xD6\xD0";  // one double-byte character
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"short", "short"},
        {a36, a36},
        {a36 + "b", a36},
        {std::string(35, 'a') + kanji, std::string(35, 'a')},
        {std::string(34, 'a') + kanji + "c", std::string(34, 'a') + kanji},
        {kanji + kanji + std::string(40, 'x'), kanji + kanji + std::string(32, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(save_slot::CutComment(c.in), c.out) << c.in;
        EXPECT_LE(save_slot::CutComment(c.in).size(), 36u);
    }
    // Eighteen double-byte characters fill the line exactly; a nineteenth is left out whole.
    std::string wide;
    for (int i = 0; i < 19; ++i) wide += kanji;
    EXPECT_EQ(save_slot::CutComment(wide), wide.substr(0, 36));
}

TEST(SaveSlotViewTest, SlotFilesAreNumberedFromOne)
{
    EXPECT_EQ(save_slot::SlotFileName(0), "save\\save01.sav");
    EXPECT_EQ(save_slot::SlotFileName(19), "save\\save20.sav");
    EXPECT_EQ(save_slot::ThumbnailFileName(2), "save\\image03.bmp");
}

TEST(SaveSlotViewTest, TheThumbnailFileHoldsThePixelsBottomUp)
{
    CSurface picture;
    ASSERT_TRUE(picture.Create(3, 2, 24, false));
    picture.FillAll(0);
    picture.SetPixel(0, 0, 0x00112233);
    picture.SetPixel(2, 1, 0x00445566);
    const std::string file = save_slot::EncodeBmp(&picture);
    // 54 header bytes, two rows of 9 bytes padded to 12.
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    // Byte 28 of a BMP header holds the bits per pixel.
    EXPECT_EQ(static_cast<unsigned char>(file[28]), 24);
    // The bottom row comes first: its last pixel is (2, 1), blue first.
    EXPECT_EQ(file.substr(54 + 6, 3), std::string("\x66\x55\x44", 3));
    // The top row: its first pixel is (0, 0).
    EXPECT_EQ(file.substr(54 + 12, 3), std::string("\x33\x22\x11", 3));
    // A surface that was not created gives the same empty result as a null pointer.
    CSurface empty;
    EXPECT_TRUE(save_slot::EncodeBmp(&empty).empty());
    EXPECT_TRUE(save_slot::EncodeBmp(nullptr).empty());
}

}  // namespace
