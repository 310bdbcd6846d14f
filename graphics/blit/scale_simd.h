// Vector pieces of the scaled draws (scale_rows.cpp, scale_rows_avx2.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace blit {

// Byte shuffles of a row of an opaque nearest stretch, in groups of 16 destination bytes: group g
// takes the 16 source bytes from base[g] (bytes from the row start) through control[16 g ..];
// groups whose source pixels do not fit one such window, or run past the row, are not usable.
struct NearestPlan {
    std::vector<int> base;
    std::vector<std::int8_t> control;
    std::vector<bool> usable;
};
NearestPlan MakeNearestPlan(const int* column, int n, int bytes, int srcWidth);

// dst[i] = srcRow[column[i]] for n pixels of 2 or 4 bytes.
void NearestRowAvx2(BYTE* dst, const BYTE* srcRow, const NearestPlan& plan, const int* column, int n, int bytes);

}  // namespace blit
