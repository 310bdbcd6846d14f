// Rotated-blit geometry and pixel loops (rotate_rows.h).
#include "graphics/blit/rotate_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/pixel.h"
#include "graphics/blit/rotate_simd.h"
#include "runtime/sin_table.h"

namespace blit {

using namespace blit_detail;

RotateGeometry MakeRotateGeometry(const POINT& point, const RECT& srcRect, int offsetX, int offsetY, int progress)
{
    RotateGeometry g;
    const int w = srcRect.right - srcRect.left, h = srcRect.bottom - srcRect.top;
    g.hx = offsetX + (w >> 1);
    g.hy = offsetY + (h >> 1);
    g.cx = point.x + g.hx;
    g.cy = point.y + g.hy;
    g.sx0 = srcRect.left + g.hx;
    g.sy0 = srcRect.top + g.hy;
    const int k = progress >> 1;
    g.sn = FixedSin(k);
    g.cs = FixedSin(k + 128);
    return g;
}

RECT RotatedBounds(const RotateGeometry& g, const RECT& srcRect)
{
    // A destination offset (dx, dy) is drawn when dx cs - dy sn and dx sn + dy cs (16.16) fall in
    // the source rectangle's offsets from the centre; the corners of that region, through the exact
    // inverse of the integer matrix, bound every such offset.
    const double w = static_cast<double>(srcRect.right) - srcRect.left;
    const double h = static_cast<double>(srcRect.bottom) - srcRect.top;
    const double us[2] = {-g.hx * 65536.0, (w - g.hx) * 65536.0};
    const double vs[2] = {-g.hy * 65536.0, (h - g.hy) * 65536.0};
    const double cs = g.cs, sn = g.sn, det = cs * cs + sn * sn;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (double u : us) {
        for (double v : vs) {
            const double dx = (cs * u + sn * v) / det, dy = (cs * v - sn * u) / det;
            minX = std::min(minX, dx), maxX = std::max(maxX, dx);
            minY = std::min(minY, dy), maxY = std::max(maxY, dy);
        }
    }
    auto clampInt = [](double v) { return static_cast<LONG>(std::clamp(v, -2147483000.0, 2147483000.0)); };
    return RECT{clampInt(g.cx + std::floor(minX) - 2), clampInt(g.cy + std::floor(minY) - 2),
                clampInt(g.cx + std::ceil(maxX) + 3), clampInt(g.cy + std::ceil(maxY) + 3)};
}

namespace {

// Visits every destination pixel of the walk whose source pixel lies in the source rectangle and
// the source surface; act(dst pixel, src pixel, dst alpha byte or null, src alpha). The reference
// tests every pixel of the walk.
template <class Fmt, class Act>
void RotateWalkReference(const RotateArgs& a, Act act)
{
    constexpr int B = Fmt::kBytes;
    const RotateGeometry& g = a.geometry;
    const std::int64_t sl = std::max<LONG>(a.srcRect.left, 0), sr = std::min<LONG>(a.srcRect.right, a.srcWidth);
    const std::int64_t st = std::max<LONG>(a.srcRect.top, 0), sb = std::min<LONG>(a.srcRect.bottom, a.srcHeight);
    if (sl >= sr || st >= sb) return;
    const std::int64_t cs = g.cs, sn = g.sn;
    for (int y = a.walk.top; y < a.walk.bottom; ++y) {
        const std::int64_t dy = static_cast<std::int64_t>(y) - g.cy;
        std::int64_t dx = static_cast<std::int64_t>(a.walk.left) - g.cx;
        std::int64_t uf = dx * cs - dy * sn;  // 16.16, one column right adds cs
        std::int64_t vf = dx * sn + dy * cs;  // one column right adds sn
        BYTE* drow = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch;
        BYTE* darow = a.dstAlpha ? a.dstAlpha + static_cast<std::ptrdiff_t>(y) * a.dstAlphaPitch : nullptr;
        for (int x = a.walk.left; x < a.walk.right; ++x, uf += cs, vf += sn) {
            const std::int64_t u = g.sx0 + (uf >> 16), v = g.sy0 + (vf >> 16);
            if (u < sl || u >= sr || v < st || v >= sb) continue;
            const BYTE* sp = a.src + static_cast<std::ptrdiff_t>(v) * a.srcPitch + static_cast<std::ptrdiff_t>(u) * B;
            const int alpha = a.srcAlpha ? a.srcAlpha[v * a.srcAlphaPitch + u] : 255;
            act(drow + static_cast<std::ptrdiff_t>(x) * B, sp, darow ? darow + x : nullptr, alpha);
        }
    }
}

inline std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }  // d > 0
inline std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// The steps i >= 0 at which lo <= f + i c < hi, as [first, end); empty when first >= end.
inline void SolveSpan(std::int64_t f, std::int64_t c, std::int64_t lo, std::int64_t hi, std::int64_t& first,
                      std::int64_t& end)
{
    if (c == 0) {
        if (f < lo || f >= hi) end = first;  // never
        return;
    }
    std::int64_t a, b;  // a <= i < b
    if (c > 0) {
        a = CeilDiv(lo - f, c);
        b = CeilDiv(hi - f, c);
    } else {
        a = FloorDiv(f - hi, -c) + 1;
        b = FloorDiv(f - lo, -c) + 1;
    }
    first = std::max(first, a);
    end = std::min(end, b);
}

// Calls span(y, x0, x1, uf, vf) for each row's run of destination pixels whose source pixel lies
// in the source rectangle and the source surface, uf and vf the 16.16 offsets of x0's source pixel
// from the centre: the source position moves linearly along a row, so those pixels form one run.
template <class Span>
void RotateSpans(const RotateArgs& a, Span span)
{
    const RotateGeometry& g = a.geometry;
    const std::int64_t sl = std::max<LONG>(a.srcRect.left, 0), sr = std::min<LONG>(a.srcRect.right, a.srcWidth);
    const std::int64_t st = std::max<LONG>(a.srcRect.top, 0), sb = std::min<LONG>(a.srcRect.bottom, a.srcHeight);
    if (sl >= sr || st >= sb || a.walk.left >= a.walk.right) return;
    const std::int64_t cs = g.cs, sn = g.sn;
    // floor(f / 65536) in [lo, hi) exactly when f in [lo * 65536, hi * 65536).
    const std::int64_t uLo = (sl - g.sx0) * 65536, uHi = (sr - g.sx0) * 65536;
    const std::int64_t vLo = (st - g.sy0) * 65536, vHi = (sb - g.sy0) * 65536;
    const std::int64_t steps = static_cast<std::int64_t>(a.walk.right) - a.walk.left;
    for (int y = a.walk.top; y < a.walk.bottom; ++y) {
        const std::int64_t dy = static_cast<std::int64_t>(y) - g.cy;
        const std::int64_t dx = static_cast<std::int64_t>(a.walk.left) - g.cx;
        const std::int64_t uf0 = dx * cs - dy * sn, vf0 = dx * sn + dy * cs;
        std::int64_t first = 0, end = steps;
        SolveSpan(uf0, cs, uLo, uHi, first, end);
        SolveSpan(vf0, sn, vLo, vHi, first, end);
        if (first < end) span(y, a.walk.left + first, a.walk.left + end, uf0 + first * cs, vf0 + first * sn);
    }
}

// The reference's visits in the same order, over the solved runs only.
template <class Fmt, class Act>
void RotateWalkBySpans(const RotateArgs& a, Act act)
{
    constexpr int B = Fmt::kBytes;
    const RotateGeometry& g = a.geometry;
    const std::int64_t cs = g.cs, sn = g.sn;
    const std::ptrdiff_t pitch = a.srcPitch, alphaPitch = a.srcAlphaPitch;
    // Offsets from the source's centre pixel: one multiply-add per pixel.
    const std::ptrdiff_t centre = g.sy0 * pitch + static_cast<std::ptrdiff_t>(g.sx0) * B;
    const std::ptrdiff_t centreAlpha = g.sy0 * alphaPitch + g.sx0;
    const BYTE* const src = a.src;
    const BYTE* const srcAlpha = a.srcAlpha;
    RotateSpans(a, [&](int y, std::int64_t x0, std::int64_t x1, std::int64_t uf, std::int64_t vf) {
        BYTE* dp = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch + static_cast<std::ptrdiff_t>(x0) * B;
        BYTE* dap = a.dstAlpha ? a.dstAlpha + static_cast<std::ptrdiff_t>(y) * a.dstAlphaPitch + x0 : nullptr;
        for (std::int64_t x = x0; x < x1; ++x, uf += cs, vf += sn, dp += B) {
            const std::ptrdiff_t u = uf >> 16, v = vf >> 16;
            const int alpha = srcAlpha ? srcAlpha[centreAlpha + v * alphaPitch + u] : 255;
            act(dp, src + (centre + v * pitch + u * B), dap, alpha);
            if (dap) ++dap;
        }
    });
}

// The opaque copy between two planes over the solved runs, gathered into a block of pixels and
// stored from it: a store is never followed at once by a load the processor might take for
// dependent on it.
template <class Fmt>
void RotateCopyBySpans(const RotateArgs& a)
{
    constexpr int B = Fmt::kBytes;
    constexpr int kBlock = 64;
    const RotateGeometry& g = a.geometry;
    const std::int64_t cs = g.cs, sn = g.sn;
    const std::ptrdiff_t pitch = a.srcPitch;
    const BYTE* const centre = a.src;
    const std::ptrdiff_t centreOffset = g.sy0 * pitch + static_cast<std::ptrdiff_t>(g.sx0) * B;
    const bool avx2 = B != 3 && GetSimdLevel() == SimdLevel::kAvx2 && pitch < 32768 && pitch > -32768;
    RotateSpans(a, [&](int y, std::int64_t x0, std::int64_t x1, std::int64_t uf, std::int64_t vf) {
        BYTE* dp = a.dst + static_cast<std::ptrdiff_t>(y) * a.dstPitch + static_cast<std::ptrdiff_t>(x0) * B;
#if defined(__x86_64__) || defined(__i386__)
        // 32-bit lanes hold the run's positions when both ends fit (the positions are linear).
        const std::int64_t ufEnd = uf + (x1 - 1 - x0) * cs, vfEnd = vf + (x1 - 1 - x0) * sn;
        const std::int64_t limit = std::int64_t{1} << 30;
        if (avx2 && std::max({std::abs(uf), std::abs(vf), std::abs(ufEnd), std::abs(vfEnd)}) < limit) {
            RotateCopyRunAvx2(RotateRun{dp, a.src, centreOffset, static_cast<int>(pitch), B, uf, vf, cs, sn,
                                        static_cast<int>(x1 - x0)});
            return;
        }
#endif
        BYTE block[kBlock * B];
        for (std::int64_t x = x0; x < x1;) {
            const int n = static_cast<int>(std::min<std::int64_t>(kBlock, x1 - x));
            for (int i = 0; i < n; ++i, uf += cs, vf += sn) {
                const std::ptrdiff_t u = uf >> 16, v = vf >> 16;
                Fmt::Copy(block + i * B, centre + (centreOffset + v * pitch + u * B));
            }
            std::memcpy(dp, block, static_cast<size_t>(n) * B);
            dp += n * B;
            x += n;
        }
    });
}

// The span walk runs on the vector path (GetSimdLevel), the reference otherwise.
template <class Fmt, class Act>
void RotateWalk(const RotateArgs& a, Act act)
{
    if (GetSimdLevel() != SimdLevel::kNone)
        RotateWalkBySpans<Fmt>(a, act);
    else
        RotateWalkReference<Fmt>(a, act);
}

template <class Fmt>
void Plain(const RotateArgs& a)
{
    const int o = a.opacity;
    if (o == 255 && a.src != a.dst && GetSimdLevel() != SimdLevel::kNone)
        RotateCopyBySpans<Fmt>(a);
    else if (o == 255)
        RotateWalk<Fmt>(a, [](BYTE* d, const BYTE* s, BYTE*, int) { Fmt::Copy(d, s); });
    else
        RotateWalk<Fmt>(a, [o](BYTE* d, const BYTE* s, BYTE*, int) { Fmt::Blend(d, s, o); });
}

template <class Fmt>
void Key(const RotateArgs& a)
{
    const int o = a.opacity;
    const DWORD key = a.key;
    RotateWalk<Fmt>(a, [o, key](BYTE* d, const BYTE* s, BYTE*, int) {
        if (Fmt::Raw(s) == key) return;
        if (o == 255)
            Fmt::Copy(d, s);
        else
            Fmt::Blend(d, s, o);
    });
}

template <class Fmt>
void Alpha(const RotateArgs& a)
{
    const int o = a.opacity;
    RotateWalk<Fmt>(a, [o](BYTE* d, const BYTE* s, BYTE*, int alpha) {
        const int w = o == 255 ? alpha : alpha + o - 255;
        if (w > 0) Fmt::Blend(d, s, w);
    });
}

template <class Fmt>
void AlphaToAlpha(const RotateArgs& a)
{
    const int o = a.opacity;
    RotateWalk<Fmt>(a, [o](BYTE* d, const BYTE* s, BYTE* da, int alpha) {
        if (o == 255)
            Fmt::AlphaToAlpha(d, s, da, alpha);
        else
            Fmt::AlphaToAlphaOpacity(d, s, da, alpha, o);
    });
}

}  // namespace

