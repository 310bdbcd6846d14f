#include "graphics/surface/tables/blend_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class BlendTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

std::uint16_t L565(int level, unsigned pixel) { return BlendTable565[level * 65536 + pixel]; }
std::uint16_t L555(int level, unsigned pixel) { return BlendTable555[level * 65536 + pixel]; }
std::uint8_t M(int i, int j) { return MultiplyTable[i * 256 + j]; }

TEST_F(BlendTablesTest, Examples)
{
    EXPECT_EQ(L565(16, 0xFFFF), 0x8410);
    EXPECT_EQ(L555(30, 0x7FFF), 0x7BDE);
    EXPECT_EQ(L555(30, 0xFFFF), 0x7BDE);
    EXPECT_EQ(L555(31, 0x8001), 0);
    EXPECT_EQ(L555(31, 0x0001), 1);
    EXPECT_EQ(L565(31, 0xFFFF), 0xFFFF);
    EXPECT_EQ(L565(0, 0xFFFF), 0);
    EXPECT_EQ(L555(0, 0x7FFF), 0);
    EXPECT_EQ(L565(1, 0xFFFF), 0x0841);  // 31 -> 1, 63 -> 2, 31 -> 1
    for (int j = 0; j < 256; ++j) ASSERT_EQ(M(255, j), j);
    EXPECT_EQ(M(128, 255), 128);
    EXPECT_EQ(M(254, 254), 253);
    EXPECT_EQ(M(0, 255), 0);
    // A 16-bit blend of black and white at opacity 128.
    const int a = 128;
    EXPECT_EQ(static_cast<std::uint16_t>(L565((255 - a) >> 3, 0x0000) + L565(a >> 3, 0xFFFF)), 0x8410);
}

// Each channel, scaled separately and truncated, and bit 15 of a 555 index ignored below level 31.
TEST_F(BlendTablesTest, EveryEntryScalesEachChannel)
{
    for (int level = 1; level < 31; ++level) {
        for (unsigned p = 0; p < 65536; ++p) {
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            ASSERT_EQ(L565(level, p), (r * level / 31) << 11 | (g * level / 31) << 5 | (b * level / 31)) << level << " " << p;
            const unsigned r5 = (p >> 10) & 31, g5 = (p >> 5) & 31;
            ASSERT_EQ(L555(level, p), (r5 * level / 31) << 10 | (g5 * level / 31) << 5 | (b * level / 31)) << level << " " << p;
        }
    }
}

// The two levels of a blend add up to 31, so blending a pixel with itself never carries from one
// channel into the next: each channel of the sum stays at or below the pixel's own.
TEST_F(BlendTablesTest, BlendsNeverCarry)
{
    for (int a = 0; a < 256; a += 3) {
        const int d = (255 - a) >> 3, s = a >> 3;
        ASSERT_EQ(d + s, 31);
        for (unsigned p = 0; p < 65536; p += 7) {
            const unsigned sum = L565(d, p) + L565(s, p);
            ASSERT_LE(sum >> 11, p >> 11) << a << " " << p;
            ASSERT_LE((sum >> 5) & 63, (p >> 5) & 63) << a << " " << p;
            ASSERT_LE(sum & 31, p & 31) << a << " " << p;
            ASSERT_LE(sum, 0xFFFFu);
        }
        for (int x = 0; x < 256; ++x) ASSERT_LE(M(255 - a, x) + M(a, x), x);
    }
}

TEST_F(BlendTablesTest, BuildingAgainGivesTheSameTables)
{
    const std::vector<std::uint16_t> before(BlendTable565, BlendTable565 + kBlendLevels * 65536);
    const std::vector<std::uint16_t> before555(BlendTable555, BlendTable555 + kBlendLevels * 65536);
    BuildBlendTables();
    EXPECT_EQ(std::memcmp(before.data(), BlendTable565, before.size() * 2), 0);
    EXPECT_EQ(std::memcmp(before555.data(), BlendTable555, before555.size() * 2), 0);
}

}  // namespace
