// Rotated-blit geometry and pixel loops (rotate_rows.h).
#include "graphics/blit/rotate_rows.h"

#include <algorithm>
#include <cmath>

#include "graphics/blit/pixel.h"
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
// the source surface; act(dst pixel, src pixel, dst alpha byte or null, src alpha).
template <class Fmt, class Act>
void RotateWalk(const RotateArgs& a, Act act)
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

template <class Fmt>
void Plain(const RotateArgs& a)
{
    const int o = a.opacity;
    if (o == 255)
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
