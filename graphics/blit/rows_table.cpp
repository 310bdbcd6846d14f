// The scalar row kernels: the table path of the plain and source-alpha blends, the colour-keyed
// blends and the blends onto destinations with an alpha plane.
#include <cstring>

#include "graphics/blit/pixel.h"
#include "graphics/blit/rows.h"

namespace blit {

using namespace blit_detail;

// Draws a source rectangle onto a destination of the same pixel format by copying, keying or
// blending. The exported functions fix a format and forward to a template kernel, which passes
// ForEachPixel a lambda; x and y reach the lambda so that it can address the one-byte-per-pixel
// alpha planes through their own pitches. The colour arithmetic sits in the format type's Blend,
// Copy and AlphaToAlpha. CopyRows stands apart and moves whole rows as bytes.
void CopyRows(const Rows& rows, int bytesPerPixel)
{
    const size_t bytes = static_cast<size_t>(rows.width) * static_cast<size_t>(bytesPerPixel);
    BYTE* d = rows.dst;
    const BYTE* s = rows.src;
    // Only width * bytesPerPixel bytes of a row are moved, so pitch padding stays untouched, and
    // memmove allows the two ranges of a row to overlap.
    for (int y = 0; y < rows.height; ++y, d += rows.dstPitch, s += rows.srcPitch) std::memmove(d, s, bytes);
}

namespace {

// Walks the rectangle and calls f(dst pixel, src pixel, x) for every pixel, rows top to bottom.
template <class Fmt, class F>
inline void ForEachPixel(const Rows& rows, F&& f)
{
    BYTE* d = rows.dst;
    const BYTE* s = rows.src;
    for (int y = 0; y < rows.height; ++y, d += rows.dstPitch, s += rows.srcPitch) {
        BYTE* dp = d;
        const BYTE* sp = s;
        // Both pointers advance by the same kBytes, so source and destination must share the
        // format.
        for (int x = 0; x < rows.width; ++x, dp += Fmt::kBytes, sp += Fmt::kBytes) f(dp, sp, x, y);
    }
}

template <class Fmt>
void PlainTable(const Rows& rows, int opacity)
{
    ForEachPixel<Fmt>(rows, [opacity](BYTE* d, const BYTE* s, int, int) { Fmt::Blend(d, s, opacity); });
}

template <class Fmt>
void AlphaTable(const Rows& rows, int opacity)
{
    // The weight alpha - j equals alpha + opacity - 255. With opacity 155, j is 100: alpha 200
    // blends at 100, while alpha 80 gives -20 and leaves the pixel alone.
    const int j = 255 - opacity;
    ForEachPixel<Fmt>(rows, [&rows, opacity, j](BYTE* d, const BYTE* s, int x, int y) {
        const int alpha = rows.srcAlpha[y * rows.srcAlphaPitch + x];
        if (opacity == 255) {
            // At full opacity a zero alpha is passed to Blend as well; the other branch skips
            // weights of zero.
            Fmt::Blend(d, s, alpha);
        } else {
            const int w = alpha - j;
            if (w > 0) Fmt::Blend(d, s, w);
        }
    });
}

// The opaque and translucent forms take separate masks because they may disagree on which bits
// count. With the 15-bit masks and key 0x7C1F, a raw value of 0xFC1F is skipped by the copy but
// drawn by the blend.
template <class Fmt, DWORD kCopyMask, DWORD kBlendMask>
void Key(const Rows& rows, int opacity)
{
    const DWORD copyKey = rows.key & kCopyMask;
    const DWORD blendKey = rows.key & kBlendMask;
    if (opacity == 255) {
        ForEachPixel<Fmt>(rows, [copyKey](BYTE* d, const BYTE* s, int, int) {
            if ((Fmt::Raw(s) & kCopyMask) != copyKey) Fmt::Copy(d, s);
        });
    } else {
        ForEachPixel<Fmt>(rows, [blendKey, opacity](BYTE* d, const BYTE* s, int, int) {
            if ((Fmt::Raw(s) & kBlendMask) != blendKey) Fmt::Blend(d, s, opacity);
        });
    }
}

template <class Fmt, bool kKeyed>
void ToAlpha(const Rows& rows, int opacity)
{
    const DWORD key = rows.key;
    ForEachPixel<Fmt>(rows, [&rows, opacity, key](BYTE* d, const BYTE* s, int x, int y) {
        // The comparison is unmasked, so rows.key must equal the Raw value in full. For unkeyed
        // forms the constant kKeyed drops the test and the key is ignored.
        if (kKeyed && Fmt::Raw(s) == key) return;
        BYTE* da = rows.dstAlpha + y * rows.dstAlphaPitch + x;
        if (opacity == 255) {
            Fmt::Copy(d, s);
            *da = 255;
        } else {
            // Without a source alpha plane, the opacity serves as the alpha of the whole source.
            Fmt::AlphaToAlpha(d, s, da, opacity);
        }
    });
}

// A 32-bit keyed source onto an alpha plane compares the whole pixel, fourth byte included.
struct Format32Whole : Format32 {
    // Hides the inherited Raw at compile time, because the kernels name Fmt::Raw; the rest of
    // Format32 is used unchanged.
    static DWORD Raw(const BYTE* s) { return LoadPixel32(s); }
};

template <class Fmt>
void AlphaToAlpha(const Rows& rows, int opacity)
{
    ForEachPixel<Fmt>(rows, [&rows, opacity](BYTE* d, const BYTE* s, int x, int y) {
        BYTE* da = rows.dstAlpha + y * rows.dstAlphaPitch + x;
        const int alpha = rows.srcAlpha[y * rows.srcAlphaPitch + x];
        // Alpha and opacity are handed over separately below 255, leaving their combination to the
        // format type.
        if (opacity == 255)
            Fmt::AlphaToAlpha(d, s, da, alpha);
        else
            Fmt::AlphaToAlphaOpacity(d, s, da, alpha, opacity);
    });
}

}  // namespace

void PlainTable15(const Rows& rows, int opacity) { PlainTable<Format15>(rows, opacity); }
void PlainTable16(const Rows& rows, int opacity) { PlainTable<Format16>(rows, opacity); }
void PlainTable24(const Rows& rows, int opacity) { PlainTable<Format24>(rows, opacity); }
void PlainTable32(const Rows& rows, int opacity) { PlainTable<Format32>(rows, opacity); }
void AlphaTable15(const Rows& rows, int opacity) { AlphaTable<Format15>(rows, opacity); }
void AlphaTable16(const Rows& rows, int opacity) { AlphaTable<Format16>(rows, opacity); }
void AlphaTable24(const Rows& rows, int opacity) { AlphaTable<Format24>(rows, opacity); }
void AlphaTable32(const Rows& rows, int opacity) { AlphaTable<Format32>(rows, opacity); }

void Key15(const Rows& rows, int opacity) { Key<Format15, 0x7FFF, 0xFFFF>(rows, opacity); }
void Key16(const Rows& rows, int opacity) { Key<Format16, 0xFFFF, 0xFFFF>(rows, opacity); }
void Key24(const Rows& rows, int opacity) { Key<Format24, 0xFFFFFF, 0xFFFFFF>(rows, opacity); }
// The masks drop the fourth byte from both key and pixel, unlike KeyToAlpha32.
void Key32(const Rows& rows, int opacity) { Key<Format32, 0xFFFFFF, 0xFFFFFF>(rows, opacity); }

void PlainToAlpha15(const Rows& rows, int opacity) { ToAlpha<Format15, false>(rows, opacity); }
void PlainToAlpha16(const Rows& rows, int opacity) { ToAlpha<Format16, false>(rows, opacity); }
void PlainToAlpha24(const Rows& rows, int opacity) { ToAlpha<Format24, false>(rows, opacity); }
void PlainToAlpha32(const Rows& rows, int opacity) { ToAlpha<Format32, false>(rows, opacity); }
void KeyToAlpha15(const Rows& rows, int opacity) { ToAlpha<Format15, true>(rows, opacity); }
void KeyToAlpha16(const Rows& rows, int opacity) { ToAlpha<Format16, true>(rows, opacity); }
void KeyToAlpha24(const Rows& rows, int opacity) { ToAlpha<Format24, true>(rows, opacity); }
void KeyToAlpha32(const Rows& rows, int opacity) { ToAlpha<Format32Whole, true>(rows, opacity); }

void AlphaToAlpha15(const Rows& rows, int opacity) { AlphaToAlpha<Format15>(rows, opacity); }
void AlphaToAlpha16(const Rows& rows, int opacity) { AlphaToAlpha<Format16>(rows, opacity); }
void AlphaToAlpha24(const Rows& rows, int opacity) { AlphaToAlpha<Format24>(rows, opacity); }
void AlphaToAlpha32(const Rows& rows, int opacity) { AlphaToAlpha<Format32>(rows, opacity); }

}  // namespace blit
