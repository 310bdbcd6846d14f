// Same-size blits between surfaces (blend_blit.h).
#include "graphics/blit/blend_blit.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "graphics/blit/cpu_path.h"
#include "graphics/blit/rows.h"
#include "graphics/blit/surface_access.h"
#include "graphics/surface/clip_rect.h"
#include "platform/gdi/gdi.h"
#include "runtime/cpu_info.h"

using namespace blit;

namespace {

// The planes of a same-size blit between two locked surfaces, or false when a pointer is missing
// or a rectangle leaves its surface.
bool MakeRows(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, bool srcAlpha, bool dstAlpha, Rows& rows)
{
    // The source's pixel size serves both surfaces, since Run has already turned away a pair of
    // different depths.
    const int bytes = BytesPerPixel(s->GetBpp());
    rows.width = dr->right - dr->left;
    // The size comes from the destination rectangle alone. The source's right and bottom are never
    // read, so with a destination 20 wide and a source left of 5, columns 5 to 24 are read and
    // FitsIn is asked about exactly those.
    rows.height = dr->bottom - dr->top;
    if (bytes == 0 || rows.width <= 0 || rows.height <= 0) return false;
    if (!FitsIn(d, dr->left, dr->top, rows.width, rows.height) || !FitsIn(s, sr->left, sr->top, rows.width, rows.height))
        return false;
    // The bits are fetched after Run has locked the pair, and the pointers built from them are
    // meant for use only while that lock lives.
    BYTE* dbits = d->GetBits();
    BYTE* sbits = s->GetBits();
    if (dbits == nullptr || sbits == nullptr) return false;
    rows.dstPitch = d->GetPitch();
    rows.srcPitch = s->GetPitch();
    // Widening before the multiplication keeps the offset signed and pointer-sized, so large
    // surfaces and negative pitches work. With top 2, pitch 640, left 3 and two bytes a pixel, the
    // first pixel lies 2 * 640 + 3 * 2 = 1286 bytes in.
    rows.dst = dbits + static_cast<std::ptrdiff_t>(dr->top) * rows.dstPitch + static_cast<std::ptrdiff_t>(dr->left) * bytes;
    rows.src = sbits + static_cast<std::ptrdiff_t>(sr->top) * rows.srcPitch + static_cast<std::ptrdiff_t>(sr->left) * bytes;
    // An alpha plane has a pitch of its own and one byte a pixel, so left is added unscaled. A
    // plane that was asked for but is absent stops the whole blit, while one not asked for keeps
    // whatever Rows starts with.
    if (srcAlpha) {
        BYTE* a = s->GetAlphaBits();
        if (a == nullptr) return false;
        rows.srcAlphaPitch = s->GetAlphaPitch();
        rows.srcAlpha = a + static_cast<std::ptrdiff_t>(sr->top) * rows.srcAlphaPitch + sr->left;
    }
    if (dstAlpha) {
        BYTE* a = d->GetAlphaBits();
        if (a == nullptr) return false;
        rows.dstAlphaPitch = d->GetAlphaPitch();
        rows.dstAlpha = a + static_cast<std::ptrdiff_t>(dr->top) * rows.dstAlphaPitch + dr->left;
    }
    return true;
}

// The frame of every routine: lock the pair, build the planes, run the kernel.
template <class Kernel>
void Run(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, bool srcAlpha, bool dstAlpha, Kernel&& kernel)
{
    if (d == nullptr || s == nullptr || dr == nullptr || sr == nullptr || !SameDepth(d, s)) return;
    // The lock object stays in scope until Run returns, so it covers both the reading of the bit
    // pointers in MakeRows and the kernel itself.
    CLockedPair lock(d, s);
    if (!lock.Locked()) return;
    Rows rows;
    if (!MakeRows(d, s, dr, sr, srcAlpha, dstAlpha, rows)) return;
    kernel(rows);
}

// Runs one fixed kernel without RunSet's overlap test. The destination's alpha plane is never
// requested here, so the kernel gets none to write.
void RunRows(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, RowsKernel kernel, bool srcAlpha)
{
    Run(d, s, dr, sr, srcAlpha, false, [&](Rows& rows) { kernel(rows, opacity); });
}

// True when two planes' rectangles share bytes (a blit within one surface). The vector forms read
// a whole group of pixels before writing it and the references one pixel at a time, so where a
// draw reads what it has drawn only the reference gives the defined pixels.
bool SharesBytes(const BYTE* a, int aPitch, const BYTE* b, int bPitch, int width, int height, int bytes)
{
    // The lowest and highest bytes a rectangle can touch, as a half-open range. The last row may
    // lie below the first in memory: with 3 rows of 40 bytes, pitch 100 gives p to p + 240, and
    // pitch -100 gives p - 200 to p + 40.
    auto span = [&](const BYTE* p, int pitch) {
        const BYTE* last = p + static_cast<std::ptrdiff_t>(height - 1) * pitch;
        // std::less gives a total order even for pointers into different buffers, where the
        // built-in comparison promises nothing.
        const BYTE* lo = std::min(p, last, std::less<const BYTE*>());
        const BYTE* hi = std::max(p, last, std::less<const BYTE*>()) + static_cast<std::ptrdiff_t>(width) * bytes;
        return std::pair<const BYTE*, const BYTE*>(lo, hi);
    };
    const auto [a0, a1] = span(a, aPitch);
    const auto [b0, b1] = span(b, bPitch);
    // Ranges that merely touch do not count. Whole spans are compared, gaps between rows included,
    // so rectangles side by side in the same rows count as shared: with pitch 100, two rows of 10
    // bytes at offsets 0 and 50 span 0 to 110 and 50 to 160. That only costs the faster form.
    return std::less<const BYTE*>()(a0, b1) && std::less<const BYTE*>()(b0, a1);
}

// The alpha planes are separate memory, so they are tested on their own, at one byte a pixel, and
// only when the draw uses both.
bool ReadsWhatItDraws(const Rows& rows, int bytes)
{
    if (SharesBytes(rows.dst, rows.dstPitch, rows.src, rows.srcPitch, rows.width, rows.height, bytes)) return true;
    return rows.dstAlpha && rows.srcAlpha &&
           SharesBytes(rows.dstAlpha, rows.dstAlphaPitch, rows.srcAlpha, rows.srcAlphaPitch, rows.width, rows.height, 1);
}

// A kernel set's form for the current level, or its reference where the planes overlap.
void RunSet(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, const KernelSet& set, bool srcAlpha,
            bool dstAlpha)
{
    // The source is asked for its depth before Run makes its own null checks, so it needs a check
    // here.
    if (s == nullptr) return;
    const RowsKernel fast = Choose(set);
    const int bytes = BytesPerPixel(s->GetBpp());
    // The choice between the forms is made inside the callback because the plane addresses exist
    // only once Run has locked the surfaces.
    Run(d, s, dr, sr, srcAlpha, dstAlpha,
        [&](Rows& rows) { (ReadsWhatItDraws(rows, bytes) ? set.reference : fast)(rows, opacity); });
}

void RunVector(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, const KernelSet& set, bool srcAlpha)
{
    RunSet(d, s, dr, sr, opacity, set, srcAlpha, false);
}

// Converts the colour key once into the form the pixels have, so the kernel can compare without
// converting each pixel. The key is stored inside the callback because Run creates the Rows.
void RunKeyed(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int opacity, RowsKernel kernel, bool whole32)
{
    if (s == nullptr) return;
    const DWORD key = KeyInPixelForm(s->GetColorKey(), s->GetBpp(), whole32);
    Run(d, s, dr, sr, false, false, [&](Rows& rows) {
        rows.key = key;
        kernel(rows, opacity);
    });
}

// The per-depth kernel of a depth, or null.
RowsKernel ByDepth(int depth, RowsKernel k15, RowsKernel k16, RowsKernel k24, RowsKernel k32)
{
    // Depths 15 and 16 share a pixel size of two bytes but have separate kernels, so the choice
    // must go by depth and not by bytes.
    switch (depth) {
    case 15: return k15;
    case 16: return k16;
    case 24: return k24;
    case 32: return k32;
    default: return nullptr;
    }
}

}  // namespace

