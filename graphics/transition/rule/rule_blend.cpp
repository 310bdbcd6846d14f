/*
 * Draws a source surface onto a destination with a weight per pixel, looked up in a 256-entry
 * table by the rule image's mask byte. CRuleBlender::Blit cuts and clips the area, clamps opacity
 * and progress, and picks one of three entry points by the source's blit kind. All three lead to
 * RuleBlend, which checks the area, locks both surfaces, builds the table and hands rows of the
 * right pixel format to BlendRows. The unclipped destination point travels along as the anchor, so
 * clipping an edge does not shift the mask against the picture.
 */
#include "graphics/transition/rule/rule_blend.h"

#include "graphics/blit/pixel.h"
#include "graphics/surface/clip_rect.h"

// Low mask values gain weight first. With softness 0 and progress 512, P is 128: mask 127 gets
// 256, clamped to 255, and mask 128 gets 0, a hard edge. With softness 255, P is 255 and v is 255
// - i, a ramp over the whole mask range.
void BuildRuleWeights(BYTE weights[256], int progress, int softness, int opacity, bool blend)
{
    // Counting 1023 as 1024 completes the change: with softness 0, a plain 1023 would give P = 255
    // and leave mask value 255 at weight 0.
    const int p = progress < 0 ? 0 : progress >= 1023 ? 1024 : progress;
    const int s = softness < 0 ? 0 : softness > 255 ? 255 : softness;
    // At 1024 P is s + 256, so even mask 255 reaches v = 256; at 0 no v is above 0.
    const int P = p * (s + 256) / 1024;
    for (int i = 0; i < 256; ++i) {
        int v = 256 * (P - i) / (s + 1);
        // Opacity is taken off before the clamp, so opacity 128 lowers v = 200 to 73 but leaves v
        // = 600 at 255.
        if (blend) v += opacity - 255;
        weights[i] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

namespace {

enum class Mode { kPlain, kKey, kAlpha };

// The pointers must already stand on the first pixel of the clipped area, since no bounds are
// checked here. The mode is a template argument, so it is fixed for a whole instantiation.
template <class Fmt, Mode kMode>
void BlendRows(BYTE* dst, int dstPitch, const BYTE* src, int srcPitch, const BYTE* alpha, int alphaPitch,
               const BYTE* mask, int stride, int width, int height, const BYTE weights[256], DWORD key)
{
    constexpr int B = Fmt::kBytes;
    for (int y = 0; y < height; ++y) {
        BYTE* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        const BYTE* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        const BYTE* m = mask + static_cast<std::ptrdiff_t>(y) * stride;
        const BYTE* a = kMode == Mode::kAlpha ? alpha + static_cast<std::ptrdiff_t>(y) * alphaPitch : nullptr;
        for (int x = 0; x < width; ++x, d += B, s += B) {
            int w = weights[m[x]];
            // The top byte of a 4-byte pixel is masked off because the key holds colour bits only.
            if (kMode == Mode::kKey && (Fmt::Raw(s) & (B == 4 ? 0xFFFFFFu : 0xFFFFFFFFu)) == key) continue;
            if (kMode == Mode::kAlpha) {
                // Alpha lowers the table weight by its distance from 255: weight 200 with alpha
                // 155 gives 100.
                w += a[x] - 255;
                if (w <= 0) continue;
            }
            Fmt::Blend(d, s, w);  // 0 leaves, 255 copies, equal pixels stay
        }
    }
}

template <Mode kMode>
void RuleBlend(const CRuleImage* rule, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect,
               const POINT* anchor, int opacity, int progress)
{
    if (rule == nullptr || d == nullptr || s == nullptr || rule->GetBits() == nullptr) return;
    // One pixel format serves both surfaces below, so their depths must agree.
    if (d->GetBpp() != s->GetBpp()) return;
    const int width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
    int mw = 0, mh = 0;
    rule->GetSize(&mw, &mh);
    // The offset of the clipped corner from the anchor is where reading the mask starts: anchor x
    // -10 clipped to 0 starts at mask column 10. The 64-bit type keeps far-apart points from
    // overflowing.
    const long long mx = static_cast<long long>(point->x) - anchor->x, my = static_cast<long long>(point->y) - anchor->y;
    // The clipped area lies inside the mask, which anchors at the point as passed.
    if (width <= 0 || height <= 0 || mx < 0 || my < 0 || mx + width > mw || my + height > mh) return;
    CSurfaceLock dl(d);
    if (!dl.IsLocked()) return;
    CSurfaceLock sl(s);
    if (!sl.IsLocked()) return;
    BYTE* dbits = d->GetBits();
    const BYTE* sbits = s->GetBits();
    if (dbits == nullptr || sbits == nullptr) return;
    const BYTE* alpha = nullptr;
    int alphaPitch = 0;
    if (kMode == Mode::kAlpha) {
        alpha = s->GetAlphaBits();
        alphaPitch = s->GetAlphaPitch();
        if (alpha == nullptr) return;
        // The alpha plane has one byte per pixel, so the left edge is added without a pixel size.
        alpha += static_cast<std::ptrdiff_t>(srcRect->top) * alphaPitch + srcRect->left;
    }
    BYTE weights[256];
    BuildRuleWeights(weights, progress, rule->GetSoftness(), opacity, true);
    const int bpp = s->GetBpp();
    DWORD key = 0;
    if (kMode == Mode::kKey) {
        // The key is brought to the source's own depth once, so that BlendRows can compare it with
        // raw pixels.
        const DWORD k = s->GetColorKey();
        key = bpp == 15 ? Rgb888To555(k) : bpp == 16 ? Rgb888To565(k) : k & 0xFFFFFF;
    }
    const BYTE* mask = rule->GetBits() + my * rule->GetStride() + mx;
    blit_detail::WithFormat(bpp, [&](auto fmt) {
        using Fmt = decltype(fmt);
        BlendRows<Fmt, kMode>(dbits + static_cast<std::ptrdiff_t>(point->y) * d->GetPitch() +
                                  static_cast<std::ptrdiff_t>(point->x) * Fmt::kBytes,
                              d->GetPitch(),
                              sbits + static_cast<std::ptrdiff_t>(srcRect->top) * s->GetPitch() +
                                  static_cast<std::ptrdiff_t>(srcRect->left) * Fmt::kBytes,
                              s->GetPitch(), alpha, alphaPitch, mask, rule->GetStride(), width, height, weights, key);
    });
}

}  // namespace

void RuleBlendPlain(const CRuleImage* rule, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect,
                    const POINT* anchor, int opacity, int progress)
{
    RuleBlend<Mode::kPlain>(rule, d, s, point, srcRect, anchor, opacity, progress);
}
void RuleBlendKey(const CRuleImage* rule, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect,
                  const POINT* anchor, int opacity, int progress)
{
    RuleBlend<Mode::kKey>(rule, d, s, point, srcRect, anchor, opacity, progress);
}
void RuleBlendAlpha(const CRuleImage* rule, ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect,
                    const POINT* anchor, int opacity, int progress)
{
    RuleBlend<Mode::kAlpha>(rule, d, s, point, srcRect, anchor, opacity, progress);
}

void CRuleBlender::Blit(ISurface* d, ISurface* s, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity,
                        int progress) const
{
    if (d == nullptr || s == nullptr || m_Image == nullptr || m_Image->GetBits() == nullptr) return;
    if (point == nullptr || srcRect == nullptr || clip == nullptr) return;
    int mw = 0, mh = 0;
    m_Image->GetSize(&mw, &mh);
    POINT p = *point;
    RECT r = *srcRect;
    // Cut before clipping, because the mask counts from the unclipped corner. With a mask 100
    // wide, a source 150 wide and 20 columns clipped on the left, mask columns 20 to 99 remain;
    // cutting afterwards would ask for columns up to 119, and RuleBlend would draw nothing.
    if (r.right - static_cast<long long>(r.left) > mw) r.right = r.left + mw;
    if (r.bottom - static_cast<long long>(r.top) > mh) r.bottom = r.top + mh;
    ClipBltRect(d, s, &p, &r, clip);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
    opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
    progress = progress < 0 ? 0 : progress >= 1023 ? 1024 : progress;
    switch (BlitKindMode(s->GetBlitKind())) {
    case kBlitModePlain: RuleBlendPlain(m_Image, d, s, &p, &r, point, opacity, progress); break;
    case kBlitModeColorKey: RuleBlendKey(m_Image, d, s, &p, &r, point, opacity, progress); break;
    case kBlitModeAlpha: RuleBlendAlpha(m_Image, d, s, &p, &r, point, opacity, progress); break;
    default: break;
    }
}
