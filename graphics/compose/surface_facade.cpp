/*
 * Forwards surface calls to one back end, chosen at Create or Load, and answers with false, zero,
 * null or nothing while no image exists. Draws fill in default rectangles, turn away missing
 * sources and hand the work to the blit functions, in part through small blitter objects that
 * choose by mode. The matching Get...Rect methods compute the area a draw would change without
 * drawing it. CDirtySurface adds bookkeeping on top: its fills and its drawn hooks put the changed
 * rectangles into a list that a presenter can read. The owner and the DirectDraw flag affect the
 * choice of back end, so they must be set before Create or Load.
 */
#include "graphics/compose/surface_facade.h"

#include "graphics/blit/blend_blit.h"
#include "graphics/blit/effect_blit.h"
#include "graphics/blit/rotate_blit.h"
#include "graphics/compose/draw/surface_draw.h"
#include "graphics/surface/clip_rect.h"
#include "graphics/surface/dd_surface.h"
#include "graphics/surface/dib_surface.h"
#include "graphics/surface/direct_draw.h"
#include "graphics/surface/memory_surface.h"
#include "graphics/surface/surface_owner.h"
#include "graphics/transition/ripple.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/transition.h"
#include "platform/user/rect.h"

namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

// The rule images load their files through a temporary 24-bit surface, which only this layer can
// make; it installs the loader when the program starts.
ISurface* LoadRuleImageSurface(const char* fileName)
{
    // The unique_ptr deletes the surface when the load fails; on success release() passes
    // ownership to the caller, who must delete it.
    auto surface = std::make_unique<CSurface>();
    if (!surface->Load(fileName, 24, false)) return nullptr;
    return surface.release();
}
// The comma expression runs the installation and then yields true, so a namespace-scope constant
// can carry the call; nothing has to read its value.
[[maybe_unused]] const bool g_RuleImageLoaderInstalled = (SetRuleImageSurfaceLoader(&LoadRuleImageSurface), true);

}  // namespace

// ---- facade -------------------------------------------------------------------------------

CSurface::CSurface() : m_Owner(GetDefaultSurfaceOwner()) {}

// A derived object's own part is already gone here, so this runs the CSurface versions of the
// methods and must not count on an override.
CSurface::~CSurface() { Release(); }

// DirectDraw wins when it is switched on and the owner has an object for it; needDC then plays no
// part in the choice. Otherwise needDC decides between a DIB section and plain memory. The new
// back end knows nothing of earlier settings, so the owner and auto-restore values kept in the
// facade are passed to it.
void CSurface::_CreateBackEnd(bool needDC)
{
    m_BackEnd.reset();
    CDirectDraw* directDraw = m_UseDirectDraw ? CDirectDrawManager::GetDirectDraw(m_Owner) : nullptr;
    if (directDraw != nullptr) {
        m_BackEnd = std::make_unique<CDDSurface>(directDraw);
    } else if (needDC) {
        m_BackEnd = std::make_unique<CDIBSurface>();
    } else {
        m_BackEnd = std::make_unique<CMemorySurface>();
    }
    m_BackEnd->SetOwner(m_Owner);
    m_BackEnd->SetAutoRestore(m_AutoRestore);
}

bool CSurface::Create(int width, int height, int bpp, bool needDC)
{
    Release();
    _CreateBackEnd(needDC);
    // A back end that failed to create is dropped, so later calls find no image and take their
    // empty answers. The previous image is gone as well, since it was released before the attempt.
    if (!m_BackEnd->Create(width, height, bpp, needDC)) {
        Release();
        return false;
    }
    return true;
}

bool CSurface::Load(const char* fileName, int bpp, bool needDC)
{
    Release();
    _CreateBackEnd(needDC);
    if (!m_BackEnd->Load(fileName, bpp, needDC)) {
        Release();
        return false;
    }
    return true;
}

// Can be called repeatedly: the back end's own Release runs for a created image, while reset also
// drops a back end that never got one.
void CSurface::Release()
{
    if (IsCreated()) m_BackEnd->Release();
    m_BackEnd.reset();
}

