// The divisions of the vector forms by multiplications and single-precision quotients, checked
// against integer division over every input that can reach them.
#if defined(__x86_64__) || defined(__i386__)

#include <gtest/gtest.h>

#include "graphics/blit/rows_x86.h"

namespace {

using namespace blit_x86;

int Lane(__m128i v, int i)
{
    alignas(16) std::uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return lanes[i];
}

TEST(LaneDivisionTest, ByteProductsBy255)
{
    for (int x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(Lane(Div255(_mm_set1_epi16(static_cast<short>(x))), 0), x / 255) << x;
}

TEST(LaneDivisionTest, ChannelLevelProductsBy31)
{
    for (int c = 0; c < 64; ++c)
        for (int level = 0; level < 32; ++level)
            ASSERT_EQ(Lane(Div31(_mm_set1_epi16(static_cast<short>(c * level))), 0), c * level / 31) << c << " " << level;
}

// Every weight a over every alpha b: the combined alpha and both shares as the integer formula.
TEST(LaneDivisionTest, SharesOfEveryWeightOverEveryAlpha)
{
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; b += 8) {
            const __m128i bv = _mm_setr_epi16(b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7);
            const Shares w = ComposeShares(_mm_set1_epi16(static_cast<short>(a)), bv);
            for (int i = 0; i < 8; ++i) {
                const int rest = (b + i) * (255 - a) / 255, total = a + rest;
                ASSERT_EQ(Lane(w.total, i), total) << a << " " << b + i;
                if (total == 0) continue;
                ASSERT_EQ(Lane(w.ws, i), 255 * a / total) << a << " " << b + i;
                ASSERT_EQ(Lane(w.wd, i), 255 * rest / total) << a << " " << b + i;
            }
        }
    }
}

}  // namespace

#endif
