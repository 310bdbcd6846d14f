// The surface back end whose pixels live in a top-down GDI DIB section, so that it gives a device
// context (GDI text, BitBlt to a window). Everything else is the memory surface's. Blit kinds with
// base 16.
#pragma once

#include "graphics/surface/memory_surface.h"

class CDIBSurface : public CMemorySurface {
public:
    CDIBSurface() = default;
    ~CDIBSurface() override;

    bool Create(int width, int height, int bpp, bool needDC) override;
    bool Load(const char* fileName, int bpp, bool needDC) override;
    void Release() override;
    bool IsCreated() override { return m_Bitmap != nullptr; }
    HBITMAP GetBitmap() override { return m_Bitmap; }
    // A new memory DC selecting the DIB on every call (the previous one is released first).
    HDC GetDC() override;
    void ReleaseDC() override;
    bool Lock() override;
    void Unlock() override;
    void UpdateBlitKind() override;

private:
    HBITMAP m_Bitmap = nullptr;
    HGDIOBJ m_PreviousBitmap = nullptr;
    bool m_Locked = false;
    HDC m_DC = nullptr;
};