// Both tests are needed, because between _CreateBackEnd and a successful Create or Load the back
// end object exists without an image.
bool CSurface::IsCreated() { return m_BackEnd != nullptr && m_BackEnd->IsCreated(); }

bool CSurface::SaveBmp(const char* fileName) { return IsCreated() && m_BackEnd->SaveBmp(fileName); }
// Not remembered in the facade, unlike the owner and auto-restore: a call before Create or Load is
// lost, and it has to be made again after the image is replaced.
void CSurface::SetColorKeyEnabled(bool enabled)
{
    if (IsCreated()) m_BackEnd->SetColorKeyEnabled(enabled);
}
void CSurface::SetAlphaEnabled(bool enabled)
{
    if (IsCreated()) m_BackEnd->SetAlphaEnabled(enabled);
}
bool CSurface::IsColorKeyEnabled() { return IsCreated() && m_BackEnd->IsColorKeyEnabled(); }
bool CSurface::IsAlphaEnabled() { return IsCreated() && m_BackEnd->IsAlphaEnabled(); }
void CSurface::SetColorKey(COLORREF colour)
{
    if (IsCreated()) m_BackEnd->SetColorKey(colour);
}
DWORD CSurface::GetColorKey() { return IsCreated() ? m_BackEnd->GetColorKey() : 0; }
bool CSurface::HasAlphaPlane() { return IsCreated() && m_BackEnd->HasAlphaPlane(); }
BlitKind CSurface::GetBlitKind() { return IsCreated() ? m_BackEnd->GetBlitKind() : kBlitKindNone; }
// The empty size flows on into callers: CBackBuffer::BltAllToDC, for example, then passes the
// rectangle 0, 0, 0, 0.
SIZE CSurface::GetSize() { return IsCreated() ? m_BackEnd->GetSize() : SIZE{0, 0}; }
// Both outputs are written in either case, so a caller may pass variables it has not set.
void CSurface::GetDimensions(int* width, int* height)
{
    if (IsCreated()) {
        m_BackEnd->GetDimensions(width, height);
        return;
    }
    *width = 0;
    *height = 0;
}
// 0 stands for no image, so a caller comparing depths should test IsCreated first, as
// CBackBuffer::BltToDC does.
int CSurface::GetBpp() { return IsCreated() ? m_BackEnd->GetBpp() : 0; }
HBITMAP CSurface::GetBitmap() { return IsCreated() ? m_BackEnd->GetBitmap() : nullptr; }
HDC CSurface::GetDC() { return IsCreated() ? m_BackEnd->GetDC() : nullptr; }
void CSurface::ReleaseDC()
{
    if (IsCreated()) m_BackEnd->ReleaseDC();
}
// False also when there is no image; Unlock then does nothing.
bool CSurface::Lock() { return IsCreated() && m_BackEnd->Lock(); }
void CSurface::Unlock()
{
    if (IsCreated()) m_BackEnd->Unlock();
}
BYTE* CSurface::GetBits() { return IsCreated() ? m_BackEnd->GetBits() : nullptr; }
int CSurface::GetPitch() { return IsCreated() ? m_BackEnd->GetPitch() : 0; }
BYTE* CSurface::GetAlphaBits() { return IsCreated() ? m_BackEnd->GetAlphaBits() : nullptr; }
int CSurface::GetAlphaPitch() { return IsCreated() ? m_BackEnd->GetAlphaPitch() : 0; }
void CSurface::FillAll(COLORREF colour)
{
    if (IsCreated()) m_BackEnd->FillAll(colour);
}
void CSurface::Fill(COLORREF colour, int left, int top, int right, int bottom)
{
    if (IsCreated()) m_BackEnd->Fill(colour, left, top, right, bottom);
}
void CSurface::FillAlpha(int value)
{
    if (IsCreated()) m_BackEnd->FillAlpha(value);
}
void CSurface::FillAlphaRect(int value, int left, int top, int right, int bottom)
{
    if (IsCreated()) m_BackEnd->FillAlphaRect(value, left, top, right, bottom);
}
void CSurface::CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft,
                         int srcTop, int srcRight, int srcBottom)
{
    if (IsCreated()) m_BackEnd->CopyAlpha(source, destLeft, destTop, destRight, destBottom, srcLeft, srcTop, srcRight, srcBottom);
}
bool CSurface::Restore() { return IsCreated() && m_BackEnd->Restore(); }
// Kept here as well as forwarded, so that it survives Release and reaches the next back end.
void CSurface::SetAutoRestore(bool autoRestore)
{
    m_AutoRestore = autoRestore;
    if (IsCreated()) m_BackEnd->SetAutoRestore(autoRestore);
}
// An existing back end is told of the new owner but is not exchanged; which DirectDraw object is
// used is settled again at the next Create or Load.
void CSurface::SetOwner(HWND owner)
{
    m_Owner = owner;
    if (IsCreated()) m_BackEnd->SetOwner(owner);
}

