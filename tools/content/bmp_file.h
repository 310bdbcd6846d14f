// Reads BMP files back into a canvas: the pictures the maker wrote (24 bits with a ".alp" plane,
// 8-bit grey rule images) and the game's window shots (24 bits). Uncompressed 8, 24 and 32 bits,
// bottom-up or top-down; anything else is refused.
#pragma once

#include <string>

#include "tools/content/canvas.h"

namespace content {

struct CBmpInfo {
    int width = 0;
    int height = 0;
    int bitCount = 0;
};

// The picture and, when a ".alp" file of width x height bytes lies beside it, its alpha plane.
// An 8-bit picture reads as the colours of its palette. False (with error set) on a file that
// cannot be read or is not such a BMP.
bool ReadBmp(const std::string& hostPath, CCanvas& picture, CBmpInfo* info, std::string* error);

}  // namespace content
