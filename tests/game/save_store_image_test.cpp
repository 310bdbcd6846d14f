/*
 * Pins the unpacked store image byte by byte, with no file or packing involved. The layout is
 * three count words (ints, strings, blob bytes), the ints, each string as a length and its bytes,
 * then the blob. Encoding is compared with hand-built bytes, and decoding must either account for
 * the whole image or refuse it.
 */
#include "game/store/save_store_image.h"

#include <gtest/gtest.h>

#include <string>

#include "game/store/save_store.h"

namespace {

std::string U32(std::uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// A refusal is recorded as a failure but does not stop the test; the caller then goes on with
// whatever the image holds.
SaveStoreImage Decode(const std::string& raw)
{
    SaveStoreImage image;
    EXPECT_TRUE(DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), image));
    return image;
}

}  // namespace

TEST(SaveStoreImage, GoldenBytes)
{
    EXPECT_EQ(EncodeSaveStoreImage({}, {}, nullptr, 0), U32(0) + U32(0) + U32(0));
    // An empty string is a length of 0 and no bytes; "abc" a length of 4, the bytes and a zero.
    const std::uint8_t blob[2] = {0xAB, 0x00};
    EXPECT_EQ(EncodeSaveStoreImage({-1, 7}, {"", "abc"}, blob, 2),
              U32(2) + U32(2) + U32(2) + U32(0xFFFFFFFFu) + U32(7) + U32(0) + U32(4) + std::string("abc\0", 4) +
                  std::string("\xAB\0", 2));
}

TEST(SaveStoreImage, TheGameShapesHaveTheirRawSizes)
{
    // 12 + 4 x ints + 4 x strings when every string is empty.
    const struct {
        int ints, strings;
        std::size_t size;
    } shapes[] = {{1000, 100, 4412}, {100, 30, 532}, {2000, 100, 8412}, {0, 0, 12}};
    // For the first shape: 12 + 4000 + 400 = 4412. The counts survive even though every value is
    // zero or empty.
    for (const auto& shape : shapes) {
        CSaveStore store;
        store.SetIntCount(shape.ints);
        store.SetStringCount(shape.strings);
        const std::string raw = EncodeSaveStoreImage(std::vector<std::int32_t>(shape.ints), std::vector<std::string>(shape.strings), nullptr, 0);
        EXPECT_EQ(raw.size(), shape.size) << shape.ints;
        const SaveStoreImage image = Decode(raw);
        EXPECT_EQ(image.ints.size(), static_cast<std::size_t>(shape.ints));
        EXPECT_EQ(image.strings.size(), static_cast<std::size_t>(shape.strings));
    }
}

TEST(SaveStoreImage, ValuesRoundTripAndStringsEndAtTheirZero)
{
    const std::string raw = EncodeSaveStoreImage({INT32_MIN, 0, INT32_MAX}, {"\xC4\xE3", "", "x y"}, nullptr, 0);
    const SaveStoreImage image = Decode(raw);
    EXPECT_EQ(image.ints, (std::vector<std::int32_t>{INT32_MIN, 0, INT32_MAX}));
    EXPECT_EQ(image.strings, (std::vector<std::string>{"\xC4\xE3", "", "x y"}));
    // A stored text with a zero in it ends there; one without its zero takes its whole length.
    const std::string odd = U32(0) + U32(2) + U32(0) + U32(5) + std::string("ab\0cd", 5) + U32(2) + "ef";
    EXPECT_EQ(Decode(odd).strings, (std::vector<std::string>{"ab", "ef"}));
}

TEST(SaveStoreImage, EveryShortenedOrOversizedImageIsRefused)
{
    const std::uint8_t blob[3] = {1, 2, 3};
    const std::string raw = EncodeSaveStoreImage({1, 2}, {"abc", "", "d"}, blob, 3);
    SaveStoreImage image;
    // The image is 12 + 8 + 8 + 4 + 6 + 3 = 41 bytes, and each length from 0 to 40 must fail,
    // including cuts that fall exactly between two fields.
    for (std::size_t size = 0; size < raw.size(); ++size) {
        const std::string cut = raw.substr(0, size);
        EXPECT_FALSE(DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), image)) << size;
    }
    // Counts and lengths the bytes cannot back. 0x40000000 strings need 4 length bytes each, which
    // is 2^32 and wraps to 0 in 32 bits, so a size check done in that width would let it through.
    const std::string lies[] = {
        U32(0x7FFFFFFF) + U32(0) + U32(0),
        U32(0xFFFFFFFF) + U32(0) + U32(0),
        U32(0) + U32(0x40000000) + U32(0),
        U32(0) + U32(1) + U32(0) + U32(0xFFFFFFFF),
        U32(0) + U32(0) + U32(0x80000000),
        U32(0) + U32(0) + U32(1),
    };
    for (const std::string& lie : lies)
        EXPECT_FALSE(DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(lie.data()), lie.size(), image));
}
