// The fast forms of the stretch, rotation and effect loops against their scalar references, each
// chosen by forced CPU flags: random pixels, widths 1 to 33, odd offsets, whole surfaces compared.
#include <gtest/gtest.h>

#include <random>

#include "graphics/blit/effect_blit.h"
#include "graphics/blit/stretch_blit.h"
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

// Stretches of every depth: destination widths 1 to 33 and a wide one, enlarging and reducing,
// odd offsets, clipped and not, from plain sources at full and partial opacity.
TEST_F(FastFormsTest, StretchesEqualTheReference)
{
    std::mt19937 rng(13);
    for (bool smooth : {false, true}) {
        auto draw = smooth ? SmoothStretchBlit : StretchBlit;
        for (int bpp : {15, 16, 24, 32}) {
            for (int dw = 1; dw <= 34; ++dw) {
                const int width = dw == 34 ? 203 : dw;
                for (int sw : {2, 3, width / 2 + 2, width + 1, 2 * width + 3}) {
                    CTestSurface s(sw + 3, 9, bpp), base(width + 7, 23, bpp);
                    s.Randomize(rng), base.Randomize(rng);
                    const RECT sr{1 + sw % 2, 1, 1 + sw % 2 + sw, 8};
                    const RECT dr{3 - width % 3, 1, 3 - width % 3 + width, 22};
                    const RECT clip = width % 4 == 1 ? RECT{4, 3, width, 19} : RECT{0, 0, 1000, 1000};
                    for (int opacity : {255, 77}) {
                        const auto results = UnderEachLevel([&] {
                            CTestSurface d = base;
                            draw(&d, &s, &dr, &sr, &clip, opacity, 0);
                            return d.m_Pixels;
                        });
                        ExpectAllEqual(results, std::string(smooth ? "bilinear" : "nearest") + " bpp " +
                                                    std::to_string(bpp) + " " + std::to_string(sw) + " -> " +
                                                    std::to_string(width) + " opacity " + std::to_string(opacity));
                    }
                }
            }
        }
    }
}

// A stretch within one surface reads pixels the reference may already have drawn over.
TEST_F(FastFormsTest, StretchOntoItsOwnSourceEqualsTheReference)
{
    std::mt19937 rng(14);
    for (bool smooth : {false, true}) {
        CTestSurface base(60, 40, 32);
        base.Randomize(rng);
        const RECT sr{0, 0, 20, 15}, dr{5, 3, 45, 33}, clip{0, 0, 60, 40};
        const auto results = UnderEachLevel([&] {
            CTestSurface d = base;
            (smooth ? SmoothStretchBlit : StretchBlit)(&d, &d, &dr, &sr, &clip, 255, 0);
            return d.m_Pixels;
        });
        ExpectAllEqual(results, smooth ? "bilinear" : "nearest");
    }
}

}  // namespace
