// The plain surface back end: pixels and alpha plane in process memory, no device context.
// Blit kinds with base 0.
#pragma once

#include <string>

#include "graphics/surface/surface.h"

class CMemorySurface : public ISurface {
public:
    CMemorySurface();
    ~CMemorySurface() override;

    // false, registering nothing, for a size of 0 or less, a depth of no known size, pixels that do
    // not fit or memory that cannot be had.
    bool Create(int width, int height, int bpp, bool needDC) override;
    bool Load(const char* fileName, int bpp, bool needDC) override;
    bool SaveBmp(const char* fileName) override;
    void Release() override;
    void SetColorKeyEnabled(bool enabled) override;
    void SetAlphaEnabled(bool enabled) override;
    bool IsColorKeyEnabled() override { return m_ColorKeyEnabled; }
    bool IsAlphaEnabled() override { return m_AlphaEnabled; }
    void SetColorKey(COLORREF colour) override { m_ColorKey = SwapRedBlue(colour); }
    DWORD GetColorKey() override { return m_ColorKey; }
    bool IsCreated() override { return m_Pixels != nullptr; }
    bool HasAlphaPlane() override { return m_Alpha != nullptr; }
    BlitKind GetBlitKind() override { return m_BlitKind; }
    SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
    void GetDimensions(int* width, int* height) override;
    int GetBpp() override { return m_Bpp; }
    HBITMAP GetBitmap() override { return nullptr; }
    HDC GetDC() override { return nullptr; }
    void ReleaseDC() override {}
    bool Lock() override { return true; }
    void Unlock() override {}
    BYTE* GetBits() override { return m_Pixels; }
    int GetPitch() override { return m_Pitch; }
    BYTE* GetAlphaBits() override { return m_Alpha; }
    int GetAlphaPitch() override { return m_AlphaPitch; }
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

    virtual void UpdateBlitKind();

protected:
    // Makes the alpha plane (width rounded up to 4 per row, not cleared) when there is none.
    bool _CreateAlphaPlane();
    // Frees the alpha plane and resets every field but owner and automatic restore; the pixels are
    // the caller's to free.
    void _ResetFields();
    // Load's work after Release: reads the image and converts it through this object's Create.
    bool _LoadImage(const char* fileName, int bpp, bool needDC);
    // Adds the surface to the registry when it restores itself; takes it out again when it may be
    // listed (the registry is a list walked to its end for a surface it lacks, and scratch surfaces
    // are made and released by the thousand).
    void _Register();
    void _Unregister();

    HWND m_Owner;
    BYTE* m_Pixels = nullptr;
    BYTE* m_Alpha = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_Bpp = 0;
    int m_Pitch = 0;
    int m_AlphaPitch = 0;
    bool m_ColorKeyEnabled = false;
    bool m_AlphaEnabled = false;
    bool m_AutoRestore = true;
    bool m_Registered = false;  // an entry may be in the registry
    DWORD m_ColorKey = 0;
    std::string m_FileName;
    BlitKind m_BlitKind = kBlitKindNone;
};
