/*
 * Fills the three lookup tables in place: a row of 65536 pixels per level for the 16-bit formats,
 * a row of 256 bytes per factor for the products. Nothing here locks, so readers must wait until
 * BuildBlendTables has finished.
 */
#include "graphics/surface/tables/blend_tables.h"

std::uint16_t BlendTable565[kBlendLevels * 65536];
std::uint16_t BlendTable555[kBlendLevels * 65536];
std::uint8_t MultiplyTable[256 * 256];

void BuildBlendTables()
{
    constexpr unsigned kTop = kBlendLevels - 1;

    // RGB555: level 0 is black, level 31 the pixel itself (0 where bit 15 is set).
    for (unsigned p = 0; p < 65536; ++p) BlendTable555[p] = 0;
    for (unsigned level = 1; level < kTop; ++level) {
        std::uint16_t* row = BlendTable555 + level * 65536;
        for (unsigned r = 0; r < 32; ++r) {
            for (unsigned g = 0; g < 32; ++g) {
                for (unsigned b = 0; b < 32; ++b) {
                    const unsigned pixel = r << 10 | g << 5 | b;
                    // Each channel is scaled alone and truncated, so the parts for two levels that
                    // add up to 31 never exceed the original. Red 20 gives 10 at level 16 and 9 at
                    // level 15, together 19.
                    const auto value = static_cast<std::uint16_t>((r * level / kTop) << 10 | (g * level / kTop) << 5 | (b * level / kTop));
                    row[pixel] = value;
                    row[pixel | 0x8000] = value;
                }
            }
        }
    }
    // Written apart from the loop because this row treats bit 15 differently: 0x8001 gives 0 here,
    // while lower levels give it the value of 0x0001.
    for (unsigned p = 0; p < 65536; ++p) BlendTable555[kTop * 65536 + p] = p < 0x8000 ? static_cast<std::uint16_t>(p) : 0;

    // RGB565: green has 6 bits but is scaled by level / 31 as well.
    for (unsigned p = 0; p < 65536; ++p) BlendTable565[p] = 0;
    for (unsigned level = 1; level < kTop; ++level) {
        std::uint16_t* row = BlendTable565 + level * 65536;
        for (unsigned r = 0; r < 32; ++r) {
            for (unsigned g = 0; g < 64; ++g) {
                for (unsigned b = 0; b < 32; ++b) {
                    row[r << 11 | g << 5 | b] =
                        static_cast<std::uint16_t>((r * level / kTop) << 11 | (g * level / kTop) << 5 | (b * level / kTop));
                }
            }
        }
    }
    for (unsigned p = 0; p < 65536; ++p) BlendTable565[kTop * 65536 + p] = static_cast<std::uint16_t>(p);

    // Factor 255 returns j unchanged; 128 with 200 gives 100.
    for (unsigned i = 0; i < 256; ++i) {
        for (unsigned j = 0; j < 256; ++j) MultiplyTable[i * 256 + j] = static_cast<std::uint8_t>(i * j / 255);
    }
}
