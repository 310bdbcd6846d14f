// A surface over padded vectors for the blitters' tests: rows and alpha rows longer than needed,
// locks that can be made to fail, and every change report kept.
#pragma once

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/surface/surface.h"

// Keeps pixels and alpha in plain vectors, so a test can prepare them, pass the surface to a
// blitter as an ISurface and inspect the bytes directly. The data members are public: tests set
// the lock result or name before drawing and read the lock log and reported rectangles afterwards.
// Pixels exist from construction, while the alpha plane appears on the first SetAlphaEnabled(true)
// or FillAlpha.
class CTestSurface : public ISurface {
public:
    // The member initialisers run before this body, so they do not overwrite the sizes that Create
    // stores.
    CTestSurface(int width, int height, int bpp) { Create(width, height, bpp, false); }

    bool Create(int width, int height, int bpp, bool) override
    {
        m_Width = width, m_Height = height, m_Bpp = bpp;
        // Adds at least 8 spare bytes and keeps rows on 4-byte boundaries: five 3-byte pixels take
        // 15 bytes, and 15 + 11 = 26 is rounded down to 24.
        m_Pitch = (width * BytesPerPixel(bpp) + 8 + 3) & ~3;
        m_Pixels.assign(static_cast<size_t>(m_Pitch) * height, 0);
        return true;
    }
    bool Load(const char*, int, bool) override { return false; }
    bool SaveBmp(const char*) override { return false; }
    void Release() override {}
    void SetColorKeyEnabled(bool e) override { m_KeyEnabled = e; }
    void SetAlphaEnabled(bool e) override
    {
        m_AlphaEnabled = e;
        // Switching alpha off keeps the plane, and switching it on again finds the old bytes; only
        // a missing plane is created, as zeros.
        if (e && m_Alpha.empty()) m_Alpha.assign(static_cast<size_t>(AlphaPitch()) * m_Height, 0);
    }
    bool IsColorKeyEnabled() override { return m_KeyEnabled; }
    bool IsAlphaEnabled() override { return m_AlphaEnabled; }
    // A COLORREF has red in its low byte, while m_Key has blue there.
    void SetColorKey(COLORREF c) override { m_Key = SwapRedBlue(c); }
    DWORD GetColorKey() override { return m_Key; }
    bool IsCreated() override { return !m_Pixels.empty(); }
    bool HasAlphaPlane() override { return !m_Alpha.empty(); }
    BlitKind GetBlitKind() override
    {
        return CalcBlitKind(kBlitBaseMemory, IsCreated(), m_Bpp, m_AlphaEnabled, HasAlphaPlane(), m_KeyEnabled);
    }
    SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
    void GetDimensions(int* w, int* h) override { *w = m_Width, *h = m_Height; }
    int GetBpp() override { return m_Bpp; }
    HBITMAP GetBitmap() override { return nullptr; }
    HDC GetDC() override { return nullptr; }
    void ReleaseDC() override {}
    bool Lock() override
    {
        // The attempt is logged even when the lock is set to fail, so a "+" without a matching "-"
        // can be expected then.
        m_Log.push_back(m_Name + "+");
        return m_LockSucceeds;
    }
    void Unlock() override { m_Log.push_back(m_Name + "-"); }
    BYTE* GetBits() override { return m_Pixels.data(); }
    int GetPitch() override { return m_Pitch; }
    BYTE* GetAlphaBits() override { return m_Alpha.empty() ? nullptr : m_Alpha.data(); }
    int GetAlphaPitch() override { return AlphaPitch(); }
    void FillAll(COLORREF) override {}
    void Fill(COLORREF, int, int, int, int) override {}
    void FillAlpha(int v) override { m_Alpha.assign(static_cast<size_t>(AlphaPitch()) * m_Height, static_cast<BYTE>(v)); }
    void FillAlphaRect(int v, int, int, int, int) override { FillAlpha(v); }
    void CopyAlpha(ISurface*, int, int, int, int, int, int, int, int) override {}
    bool Restore() override { return true; }
    void SetAutoRestore(bool) override {}
    bool IsAutoRestore() override { return false; }
    void SetOwner(HWND) override {}
    HWND GetOwner() override { return nullptr; }
    void OnDrawn(ISurface*, const POINT*, const RECT*, const RECT*, int, int, RECT changed) override
    {
        m_Reports.push_back(changed);
    }

    // Differs from the width, so a blitter that steps alpha rows by the width reads the wrong
    // bytes.
    int AlphaPitch() const { return m_Width + 5; }
    void Randomize(std::mt19937& rng)
    {
        for (auto& b : m_Pixels) b = static_cast<BYTE>(rng());
        if (m_Bpp == 15)
            for (size_t i = 1; i < m_Pixels.size(); i += 2) m_Pixels[i] &= 0x7F;
        for (auto& b : m_Alpha) b = static_cast<BYTE>(rng());
    }
    BYTE* At(int x, int y) { return m_Pixels.data() + y * m_Pitch + x * BytesPerPixel(m_Bpp); }
    DWORD Raw(int x, int y)
    {
        DWORD v = 0;
        // Copies just the pixel's own bytes, so the unused upper bytes of v stay 0 and a neighbour
        // never leaks in.
        std::memcpy(&v, At(x, y), BytesPerPixel(m_Bpp));
        return v;
    }

    std::vector<BYTE> m_Pixels, m_Alpha;
    int m_Width = 0, m_Height = 0, m_Bpp = 0, m_Pitch = 0;
    bool m_KeyEnabled = false, m_AlphaEnabled = false, m_LockSucceeds = true;
    DWORD m_Key = 0x00FF00;
    std::string m_Name = "s";
    std::vector<std::string> m_Log;
    std::vector<RECT> m_Reports;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
