// Scaled draws between surfaces (stretch_blit.h).
#include "graphics/blit/stretch_blit.h"

#include "graphics/blit/scale_rows.h"
#include "graphics/blit/surface_access.h"

using namespace blit;

namespace {

// Holds one loop per depth, brace-filled by the dispatchers in the order 15, 16, 24, 32. ByDepth
// gives null for another depth, which Dispatch takes as nothing to draw.
struct Loops {
    ScaleLoop l15, l16, l24, l32;
    ScaleLoop ByDepth(int depth) const
    {
        switch (depth) {
        case 15: return l15;
        case 16: return l16;
        case 24: return l24;
        case 32: return l32;
        default: return nullptr;
        }
    }
};

// Tells Dispatch what to fetch besides the pixels: kKey the converted colour key, kAlpha the
// source's alpha plane, kAlphaToAlpha both planes.
enum class Mode { kPlain, kKey, kAlpha, kAlphaToAlpha };

// Locks the pair, fills the loop's arguments and runs the loop of the source's depth.
void Dispatch(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int opacity, Mode mode,
              const Loops& opaque, const Loops& translucent)
{
    // The dispatchers are public and can be called without Entry, so the pointers are tested again
    // here. SameDepth comes last because it dereferences both surfaces.
    if (d == nullptr || s == nullptr || dr == nullptr || sr == nullptr || clip == nullptr || !SameDepth(d, s)) return;
    ScaleArgs a;
    d->GetDimensions(&a.dstWidth, &a.dstHeight);
    s->GetDimensions(&a.srcWidth, &a.srcHeight);
    // The bits, pitches and alpha planes below are read under this lock, which is a local and so
    // lasts until the loop has returned.
    CLockedPair lock(d, s);
    if (!lock.Locked()) return;
    const int depth = s->GetBpp();
    // Passing true keeps all 32 bits of a key at depth 32: 0x01FF00FF stays as it is there, while
    // depth 24 reduces it to 0xFF00FF.
    if (mode == Mode::kKey) a.key = KeyInPixelForm(s->GetColorKey(), depth, true);
    // Only exactly 255 picks the opaque set; 254 and even 0 run a translucent loop. Entry's clamp
    // turns 300 into 255 before this test.
    const ScaleLoop loop = (opacity == 255 ? opaque : translucent).ByDepth(depth);
    if (loop == nullptr) return;
    a.dst = d->GetBits();
    a.src = s->GetBits();
    a.dstPitch = d->GetPitch();
    a.srcPitch = s->GetPitch();
    if (a.dst == nullptr || a.src == nullptr) return;
    // A loop of these modes needs its alpha planes, so a surface without one ends the draw before
    // a pixel is touched.
    if (mode == Mode::kAlpha || mode == Mode::kAlphaToAlpha) {
        a.srcAlpha = s->GetAlphaBits();
        a.srcAlphaPitch = s->GetAlphaPitch();
        if (a.srcAlpha == nullptr) return;
    }
    if (mode == Mode::kAlphaToAlpha) {
        a.dstAlpha = d->GetAlphaBits();
        a.dstAlphaPitch = d->GetAlphaPitch();
        if (a.dstAlpha == nullptr) return;
    }
    // The rectangles go to the loop whole, with the clip beside them; nothing is intersected here.
    a.dstRect = *dr;
    a.srcRect = *sr;
    a.clip = *clip;
    a.opacity = opacity;
    loop(a);
}

// Widening to long long keeps the difference from overflowing: left -1 and right 2147483647 give
// 2147483648. A width of 1 (left 10, right 11) is too small, and so is an inverted rectangle,
// whose difference is negative.
bool TooSmall(const RECT* r) { return r->right - static_cast<long long>(r->left) < 2 || r->bottom - static_cast<long long>(r->top) < 2; }

// Shared by the nearest and bilinear draws, which differ only in the four dispatchers they pass.
// The source's kind picks one of them, and the parameter is handed on unread.
template <class Plain, class Key, class Alpha, class AlphaToAlpha>
void Entry(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int opacity, int parameter,
           Plain plain, Key key, Alpha alpha, AlphaToAlpha alphaToAlpha)
{
    // Must precede TooSmall and GetBlitKind, which dereference these pointers.
    if (d == nullptr || s == nullptr || dr == nullptr || sr == nullptr || clip == nullptr) return;
    if (TooSmall(sr) || TooSmall(dr)) return;
    opacity = ClampOpacity(opacity);
    // The source's mode decides first; a mode without a case here draws nothing.
    switch (BlitKindMode(s->GetBlitKind())) {
    case kBlitModePlain: plain(d, s, dr, sr, clip, opacity, parameter); break;
    case kBlitModeColorKey: key(d, s, dr, sr, clip, opacity, parameter); break;
    case kBlitModeAlpha: {
        // The destination's mode matters only for an alpha source: an alpha destination has its
        // own alpha plane updated or read by the loop, mode 3 draws nothing, and the rest are
        // drawn on as plain pixels.
        const int dstMode = BlitKindMode(d->GetBlitKind());
        if (dstMode == kBlitModeAlpha)
            alphaToAlpha(d, s, dr, sr, clip, opacity, parameter);
        else if (dstMode != 3)
            alpha(d, s, dr, sr, clip, opacity, parameter);
        break;
    }
    default: break;
    }
}

}  // namespace