RECT CSurface::_Whole() { return WholeRect(this); }

// ---- same-size draws ------------------------------------------------------------------------

void CSurface::_Blt(ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int parameter)
{
    ::_Blt(this, source, point, srcRect, clip, opacity, parameter);
}

void CSurface::Blt(ISurface* source, int x, int y, int opacity)
{
    // Tested here because WholeRect(source) is evaluated before any called function could look at
    // the pointer.
    if (source == nullptr) return;
    const POINT point{x, y};
    const RECT srcRect = WholeRect(source), clip = _Whole();
    _Blt(source, &point, &srcRect, &clip, opacity, 0);
}

void CSurface::BltRect(ISurface* source, int x, int y, RECT srcRect, int opacity)
{
    DrawBltRect(this, source, x, y, srcRect, opacity);
}

void CSurface::BltRectClip(ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity)
{
    DrawBltRectClip(this, source, x, y, srcRect, clip, opacity);
}

void CSurface::RippleBltRectClip(ISurface* source, int centreX, int centreY, int x, int y, RECT srcRect, RECT clip,
                                 int opacity, int radius)
{
    if (source == nullptr || !IsDrawRect(srcRect) || !IsDrawRect(clip)) return;
    const POINT point{x, y};
    // A radius of 0 or less means no ripple, and the picture is drawn as a plain blit at the same
    // place.
    if (radius <= 0) {
        _Blt(source, &point, &srcRect, &clip, opacity, 0);
    } else {
        // ClipBltRect works on these copies. The unclipped point and rectangle are still needed
        // below, where the changed area is worked out and reported.
        POINT clippedPoint = point;
        RECT clippedRect = srcRect;
        ClipBltRect(this, source, &clippedPoint, &clippedRect, &clip);
        const POINT offset{centreX, centreY};
        RippleBlit(this, source, &offset, &clippedPoint, &clippedRect, &clip, opacity, radius);
    }
    // Both branches meet here, so the plain and the rippled draw report their area in the same
    // way. OnDrawn is the hook through which CDirtySurface learns of it.
    RECT changed;
    CalcBltRect(&changed, this, source, &point, &srcRect, &clip, opacity, radius);
    OnDrawn(source, &point, &srcRect, &clip, opacity, radius, changed);
}

// ---- scaled draws ---------------------------------------------------------------------------

void CSurface::_StretchBltNearest(ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip,
                                  int opacity, int parameter)
{
    // CEffectBlitter::Stretch comes here for mode 0 and to the smooth version for mode 1.
    DrawStretchNearest(this, source, destRect, srcRect, clip, opacity, parameter);
}

void CSurface::_StretchBltSmooth(ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip,
                                 int opacity, int parameter)
{
    DrawStretchSmooth(this, source, destRect, srcRect, clip, opacity, parameter);
}

