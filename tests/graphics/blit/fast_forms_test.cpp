// The fast forms of the stretch, rotation and effect loops against their scalar references, each
// chosen by forced CPU flags: random pixels, widths 1 to 33, odd offsets, whole surfaces compared.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/blit/blend_blit.h"
#include "graphics/blit/effect_blit.h"
#include "graphics/blit/rotate_blit.h"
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

// Result 0 is the reference, and the other forms must equal it byte for byte. The ASSERT only
// leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as
// well. Comparing inside ASSERT_TRUE keeps the pixel values out of the failure message.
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
                // The left edges change with the width: at width 33 the source starts at column 1
                // and the destination at column 4. Neither rectangle leaves its surface, and the
                // spare columns beside the destination show a write past the end of a row.
                const RECT sr{1 + width % 3, 1, 1 + width % 3 + width, 20}, clip{0, 0, width + 9, 30};
                // Each level draws onto its own copy of base, so the code path is the only thing
                // that differs between the results.
                const auto results = UnderEachLevel([&] {
                    CTestSurface d = base;
                    MosaicBlit(&d, &s, &p, &sr, &clip, 255, block);
                    return d.m_Pixels;
                });
                ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, "bpp " + std::to_string(bpp) + " width " + std::to_string(width) +
                                            " block " + std::to_string(block)));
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
    // The source begins at 2, 1, so these points move the picture up and left, up and right, down
    // and right, and down and left. The overlap is thus met from every diagonal side.
    for (const POINT p : {POINT{0, 0}, POINT{3, 0}, POINT{5, 2}, POINT{0, 4}}) {
        const RECT sr{2, 1, 34, 25}, clip{0, 0, 40, 30};
        const auto results = UnderEachLevel([&] {
            CTestSurface d = base;
            MosaicBlit(&d, &d, &p, &sr, &clip, 255, 4);
            return d.m_Pixels;
        });
        ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, "point " + std::to_string(p.x) + "," + std::to_string(p.y)));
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
                // Step 34 means the wide case of 203 pixels, long enough for many full vector
                // steps with an odd rest.
                const int width = dw == 34 ? 203 : dw;
                // For width 33 these are 2, 3, 18, 34 and 69 source columns: three enlargements,
                // one reduction by a single column and one to less than half.
                for (int sw : {2, 3, width / 2 + 2, width + 1, 2 * width + 3}) {
                    CTestSurface s(sw + 3, 9, bpp), base(width + 7, 23, bpp);
                    s.Randomize(rng), base.Randomize(rng);
                    const RECT sr{1 + sw % 2, 1, 1 + sw % 2 + sw, 8};
                    const RECT dr{3 - width % 3, 1, 3 - width % 3 + width, 22};
                    // Every fourth width is clipped. At width 9 the clip cuts the destination on
                    // all four sides, and at width 1 its right edge lies left of its left edge, so
                    // an empty clip is covered too.
                    const RECT clip = width % 4 == 1 ? RECT{4, 3, width, 19} : RECT{0, 0, 1000, 1000};
                    for (int opacity : {255, 77}) {
                        const auto results = UnderEachLevel([&] {
                            CTestSurface d = base;
                            draw(&d, &s, &dr, &sr, &clip, opacity, 0);
                            return d.m_Pixels;
                        });
                        ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, std::string(smooth ? "bilinear" : "nearest") + " bpp " +
                                                    std::to_string(bpp) + " " + std::to_string(sw) + " -> " +
                                                    std::to_string(width) + " opacity " + std::to_string(opacity)));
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
        // The 20 by 15 source doubles to 40 by 30 starting at 5, 3, inside the source itself, so
        // drawing can replace pixels that later ones still read.
        const RECT sr{0, 0, 20, 15}, dr{5, 3, 45, 33}, clip{0, 0, 60, 40};
        const auto results = UnderEachLevel([&] {
            CTestSurface d = base;
            (smooth ? SmoothStretchBlit : StretchBlit)(&d, &d, &dr, &sr, &clip, 255, 0);
            return d.m_Pixels;
        });
        ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, smooth ? "bilinear" : "nearest"));
    }
}

