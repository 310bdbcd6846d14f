// The AVX2 run of the opaque rotated copy (rotate_rows.cpp, rotate_rows_avx2.cpp).
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace blit {

// n destination pixels of 2 or 4 bytes from dst; pixel i copies the source pixel (uf + i cs) >> 16
// columns and (vf + i sn) >> 16 rows from the centre pixel, which lies centreOffset bytes from src.
// The caller keeps every uf + i cs and vf + i sn within 32 bits, the pitch below 32768 and the
// source apart from the destination.
struct RotateRun {
    BYTE* dst;
    const BYTE* src;
    std::int64_t centreOffset;
    int pitch;
    int bytes;
    std::int64_t uf, vf, cs, sn;
    int n;
};
void RotateCopyRunAvx2(const RotateRun& run);

}  // namespace blit