// Ignores opacity and touches no alpha plane, which is why ChooseBlendBlit picks it only for a
// plain source at opacity 255 on a destination without alpha.
void BlendBlitCopy(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int, int)
{
    // Run repeats these tests, but the GDI branch below uses the surfaces and rectangles before
    // Run is reached.
    if (d == nullptr || s == nullptr || dr == nullptr || sr == nullptr || !SameDepth(d, s)) return;
    // Without SSE, two surfaces that both have device contexts copy through GDI.
    if ((GetCpuFlags() & CPU_SSE) == 0 && (d->GetBlitKind() & s->GetBlitKind() & ~15) != 0) {
        // The test above masks off the low four bits of the kinds, so both surfaces must share a
        // higher bit: 0x12 & 0x11 & ~15 leaves 0x10 and passes. This branch bypasses the lock and
        // the bounds checks of MakeRows.
        HDC dc = d->GetDC();
        HDC sdc = s->GetDC();
        BitBlt(dc, dr->left, dr->top, dr->right - dr->left, dr->bottom - dr->top, sdc, sr->left, sr->top, SRCCOPY);
        // Each GetDC is paired with a ReleaseDC, in reverse order, before returning.
        s->ReleaseDC();
        d->ReleaseDC();
        return;
    }
    const int bytes = BytesPerPixel(s->GetBpp());
    Run(d, s, dr, sr, false, false, [bytes](Rows& rows) { CopyRows(rows, bytes); });
}

