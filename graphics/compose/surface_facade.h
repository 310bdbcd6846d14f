// CSurface, the surface the whole program creates and draws on: a facade that owns one back end
// (memory, DIB section or DirectDraw, chosen at each Create or Load) and forwards every surface
// operation to it, with the draw operations by which one surface is drawn onto another.
// CDirtySurface records every rectangle drawn or filled into it in its dirty-rectangle list; the
// screen image is one.
//
// Draw operations are called on the destination and take the source first. Rectangles are four
// ints by value; a rectangle whose right or bottom is negative, or not greater than its left or
// top, makes a draw do nothing and a query give (0, 0, 0, 0). Opacities are 0..255 (256 and above
// draw opaque); a draw between surfaces of different depths draws nothing.
#pragma once

#include <memory>

#include "graphics/surface/dirty_rect_list.h"
#include "graphics/surface/surface.h"
#include "platform/types.h"

class CSurface : public ISurface {
public:
    CSurface();
    ~CSurface() override;

    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // ---- the surface operations, forwarded to the back end while it is created ----
    bool Create(int width, int height, int bpp, bool needDC) override;
    bool Load(const char* fileName, int bpp, bool needDC) override;
    bool SaveBmp(const char* fileName) override;
    void Release() override;
    void SetColorKeyEnabled(bool enabled) override;
    void SetAlphaEnabled(bool enabled) override;
    bool IsColorKeyEnabled() override;
    bool IsAlphaEnabled() override;
    void SetColorKey(COLORREF colour) override;
    DWORD GetColorKey() override;
    bool IsCreated() override;
    bool HasAlphaPlane() override;
    BlitKind GetBlitKind() override;
    SIZE GetSize() override;
    void GetDimensions(int* width, int* height) override;
    int GetBpp() override;
    HBITMAP GetBitmap() override;
    HDC GetDC() override;
    void ReleaseDC() override;
    bool Lock() override;
    void Unlock() override;
    BYTE* GetBits() override;
    int GetPitch() override;
    BYTE* GetAlphaBits() override;
    int GetAlphaPitch() override;
    void FillAll(COLORREF colour) override;
    void Fill(COLORREF colour, int left, int top, int right, int bottom) override;
    void FillAlpha(int value) override;
    void FillAlphaRect(int value, int left, int top, int right, int bottom) override;
    void CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft, int srcTop,
                   int srcRight, int srcBottom) override;
    bool Restore() override;
    // Stored here first (passed to every new back end), then forwarded.
    void SetAutoRestore(bool autoRestore) override;
    bool IsAutoRestore() override { return m_AutoRestore; }
    void SetOwner(HWND owner) override;
    HWND GetOwner() override { return m_Owner; }

    // Allows a DirectDraw back end while the owner window has a DirectDraw device; takes effect at
    // the next Create or Load.
    virtual void SetUseDirectDraw(bool use) { m_UseDirectDraw = use; }
    virtual ISurface* GetBackEnd() { return m_BackEnd.get(); }

    // ---- same-size draws ----
    void Blt(ISurface* source, int x, int y, int opacity);
    void BltRect(ISurface* source, int x, int y, RECT srcRect, int opacity);
    void BltRectClip(ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity);
    // The source rectangle displaced by a ripple whose front is at the radius, around the middle of
    // the source moved by the centre offset; a radius of 0 or less draws as BltRectClip.
    void RippleBltRectClip(ISurface* source, int centreX, int centreY, int x, int y, RECT srcRect, RECT clip, int opacity,
                           int radius);
    void RippleBlt(ISurface* source, int centreX, int centreY, int x, int y, RECT srcRect, RECT clip, int opacity,
                   int radius)
    {
        RippleBltRectClip(source, centreX, centreY, x, y, srcRect, clip, opacity, radius);
    }

    // ---- scaled draws: equal sizes unscaled; otherwise bilinear when the source's m_SmoothStretch
    // is set, else nearest ----
    void StretchBlt(ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity);
    void StretchBltNoClip(ISurface* source, RECT destRect, RECT srcRect, int opacity);
    void StretchBltFull(ISurface* source, RECT destRect, int opacity);

    // ---- effect draws in an EffectBlitMode (0..13) with its parameter ----
    void EffectBlt(int mode, ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity, int parameter);
    void EffectBlt(int mode, ISurface* source, int x, int y, RECT srcRect, int opacity, int parameter);
    void EffectBltAt(int mode, ISurface* source, int x, int y, int opacity, int parameter);
    // Equal sizes go to the effect blit; other sizes: mode 0 nearest, mode 1 bilinear, other modes nothing.
    void EffectStretchBlt(int mode, ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity, int parameter);
    void EffectStretchBlt(int mode, ISurface* source, RECT destRect, int opacity, int parameter);
    void EffectStretchBlt(int mode, ISurface* source, RECT destRect, RECT srcRect, int opacity, int parameter);
    // The rectangles the same calls would change.
    RECT GetEffectBltRect(int mode, ISurface* source, int x, int y, RECT srcRect, RECT clip, int opacity, int parameter);
    RECT GetEffectBltRect(int mode, ISurface* source, int x, int y, RECT srcRect, int opacity, int parameter);
    RECT GetEffectBltRect(int mode, ISurface* source, int x, int y, int opacity, int parameter);
    RECT GetEffectStretchRect(int mode, ISurface* source, RECT destRect, RECT srcRect, RECT clip, int opacity, int parameter);
    RECT GetEffectStretchRect(int mode, ISurface* source, RECT destRect, int opacity, int parameter);
    RECT GetEffectStretchRect(int mode, ISurface* source, RECT destRect, RECT srcRect, int opacity, int parameter);

    // ---- two-picture transitions (TransitionMode -1..34) at a progress 0..1024 ----
    void TransitionBlt(int mode, ISurface* from, ISurface* to, int destX, int destY, int fromX, int fromY, int toX, int toY,
                       int width, int height, RECT clip, int progress);
    // All points 0; this surface's size, and its whole area (or the given clip) as clip.
    void TransitionBlt(int mode, ISurface* from, ISurface* to, int progress);
    void TransitionBlt(int mode, ISurface* from, ISurface* to, RECT clip, int progress);
    RECT GetTransitionBltRect(int mode, ISurface* from, ISurface* to, int destX, int destY, int fromX, int fromY, int toX,
                              int toY, int width, int height, RECT clip, int progress);
    RECT GetTransitionBltRect(int mode, ISurface* from, ISurface* to, int progress);
    RECT GetTransitionBltRect(int mode, ISurface* from, ISurface* to, RECT clip, int progress);

    // The same-size blend with its report (OnDrawn), this surface the destination.
    void _Blt(ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int parameter);
    // The scaled draws with their report (OnStretchDrawn of the destination rectangle cut by the clip).
    void _StretchBltNearest(ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip, int opacity,
                            int parameter);
    void _StretchBltSmooth(ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip, int opacity,
                           int parameter);

