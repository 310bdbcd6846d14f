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

// The bilinear draw split in two passes. A horizontal pass takes each destination column's pair of
// source pixels in one source row to 16-bit channels c0 + floor((c1 - c0) * fx / 65536); a
// vertical pass mixes two such rows at the row's fraction fy the same way. This is the order of
// the reference's products, so the values are its values.
//
// 32-bit rows: four lanes per column (blue, green, red and the fourth byte, which is not kept);
// fx4 holds each column's fraction four times. The destination's fourth byte becomes 0.
void BilinearColumnsQuadSse2(std::int16_t* h, const BYTE* srow, const int* column, const std::int16_t* fx4, int n);
void BilinearColumnsQuadAvx2(std::int16_t* h, const BYTE* srow, const int* column, const std::int16_t* fx4, int n);
void BilinearRowQuadSse2(BYTE* dst, const std::int16_t* top, const std::int16_t* bottom, int fy, int n);
void BilinearRowQuadAvx2(BYTE* dst, const std::int16_t* top, const std::int16_t* bottom, int fy, int n);
// 24-bit rows: the same four lanes per column (the fourth 0) from three-byte pixels, and the
// vertical pass narrowed back to three bytes. srcWidth bounds the reads of the source row.
void BilinearColumnsTripleAvx2(std::int16_t* h, const BYTE* srow, const int* column, const std::int16_t* fx4, int n,
                               int srcWidth);
void BilinearRowTripleAvx2(BYTE* dst, const std::int16_t* top, const std::int16_t* bottom, int fy, int n);
// 16-bit rows: three planes of n lanes (blue, green, red on the 8-bit scale of the reference,
// low bits 0); packed back to 565 or 555 words.
void BilinearRowWordsSse2(BYTE* dst, const std::int16_t* const top[3], const std::int16_t* const bottom[3], int fy, int n,
                          bool is565);
void BilinearRowWordsAvx2(BYTE* dst, const std::int16_t* const top[3], const std::int16_t* const bottom[3], int fy, int n,
                          bool is565);

}  // namespace blit