// These thin wrappers share one signature so that ChooseBlendBlit can return any of them as a
// BlendBlitRoutine. The unnamed last argument is the caller's parameter, which they do not use.
void BlendBlitPlain15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, PlainTable15, false); }
void BlendBlitPlain16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, PlainTable16, false); }
void BlendBlitPlain24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, PlainTable24, false); }
void BlendBlitPlain32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, PlainTable32, false); }
// The kernel set goes through RunSet, so the form that runs is settled at each call by the current
// level and by whether the planes overlap.
void BlendBlitPlain15Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kPlainMmx15, false); }
void BlendBlitPlain16Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kPlainMmx16, false); }
void BlendBlitPlain24Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kPlainMmx24, false); }
void BlendBlitPlain32Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kPlainMmx32, false); }
// The prefetching members give the Mmx members' values; the processor's own prefetcher makes the
// hints unnecessary, so they run the same kernels.
void BlendBlitPlain15Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitPlain15Mmx(d, s, dr, sr, o, p); }
void BlendBlitPlain16Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitPlain16Mmx(d, s, dr, sr, o, p); }
void BlendBlitPlain24Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitPlain24Mmx(d, s, dr, sr, o, p); }
void BlendBlitPlain32Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitPlain32Mmx(d, s, dr, sr, o, p); }

// Colour-keyed draws have one kernel per depth, whatever the blit path, and pass false for
// whole32, unlike BlendBlitKeyToAlpha.
void BlendBlitKey15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunKeyed(d, s, dr, sr, o, Key15, false); }
void BlendBlitKey16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunKeyed(d, s, dr, sr, o, Key16, false); }
void BlendBlitKey24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunKeyed(d, s, dr, sr, o, Key24, false); }
void BlendBlitKey32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunKeyed(d, s, dr, sr, o, Key32, false); }

// The final true requests the source's alpha plane, so a source without one draws nothing.
void BlendBlitAlpha15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, AlphaTable15, true); }
void BlendBlitAlpha16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, AlphaTable16, true); }
void BlendBlitAlpha24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, AlphaTable24, true); }
void BlendBlitAlpha32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunRows(d, s, dr, sr, o, AlphaTable32, true); }
void BlendBlitAlpha15Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kAlphaMmx15, true); }
void BlendBlitAlpha16Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kAlphaMmx16, true); }
void BlendBlitAlpha24Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kAlphaMmx24, true); }
void BlendBlitAlpha32Mmx(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int) { RunVector(d, s, dr, sr, o, kAlphaMmx32, true); }
void BlendBlitAlpha15Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitAlpha15Mmx(d, s, dr, sr, o, p); }
void BlendBlitAlpha16Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitAlpha16Mmx(d, s, dr, sr, o, p); }
void BlendBlitAlpha24Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitAlpha24Mmx(d, s, dr, sr, o, p); }
void BlendBlitAlpha32Sse(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int p) { BlendBlitAlpha32Mmx(d, s, dr, sr, o, p); }

// Needs the destination's alpha plane but not the source's. It picks the kernel by depth itself,
// so ChooseBlendBlit can return it directly, and a depth without a kernel draws nothing.
void BlendBlitPlainToAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int)
{
    if (s == nullptr) return;
    RowsKernel k = ByDepth(s->GetBpp(), PlainToAlpha15, PlainToAlpha16, PlainToAlpha24, PlainToAlpha32);
    if (k) Run(d, s, dr, sr, false, true, [&](Rows& rows) { k(rows, o); });
}

void BlendBlitKeyToAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int)
{
    if (s == nullptr) return;
    // The key is converted with whole32 set to true here, so this key must not be assumed equal to
    // the one RunKeyed makes for the Key32 routine.
    const DWORD key = KeyInPixelForm(s->GetColorKey(), s->GetBpp(), true);
    RowsKernel k = ByDepth(s->GetBpp(), KeyToAlpha15, KeyToAlpha16, KeyToAlpha24, KeyToAlpha32);
    if (k) Run(d, s, dr, sr, false, true, [&](Rows& rows) {
        rows.key = key;
        k(rows, o);
    });
}

// Both alpha planes are requested and either missing one stops the draw. With both present, the
// overlap test covers alpha as well as colour.
void BlendBlitAlphaToAlpha15(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int)
{
    RunSet(d, s, dr, sr, o, kAlphaToAlpha15, true, true);
}
void BlendBlitAlphaToAlpha16(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int)
{
    RunSet(d, s, dr, sr, o, kAlphaToAlpha16, true, true);
}
void BlendBlitAlphaToAlpha24(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int)
{
    RunSet(d, s, dr, sr, o, kAlphaToAlpha24, true, true);
}
void BlendBlitAlphaToAlpha32(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, int o, int)
{
    RunSet(d, s, dr, sr, o, kAlphaToAlpha32, true, true);
}

namespace {
// Builds the planes from bare pointers, with no lock, null or bounds check: the caller must keep
// the memory valid and the rectangles inside it. The source alpha fields are not filled in, so
// only kernels that do without them may be used with these rows.
Rows RawRows(BYTE* dst, const BYTE* src, BYTE* dstAlpha, const RECT* dr, const RECT* sr, int dstPitch, int srcPitch,
             int dstAlphaPitch, int bytes)
{
    Rows rows;
    rows.width = dr->right - dr->left;
    rows.height = dr->bottom - dr->top;
    rows.dstPitch = dstPitch;
    rows.srcPitch = srcPitch;
    rows.dstAlphaPitch = dstAlphaPitch;
    rows.dst = dst + static_cast<std::ptrdiff_t>(dr->top) * dstPitch + static_cast<std::ptrdiff_t>(dr->left) * bytes;
    rows.src = src + static_cast<std::ptrdiff_t>(sr->top) * srcPitch + static_cast<std::ptrdiff_t>(sr->left) * bytes;
    rows.dstAlpha = dstAlpha + static_cast<std::ptrdiff_t>(dr->top) * dstAlphaPitch + dr->left;
    return rows;
}
}  // namespace

// Stamps out one function per depth. The byte count must match the kernel's pixel size, since
// RawRows uses it to find the first pixel. Opacity goes to the kernel as given, without the
// clamping BlendBlt does.
#define ZT_TO_ALPHA(name, kernel, bytes)                                                                          \
    void name(BYTE* dst, const BYTE* src, BYTE* da, const RECT* dr, const RECT* sr, int dp, int sp, int ap, int o) \
    {                                                                                                             \
        kernel(RawRows(dst, src, da, dr, sr, dp, sp, ap, bytes), o);                                              \
    }
ZT_TO_ALPHA(PlainToAlphaRect15, PlainToAlpha15, 2)
ZT_TO_ALPHA(PlainToAlphaRect16, PlainToAlpha16, 2)
ZT_TO_ALPHA(PlainToAlphaRect24, PlainToAlpha24, 3)
ZT_TO_ALPHA(PlainToAlphaRect32, PlainToAlpha32, 4)
#undef ZT_TO_ALPHA

#define ZT_KEY_TO_ALPHA(name, kernel, bytes)                                                                        \
    void name(BYTE* dst, const BYTE* src, BYTE* da, DWORD key, const RECT* dr, const RECT* sr, int dp, int sp, int ap, \
              int o)                                                                                                \
    {                                                                                                               \
        Rows rows = RawRows(dst, src, da, dr, sr, dp, sp, ap, bytes);                                               \
        rows.key = key;                                                                                             \
        kernel(rows, o);                                                                                            \
    }
ZT_KEY_TO_ALPHA(KeyToAlphaRect15, KeyToAlpha15, 2)
ZT_KEY_TO_ALPHA(KeyToAlphaRect16, KeyToAlpha16, 2)
ZT_KEY_TO_ALPHA(KeyToAlphaRect24, KeyToAlpha24, 3)
ZT_KEY_TO_ALPHA(KeyToAlphaRect32, KeyToAlpha32, 4)
#undef ZT_KEY_TO_ALPHA