private:
    void _CreateBackEnd(bool needDC);
    RECT _Whole();

    bool m_UseDirectDraw = true;
    bool m_AutoRestore = true;
    HWND m_Owner;
    std::unique_ptr<ISurface> m_BackEnd;
};

// A CSurface that records every drawn rectangle (the three change notices) and every fill in its
// dirty-rectangle list, whose bounds become the surface's size at each Create or Load.
class CDirtySurface : public CSurface {
public:
    CDirtySurface();
    ~CDirtySurface() override;

    bool Create(int width, int height, int bpp, bool needDC) override;
    bool Load(const char* fileName, int bpp, bool needDC) override;
    // The fills add their rectangle as passed, also when the surface is not created.
    void FillAll(COLORREF colour) override;
    void Fill(COLORREF colour, int left, int top, int right, int bottom) override;
    void FillAlpha(int value) override;
    void FillAlphaRect(int value, int left, int top, int right, int bottom) override;
    void CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft, int srcTop,
                   int srcRight, int srcBottom) override;
    void OnStretchDrawn(ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip, int opacity,
                        int parameter, RECT changed) override;
    void OnDrawn(ISurface* source, const POINT* point, const RECT* srcRect, const RECT* clip, int opacity, int parameter,
                 RECT changed) override;
    void OnEffectDrawn(ISurface* first, ISurface* second, const POINT* destPoint, const POINT* firstPoint,
                       const POINT* secondPoint, const SIZE* size, const RECT* clip, int progress, RECT changed) override;

    CDirtyRectList* GetDirtyRectList() { return &m_DirtyRects; }

private:
    CDirtyRectList m_DirtyRects;
};

// The strategy objects behind the effect and transition draws, built on the caller's stack for one
// call.
class CEffectBlitter {
public:
    virtual ~CEffectBlitter() = default;
    // Mode 0 nearest, mode 1 bilinear, every other mode nothing.
    virtual void Stretch(int mode, CSurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                         const RECT* clip, int opacity, int parameter);
    virtual void Blit(int mode, ISurface* destination, ISurface* source, const POINT* point, const RECT* srcRect,
                      const RECT* clip, int opacity, int parameter);
    // Modes 0 and 1: the destination rectangle cut by the clip; other modes empty.
    virtual RECT* GetStretchRect(RECT* out, int mode, ISurface* destination, ISurface* source, const RECT* destRect,
                                 const RECT* srcRect, const RECT* clip, int opacity, int parameter);
    // The rectangle EffectBlit changes for the mode: the blit rectangle; the rotated bounds for 2
    // and 3; the blur's spread for 10; empty for unknown modes.
    virtual RECT* GetBlitRect(RECT* out, int mode, ISurface* destination, ISurface* source, const POINT* point,
                              const RECT* srcRect, const RECT* clip, int opacity, int parameter);
};

class CTransitionBlitter {
public:
    virtual ~CTransitionBlitter() = default;
    virtual void Blit(int mode, ISurface* destination, ISurface* from, ISurface* to, const POINT* destPoint,
                      const POINT* fromPoint, const POINT* toPoint, const SIZE* size, const RECT* clip, int progress);
    // Modes -1, 1..21 and 27 through CalcTransitionRect, 22..26 and 28..34 through
    // GetTransitionDestRect, 0 and unknown modes empty.
    virtual RECT* GetRect(RECT* out, int mode, ISurface* destination, ISurface* from, ISurface* to,
                          const POINT* destPoint, const POINT* fromPoint, const POINT* toPoint, const SIZE* size,
                          const RECT* clip, int progress);
};