void CSurface::StretchBlt(ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity)
{
    DrawStretchBlt(this, source, destRect, srcRect, clip, opacity);
}

void CSurface::StretchBltNoClip(ISurface* source, RECT destRect, RECT srcRect, int opacity)
{
    DrawStretchBltNoClip(this, source, destRect, srcRect, opacity);
}

void CSurface::StretchBltFull(ISurface* source, RECT destRect, int opacity)
{
    if (source == nullptr) return;
    // The whole source is scaled into destRect, and the clip is this entire surface.
    DrawStretchBlt(this, source, destRect, WholeRect(source), _Whole(), opacity);
}

// ---- effect draws ---------------------------------------------------------------------------

void CSurface::EffectBlt(int mode, ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity, int parameter)
{
    // The rectangles are tested before their addresses go to the blitter, so a draw that
    // IsDrawRect turns down changes nothing and reports nothing.
    if (source == nullptr || !IsDrawRect(srcRect) || !IsDrawRect(clip)) return;
    const POINT point{x, y};
    CEffectBlitter().Blit(mode, this, source, &point, &srcRect, &clip, opacity, parameter);
}

void CSurface::EffectBlt(int mode, ISurface* source, int x, int y, RECT srcRect, int opacity, int parameter)
{
    // No test of the source is needed at this level: _Whole reads this surface, and the overload
    // called tests the pointer.
    EffectBlt(mode, source, x, y, srcRect, _Whole(), opacity, parameter);
}

void CSurface::EffectBltAt(int mode, ISurface* source, int x, int y, int opacity, int parameter)
{
    // Needed although EffectBlt tests too, since WholeRect(source) is worked out as an argument
    // before that call begins.
    if (source == nullptr) return;
    EffectBlt(mode, source, x, y, WholeRect(source), _Whole(), opacity, parameter);
}

void CSurface::EffectStretchBlt(int mode, ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity,
                                int parameter)
{
    if (source == nullptr || !IsDrawRect(destRect) || !IsDrawRect(srcRect) || !IsDrawRect(clip)) return;
    CEffectBlitter blitter;
    // Equal sizes take the unscaled path, which passes on every mode, while Stretch draws for
    // modes 0 and 1 alone. With a source of 100 by 50, the destination {10, 20, 110, 70} becomes a
    // blit at 10, 20; {10, 20, 210, 120} is 200 by 100 and is stretched, so mode 4 would draw
    // nothing there.
    if (SameSize(destRect, srcRect)) {
        const POINT point{destRect.left, destRect.top};
        blitter.Blit(mode, this, source, &point, &srcRect, &clip, opacity, parameter);
        return;
    }
    blitter.Stretch(mode, this, source, &destRect, &srcRect, &clip, opacity, parameter);
}

void CSurface::EffectStretchBlt(int mode, ISurface* source, RECT destRect, int opacity, int parameter)
{
    if (source == nullptr) return;
    EffectStretchBlt(mode, source, destRect, WholeRect(source), _Whole(), opacity, parameter);
}

void CSurface::EffectStretchBlt(int mode, ISurface* source, RECT destRect, RECT srcRect, int opacity, int parameter)
{
    EffectStretchBlt(mode, source, destRect, srcRect, _Whole(), opacity, parameter);
}

RECT CSurface::GetEffectBltRect(int mode, ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity,
                                int parameter)
{
    // Begins empty, so a missing source gives a rectangle that covers nothing.
    RECT out = kEmpty;
    if (source == nullptr) return out;
    const POINT point{x, y};
    CEffectBlitter().GetBlitRect(&out, mode, this, source, &point, &srcRect, &clip, opacity, parameter);
    return out;
}

RECT CSurface::GetEffectBltRect(int mode, ISurface* source, int x, int y, RECT srcRect, int opacity, int parameter)
{
    return GetEffectBltRect(mode, source, x, y, srcRect, _Whole(), opacity, parameter);
}

