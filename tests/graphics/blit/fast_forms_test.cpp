// The fast forms of the stretch, rotation and effect loops against their scalar references, each
// chosen by forced CPU flags: random pixels, widths 1 to 33, odd offsets, whole surfaces compared.
#include <gtest/gtest.h>

#include <random>

#include "graphics/blit/effect_blit.h"
#include "graphics/surface/tables/blend_tables.h"
#include "levels.h"
#include "test_surface.h"

namespace {

using blit_test::UnderEachLevel;

class FastFormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

void ExpectAllEqual(const std::vector<std::vector<BYTE>>& results, const std::string& what)
{
    for (size_t i = 1; i < results.size(); ++i) ASSERT_TRUE(results[i] == results[0]) << what << " form " << i;
}

TEST_F(FastFormsTest, OpaqueMosaicEqualsTheReference)
{
    std::mt19937 rng(11);
    for (int bpp : {15, 16, 24, 32}) {
        for (int width = 1; width <= 33; ++width) {
            for (int block : {1, 2, 3, 8, 13}) {
                CTestSurface s(width + 4, 21, bpp), base(width + 9, 30, bpp);
                s.Randomize(rng), base.Randomize(rng);
                const POINT p{1 + width % 5, 3};
                const RECT sr{1 + width % 3, 1, 1 + width % 3 + width, 20}, clip{0, 0, width + 9, 30};
                const auto results = UnderEachLevel([&] {
                    CTestSurface d = base;
                    MosaicBlit(&d, &s, &p, &sr, &clip, 255, block);
                    return d.m_Pixels;
                });
                ExpectAllEqual(results, "bpp " + std::to_string(bpp) + " width " + std::to_string(width) +
                                            " block " + std::to_string(block));
            }
        }
    }
}

// A mosaic of a surface onto itself reads block colours the reference has already drawn over.
TEST_F(FastFormsTest, MosaicOntoItsOwnSourceEqualsTheReference)
{
    std::mt19937 rng(12);
    CTestSurface base(40, 30, 32);
    base.Randomize(rng);
    for (const POINT p : {POINT{0, 0}, POINT{3, 0}, POINT{5, 2}, POINT{0, 4}}) {
        const RECT sr{2, 1, 34, 25}, clip{0, 0, 40, 30};
        const auto results = UnderEachLevel([&] {
            CTestSurface d = base;
            MosaicBlit(&d, &d, &p, &sr, &clip, 255, 4);
            return d.m_Pixels;
        });
        ExpectAllEqual(results, "point " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
}

}  // namespace