// Rotations in every mode and depth: source widths 1 to 33 and a wide one, turns in every
// quadrant, centre offsets, clipped and not, sources partly outside their surface.
TEST_F(FastFormsTest, RotationsEqualTheReference)
{
    std::mt19937 rng(15);
    const int progresses[] = {0, 1, 60, 255, 256, 301, 511, 512, 700, 1023};
    enum Mode { kPlain, kKey, kAlpha, kAlphaToAlpha };
    for (int bpp : {15, 16, 24, 32}) {
        for (int w = 1; w <= 34; ++w) {
            const int width = w == 34 ? 150 : w;
            // The mode follows from the step, so each width is seen in one mode only. The wide
            // picture, step 34, gets kAlpha because 34 % 4 = 2.
            const Mode mode = static_cast<Mode>(w % 4);
            CTestSurface s(width + 4, 19, bpp), base(width + 40, 60, bpp);
            if (mode == kKey) s.SetColorKeyEnabled(true);
            if (mode == kAlpha || mode == kAlphaToAlpha) s.SetAlphaEnabled(true);
            if (mode == kAlphaToAlpha) base.SetAlphaEnabled(true);
            s.Randomize(rng), base.Randomize(rng);
            // A random pixel of 24 or 32 bits hardly ever equals the key, so key bytes are planted
            // at every third column of row 5.
            if (mode == kKey)
                for (int x = 0; x < width + 4; x += 3) std::memcpy(s.At(x, 5), &s.m_Key, BytesPerPixel(bpp));
            const int progress = progresses[(w + bpp) % 10];
            // Even steps start the source rectangle two rows above its surface. The point below
            // runs from column 5 down to -1, so some pictures also start left of the destination.
            const RECT sr{1 + w % 3, w % 2 == 0 ? -2 : 1, 1 + w % 3 + width, 18};
            const POINT p{5 - w % 7, 7};
            const RECT clip = w % 5 == 0 ? RECT{3, 4, width + 30, 50} : RECT{0, 0, 1000, 1000};
            for (int opacity : {255, 254, 140, 1, 0}) {
                const CRotateBlitter rotator(w % 3 - 1, w % 2);
                const auto results = UnderEachLevel([&] {
                    CTestSurface d = base;
                    rotator.RotateBlit(&d, &s, &p, &sr, &clip, opacity, progress);
                    std::vector<BYTE> out = d.m_Pixels;
                    // The alpha plane is joined to the pixels, so a form that gets the colours
                    // right but the combined alpha wrong still fails.
                    out.insert(out.end(), d.m_Alpha.begin(), d.m_Alpha.end());
                    return out;
                });
                ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, "bpp " + std::to_string(bpp) + " width " + std::to_string(width) + " mode " +
                                            std::to_string(mode) + " progress " + std::to_string(progress) +
                                            " opacity " + std::to_string(opacity)));
            }
        }
    }
}

// Every turn of a picture larger than the destination, at full opacity.
TEST_F(FastFormsTest, EveryTurnEqualsTheReference)
{
    std::mt19937 rng(16);
    for (int bpp : {16, 32}) {
        CTestSurface s(90, 70, bpp), base(80, 64, bpp);
        s.Randomize(rng), base.Randomize(rng);
        const RECT sr{0, 0, 90, 70}, clip{0, 0, 80, 64};
        // From -5, -3 the unturned 90 by 70 picture reaches 85, 67 and so overlaps the 80 by 64
        // destination on every side.
        const POINT p{-5, -3};
        // Steps of 7 give 147 turns, from 0 to 1022. As 7 does not divide 256, each quarter is
        // sampled at different offsets.
        for (int progress = 0; progress < 1024; progress += 7) {
            const auto results = UnderEachLevel([&] {
                CTestSurface d = base;
                CRotateBlitter().RotateBlit(&d, &s, &p, &sr, &clip, 255, progress);
                return d.m_Pixels;
            });
            ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, "bpp " + std::to_string(bpp) + " progress " + std::to_string(progress)));
        }
    }
}

// Same-size blends within one surface, the rectangles a few pixels apart: each pixel is read after
// the pixels before it were drawn, as the references draw them, on every path.
TEST_F(FastFormsTest, BlendsWithinOneSurfaceEqualTheReference)
{
    std::mt19937 rng(17);
    for (int bpp : {15, 16, 24, 32}) {
        for (bool alpha : {false, true}) {
            CTestSurface base(70, 12, bpp);
            if (alpha) base.SetAlphaEnabled(true);
            base.Randomize(rng);
            for (int shift = -3; shift <= 3; ++shift) {
                for (int down : {0, 1}) {
                    const RECT sr{4, 1, 64, 10}, clip{0, 0, 70, 12};
                    // With shift 1 the pixel written at column 5 is the source of the one at
                    // column 6. A form that loads several pixels ahead of its writes would use the
                    // old value there and differ from the reference.
                    const POINT p{4 + shift, 1 + down};
                    for (int opacity : {128, 255}) {
                        // With an alpha plane, opacity 255 still blends by each pixel's alpha, so
                        // only the plain surfaces leave it out.
                        if (!alpha && opacity == 255) continue;  // a copy
                        const auto results = UnderEachLevel([&] {
                            CTestSurface d = base;
                            BlendBlt(&d, &d, &p, &sr, &clip, opacity, 0);
                            std::vector<BYTE> out = d.m_Pixels;
                            out.insert(out.end(), d.m_Alpha.begin(), d.m_Alpha.end());
                            return out;
                        });
                        ASSERT_NO_FATAL_FAILURE(ExpectAllEqual(results, "bpp " + std::to_string(bpp) + " alpha " +
                                                                            std::to_string(alpha) + " shift " +
                                                                            std::to_string(shift) + "," + std::to_string(down)));
                    }
                }
            }
        }
    }
}

}  // namespace