RECT CSurface::GetEffectBltRect(int mode, ISurface* source, int x, int y, int opacity, int parameter)
{
    if (source == nullptr) return kEmpty;
    return GetEffectBltRect(mode, source, x, y, WholeRect(source), _Whole(), opacity, parameter);
}

RECT CSurface::GetEffectStretchRect(int mode, ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity,
                                    int parameter)
{
    RECT out = kEmpty;
    if (source == nullptr) return out;
    CEffectBlitter blitter;
    // Must branch as EffectStretchBlt does, or the area would belong to a different routine from
    // the one that draws. In mode 2, for instance, equal sizes give the rotated bounds and unequal
    // sizes give an empty rectangle.
    if (SameSize(destRect, srcRect)) {
        const POINT point{destRect.left, destRect.top};
        blitter.GetBlitRect(&out, mode, this, source, &point, &srcRect, &clip, opacity, parameter);
    } else {
        blitter.GetStretchRect(&out, mode, this, source, &destRect, &srcRect, &clip, opacity, parameter);
    }
    return out;
}

RECT CSurface::GetEffectStretchRect(int mode, ISurface* source, RECT destRect, int opacity, int parameter)
{
    if (source == nullptr) return kEmpty;
    return GetEffectStretchRect(mode, source, destRect, WholeRect(source), _Whole(), opacity, parameter);
}

RECT CSurface::GetEffectStretchRect(int mode, ISurface* source, RECT destRect, RECT srcRect, int opacity, int parameter)
{
    return GetEffectStretchRect(mode, source, destRect, srcRect, _Whole(), opacity, parameter);
}

// ---- transitions ----------------------------------------------------------------------------

void CSurface::TransitionBlt(int mode, ISurface* from, ISurface* to, int destX, int destY, int fromX, int fromY, int toX,
                             int toY, int width, int height, RECT clip, int progress)
{
    // Both pictures are required, even at the ends of the progress range. The rectangle and size
    // tests keep an empty area away from the blitter.
    if (from == nullptr || to == nullptr || !IsDrawRect(clip) || width <= 0 || height <= 0) return;
    const POINT destPoint{destX, destY}, fromPoint{fromX, fromY}, toPoint{toX, toY};
    const SIZE size{width, height};
    CTransitionBlitter().Blit(mode, this, from, to, &destPoint, &fromPoint, &toPoint, &size, &clip, progress);
}

void CSurface::TransitionBlt(int mode, ISurface* from, ISurface* to, int progress)
{
    if (from == nullptr || to == nullptr) return;
    const RECT whole = _Whole();
    // The right and bottom edges serve as width and height, which holds because the whole
    // rectangle starts at 0, 0. All three points are the origin, so the pictures and this surface
    // line up.
    TransitionBlt(mode, from, to, 0, 0, 0, 0, 0, 0, whole.right, whole.bottom, whole, progress);
}

void CSurface::TransitionBlt(int mode, ISurface* from, ISurface* to, RECT clip, int progress)
{
    if (from == nullptr || to == nullptr || !IsDrawRect(clip)) return;
    const RECT whole = _Whole();
    // The clip limits what is changed, not the size of the transition. On a 640 by 480 surface
    // with the clip {0, 0, 320, 480} the size passed is still 640 by 480, so the left half looks
    // as it would in an unclipped draw.
    TransitionBlt(mode, from, to, 0, 0, 0, 0, 0, 0, whole.right, whole.bottom, clip, progress);
}

RECT CSurface::GetTransitionBltRect(int mode, ISurface* from, ISurface* to, int destX, int destY, int fromX, int fromY,
                                    int toX, int toY, int width, int height, RECT clip, int progress)
{
    RECT out = kEmpty;
    // Answers empty without asking the blitter, just as the draw does nothing when either picture
    // is missing.
    if (from == nullptr || to == nullptr) return out;
    const POINT destPoint{destX, destY}, fromPoint{fromX, fromY}, toPoint{toX, toY};
    const SIZE size{width, height};
    CTransitionBlitter().GetRect(&out, mode, this, from, to, &destPoint, &fromPoint, &toPoint, &size, &clip, progress);
    return out;
}