BlendBlitRoutine ChooseBlendBlit(ISurface* d, ISurface* s, int opacity)
{
    // Both surfaces are used unchecked, so callers must rule out null first, as BlendBlt does.
    const int srcMode = BlitKindMode(s->GetBlitKind());
    // Every destination mode other than alpha, colour key included, is drawn on as if it were
    // plain.
    const bool dstAlpha = BlitKindMode(d->GetBlitKind()) == kBlitModeAlpha;
    const int depth = s->GetBpp();
    auto byDepth = [depth](BlendBlitRoutine r15, BlendBlitRoutine r16, BlendBlitRoutine r24,
                           BlendBlitRoutine r32) -> BlendBlitRoutine {
        switch (depth) {
        case 15: return r15;
        case 16: return r16;
        case 24: return r24;
        case 32: return r32;
        default: return nullptr;
        }
    };
    // Path 0 selects the table routines, 1 the Mmx members, and any other value the Sse members.
    const int path = GetBlitPath();
    switch (srcMode) {
    case kBlitModePlain:
        // This must come before the opacity test: a fully opaque plain source would otherwise go
        // to BlendBlitCopy, which leaves the destination's alpha plane untouched.
        if (dstAlpha) return BlendBlitPlainToAlpha;
        if (opacity == 255) return BlendBlitCopy;
        if (path == 0) return byDepth(BlendBlitPlain15, BlendBlitPlain16, BlendBlitPlain24, BlendBlitPlain32);
        if (path == 1) return byDepth(BlendBlitPlain15Mmx, BlendBlitPlain16Mmx, BlendBlitPlain24Mmx, BlendBlitPlain32Mmx);
        return byDepth(BlendBlitPlain15Sse, BlendBlitPlain16Sse, BlendBlitPlain24Sse, BlendBlitPlain32Sse);
    case kBlitModeColorKey:
        // There is no shortcut at opacity 255 as for plain sources, because a straight copy would
        // draw the key-coloured pixels too.
        if (dstAlpha) return BlendBlitKeyToAlpha;
        return byDepth(BlendBlitKey15, BlendBlitKey16, BlendBlitKey24, BlendBlitKey32);
    case kBlitModeAlpha:
        if (dstAlpha)
            return byDepth(BlendBlitAlphaToAlpha15, BlendBlitAlphaToAlpha16, BlendBlitAlphaToAlpha24, BlendBlitAlphaToAlpha32);
        if (path == 0) return byDepth(BlendBlitAlpha15, BlendBlitAlpha16, BlendBlitAlpha24, BlendBlitAlpha32);
        if (path == 1) return byDepth(BlendBlitAlpha15Mmx, BlendBlitAlpha16Mmx, BlendBlitAlpha24Mmx, BlendBlitAlpha32Mmx);
        return byDepth(BlendBlitAlpha15Sse, BlendBlitAlpha16Sse, BlendBlitAlpha24Sse, BlendBlitAlpha32Sse);
    default:
        return nullptr;
    }
}

void BlendBlt(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
              int parameter)
{
    if (d == nullptr || s == nullptr || point == nullptr || srcRect == nullptr || clip == nullptr) return;
    // Two depths would be addressed with the source's pixel size: nothing is drawn.
    if (!SameDepth(d, s)) return;
    // Clipping works on copies, so the caller's point and rectangle stay as they were. _Blt relies
    // on this when it passes the same ones on after the draw.
    POINT p = *point;
    RECT r = *srcRect;
    ClipBltRect(d, s, &p, &r, clip);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // The destination is rebuilt from the clipped point and source size, so both rectangles always
    // match: a point of (10, 20) with a 30 by 40 source gives 10, 20, 40, 60.
    const RECT destRect{p.x, p.y, p.x + w, p.y + h};
    // Clamped before the choice, because ChooseBlendBlit compares with exactly 255.
    opacity = ClampOpacity(opacity);
    if (BlendBlitRoutine routine = ChooseBlendBlit(d, s, opacity)) routine(d, s, &destRect, &r, opacity, parameter);
}

// Draws, then works out the changed rectangle from the original, unclipped arguments and reports
// it to the destination through OnDrawn. Code that calls BlendBlt directly gets the pixels without
// that report.
void _Blt(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int parameter)
{
    BlendBlt(d, s, point, srcRect, clip, opacity, parameter);
    if (d == nullptr) return;
    RECT changed;
    CalcBltRect(&changed, d, s, point, srcRect, clip, opacity, parameter);
    d->OnDrawn(s, point, srcRect, clip, opacity, parameter, changed);
}
