// The vector forms of the vector path (rows_sse2.cpp, rows_avx2.cpp), declared for the kernel sets.
#pragma once

#include "graphics/blit/rows.h"

namespace blit {

// Declares the SSE2 and AVX2 row kernels with one shared signature, so that each can sit beside
// its scalar reference in a kernel set. The sets paste the suffixes onto a common stem, so a
// renamed function must keep that pattern.
void PlainMmx15Sse2(const Rows& rows, int opacity);
void PlainMmx16Sse2(const Rows& rows, int opacity);
void PlainMmx24Sse2(const Rows& rows, int opacity);
void PlainMmx32Sse2(const Rows& rows, int opacity);
void AlphaMmx15Sse2(const Rows& rows, int opacity);
void AlphaMmx16Sse2(const Rows& rows, int opacity);
void AlphaMmx24Sse2(const Rows& rows, int opacity);
void AlphaMmx32Sse2(const Rows& rows, int opacity);
void AlphaToAlpha15Sse2(const Rows& rows, int opacity);
void AlphaToAlpha16Sse2(const Rows& rows, int opacity);
void AlphaToAlpha32Sse2(const Rows& rows, int opacity);

void PlainMmx15Avx2(const Rows& rows, int opacity);
void PlainMmx16Avx2(const Rows& rows, int opacity);
void PlainMmx24Avx2(const Rows& rows, int opacity);
void PlainMmx32Avx2(const Rows& rows, int opacity);
void AlphaMmx15Avx2(const Rows& rows, int opacity);
void AlphaMmx16Avx2(const Rows& rows, int opacity);
void AlphaMmx24Avx2(const Rows& rows, int opacity);
void AlphaMmx32Avx2(const Rows& rows, int opacity);
void AlphaToAlpha15Avx2(const Rows& rows, int opacity);
void AlphaToAlpha16Avx2(const Rows& rows, int opacity);
// This form has no SSE2 counterpart above; its kernel set passes null in that slot, so adding one
// means changing the macro used there too.
void AlphaToAlpha24Avx2(const Rows& rows, int opacity);
void AlphaToAlpha32Avx2(const Rows& rows, int opacity);

}  // namespace blit
