// The surface back end whose pixels live in a DirectDraw surface of a window's CDirectDraw, with
// its own alpha plane in memory. Blit kinds with base 32 (system memory) or 48 (video memory).
//
// Its state follows its DirectDraw surface: when the CDirectDraw goes away the surface reports
// not created, and a later Create or Restore takes the owner window's current device or, when the
// window has none, keeps its pixels in memory (blit kinds with base 0) until it is created again.
#pragma once

#include <memory>
#include <string>

#include "graphics/surface/surface.h"

class CDirectDraw;
class CDirectDrawSurface;
class CMemorySurface;

class CDDSurface : public ISurface {
public:
    explicit CDDSurface(CDirectDraw* directDraw);
    ~CDDSurface() override;

    bool Create(int width, int height, int bpp, bool needDC) override;
    bool Load(const char* fileName, int bpp, bool needDC) override;
    bool SaveBmp(const char* fileName) override;
    void Release() override;
    void SetColorKeyEnabled(bool enabled) override;
    void SetAlphaEnabled(bool enabled) override;
    bool IsColorKeyEnabled() override { return m_ColorKeyEnabled; }
    bool IsAlphaEnabled() override { return m_AlphaEnabled; }
    // Stored as 0x00RRGGBB like every back end; the DirectDraw key gets it in the pixel form.
    void SetColorKey(COLORREF colour) override;
    DWORD GetColorKey() override { return m_ColorKey; }
    bool IsCreated() override;
    bool HasAlphaPlane() override { return m_Alpha != nullptr && IsCreated(); }
    BlitKind GetBlitKind() override;
    SIZE GetSize() override;
    void GetDimensions(int* width, int* height) override;
    int GetBpp() override;
    HBITMAP GetBitmap() override { return nullptr; }
    HDC GetDC() override;
    void ReleaseDC() override;
    bool Lock() override;
    void Unlock() override;
    BYTE* GetBits() override;
    int GetPitch() override;
    BYTE* GetAlphaBits() override { return HasAlphaPlane() ? m_Alpha : nullptr; }
    int GetAlphaPitch() override { return HasAlphaPlane() ? m_AlphaPitch : 0; }
    void FillAll(COLORREF colour) override;
    void Fill(COLORREF colour, int left, int top, int right, int bottom) override;
    void FillAlpha(int value) override;
    void FillAlphaRect(int value, int left, int top, int right, int bottom) override;
    void CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft, int srcTop,
                   int srcRight, int srcBottom) override;
    bool Restore() override;
    void SetAutoRestore(bool autoRestore) override { m_AutoRestore = autoRestore; }
    bool IsAutoRestore() override { return m_AutoRestore; }
    void SetOwner(HWND owner) override { m_Owner = owner; }
    HWND GetOwner() override { return m_Owner; }

    // The DirectDraw surface while created on a device, else null.
    CDirectDrawSurface* GetDirectDrawSurface();
    bool Blt(CDDSurface* source, RECT destRect, RECT srcRect);
    bool BltFast(CDDSurface* source, int x, int y, RECT srcRect);

    // The device the surface is made on: the one it was given while that lives, else the owner
    // window's current one (null: memory).
    CDirectDraw* GetDevice();

    CDDSurface(const CDDSurface&) = delete;
    CDDSurface& operator=(const CDDSurface&) = delete;

private:
    void UpdateBlitKind();
    bool _CreateAlphaPlane();
    bool _IsOrphaned();

    HWND m_Owner;
    CDirectDraw* m_DirectDraw;
    CDirectDrawSurface* m_Pixels = nullptr;
    std::unique_ptr<CMemorySurface> m_Fallback;
    BYTE* m_Alpha = nullptr;
    int m_AlphaPitch = 0;
    bool m_ColorKeyEnabled = false;
    bool m_AlphaEnabled = false;
    bool m_AutoRestore = true;
    DWORD m_ColorKey = 0;
    std::string m_FileName;
    BlitKind m_BlitKind = kBlitKindNone;
    int m_LastWidth = 0;  // the size of the last Create, for a restore after the device went away
    int m_LastHeight = 0;
};