// At full opacity, depths 15 and 16 share one loop, since copying a 16-bit word does not depend on
// how its channels are laid out. Mixing does, so the translucent loops are separate.
void StretchBlitPlain(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kPlain, {StretchBlitPlain16, StretchBlitPlain16, StretchBlitPlain24, StretchBlitPlain32},
             {StretchBlitPlain15Translucent, StretchBlitPlain16Translucent, StretchBlitPlain24Translucent,
              StretchBlitPlain32Translucent});
}
// The opaque 16-bit loop serves both 555 and 565 because Dispatch has already put the key into the
// source's own form.
void StretchBlitKey(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kKey, {StretchBlitKey16, StretchBlitKey16, StretchBlitKey24, StretchBlitKey32},
             {StretchBlitKey15Translucent, StretchBlitKey16Translucent, StretchBlitKey24Translucent,
              StretchBlitKey32Translucent});
}
// Alpha mixes channels even at opacity 255, so 15 and 16 bits need different loops in both sets.
void StretchBlitAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kAlpha, {StretchBlitAlpha15, StretchBlitAlpha16, StretchBlitAlpha24, StretchBlitAlpha32},
             {StretchBlitAlpha15Translucent, StretchBlitAlpha16Translucent, StretchBlitAlpha24Translucent,
              StretchBlitAlpha32Translucent});
}
// Draws only if both surfaces supply an alpha plane; Dispatch returns otherwise.
void StretchBlitAlphaToAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kAlphaToAlpha,
             {StretchBlitAlphaToAlpha15, StretchBlitAlphaToAlpha16, StretchBlitAlphaToAlpha24, StretchBlitAlphaToAlpha32},
             {StretchBlitAlphaToAlpha15Translucent, StretchBlitAlphaToAlpha16Translucent,
              StretchBlitAlphaToAlpha24Translucent, StretchBlitAlphaToAlpha32Translucent});
}

void StretchBlit(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int p)
{
    Entry(d, s, dr, sr, clip, o, p, StretchBlitPlain, StretchBlitKey, StretchBlitAlpha, StretchBlitAlphaToAlpha);
}

// Bilinear sampling mixes neighbouring pixels channel by channel, so unlike StretchBlitPlain even
// the opaque set has a separate loop for 15 bits.
void SmoothStretchBlitPlain(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kPlain,
             {SmoothStretchBlitPlain15, SmoothStretchBlitPlain16, SmoothStretchBlitPlain24, SmoothStretchBlitPlain32},
             {SmoothStretchBlitPlain15Translucent, SmoothStretchBlitPlain16Translucent,
              SmoothStretchBlitPlain24Translucent, SmoothStretchBlitPlain32Translucent});
}
void SmoothStretchBlitKey(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kKey,
             {SmoothStretchBlitKey15, SmoothStretchBlitKey16, SmoothStretchBlitKey24, SmoothStretchBlitKey32},
             {SmoothStretchBlitKey15Translucent, SmoothStretchBlitKey16Translucent, SmoothStretchBlitKey24Translucent,
              SmoothStretchBlitKey32Translucent});
}
// Needs the source's alpha plane only; the destination's is never asked for in this mode.
void SmoothStretchBlitAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kAlpha,
             {SmoothStretchBlitAlpha15, SmoothStretchBlitAlpha16, SmoothStretchBlitAlpha24, SmoothStretchBlitAlpha32},
             {SmoothStretchBlitAlpha15Translucent, SmoothStretchBlitAlpha16Translucent,
              SmoothStretchBlitAlpha24Translucent, SmoothStretchBlitAlpha32Translucent});
}
void SmoothStretchBlitAlphaToAlpha(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o,
                                   int)
{
    Dispatch(d, s, dr, sr, clip, o, Mode::kAlphaToAlpha,
             {SmoothStretchBlitAlphaToAlpha15, SmoothStretchBlitAlphaToAlpha16, SmoothStretchBlitAlphaToAlpha24,
              SmoothStretchBlitAlphaToAlpha32},
             {SmoothStretchBlitAlphaToAlpha15Translucent, SmoothStretchBlitAlphaToAlpha16Translucent,
              SmoothStretchBlitAlphaToAlpha24Translucent, SmoothStretchBlitAlphaToAlpha32Translucent});
}

void SmoothStretchBlit(ISurface* d, ISurface* s, const RECT* dr, const RECT* sr, const RECT* clip, int o, int p)
{
    Entry(d, s, dr, sr, clip, o, p, SmoothStretchBlitPlain, SmoothStretchBlitKey, SmoothStretchBlitAlpha,
          SmoothStretchBlitAlphaToAlpha);
}
