// A minimal surface over a vector, for testing what the interface's base operations and the
// clipping do independently of any back end.
#pragma once

#include <vector>

#include "graphics/surface/surface.h"

// Keeps colour pixels and an optional alpha plane in two vectors and answers the interface from
// public fields, which a test may read or change directly. Create sizes the pixels and must run
// before FillAlpha, because the plane takes its size from the stored width and height. File
// access, colour fills and device contexts are stubs that do no work.
class CFakeSurface : public ISurface {
public:
    CFakeSurface(int width, int height, int bpp = 32) { Create(width, height, bpp, false); }

    bool Create(int width, int height, int bpp, bool) override
    {
        m_Width = width, m_Height = height, m_Bpp = bpp;
        // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, so the
        // pitch is 16.
        m_Pitch = (width * BytesPerPixel(bpp) + 3) & ~3;
        m_Pixels.assign(static_cast<size_t>(m_Pitch) * height, 0);
        return true;
    }
    bool Load(const char*, int, bool) override { return false; }
    bool SaveBmp(const char*) override { return false; }
    void Release() override { m_Pixels.clear(), m_Width = m_Height = 0; }
    void SetColorKeyEnabled(bool e) override { m_KeyEnabled = e; }
    void SetAlphaEnabled(bool e) override { m_AlphaEnabled = e; }
    bool IsColorKeyEnabled() override { return m_KeyEnabled; }
    bool IsAlphaEnabled() override { return m_AlphaEnabled; }
    void SetColorKey(COLORREF c) override { m_Key = SwapRedBlue(c); }
    DWORD GetColorKey() override { return m_Key; }
    bool IsCreated() override { return !m_Pixels.empty(); }
    bool HasAlphaPlane() override { return !m_Alpha.empty(); }
    BlitKind GetBlitKind() override
    {
        // Worked out from the fields on each call, so a flag that a test changes shows at once.
        return CalcBlitKind(kBlitBaseMemory, IsCreated(), m_Bpp, m_AlphaEnabled, HasAlphaPlane(), m_KeyEnabled);
    }
    SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
    void GetDimensions(int* w, int* h) override { *w = m_Width, *h = m_Height; }
    int GetBpp() override { return m_Bpp; }
    HBITMAP GetBitmap() override { return nullptr; }
    HDC GetDC() override { return nullptr; }
    void ReleaseDC() override {}
    // Counts attempts, including those that fail because a test cleared m_LockSucceeds.
    bool Lock() override { ++m_Locks; return m_LockSucceeds; }
    void Unlock() override { ++m_Unlocks; }
    BYTE* GetBits() override { return m_Pixels.empty() ? nullptr : m_Pixels.data(); }
    int GetPitch() override { return m_Pitch; }
    BYTE* GetAlphaBits() override { return m_Alpha.empty() ? nullptr : m_Alpha.data(); }
    // One byte a pixel without row padding, matching the size FillAlpha gives the plane.
    int GetAlphaPitch() override { return m_Width; }
    void FillAll(COLORREF) override {}
    void Fill(COLORREF, int, int, int, int) override {}
    void FillAlpha(int v) override { m_Alpha.assign(static_cast<size_t>(m_Width) * m_Height, static_cast<BYTE>(v)); }
    // Ignores the rectangle and sets the whole plane.
    void FillAlphaRect(int v, int, int, int, int) override { FillAlpha(v); }
    void CopyAlpha(ISurface*, int, int, int, int, int, int, int, int) override {}
    bool Restore() override { return true; }
    void SetAutoRestore(bool) override {}
    bool IsAutoRestore() override { return false; }
    void SetOwner(HWND) override {}
    HWND GetOwner() override { return nullptr; }

    std::vector<BYTE> m_Pixels, m_Alpha;
    int m_Width = 0, m_Height = 0, m_Bpp = 0, m_Pitch = 0;
    bool m_KeyEnabled = false, m_AlphaEnabled = false, m_LockSucceeds = true;
    DWORD m_Key = 0;
    int m_Locks = 0, m_Unlocks = 0;
};
