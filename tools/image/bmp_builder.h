// BMP files built in memory, the way other programs write them: 8 bits with a palette, 24 and 32
// bits, headers of 40, 108 or 124 bytes, colour masks, bottom-up or top-down rows. The image tool,
// the tests and the fuzz seeds make their pictures with it.
#pragma once

#include <functional>
#include <vector>

#include "platform/types.h"

struct CBmpSpec {
    int width = 1;
    int height = 1;              // rows; stored bottom-up unless topDown
    int bitCount = 24;           // 8, 24 or 32 (others are written as asked, for refusal tests)
    DWORD headerSize = 40;       // 40, 108, 124 ...
    DWORD compression = 0;       // BI_RGB; BI_BITFIELDS (3) writes masks after a 40-byte header
    int paletteEntries = 256;    // 8 bits: entries written (biClrUsed is set when below 256)
    bool topDown = false;        // a negative height
    long long offBits = -1;      // bfOffBits as written; -1: where the pixels really start
};

// The colour of pixel (x, y) (top row 0) as 0x00RRGGBB; for 8 bits the palette index.
using PixelFunction = std::function<DWORD(int x, int y)>;

std::vector<BYTE> BuildBmp(const CBmpSpec& spec, const PixelFunction& pixel,
                           const std::vector<DWORD>& palette = {});

// A deterministic test picture and its alpha plane (rows top-down).
DWORD PatternPixel(int x, int y);
std::vector<BYTE> PatternAlpha(int width, int height);
