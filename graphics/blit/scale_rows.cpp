// Nearest-neighbour and bilinear pixel loops (scale_rows.h).
#include "graphics/blit/scale_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/pixel.h"
#include "graphics/blit/scale_simd.h"

namespace blit {

using namespace blit_detail;

// Draws a source rectangle scaled into a destination rectangle, by nearest pixel or by bilinear
// mixing. Positions are 16.16 fixed point: ScaleStep gives the advance per destination pixel, and
// ScanScaleAxis finds the run of columns or rows that is inside the clip and both planes. The
// walks then visit that area and pass pixel pointers to a small lambda that copies, keys or
// blends. Opaque draws between two different planes may instead take table-driven vector paths,
// which precompute the columns and reuse rows. The exported functions at the end bind a format to
// one of these templates.
std::int64_t ScaleStep(int srcLo, int srcHi, int dstLo, int dstHi)
{
    // Dividing length minus one by length minus one maps the first pixel to the first and the last
    // to the last. Stretching 4 pixels to 7 gives 3 / 6, a step of 32768, so destination pixel 6
    // lands exactly on source pixel 3.
    const double ratio = (static_cast<double>(srcHi) - srcLo - 1) / (static_cast<double>(dstHi) - dstLo - 1);
    // The cast truncates, so the last position can fall just short. For 3 pixels to 4 the step is
    // 43690, and destination pixel 3 sits at 131070, whose whole part is 1 and not 2.
    return static_cast<std::int64_t>(ratio * 65536.0);
}

// Finds the first and last usable destination positions of one axis and the fixed-point source
// offset of the first. Source 0..4 over destination 0..7 with a clip starting at 2 gives first 2
// and pos 65536. When it returns false, only axis.step has been set, so the callers leave at once.
bool ScanScaleAxis(int dstLo, int dstHi, int clipLo, int clipHi, int dstExtent, int srcLo, int srcHi, int srcExtent,
                   ScaleAxis& axis)
{
    axis.step = ScaleStep(srcLo, srcHi, dstLo, dstHi);
    // Positions outside the clip and the destination are never usable, so only those inside are scanned.
    const int from = std::max({dstLo, clipLo, 0});
    const int to = std::min({dstHi, clipHi, dstExtent});
    // The source range is cut to its plane here, which is why the pixel loops can read without
    // bounds checks of their own.
    const std::int64_t sLo = std::max(srcLo, 0), sHi = std::min(srcHi, srcExtent);
    bool found = false;
    for (int x = from; x < to; ++x) {
        // Measured from dstLo rather than from the clipped start, so clipping does not shift which
        // source pixel a destination pixel samples.
        const std::int64_t p = static_cast<std::int64_t>(x - static_cast<std::int64_t>(dstLo)) * axis.step;
        const std::int64_t s = srcLo + (p >> 16);
        if (s >= sHi) break;  // the source position only grows
        // A source rectangle may begin before its plane; such positions are passed over until the
        // first one inside. With srcLo -1 and a step of 32768, the first two destination pixels
        // are dropped.
        if (s < sLo) continue;
        if (!found) {
            found = true;
            axis.first = x;
            // The offset is relative to srcLo, so callers add the rectangle's edge after shifting,
            // and repeated addition of step reproduces p exactly for later positions.
            axis.pos = p;
        }
        axis.last = x;
    }
    return found;
}

// Prepares byte-shuffle controls for groups of destination pixels that fill 16 bytes. For 32-bit
// pixels with columns 10, 10, 11, 11 the base is byte 40 and the control bytes are 0 to 3 twice,
// then 4 to 7 twice. Columns beyond the last whole group get no entry, so the row function also
// receives the column table.
NearestPlan MakeNearestPlan(const int* column, int n, int bytes, int srcWidth)
{
    NearestPlan plan;
    const int per = 16 / bytes;  // destination pixels of one 16-byte group
    const int groups = n / per;
    plan.base.resize(static_cast<size_t>(groups));
    plan.control.resize(static_cast<size_t>(groups) * 16);
    plan.usable.resize(static_cast<size_t>(groups));
    for (int g = 0; g < groups; ++g) {
        const int* c = column + g * per;
        const std::int64_t first = c[0];
        // The group's source pixels must lie in the 16 bytes from its first, inside the source row.
        bool ok = (first + per) <= srcWidth;
        // A group whose sources spread too far is marked unusable. At half size the 32-bit columns
        // 0, 2, 4, 6 fail, since 4 - 0 is not below 4.
        for (int i = 0; i < per && ok; ++i) ok = c[i] >= first && c[i] - first < per;
        plan.usable[g] = ok;
        // The base is a byte offset from the start of the source row, because the columns are
        // absolute and already include the rectangle's left edge.
        plan.base[g] = static_cast<int>(first * bytes);
        for (int i = 0; i < per; ++i)
            for (int b = 0; b < bytes; ++b)
                plan.control[g * 16 + i * bytes + b] = static_cast<std::int8_t>(ok ? (c[i] - first) * bytes + b : 0);
    }
    return plan;
}

namespace {

// ---- nearest neighbour ----------------------------------------------------------------------

// Walks the usable destination area; act(dst pixel, src pixel, dst alpha byte or null, src alpha).
template <class Fmt, bool kRowsRepeat = false, class Act>
void NearestWalk(const ScaleArgs& a, Act act)
{
    // Empty or inverted rectangles end here, before ScaleStep could be handed a meaningless
    // length.
    if (a.dstRect.left >= a.dstRect.right || a.dstRect.top >= a.dstRect.bottom) return;
    ScaleAxis cols, rows;
    if (!ScanScaleAxis(a.dstRect.left, a.dstRect.right, a.clip.left, a.clip.right, a.dstWidth, a.srcRect.left,
                       a.srcRect.right, a.srcWidth, cols))
        return;
    if (!ScanScaleAxis(a.dstRect.top, a.dstRect.bottom, a.clip.top, a.clip.bottom, a.dstHeight, a.srcRect.top,
                       a.srcRect.bottom, a.srcHeight, rows))
        return;
    constexpr int B = Fmt::kBytes;
    std::int64_t ay = rows.pos;
    // No usable source row is negative, so -1 makes the first row count as new and keeps the
    // repeat branch from reading a row this draw did not write.
    std::int64_t lastSy = -1;
    // The run covers just the usable columns; a repeated row must not touch destination pixels
    // outside them.
    const size_t runBytes = static_cast<size_t>(cols.last - cols.first + 1) * B;
    for (int y = rows.first; y <= rows.last; ++y, ay += rows.step) {
        const std::int64_t sy = a.srcRect.top + (ay >> 16);
        BYTE* drow = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch;
        // Valid only when the act is a plain copy and the planes differ. With a blend or a key,
        // the row above also depends on its own former contents and could not be reused.
        if (kRowsRepeat && sy == lastSy) {
            // An opaque copy of the same source row: the row above already holds it.
            std::memcpy(drow + cols.first * B, drow - a.dstPitch + cols.first * B, runBytes);
            continue;
        }
        lastSy = sy;
        // The row pointer is moved to the rectangle's left edge, so sx below stays relative to it,
        // as cols.pos is.
        const BYTE* srow = a.src + static_cast<std::ptrdiff_t>(sy) * a.srcPitch + static_cast<std::ptrdiff_t>(a.srcRect.left) * B;
        const BYTE* sarow = a.srcAlpha ? a.srcAlpha + static_cast<std::ptrdiff_t>(sy) * a.srcAlphaPitch + a.srcRect.left : nullptr;
        BYTE* darow = a.dstAlpha ? a.dstAlpha + static_cast<std::ptrdiff_t>(y) * a.dstAlphaPitch : nullptr;
        // Each row restarts at the same column offset; the columns do not depend on y.
        std::int64_t ax = cols.pos;
        for (int x = cols.first; x <= cols.last; ++x, ax += cols.step) {
            const std::int64_t sx = ax >> 16;
            // Without a source alpha plane every pixel counts as alpha 255, and without a
            // destination plane the act receives null for it.
            act(drow + x * B, srow + sx * B, darow ? darow + x : nullptr, sarow ? sarow[sx] : 255);
        }
    }
}

// The opaque nearest copy between two planes on the vector path: the source column of every
// destination column is worked out once, and each new row is gathered through that table (in
// byte shuffles with AVX2); a row that samples the source row above is a copy of the row above,
// as in the reference.
template <class Fmt>
void NearestCopyByColumns(const ScaleArgs& a, SimdLevel level)
{
    if (a.dstRect.left >= a.dstRect.right || a.dstRect.top >= a.dstRect.bottom) return;
    ScaleAxis cols, rows;
    if (!ScanScaleAxis(a.dstRect.left, a.dstRect.right, a.clip.left, a.clip.right, a.dstWidth, a.srcRect.left,
                       a.srcRect.right, a.srcWidth, cols))
        return;
    if (!ScanScaleAxis(a.dstRect.top, a.dstRect.bottom, a.clip.top, a.clip.bottom, a.dstHeight, a.srcRect.top,
                       a.srcRect.bottom, a.srcHeight, rows))
        return;
    constexpr int B = Fmt::kBytes;
    const int n = cols.last - cols.first + 1;
    std::vector<int> column(static_cast<size_t>(n));
    std::int64_t ax = cols.pos;
    // Columns are stored with the left edge added, so the row pointer below starts at the plane's
    // edge. The scan has kept them inside the source width.
    for (int i = 0; i < n; ++i, ax += cols.step) column[i] = static_cast<int>(a.srcRect.left + (ax >> 16));
    NearestPlan plan;
    // At other levels the plan stays empty and the rows go through the column table one pixel at a
    // time.
    if (level == SimdLevel::kAvx2) plan = MakeNearestPlan(column.data(), n, B, a.srcWidth);
    const size_t runBytes = static_cast<size_t>(n) * B;
    std::int64_t ay = rows.pos;
    std::int64_t lastSy = -1;
    for (int y = rows.first; y <= rows.last; ++y, ay += rows.step) {
        const std::int64_t sy = a.srcRect.top + (ay >> 16);
        BYTE* drow = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch + static_cast<std::ptrdiff_t>(cols.first) * B;
        if (sy == lastSy) {
            // Enlarging vertically repeats source rows: at a step of 32768 every second row is
            // this copy instead of a gather.
            std::memcpy(drow, drow - a.dstPitch, runBytes);
            continue;
        }
        lastSy = sy;
        const BYTE* srow = a.src + static_cast<std::ptrdiff_t>(sy) * a.srcPitch;
#if defined(__x86_64__) || defined(__i386__)
        if (level == SimdLevel::kAvx2) {
            NearestRowAvx2(drow, srow, plan, column.data(), n, B);
            continue;
        }
#endif
        for (int i = 0; i < n; ++i) Fmt::Copy(drow + i * B, srow + static_cast<std::ptrdiff_t>(column[i]) * B);
    }
}

template <class Fmt>
void NearestCopy(const ScaleArgs& a)
{
    const SimdLevel level = GetSimdLevel();
    // The vector path needs distinct planes and a pixel size that divides 16 bytes, which 3 does
    // not.
    if (a.dst != a.src && level != SimdLevel::kNone && Fmt::kBytes != 3)
        NearestCopyByColumns<Fmt>(a, level);
    else if (a.dst != a.src)
        NearestWalk<Fmt, true>(a, [](BYTE* d, const BYTE* s, BYTE*, int) { Fmt::Copy(d, s); });
    else
        NearestWalk<Fmt>(a, [](BYTE* d, const BYTE* s, BYTE*, int) { Fmt::Copy(d, s); });
}
// One weight applies to the whole draw and goes to Blend as it is, with no shortcut for 0 or 255.
template <class Fmt>
void NearestBlend(const ScaleArgs& a)
{
    const int o = a.opacity;
    NearestWalk<Fmt>(a, [o](BYTE* d, const BYTE* s, BYTE*, int) { Fmt::Blend(d, s, o); });
}
// The sampled pixel is compared with the key without a mask, so a.key must have the full form that
// Raw returns for the format.
template <class Fmt>
void NearestKey(const ScaleArgs& a)
{
    const DWORD key = a.key;
    NearestWalk<Fmt>(a, [key](BYTE* d, const BYTE* s, BYTE*, int) {
        if (Fmt::Raw(s) != key) Fmt::Copy(d, s);
    });
}
template <class Fmt>
void NearestKeyBlend(const ScaleArgs& a)
{
    // Key and opacity are copied into locals so the lambda captures plain values instead of
    // reaching through the argument structure for each pixel.
    const DWORD key = a.key;
    const int o = a.opacity;
    NearestWalk<Fmt>(a, [key, o](BYTE* d, const BYTE* s, BYTE*, int) {
        if (Fmt::Raw(s) != key) Fmt::Blend(d, s, o);
    });
}
// Zero alpha is not filtered here and reaches Blend; the translucent form below does skip it.
template <class Fmt>
void NearestAlpha(const ScaleArgs& a)
{
    NearestWalk<Fmt>(a, [](BYTE* d, const BYTE* s, BYTE*, int alpha) { Fmt::Blend(d, s, alpha); });
}
template <class Fmt>
void NearestAlphaBlend(const ScaleArgs& a)
{
    // The opacity is subtracted from the alpha's headroom, not multiplied in: at opacity 200, j is
    // 55, so alpha 255 blends at 200 and alpha 55 or less draws nothing.
    const int j = 255 - a.opacity;
    NearestWalk<Fmt>(a, [j](BYTE* d, const BYTE* s, BYTE*, int alpha) {
        const int w = alpha - j;
        if (w > 0) Fmt::Blend(d, s, w);
    });
}
// Expects a destination alpha plane, since the format type receives the address of its byte along
// with the colour pixel.
template <class Fmt>
void NearestAlphaToAlpha(const ScaleArgs& a)
{
    NearestWalk<Fmt>(a, [](BYTE* d, const BYTE* s, BYTE* da, int alpha) { Fmt::AlphaToAlpha(d, s, da, alpha); });
}
template <class Fmt>
void NearestAlphaToAlphaBlend(const ScaleArgs& a)
{
    const int o = a.opacity;
    // The raw alpha and the opacity are passed on separately, and the format type combines them.
    NearestWalk<Fmt>(a, [o](BYTE* d, const BYTE* s, BYTE* da, int alpha) { Fmt::AlphaToAlphaOpacity(d, s, da, alpha, o); });
}

// ---- bilinear -------------------------------------------------------------------------------

// Channels on an 8-bit scale, and back.
template <class Fmt>
struct Channels;
// Each five-bit field goes to the top of a byte, in the order low, middle, high field. The low
// three bits are zero, so a full field reads as 248 and not 255. Mixing at this scale keeps three
// extra bits between the two passes, which Write then cuts off: halfway from 0 to 248 is 124,
// stored as 15.
template <>
struct Channels<Format15> {
    static void Read(const BYTE* p, int c[3])
    {
        const int v = LoadPixel16(p);
        // Bit 15 is masked away here and Write does not set it, so interpolated words come out
        // with it clear.
        c[0] = (v << 3) & 0xF8, c[1] = (v >> 2) & 0xF8, c[2] = (v >> 7) & 0xF8;
    }
    static void Write(BYTE* p, const int c[3])
    {
        StorePixel16(p, static_cast<WORD>(((c[2] & 0xF8) << 7) | ((c[1] & 0xF8) << 2) | (c[0] >> 3)));
    }
};
// The middle field has six bits and keeps a mask of 0xFC, so its full value is 252 while the outer
// two reach 248.
template <>
struct Channels<Format16> {
    static void Read(const BYTE* p, int c[3])
    {
        const int v = LoadPixel16(p);
        c[0] = (v << 3) & 0xF8, c[1] = (v >> 3) & 0xFC, c[2] = (v >> 8) & 0xF8;
    }
    static void Write(BYTE* p, const int c[3])
    {
        // The lowest field needs no mask, because mixing cannot leave the range of its inputs and
        // so stays at 248 or below.
        StorePixel16(p, static_cast<WORD>(((c[2] & 0xF8) << 8) | ((c[1] & 0xFC) << 3) | (c[0] >> 3)));
    }
};
template <>
struct Channels<Format24> {
    static void Read(const BYTE* p, int c[3]) { c[0] = p[0], c[1] = p[1], c[2] = p[2]; }
    static void Write(BYTE* p, const int c[3])
    {
        p[0] = static_cast<BYTE>(c[0]), p[1] = static_cast<BYTE>(c[1]), p[2] = static_cast<BYTE>(c[2]);
    }
};
template <>
struct Channels<Format32> {
    static void Read(const BYTE* p, int c[3]) { c[0] = p[0], c[1] = p[1], c[2] = p[2]; }
    static void Write(BYTE* p, const int c[3])
    {
        // An interpolated pixel gets a zero fourth byte, whereas a single sample copied by
        // Interpolate keeps the one from the source.
        p[0] = static_cast<BYTE>(c[0]), p[1] = static_cast<BYTE>(c[1]), p[2] = static_cast<BYTE>(c[2]), p[3] = 0;
    }
};

inline int Lerp16(int c0, int c1, int f) { return c0 + (((c1 - c0) * f) >> 16); }
// Across first, then down, with rounding after each pass. The order affects the result: with 0 and
// 1 above 0 and 3, at half fractions, across first gives 0 and 1, then 0, while down first would
// give 0 and 2, then 1. BilinearPlainByRows uses the same order.
inline int Bilerp(int c00, int c10, int c01, int c11, int fx, int fy)
{
    const int top = Lerp16(c00, c10, fx);
    const int bottom = Lerp16(c01, c11, fx);
    return top + (((bottom - top) * fy) >> 16);
}

// One sample: the 2x2 block at p00 (or the single pixel), with its alpha when there is one.
struct Sample {
    const BYTE* p00;
    const BYTE* p10;
    const BYTE* p01;
    const BYTE* p11;
    // Set when a right or lower neighbour is missing. The pixel is then taken whole, without
    // mixing along the other axis either, and the fractions are ignored.
    bool single;
    // Sixteen-bit fractions of the position, 0 to 65535, to the right and downwards.
    int fx, fy;
    int alpha;  // interpolated alpha, 255 without an alpha plane
};

// Fills kBytes bytes of out in the destination's own layout, so the result can be passed on as if
// it were a source pixel.
template <class Fmt>
inline void Interpolate(const Sample& s, BYTE out[4])
{
    // A raw copy also preserves bits that Channels would lose, such as bit 15 of a 15-bit word.
    if (s.single) {
        std::memcpy(out, s.p00, Fmt::kBytes);
        return;
    }
    int c00[3], c10[3], c01[3], c11[3], c[3];
    Channels<Fmt>::Read(s.p00, c00);
    Channels<Fmt>::Read(s.p10, c10);
    Channels<Fmt>::Read(s.p01, c01);
    Channels<Fmt>::Read(s.p11, c11);
    for (int i = 0; i < 3; ++i) c[i] = Bilerp(c00[i], c10[i], c01[i], c11[i], s.fx, s.fy);
    Channels<Fmt>::Write(out, c);
}

// Walks the usable area of a bilinear draw; act(dst pixel, dst alpha byte or null, sample).
template <class Fmt, class Act>
void BilinearWalk(const ScaleArgs& a, Act act)
{
    if (a.dstRect.left >= a.dstRect.right || a.dstRect.top >= a.dstRect.bottom) return;
    ScaleAxis cols, rows;
    if (!ScanScaleAxis(a.dstRect.left, a.dstRect.right, a.clip.left, a.clip.right, a.dstWidth, a.srcRect.left,
                       a.srcRect.right, a.srcWidth, cols))
        return;
    if (!ScanScaleAxis(a.dstRect.top, a.dstRect.bottom, a.clip.top, a.clip.bottom, a.dstHeight, a.srcRect.top,
                       a.srcRect.bottom, a.srcHeight, rows))
        return;
    constexpr int B = Fmt::kBytes;
    // Width and height are counted from the rectangle's edge to the nearer of its end and the
    // plane's end, matching sx and sy, which are relative to that edge. Neighbours beyond the
    // rectangle are thus not mixed in.
    const std::int64_t W = std::min(a.srcRect.right, a.srcWidth) - static_cast<std::int64_t>(a.srcRect.left);
    const std::int64_t H = std::min(a.srcRect.bottom, a.srcHeight) - static_cast<std::int64_t>(a.srcRect.top);
    std::int64_t ay = rows.pos;
    for (int y = rows.first; y <= rows.last; ++y, ay += rows.step) {
        const std::int64_t sy = ay >> 16;
        const int fy = static_cast<int>(ay & 0xFFFF);
        const bool rowSingle = sy + 1 >= H;
        const std::ptrdiff_t sRow = static_cast<std::ptrdiff_t>(a.srcRect.top + sy);
        const BYTE* s0 = a.src + sRow * a.srcPitch + static_cast<std::ptrdiff_t>(a.srcRect.left) * B;
        // On the last usable row this may point past the source; it is read only for samples that
        // are not single.
        const BYTE* s1 = s0 + a.srcPitch;
        const BYTE* a0 = a.srcAlpha ? a.srcAlpha + sRow * a.srcAlphaPitch + a.srcRect.left : nullptr;
        const BYTE* a1 = a0 ? a0 + a.srcAlphaPitch : nullptr;
        BYTE* drow = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch;
        BYTE* darow = a.dstAlpha ? a.dstAlpha + static_cast<std::ptrdiff_t>(y) * a.dstAlphaPitch : nullptr;
        std::int64_t ax = cols.pos;
        for (int x = cols.first; x <= cols.last; ++x, ax += cols.step) {
            const std::int64_t sx = ax >> 16;
            Sample s;
            s.fx = static_cast<int>(ax & 0xFFFF);
            s.fy = fy;
            s.p00 = s0 + sx * B;
            // Stretching 4 columns to 7, destination column 5 lies at 2.5 and mixes source columns
            // 2 and 3; column 6 lies at 3, has no right neighbour and is single.
            s.single = rowSingle || sx + 1 >= W;
            if (s.single) {
                // All four pointers are set even for a single sample, so none is left
                // uninitialised.
                s.p10 = s.p01 = s.p11 = s.p00;
                s.alpha = a0 ? a0[sx] : 255;
            } else {
                s.p10 = s.p00 + B;
                s.p01 = s1 + sx * B;
                s.p11 = s.p01 + B;
                // Alpha is mixed with the same fractions as the colours, but the colours are not
                // weighted by it: a fully transparent neighbour still contributes its colour.
                s.alpha = a0 ? Bilerp(a0[sx], a0[sx + 1], a1[sx], a1[sx + 1], s.fx, fy) : 255;
            }
            act(drow + x * B, darow ? darow + x : nullptr, s);
        }
    }
}

template <class Fmt>
void BilinearPlain(const ScaleArgs& a)
{
    BilinearWalk<Fmt>(a, [](BYTE* d, BYTE*, const Sample& s) {
        // The result is finished in a local buffer before the destination is written, which also
        // keeps the copies from overlapping when both planes are the same memory.
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        std::memcpy(d, px, Fmt::kBytes);
    });
}
// The opaque bilinear draw between two planes on the vector path: each destination column's source
// pair and fraction are worked out once, each source row is interpolated across (the horizontal
// pass) once for the destination rows that use it, and each destination row mixes two such rows
// (scale_simd.h). Columns and rows without a right or lower neighbour copy their pixel, as in the
// reference.
template <class Fmt>
void BilinearPlainByRows(const ScaleArgs& a, SimdLevel level)
{
    if (a.dstRect.left >= a.dstRect.right || a.dstRect.top >= a.dstRect.bottom) return;
    ScaleAxis cols, rows;
    if (!ScanScaleAxis(a.dstRect.left, a.dstRect.right, a.clip.left, a.clip.right, a.dstWidth, a.srcRect.left,
                       a.srcRect.right, a.srcWidth, cols))
        return;
    if (!ScanScaleAxis(a.dstRect.top, a.dstRect.bottom, a.clip.top, a.clip.bottom, a.dstHeight, a.srcRect.top,
                       a.srcRect.bottom, a.srcHeight, rows))
        return;
    constexpr int B = Fmt::kBytes;
    constexpr bool kQuad = B == 4 || B == 3;  // 24-bit pixels take the 32-bit lanes
    // Quad rows store four interleaved lanes per pixel. The 16-bit formats store three separate
    // runs of pairs values, one for each channel.
    constexpr int kLanes = kQuad ? 4 : 3;
    const std::int64_t W = std::min(a.srcRect.right, a.srcWidth) - static_cast<std::int64_t>(a.srcRect.left);
    const std::int64_t H = std::min(a.srcRect.bottom, a.srcHeight) - static_cast<std::int64_t>(a.srcRect.top);
    const int n = cols.last - cols.first + 1;
    std::vector<int> column(static_cast<size_t>(n));
    // Quad formats repeat the fraction four times, once per lane, so it lines up with the
    // interleaved channels.
    std::vector<std::int16_t> fx(static_cast<size_t>(n) * (kQuad ? 4 : 1));
    int pairs = 0;  // the columns with a right neighbour come first: the position only grows
    std::int64_t ax = cols.pos;
    for (int i = 0; i < n; ++i, ax += cols.step) {
        const std::int64_t sx = ax >> 16;
        column[i] = static_cast<int>(a.srcRect.left + sx);
        // Fractions of 32768 and above turn negative in the signed element; the bits are kept, and
        // readers must go back through uint16_t, as the scalar loop in across does.
        const auto f = static_cast<std::int16_t>(static_cast<std::uint16_t>(ax & 0xFFFF));
        if (kQuad)
            for (int c = 0; c < 4; ++c) fx[4 * i + c] = f;
        else
            fx[i] = f;
        // Ends as the number of leading columns that can be mixed; the rest are copied as whole
        // pixels.
        if (sx + 1 < W) pairs = i + 1;
    }
    // Two interpolated source rows, and which source row each holds.
    std::vector<std::int16_t> held[2] = {std::vector<std::int16_t>(static_cast<size_t>(pairs) * kLanes + 16),
                                         std::vector<std::int16_t>(static_cast<size_t>(pairs) * kLanes + 16)};
    // Source rows are not negative, so -1 marks both slots as empty.
    std::int64_t heldRow[2] = {-1, -1};
    // Runs the horizontal pass for one source row into a slot and records which row it now holds.
    // It covers only the columns in pairs, so the right neighbour it reads is inside the usable
    // width.
    auto across = [&](std::int64_t srcRow, int slot) {
        const BYTE* srow = a.src + static_cast<std::ptrdiff_t>(srcRow) * a.srcPitch;
        std::int16_t* h = held[slot].data();
        if constexpr (B == 3) {
#if defined(__x86_64__) || defined(__i386__)
            BilinearColumnsTripleAvx2(h, srow, column.data(), fx.data(), pairs, a.srcWidth);
#endif
        } else if constexpr (kQuad) {
#if defined(__x86_64__) || defined(__i386__)
            (level == SimdLevel::kAvx2 ? BilinearColumnsQuadAvx2 : BilinearColumnsQuadSse2)(h, srow, column.data(), fx.data(), pairs);
#endif
        } else {
            for (int i = 0; i < pairs; ++i) {
                int c0[3], c1[3];
                Channels<Fmt>::Read(srow + 2 * static_cast<std::ptrdiff_t>(column[i]), c0);
                Channels<Fmt>::Read(srow + 2 * static_cast<std::ptrdiff_t>(column[i]) + 2, c1);
                const int f = static_cast<std::uint16_t>(fx[i]);
                // The values stay on the 8-bit scale with the first rounding already applied, as
                // top and bottom are in Bilerp.
                for (int c = 0; c < 3; ++c) h[c * pairs + i] = static_cast<std::int16_t>(Lerp16(c0[c], c1[c], f));
            }
        }
        heldRow[slot] = srcRow;
    };
    // Returns the mixed form of a source row, computing it only if neither slot holds it. keep
    // names the other row needed by the same destination row, whose slot must not be overwritten.
    // With rows 3 and 4 held and 4 and 5 wanted, row 4 is found and row 5 replaces row 3.
    auto rowOf = [&](std::int64_t srcRow, std::int64_t keep) -> const std::int16_t* {
        for (int slot = 0; slot < 2; ++slot)
            if (heldRow[slot] == srcRow) return held[slot].data();
        const int slot = heldRow[0] == keep ? 1 : 0;
        across(srcRow, slot);
        return held[slot].data();
    };
    std::int64_t ay = rows.pos;
    for (int y = rows.first; y <= rows.last; ++y, ay += rows.step) {
        const std::int64_t sy = ay >> 16;
        const int fy = static_cast<int>(ay & 0xFFFF);
        const std::int64_t srcRow = a.srcRect.top + sy;
        const BYTE* srow = a.src + static_cast<std::ptrdiff_t>(srcRow) * a.srcPitch;
        BYTE* drow = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch + static_cast<std::ptrdiff_t>(cols.first) * B;
        int from = 0;
        // The last usable source row has nothing below it, so from stays 0 and the whole row is
        // copied by the loop at the end.
        if (sy + 1 < H && pairs > 0) {
            const std::int16_t* top = rowOf(srcRow, srcRow + 1);
            // Passing srcRow as the row to keep is what leaves the top pointer valid while the
            // bottom row is computed.
            const std::int16_t* bottom = rowOf(srcRow + 1, srcRow);
#if defined(__x86_64__) || defined(__i386__)
            if constexpr (B == 3) {
                BilinearRowTripleAvx2(drow, top, bottom, fy, pairs);
            } else if constexpr (kQuad) {
                (level == SimdLevel::kAvx2 ? BilinearRowQuadAvx2 : BilinearRowQuadSse2)(drow, top, bottom, fy, pairs);
            } else {
                // Splits each held row into its three channel runs, in the layout across wrote.
                const std::int16_t* const t[3] = {top, top + pairs, top + 2 * pairs};
                const std::int16_t* const b[3] = {bottom, bottom + pairs, bottom + 2 * pairs};
                (level == SimdLevel::kAvx2 ? BilinearRowWordsAvx2 : BilinearRowWordsSse2)(drow, t, b, fy, pairs,
                                                                                          Fmt::kDepth == 16);
            }
#endif
            from = pairs;
        }
        // Finishes the columns without a right neighbour, or the whole row if nothing was mixed,
        // from the unmixed source row.
        for (int i = from; i < n; ++i) std::memcpy(drow + i * B, srow + static_cast<std::ptrdiff_t>(column[i]) * B, B);
    }
}

template <class Fmt>
void BilinearPlainChosen(const ScaleArgs& a)
{
#if defined(__x86_64__) || defined(__i386__)
    const SimdLevel level = GetSimdLevel();
    // 24-bit rows have an AVX2 form only.
    const bool usable = Fmt::kBytes == 3 ? level == SimdLevel::kAvx2 : level != SimdLevel::kNone;
    // Drawing within one plane must go pixel by pixel: the held rows would keep source values that
    // the draw has since overwritten, and the result would differ from the walk.
    if (usable && a.dst != a.src) {
        BilinearPlainByRows<Fmt>(a, level);
        return;
    }
#endif
    BilinearPlain<Fmt>(a);
}

template <class Fmt>
void BilinearPlainBlend(const ScaleArgs& a)
{
    const int o = a.opacity;
    BilinearWalk<Fmt>(a, [o](BYTE* d, BYTE*, const Sample& s) {
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        Fmt::Blend(d, px, o);
    });
}
// True if any pixel of the block equals the key, even one whose fraction gives it no weight, so a
// drawn image loses a margin next to keyed areas. The comparison is unmasked.
template <class Fmt>
inline bool TouchesKey(const Sample& s, DWORD key)
{
    if (Fmt::Raw(s.p00) == key) return true;
    if (s.single) return false;
    return Fmt::Raw(s.p10) == key || Fmt::Raw(s.p01) == key || Fmt::Raw(s.p11) == key;
}
template <class Fmt>
void BilinearKey(const ScaleArgs& a)
{
    const DWORD key = a.key;
    BilinearWalk<Fmt>(a, [key](BYTE* d, BYTE*, const Sample& s) {
        // The source pixels are tested rather than the mixed result, because a mix containing the
        // key colour usually no longer equals it and would leave a fringe.
        if (TouchesKey<Fmt>(s, key)) return;
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        std::memcpy(d, px, Fmt::kBytes);
    });
}
template <class Fmt>
void BilinearKeyBlend(const ScaleArgs& a)
{
    const DWORD key = a.key;
    const int o = a.opacity;
    BilinearWalk<Fmt>(a, [key, o](BYTE* d, BYTE*, const Sample& s) {
        if (TouchesKey<Fmt>(s, key)) return;
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        // Pixels that pass the key test are blended at one weight for the whole draw.
        Fmt::Blend(d, px, o);
    });
}
template <class Fmt>
void BilinearAlpha(const ScaleArgs& a)
{
    BilinearWalk<Fmt>(a, [](BYTE* d, BYTE*, const Sample& s) {
        // Leaves the destination untouched and saves the interpolation; unlike NearestAlpha, a
        // zero alpha does not reach Blend.
        if (s.alpha == 0) return;
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        Fmt::Blend(d, px, s.alpha);
    });
}
template <class Fmt>
void BilinearAlphaBlend(const ScaleArgs& a)
{
    const int j = 255 - a.opacity;
    BilinearWalk<Fmt>(a, [j](BYTE* d, BYTE*, const Sample& s) {
        // Opacity is applied after the alpha has been interpolated. A mixed alpha of 128 at
        // opacity 200 gives 128 - 55, a weight of 73.
        const int w = s.alpha - j;
        if (w <= 0) return;
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        Fmt::Blend(d, px, w);
    });
}
template <class Fmt>
void BilinearAlphaToAlpha(const ScaleArgs& a)
{
    BilinearWalk<Fmt>(a, [](BYTE* d, BYTE* da, const Sample& s) {
        // Returning early leaves both the colour and the destination's alpha byte as they were.
        if (s.alpha == 0) return;
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        Fmt::AlphaToAlpha(d, px, da, s.alpha);
    });
}
template <class Fmt>
void BilinearAlphaToAlphaBlend(const ScaleArgs& a)
{
    const int o = a.opacity;
    BilinearWalk<Fmt>(a, [o](BYTE* d, BYTE* da, const Sample& s) {
        // Tests the combined weight before interpolating, but the call below still receives the
        // unreduced alpha together with the opacity.
        if (blit_detail::OpacityWeight(s.alpha, o) == 0) return;
        BYTE px[4];
        Interpolate<Fmt>(s, px);
        Fmt::AlphaToAlphaOpacity(d, px, da, s.alpha, o);
    });
}

}  // namespace

// Opaque nearest draws; NearestCopy picks the vector path or the walk at run time.
void StretchBlitPlain16(const ScaleArgs& a) { NearestCopy<Format16>(a); }
void StretchBlitPlain24(const ScaleArgs& a) { NearestCopy<Format24>(a); }
void StretchBlitPlain32(const ScaleArgs& a) { NearestCopy<Format32>(a); }
void StretchBlitPlain15Translucent(const ScaleArgs& a) { NearestBlend<Format15>(a); }
void StretchBlitPlain16Translucent(const ScaleArgs& a) { NearestBlend<Format16>(a); }
void StretchBlitPlain24Translucent(const ScaleArgs& a) { NearestBlend<Format24>(a); }
void StretchBlitPlain32Translucent(const ScaleArgs& a) { NearestBlend<Format32>(a); }
void StretchBlitKey16(const ScaleArgs& a) { NearestKey<Format16>(a); }
void StretchBlitKey24(const ScaleArgs& a) { NearestKey<Format24>(a); }
void StretchBlitKey32(const ScaleArgs& a) { NearestKey<Format32>(a); }
void StretchBlitKey15Translucent(const ScaleArgs& a) { NearestKeyBlend<Format15>(a); }
void StretchBlitKey16Translucent(const ScaleArgs& a) { NearestKeyBlend<Format16>(a); }
void StretchBlitKey24Translucent(const ScaleArgs& a) { NearestKeyBlend<Format24>(a); }
void StretchBlitKey32Translucent(const ScaleArgs& a) { NearestKeyBlend<Format32>(a); }
void StretchBlitAlpha15(const ScaleArgs& a) { NearestAlpha<Format15>(a); }
void StretchBlitAlpha16(const ScaleArgs& a) { NearestAlpha<Format16>(a); }
void StretchBlitAlpha24(const ScaleArgs& a) { NearestAlpha<Format24>(a); }
void StretchBlitAlpha32(const ScaleArgs& a) { NearestAlpha<Format32>(a); }
void StretchBlitAlpha15Translucent(const ScaleArgs& a) { NearestAlphaBlend<Format15>(a); }
void StretchBlitAlpha16Translucent(const ScaleArgs& a) { NearestAlphaBlend<Format16>(a); }
void StretchBlitAlpha24Translucent(const ScaleArgs& a) { NearestAlphaBlend<Format24>(a); }
void StretchBlitAlpha32Translucent(const ScaleArgs& a) { NearestAlphaBlend<Format32>(a); }
void StretchBlitAlphaToAlpha15(const ScaleArgs& a) { NearestAlphaToAlpha<Format15>(a); }
void StretchBlitAlphaToAlpha16(const ScaleArgs& a) { NearestAlphaToAlpha<Format16>(a); }
void StretchBlitAlphaToAlpha24(const ScaleArgs& a) { NearestAlphaToAlpha<Format24>(a); }
void StretchBlitAlphaToAlpha32(const ScaleArgs& a) { NearestAlphaToAlpha<Format32>(a); }
void StretchBlitAlphaToAlpha15Translucent(const ScaleArgs& a) { NearestAlphaToAlphaBlend<Format15>(a); }
void StretchBlitAlphaToAlpha16Translucent(const ScaleArgs& a) { NearestAlphaToAlphaBlend<Format16>(a); }
void StretchBlitAlphaToAlpha24Translucent(const ScaleArgs& a) { NearestAlphaToAlphaBlend<Format24>(a); }
void StretchBlitAlphaToAlpha32Translucent(const ScaleArgs& a) { NearestAlphaToAlphaBlend<Format32>(a); }

// These bypass the choice in BilinearPlainChosen and run the per-pixel walk whatever the processor
// supports, giving the result that the row-based path has to match.
void SmoothStretchPlain16Reference(const ScaleArgs& a) { BilinearPlain<Format16>(a); }
void SmoothStretchPlain32Reference(const ScaleArgs& a) { BilinearPlain<Format32>(a); }

// Of the bilinear draws, the opaque unkeyed ones here can take the row-based path; the
// translucent, keyed and alpha forms below go through BilinearWalk.
void SmoothStretchBlitPlain15(const ScaleArgs& a) { BilinearPlainChosen<Format15>(a); }
void SmoothStretchBlitPlain16(const ScaleArgs& a) { BilinearPlainChosen<Format16>(a); }
void SmoothStretchBlitPlain24(const ScaleArgs& a) { BilinearPlainChosen<Format24>(a); }
void SmoothStretchBlitPlain32(const ScaleArgs& a) { BilinearPlainChosen<Format32>(a); }
void SmoothStretchBlitPlain15Translucent(const ScaleArgs& a) { BilinearPlainBlend<Format15>(a); }
void SmoothStretchBlitPlain16Translucent(const ScaleArgs& a) { BilinearPlainBlend<Format16>(a); }
void SmoothStretchBlitPlain24Translucent(const ScaleArgs& a) { BilinearPlainBlend<Format24>(a); }
void SmoothStretchBlitPlain32Translucent(const ScaleArgs& a) { BilinearPlainBlend<Format32>(a); }
void SmoothStretchBlitKey15(const ScaleArgs& a) { BilinearKey<Format15>(a); }
void SmoothStretchBlitKey16(const ScaleArgs& a) { BilinearKey<Format16>(a); }
void SmoothStretchBlitKey24(const ScaleArgs& a) { BilinearKey<Format24>(a); }
void SmoothStretchBlitKey32(const ScaleArgs& a) { BilinearKey<Format32>(a); }
void SmoothStretchBlitKey15Translucent(const ScaleArgs& a) { BilinearKeyBlend<Format15>(a); }
void SmoothStretchBlitKey16Translucent(const ScaleArgs& a) { BilinearKeyBlend<Format16>(a); }
void SmoothStretchBlitKey24Translucent(const ScaleArgs& a) { BilinearKeyBlend<Format24>(a); }
void SmoothStretchBlitKey32Translucent(const ScaleArgs& a) { BilinearKeyBlend<Format32>(a); }
void SmoothStretchBlitAlpha15(const ScaleArgs& a) { BilinearAlpha<Format15>(a); }
void SmoothStretchBlitAlpha16(const ScaleArgs& a) { BilinearAlpha<Format16>(a); }
void SmoothStretchBlitAlpha24(const ScaleArgs& a) { BilinearAlpha<Format24>(a); }
void SmoothStretchBlitAlpha32(const ScaleArgs& a) { BilinearAlpha<Format32>(a); }
void SmoothStretchBlitAlpha15Translucent(const ScaleArgs& a) { BilinearAlphaBlend<Format15>(a); }
void SmoothStretchBlitAlpha16Translucent(const ScaleArgs& a) { BilinearAlphaBlend<Format16>(a); }
void SmoothStretchBlitAlpha24Translucent(const ScaleArgs& a) { BilinearAlphaBlend<Format24>(a); }
void SmoothStretchBlitAlpha32Translucent(const ScaleArgs& a) { BilinearAlphaBlend<Format32>(a); }
// The alpha-to-alpha forms update the destination's alpha plane along with its colours, so
// a.dstAlpha must be supplied.
void SmoothStretchBlitAlphaToAlpha15(const ScaleArgs& a) { BilinearAlphaToAlpha<Format15>(a); }
void SmoothStretchBlitAlphaToAlpha16(const ScaleArgs& a) { BilinearAlphaToAlpha<Format16>(a); }
void SmoothStretchBlitAlphaToAlpha24(const ScaleArgs& a) { BilinearAlphaToAlpha<Format24>(a); }
void SmoothStretchBlitAlphaToAlpha32(const ScaleArgs& a) { BilinearAlphaToAlpha<Format32>(a); }
void SmoothStretchBlitAlphaToAlpha15Translucent(const ScaleArgs& a) { BilinearAlphaToAlphaBlend<Format15>(a); }
void SmoothStretchBlitAlphaToAlpha16Translucent(const ScaleArgs& a) { BilinearAlphaToAlphaBlend<Format16>(a); }
void SmoothStretchBlitAlphaToAlpha24Translucent(const ScaleArgs& a) { BilinearAlphaToAlphaBlend<Format24>(a); }
void SmoothStretchBlitAlphaToAlpha32Translucent(const ScaleArgs& a) { BilinearAlphaToAlphaBlend<Format32>(a); }

}  // namespace blit
