// A surface over a vector for the transition tests: any depth, fills that work, and a record of
// every change notice.
#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "graphics/surface/surface.h"

// Drawing code under test sees an ordinary memory surface through ISurface, while the tests reach
// the public fields to force lock failures and read what was recorded. Raw, FillRaw, Randomise and
// SameArea work on the stored bytes directly, so they convert no colours and leave the lock
// counters alone.
class CTestSurface : public ISurface {
public:
    // The member initialisers have already run here, so they cannot overwrite what Create sets. A
    // further derived class's override of Create would not be called from this constructor.
    CTestSurface(int width, int height, int bpp) { Create(width, height, bpp, false); }

    bool Create(int width, int height, int bpp, bool) override
    {
        m_Width = width, m_Height = height, m_Bpp = bpp;
        // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, and (9 +
        // 3) & ~3 gives a pitch of 12.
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
    // A COLORREF keeps red in the low byte while pixels keep blue there, so RGB(255, 0, 0) is held
    // as 0xFF0000, ready to compare with pixel values.
    void SetColorKey(COLORREF c) override { m_Key = SwapRedBlue(c); }
    DWORD GetColorKey() override { return m_Key; }
    // An empty vector is the only sign of a missing picture, so a surface created with a zero
    // width or height also counts as not created.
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
    // Counts attempts, including failed ones. GetBits still answers after a failure, so drawing
    // that ignores the result shows up in the pixels.
    bool Lock() override { ++m_Locks; return m_LockSucceeds; }
    void Unlock() override { ++m_Unlocks; }
    BYTE* GetBits() override { return m_Pixels.empty() ? nullptr : m_Pixels.data(); }
    int GetPitch() override { return m_Pitch; }
    BYTE* GetAlphaBits() override { return m_Alpha.empty() ? nullptr : m_Alpha.data(); }
    // Alpha rows hold one byte per pixel without the padding that pixel rows have.
    int GetAlphaPitch() override { return m_Width; }
    void FillAll(COLORREF c) override { Fill(c, 0, 0, m_Width, m_Height); }
    void Fill(COLORREF c, int l, int t, int r, int b) override
    {
        // The right and bottom edges are exclusive and the rectangle is clipped: l = -2, r = 3
        // fills columns 0 to 2.
        for (int y = std::max(t, 0); y < std::min(b, m_Height); ++y) {
            for (int x = std::max(l, 0); x < std::min(r, m_Width); ++x) SetPixel(x, y, SwapRedBlue(c));
        }
    }
    void FillAlpha(int v) override { m_Alpha.assign(static_cast<size_t>(m_Width) * m_Height, static_cast<BYTE>(v)); }
    void FillAlphaRect(int v, int, int, int, int) override { FillAlpha(v); }
    void CopyAlpha(ISurface*, int, int, int, int, int, int, int, int) override {}
    bool Restore() override { return true; }
    void SetAutoRestore(bool) override {}
    bool IsAutoRestore() override { return false; }
    void SetOwner(HWND) override {}
    HWND GetOwner() override { return nullptr; }

    void OnDrawn(ISurface*, const POINT*, const RECT*, const RECT*, int, int, RECT changed) override
    {
        m_Drawn.push_back(changed);
    }
    void OnStretchDrawn(ISurface*, const RECT*, const RECT*, const RECT*, int, int, RECT changed) override
    {
        // Shares the list with OnDrawn, so the order across both kinds of notice is kept but not
        // which kind each was.
        m_Drawn.push_back(changed);
    }
    void OnEffectDrawn(ISurface*, ISurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*, int,
                       RECT changed) override
    {
        m_Effects.push_back(changed);
    }

    // Raw pixel value (16, 24 or 32 bits as stored).
    DWORD Raw(int x, int y) const
    {
        // Starting from zero keeps the unused upper bytes clear for depths under 32 bits. The
        // coordinates must lie inside the surface, as nothing checks them here.
        DWORD v = 0;
        std::memcpy(&v, &m_Pixels[static_cast<size_t>(y) * m_Pitch + static_cast<size_t>(x) * BytesPerPixel(m_Bpp)],
                    BytesPerPixel(m_Bpp));
        return v;
    }
    void Randomise(std::mt19937& rng)
    {
        const size_t rowBytes = static_cast<size_t>(m_Width) * BytesPerPixel(m_Bpp);
        // Padding bytes stay zero and draw no random number, so an equal seed, size and depth give
        // an equal picture.
        for (size_t i = 0; i < m_Pixels.size(); ++i) m_Pixels[i] = i % m_Pitch < rowBytes ? static_cast<BYTE>(rng()) : 0;
        if (m_Bpp == 15) {
            // Odd bytes are the high halves of the words; clearing their top bit keeps values at
            // or below 0x7FFF.
            for (size_t i = 1; i < m_Pixels.size(); i += 2) m_Pixels[i] &= 0x7F;
        }
    }
    void FillRaw(DWORD v)
    {
        for (int y = 0; y < m_Height; ++y) {
            for (int x = 0; x < m_Width; ++x) {
                std::memcpy(&m_Pixels[static_cast<size_t>(y) * m_Pitch + static_cast<size_t>(x) * BytesPerPixel(m_Bpp)], &v,
                            BytesPerPixel(m_Bpp));
            }
        }
    }
    // True when the area of this surface at (x, y) of size w x h equals that of other at (ox, oy).
    bool SameArea(int x, int y, const CTestSurface& other, int ox, int oy, int w, int h) const
    {
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // Values are compared as stored, so both surfaces should have the same depth. An
                // area with no rows or columns counts as equal.
                if (Raw(x + col, y + row) != other.Raw(ox + col, oy + row)) return false;
            }
        }
        return true;
    }

    std::vector<BYTE> m_Pixels, m_Alpha;
    int m_Width = 0, m_Height = 0, m_Bpp = 0, m_Pitch = 0;
    bool m_KeyEnabled = false, m_AlphaEnabled = false, m_LockSucceeds = true;
    DWORD m_Key = 0;
    int m_Locks = 0, m_Unlocks = 0;
    std::vector<RECT> m_Drawn, m_Effects;
};

// RECT is a plain C struct without a comparison of its own. Defining this in the global namespace,
// where RECT lives, lets argument-dependent lookup find it from inside the standard library and
// the test macros.
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