RECT CSurface::GetTransitionBltRect(int mode, ISurface* from, ISurface* to, int progress)
{
    const RECT whole = _Whole();
    // Passes the same points, size and clip as the TransitionBlt overload without a clip, so the
    // two must be changed together.
    return GetTransitionBltRect(mode, from, to, 0, 0, 0, 0, 0, 0, whole.right, whole.bottom, whole, progress);
}

RECT CSurface::GetTransitionBltRect(int mode, ISurface* from, ISurface* to, RECT clip, int progress)
{
    const RECT whole = _Whole();
    return GetTransitionBltRect(mode, from, to, 0, 0, 0, 0, 0, 0, whole.right, whole.bottom, clip, progress);
}

// ---- strategy objects -----------------------------------------------------------------------

void CEffectBlitter::Stretch(int mode, CSurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                             const RECT* clip, int opacity, int parameter)
{
    // Modes other than 0 and 1 have no scaled form and leave the destination untouched. The
    // destination is a CSurface rather than an ISurface because the two scaling methods belong to
    // the facade.
    if (mode == 0) {
        destination->_StretchBltNearest(source, destRect, srcRect, clip, opacity, parameter);
    } else if (mode == 1) {
        destination->_StretchBltSmooth(source, destRect, srcRect, clip, opacity, parameter);
    }
}

void CEffectBlitter::Blit(int mode, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                          const RECT* clip, int opacity, int parameter)
{
    EffectBlit(mode, destination, source, point, srcRect, clip, opacity, parameter);
}

RECT* CEffectBlitter::GetStretchRect(RECT* out, int mode, ISurface*, ISurface*, const RECT* destRect, const RECT*,
                                     const RECT* clip, int, int)
{
    *out = kEmpty;
    // A stretch fills its destination rectangle, so the area is that rectangle cut by the clip:
    // {10, 10, 210, 110} with the clip {0, 0, 100, 100} gives {10, 10, 100, 100}. If they do not
    // meet, IntersectRect leaves an empty rectangle.
    if (mode == 0 || mode == 1) IntersectRect(out, destRect, clip);
    return out;
}

RECT* CEffectBlitter::GetBlitRect(RECT* out, int mode, ISurface* destination, ISurface* source, const POINT* point,
                                  const RECT* srcRect, const RECT* clip, int opacity, int parameter)
{
    *out = kEmpty;
    switch (mode) {
    // These modes cover the same area as a plain blit, so one calculation serves them all. A new
    // mode needs a case here, or its area stays empty.
    case 0: case 1: case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 13:
        CalcBltRect(out, destination, source, point, srcRect, clip, opacity, parameter);
        break;
    case 2:
    case 3:
        // Rotation moves the corners, so the plain blit area would not fit. The temporary object
        // is used for the calculation and draws nothing.
        CRotateBlitter(0, 0).CalcRotatedBltRect(out, destination, source, point, srcRect, clip, opacity, parameter);
        break;
    case 10:
        // The blur has its own calculation, which also takes the parameter into account.
        GetBlurDestRect(out, destination, source, point, srcRect, clip, opacity, parameter);
        break;
    default:
        break;
    }
    return out;
}

void CTransitionBlitter::Blit(int mode, ISurface* destination, ISurface* from, ISurface* to, const POINT* destPoint,
                              const POINT* fromPoint, const POINT* toPoint, const SIZE* size, const RECT* clip, int progress)
{
    TransitionBlit(mode, destination, from, to, destPoint, fromPoint, toPoint, size, clip, progress);
}

