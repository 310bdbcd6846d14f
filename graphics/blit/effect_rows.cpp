// Dissolve, mosaic, scatter and streak pixel work (effect_rows.h).
#include "graphics/blit/effect_rows.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/pixel.h"
#include "platform/winmm/winmm.h"

namespace blit {

using namespace blit_detail;

namespace {
// Both are atomic, so a seed may be set on one thread while another is drawing.
std::atomic<bool> g_SeedForced{false};
std::atomic<DWORD> g_Seed{0};
}  // namespace

void SetEffectRandomSeed(DWORD seed)
{
    // The seed is stored before the flag: a thread that sees the flag set then also reads this
    // seed and not the one before it.
    g_Seed = seed;
    g_SeedForced = true;
}
void ClearEffectRandomSeed() { g_SeedForced = false; }
void SeedEffectRandom(CRandom& random) { random.SetSeed(g_SeedForced ? g_Seed.load() : timeGetTime()); }

// Indexed by row * 4 + column of a 4 by 4 tile. Each value stands here twice, so the picture comes
// in by eight steps of two cells.
const int DissolveThresholdA[16] = {256, 640, 128, 768, 896, 512, 1024, 384, 128, 768, 256, 640, 1024, 384, 896, 512};
// Sixteen different values, 64 apart, that wind clockwise from the top left corner into the middle
// of the tile, so one cell is added at a time.
const int DissolveThresholdB[16] = {64, 128, 192, 256, 768, 832, 896, 320, 704, 1024, 960, 384, 640, 576, 512, 448};

// Bit i is set once the progress reaches threshold i less the offset. With offset 0 and progress
// 256, table B gives bits 0 to 3, the tile's top row. Since the test is "at least", growing
// progress only adds bits and a cell once shown stays shown.
DWORD DissolvePatternMask(const int thresholds[16], int offset, int progress)
{
    DWORD mask = 0;
    for (int i = 0; i < 16; ++i)
        if (progress >= thresholds[i] - offset) mask |= 1u << i;
    return mask;
}

namespace {

// The row offset is multiplied in ptrdiff_t, so on a 64-bit build a tall surface with a wide pitch
// does not overflow int.
inline BYTE* DstAt(const EffectArgs& a, std::int64_t x, std::int64_t y, int bytes)
{
    return a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch + static_cast<std::ptrdiff_t>(x) * bytes;
}
inline const BYTE* SrcAt(const EffectArgs& a, std::int64_t x, std::int64_t y, int bytes)
{
    return a.src + static_cast<std::ptrdiff_t>(y) * a.srcPitch + static_cast<std::ptrdiff_t>(x) * bytes;
}

template <class Fmt>
inline void Put(BYTE* d, const BYTE* s, int opacity)
{
    if (opacity == 255)
        Fmt::Copy(d, s);
    else
        Fmt::Blend(d, s, opacity);
}

// Draws the pixels whose bit in the tile mask is set and leaves the others as they are.
template <class Fmt>
void Pattern(const EffectArgs& a, DWORD mask)
{
    constexpr int B = Fmt::kBytes;
    const int w = a.srcRect.right - a.srcRect.left, h = a.srcRect.bottom - a.srcRect.top;
    // The row phase counts from the unclipped point: with five rows clipped away at the top,
    // drawing starts in row 1 of the tile. The mask with 3 is the remainder by 4.
    int r = (a.point.y - a.anchor.y) & 3;
    int c = (a.point.x - a.anchor.x) & 3;
    for (int y = 0; y < h; ++y, r = (r + 1) & 3) {
        BYTE* d = DstAt(a, a.point.x, a.point.y + y, B);
        const BYTE* s = SrcAt(a, a.srcRect.left, a.srcRect.top + y, B);
        for (int x = 0; x < w; ++x, c = (c + 1) & 3, d += B, s += B)
            if (mask >> (r * 4 + c) & 1u) Put<Fmt>(d, s, a.opacity);
    }
}

// Decides for blocks of 2 by 2 pixels at a time, with one random number each. The number of calls
// to Rand depends on the size alone and not on the progress, so under a fixed seed a higher
// progress keeps the blocks already drawn and adds more.
template <class Fmt>
void Random(const EffectArgs& a, int progress, CRandom& random)
{
    constexpr int B = Fmt::kBytes;
    const int w = a.srcRect.right - a.srcRect.left, h = a.srcRect.bottom - a.srcRect.top;
    auto block = [&](int x, int y, int bw, int bh) {
        // A value equal to the progress still draws. The number is taken before anything is
        // skipped, which keeps the sequence in step with the blocks.
        if (static_cast<int>(random.Rand(1024)) > progress) return;
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                Put<Fmt>(DstAt(a, a.point.x + x + i, a.point.y + y + j, B),
                         SrcAt(a, a.srcRect.left + x + i, a.srcRect.top + y + j, B), a.opacity);
    };
    int y = 0;
    for (; y + 2 <= h; y += 2) {
        int x = 0;
        for (; x + 2 <= w; x += 2) block(x, y, 2, 2);
        // An odd width leaves a last column of blocks one pixel wide. A 5 by 3 rectangle becomes
        // two 2 by 2 blocks and a 1 by 2, then two 2 by 1 and a 1 by 1 in the last row.
        if (x < w) block(x, y, 1, 2);
    }
    if (y < h) {
        int x = 0;
        for (; x + 2 <= w; x += 2) block(x, y, 2, 1);
        if (x < w) block(x, y, 1, 1);
    }
}

// The % operator keeps the sign of its left side, so -1 % 4 is -1; this gives 3. A negative
// remainder would push the next grid line more than one block ahead.
inline std::int64_t PositiveMod(std::int64_t v, std::int64_t m)
{
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// Fills each grid block with the source pixel at the block's top left drawn corner. This is the
// reference walk, used for blending, for overlapping surfaces and without SIMD. It needs c of at
// least 1.
template <class Fmt, bool kOpaque>
void Mosaic(const EffectArgs& a, int c)
{
    constexpr int B = Fmt::kBytes;
    const std::int64_t half = c >> 1;
    const std::int64_t x0 = a.point.x, y0 = a.point.y;
    const std::int64_t x1 = x0 + (a.srcRect.right - a.srcRect.left), y1 = y0 + (a.srcRect.bottom - a.srcRect.top);
    // The next grid line after position v of an axis anchored at p.
    auto next = [&](std::int64_t v, std::int64_t p) { return v + c - PositiveMod(half + v - p, c); };
    for (std::int64_t by0 = y0; by0 < y1;) {
        // With c = 8 the lines lie at 4, 12, 20 and so on from the anchor, so the first block is
        // half a block wide. A blit clipped to start at 6 still ends its first block at 12. The
        // next line is at least one pixel ahead, so the loop moves on, and min cuts the last block
        // at the rectangle's edge.
        const std::int64_t by1 = std::min(y1, next(by0, a.anchor.y));
        const std::int64_t sy = a.srcRect.top + (by0 - y0);
        for (std::int64_t bx0 = x0; bx0 < x1;) {
            const std::int64_t bx1 = std::min(x1, next(bx0, a.anchor.x));
            // Kept as a pointer and read again for each pixel, so within one surface it sees what
            // earlier pixels have written.
            const BYTE* colour = SrcAt(a, a.srcRect.left + (bx0 - x0), sy, B);
            for (std::int64_t y = by0; y < by1; ++y) {
                BYTE* d = DstAt(a, bx0, y, B);
                for (std::int64_t x = bx0; x < bx1; ++x, d += B) {
                    if (kOpaque)
                        Fmt::Copy(d, colour);
                    else
                        Fmt::Blend(d, colour, a.opacity);
                }
            }
            bx0 = bx1;
        }
        by0 = by1;
    }
}

// The opaque mosaic one block row at a time: the row's first line is filled block by block and
// copied into the lines below, which gives the reference's pixels wherever the destination does
// not overlap the source (the reference reads each block's colour after drawing the blocks before it).
template <class Fmt>
void MosaicByLines(const EffectArgs& a, int c)
{
    constexpr int B = Fmt::kBytes;
    const std::int64_t half = c >> 1;
    const std::int64_t x0 = a.point.x, y0 = a.point.y;
    const std::int64_t x1 = x0 + (a.srcRect.right - a.srcRect.left), y1 = y0 + (a.srcRect.bottom - a.srcRect.top);
    // The width in pixels alone, without the row padding, so the copies below leave the bytes to
    // the right of the rectangle untouched.
    const size_t lineBytes = static_cast<size_t>(x1 - x0) * B;
    auto next = [&](std::int64_t v, std::int64_t p) { return v + c - PositiveMod(half + v - p, c); };
    for (std::int64_t by0 = y0; by0 < y1;) {
        const std::int64_t by1 = std::min(y1, next(by0, a.anchor.y));
        const std::int64_t sy = a.srcRect.top + (by0 - y0);
        BYTE* line = DstAt(a, x0, by0, B);
        for (std::int64_t bx0 = x0; bx0 < x1;) {
            const std::int64_t bx1 = std::min(x1, next(bx0, a.anchor.x));
            const BYTE* colour = SrcAt(a, a.srcRect.left + (bx0 - x0), sy, B);
            BYTE* d = line + (bx0 - x0) * B;
            if constexpr (B == 4) {
                // The colour is loaded once per block, which is allowed only because MosaicOpaque
                // has ruled out that the writes change the source.
                const DWORD v = LoadPixel32(colour);
                for (std::int64_t x = bx0; x < bx1; ++x, d += 4) StorePixel32(d, v);
            } else if constexpr (B == 2) {
                const WORD v = LoadPixel16(colour);
                for (std::int64_t x = bx0; x < bx1; ++x, d += 2) StorePixel16(d, v);
            } else {
                for (std::int64_t x = bx0; x < bx1; ++x, d += B) Fmt::Copy(d, colour);
            }
            bx0 = bx1;
        }
        // Starts at the second line, so a block row cut down to one line copies nothing.
        for (std::int64_t y = by0 + 1; y < by1; ++y) std::memcpy(DstAt(a, x0, y, B), line, lineBytes);
        by0 = by1;
    }
}

// True when the bytes the source rectangle spans and those the destination spans meet.
bool Overlaps(const EffectArgs& a, int bytes)
{
    // Compares whole byte spans, from the first pixel to the end of the last row. Two rectangles
    // side by side in one surface, say columns 0 to 10 and 20 to 30 of the same rows, count as
    // meeting though they share no pixel; that costs only the slower walk. Both sizes must be at
    // least 1, which PrepareEffect ensures.
    const std::int64_t w = a.srcRect.right - a.srcRect.left, h = a.srcRect.bottom - a.srcRect.top;
    const BYTE* s0 = SrcAt(a, a.srcRect.left, a.srcRect.top, bytes);
    const BYTE* s1 = SrcAt(a, a.srcRect.left + w, a.srcRect.top + h - 1, bytes);
    const BYTE* d0 = DstAt(a, a.point.x, a.point.y, bytes);
    const BYTE* d1 = DstAt(a, a.point.x + w, a.point.y + h - 1, bytes);
    // The two pointers may belong to separate allocations, where a plain < has no specified
    // result; std::less orders them in any case.
    return std::less<const BYTE*>()(s0, d1) && std::less<const BYTE*>()(d0, s1);
}

// Takes the line-copying form only where it gives the same pixels as the reference, and the
// reference otherwise.
template <class Fmt>
void MosaicOpaque(const EffectArgs& a, int c)
{
    if (GetSimdLevel() != SimdLevel::kNone && !Overlaps(a, Fmt::kBytes))
        MosaicByLines<Fmt>(a, c);
    else
        Mosaic<Fmt, true>(a, c);
}

// The walk shared by scatter and streak: per row, steps of random length; put(row, u, v, source
// pixel) draws one step.
template <class Fmt, class Put>
void Shake(const EffectArgs& a, int amplitude, CRandom& random, Put put)
{
    // One step takes the source pixel in the middle of a span of v columns and hands the span to
    // put. With amplitude 20, u = -3 and v = 9, the half span is 4, the source column is 1 and the
    // span runs from -3 to 6; the next step starts at u = 1, so neighbouring spans overlap by
    // about half.
    constexpr int B = Fmt::kBytes;
    const std::int64_t A = amplitude;
    const std::int64_t w = a.srcRect.right - a.srcRect.left, h = a.srcRect.bottom - a.srcRect.top;
    for (std::int64_t row = 0; row < h; ++row) {
        std::int64_t u = static_cast<std::int64_t>(random.Rand(static_cast<DWORD>(A))) - A / 2;
        // The walk begins up to half an amplitude left of the rectangle and runs an amplitude past
        // its right edge, so spans also reach in from outside. Rows are not displaced, and the
        // clipping done beforehand covers them.
        while (u < w + A) {
            std::int64_t v = random.Rand(static_cast<DWORD>(A));
            // Makes the half span at least 1. Without it a v of 0 or 1 would leave u where it is,
            // and the loop would depend on luck to go on.
            if (v / 2 < 1) v = 2;
            const std::int64_t s = v / 2;
            const std::int64_t sx = a.srcRect.left + u + s;
            // Tested against the surface and not the source rectangle, since u + s may lie on
            // either side of it. A step without a source pixel draws nothing but still advances.
            if (sx >= 0 && sx < a.srcWidth) put(a.point.y + row, u, v, SrcAt(a, sx, a.srcRect.top + row, B));
            u += s;
        }
    }
}

template <class Fmt>
void Scatter(const EffectArgs& a, int amplitude, CRandom& random)
{
    // The spans leave the clipped rectangle on both sides, so each column is checked against the
    // clip and the destination's width.
    const std::int64_t lo = std::max(0, a.clip.left), hi = std::min(a.dstWidth, a.clip.right);
    Shake<Fmt>(a, amplitude, random, [&](std::int64_t y, std::int64_t u, std::int64_t v, const BYTE* s) {
        // Puts the pixel at both ends of the span and leaves what lies between to other steps,
        // which gives the picture its grain.
        for (std::int64_t col : {a.point.x + u, a.point.x + u + v})
            if (col >= lo && col < hi) Put<Fmt>(DstAt(a, col, y, Fmt::kBytes), s, a.opacity);
    });
}

template <class Fmt>
void Streak(const EffectArgs& a, int amplitude, CRandom& random)
{
    const std::int64_t lo = std::max(0, a.clip.left), hi = std::min(a.dstWidth, a.clip.right);
    Shake<Fmt>(a, amplitude, random, [&](std::int64_t y, std::int64_t u, std::int64_t v, const BYTE* s) {
        // The span is cut to the allowed columns once, so the loop needs no test per pixel; a span
        // wholly outside has from >= to and draws nothing. Below full opacity, columns that two
        // spans share are blended twice.
        const std::int64_t from = std::max(lo, a.point.x + u), to = std::min(hi, a.point.x + u + v);
        for (std::int64_t col = from; col < to; ++col) Put<Fmt>(DstAt(a, col, y, Fmt::kBytes), s, a.opacity);
    });
}

}  // namespace

void DissolvePattern(int depth, const EffectArgs& a, DWORD mask)
{
    WithFormat(depth, [&](auto fmt) { Pattern<decltype(fmt)>(a, mask); });
}

// These forms build the mask from the progress themselves, as it comes, while DissolvePattern
// above takes a finished mask and picks the format from the depth at run time.
#define ZT_PATTERN(name, table, offset, Fmt) \
    void name(const EffectArgs& a, int progress) { Pattern<Fmt>(a, DissolvePatternMask(table, offset, progress)); }
ZT_PATTERN(DissolveBlitPatternA15, DissolveThresholdA, kDissolveOffsetA, Format15)
ZT_PATTERN(DissolveBlitPatternA16, DissolveThresholdA, kDissolveOffsetA, Format16)
ZT_PATTERN(DissolveBlitPatternA24, DissolveThresholdA, kDissolveOffsetA, Format24)
ZT_PATTERN(DissolveBlitPatternA32, DissolveThresholdA, kDissolveOffsetA, Format32)
ZT_PATTERN(DissolveBlitPatternB15, DissolveThresholdB, kDissolveOffsetB, Format15)
ZT_PATTERN(DissolveBlitPatternB16, DissolveThresholdB, kDissolveOffsetB, Format16)
ZT_PATTERN(DissolveBlitPatternB24, DissolveThresholdB, kDissolveOffsetB, Format24)
ZT_PATTERN(DissolveBlitPatternB32, DissolveThresholdB, kDissolveOffsetB, Format32)
#undef ZT_PATTERN

void DissolveBlitRandom15(const EffectArgs& a, int progress, CRandom& r) { Random<Format15>(a, progress, r); }
void DissolveBlitRandom16(const EffectArgs& a, int progress, CRandom& r) { Random<Format16>(a, progress, r); }
void DissolveBlitRandom24(const EffectArgs& a, int progress, CRandom& r) { Random<Format24>(a, progress, r); }
void DissolveBlitRandom32(const EffectArgs& a, int progress, CRandom& r) { Random<Format32>(a, progress, r); }

// Also serves depth 15, since copying two bytes does not depend on how the channels are laid out.
void MosaicOpaque16(const EffectArgs& a, int c) { MosaicOpaque<Format16>(a, c); }
void MosaicOpaque24(const EffectArgs& a, int c) { MosaicOpaque<Format24>(a, c); }
void MosaicOpaque32(const EffectArgs& a, int c) { MosaicOpaque<Format32>(a, c); }
// The blends run the scalar walk at every SIMD level: each result depends on the destination pixel
// beneath it, so one finished line cannot be copied into the next.
void MosaicBlend15(const EffectArgs& a, int c) { Mosaic<Format15, false>(a, c); }
void MosaicBlend16(const EffectArgs& a, int c) { Mosaic<Format16, false>(a, c); }
void MosaicBlend24(const EffectArgs& a, int c) { Mosaic<Format24, false>(a, c); }
void MosaicBlend32(const EffectArgs& a, int c) { Mosaic<Format32, false>(a, c); }

void ScatterBlit15(const EffectArgs& a, int amp, CRandom& r) { Scatter<Format15>(a, amp, r); }
void ScatterBlit16(const EffectArgs& a, int amp, CRandom& r) { Scatter<Format16>(a, amp, r); }
void ScatterBlit24(const EffectArgs& a, int amp, CRandom& r) { Scatter<Format24>(a, amp, r); }
void ScatterBlit32(const EffectArgs& a, int amp, CRandom& r) { Scatter<Format32>(a, amp, r); }
void StreakBlit15(const EffectArgs& a, int amp, CRandom& r) { Streak<Format15>(a, amp, r); }
void StreakBlit16(const EffectArgs& a, int amp, CRandom& r) { Streak<Format16>(a, amp, r); }
void StreakBlit24(const EffectArgs& a, int amp, CRandom& r) { Streak<Format24>(a, amp, r); }
void StreakBlit32(const EffectArgs& a, int amp, CRandom& r) { Streak<Format32>(a, amp, r); }

}  // namespace blit
