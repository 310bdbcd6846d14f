// The blend lookup tables of the pixel blitters, built once at start-up and only read after that.
//
//   BlendTable565[level * 65536 + pixel]  the RGB565 pixel with each channel scaled by level / 31
//   BlendTable555[level * 65536 + pixel]  the same for RGB555 (bit 15 of the index is ignored,
//                                         except at level 31, which gives 0 for it)
//   MultiplyTable[i * 256 + j]            i * j / 255
// All divisions truncate. With an opacity a (0..255), a 16-bit blend is
//   L[(255 - a) >> 3][destination] + L[a >> 3][source]
// and a byte of a 24- or 32-bit pixel M[255 - a][destination] + M[a][source]; neither carries.
#pragma once

#include <cstdint>

inline constexpr int kBlendLevels = 32;

extern std::uint16_t BlendTable565[kBlendLevels * 65536];
extern std::uint16_t BlendTable555[kBlendLevels * 65536];
extern std::uint8_t MultiplyTable[256 * 256];

// Fills the three tables; calling it again rebuilds the same contents.
void BuildBlendTables();