RECT* CTransitionBlitter::GetRect(RECT* out, int mode, ISurface* destination, ISurface* from, ISurface* to,
                                  const POINT* destPoint, const POINT* fromPoint, const POINT* toPoint, const SIZE* size,
                                  const RECT* clip, int progress)
{
    *out = kEmpty;
    // Chooses between two calculations by mode. Mode 27 belongs with 1 to 21 although it lies
    // between the two ranges of the other branch, so 26 and 28 go one way and 27 the other. Mode 0
    // and modes above 34 match neither test and keep the empty rectangle.
    if (mode == -1 || (mode >= 1 && mode <= 21) || mode == 27) {
        CalcTransitionRect(out, destination, from, to, destPoint, fromPoint, toPoint, size, clip, progress);
    } else if ((mode >= 22 && mode <= 26) || (mode >= 28 && mode <= 34)) {
        GetTransitionDestRect(out, destination, from, to, destPoint, fromPoint, toPoint, size, clip, progress);
    }
    return out;
}

// ---- dirty surface --------------------------------------------------------------------------

CDirtySurface::CDirtySurface() { m_DirtyRects.Clear(); }

CDirtySurface::~CDirtySurface() = default;

bool CDirtySurface::Create(int width, int height, int bpp, bool needDC)
{
    // On failure the list's bounds are not touched. On success they are set from the size the
    // surface reports, not from the arguments.
    if (!CSurface::Create(width, height, bpp, needDC)) return false;
    const SIZE size = GetSize();
    m_DirtyRects.SetBounds(0, 0, size.cx, size.cy);
    return true;
}

bool CDirtySurface::Load(const char* fileName, int bpp, bool needDC)
{
    if (!CSurface::Load(fileName, bpp, needDC)) return false;
    // The size is known after the file has been read, so the bounds cannot be set earlier.
    const SIZE size = GetSize();
    m_DirtyRects.SetBounds(0, 0, size.cx, size.cy);
    return true;
}

void CDirtySurface::FillAll(COLORREF colour)
{
    CSurface::FillAll(colour);
    // The fill goes through the base class, which does not report it to this list, so the whole
    // surface is added by hand.
    const SIZE size = GetSize();
    m_DirtyRects.AddRectSize(0, 0, size.cx, size.cy);
}

void CDirtySurface::Fill(COLORREF colour, int left, int top, int right, int bottom)
{
    CSurface::Fill(colour, left, top, right, bottom);
    // Added as the caller gave it, without clipping at this point; the list has the surface's
    // bounds from Create or Load.
    m_DirtyRects.AddRect(left, top, right, bottom);
}

void CDirtySurface::FillAlpha(int value)
{
    // A change to the alpha plane alone counts as dirty too, even though the colours stay the
    // same.
    CSurface::FillAlpha(value);
    const SIZE size = GetSize();
    m_DirtyRects.AddRectSize(0, 0, size.cx, size.cy);
}

void CDirtySurface::FillAlphaRect(int value, int left, int top, int right, int bottom)
{
    CSurface::FillAlphaRect(value, left, top, right, bottom);
    m_DirtyRects.AddRect(left, top, right, bottom);
}

void CDirtySurface::CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft,
                              int srcTop, int srcRight, int srcBottom)
{
    CSurface::CopyAlpha(source, destLeft, destTop, destRight, destBottom, srcLeft, srcTop, srcRight, srcBottom);
    // Just the destination rectangle is recorded, since the source is read and not changed.
    m_DirtyRects.AddRect(destLeft, destTop, destRight, destBottom);
}

void CDirtySurface::OnStretchDrawn(ISurface*, const RECT*, const RECT*, const RECT*, int, int, RECT changed)
{
    // The hooks receive the full arguments of the draw, but the area is already worked out by the
    // caller, so changed is all that is used.
    m_DirtyRects.Add(changed);
}

void CDirtySurface::OnDrawn(ISurface*, const POINT*, const RECT*, const RECT*, int, int, RECT changed)
{
    m_DirtyRects.Add(changed);
}

void CDirtySurface::OnEffectDrawn(ISurface*, ISurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*,
                                  int, RECT changed)
{
    // The counterpart for draws with two sources, such as transitions; it records the area like
    // the other hooks, so such a draw is copied to the window as well.
    m_DirtyRects.Add(changed);
}