void RotateBlitPlain15(const RotateArgs& a) { Plain<Format15>(a); }
void RotateBlitPlain16(const RotateArgs& a) { Plain<Format16>(a); }
void RotateBlitPlain24(const RotateArgs& a) { Plain<Format24>(a); }
void RotateBlitPlain32(const RotateArgs& a) { Plain<Format32>(a); }
void RotateBlitKey15(const RotateArgs& a) { Key<Format15>(a); }
void RotateBlitKey16(const RotateArgs& a) { Key<Format16>(a); }
void RotateBlitKey24(const RotateArgs& a) { Key<Format24>(a); }
void RotateBlitKey32(const RotateArgs& a) { Key<Format32>(a); }
void RotateBlitAlpha15(const RotateArgs& a) { Alpha<Format15>(a); }
void RotateBlitAlpha16(const RotateArgs& a) { Alpha<Format16>(a); }
void RotateBlitAlpha24(const RotateArgs& a) { Alpha<Format24>(a); }
void RotateBlitAlpha32(const RotateArgs& a) { Alpha<Format32>(a); }
void RotateBlitAlphaToAlpha15(const RotateArgs& a) { AlphaToAlpha<Format15>(a); }
void RotateBlitAlphaToAlpha16(const RotateArgs& a) { AlphaToAlpha<Format16>(a); }
void RotateBlitAlphaToAlpha24(const RotateArgs& a) { AlphaToAlpha<Format24>(a); }
void RotateBlitAlphaToAlpha32(const RotateArgs& a) { AlphaToAlpha<Format32>(a); }

}  // namespace blit
