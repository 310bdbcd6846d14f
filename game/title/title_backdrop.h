// The animated picture behind the title-side screens: three frames side by side in
// "obj\c_000_000.bmp" that slowly cross-fade 0, 1, 2, 1, 0 and again, shown at a brightness level.
#pragma once

#include "graphics/compose/drawable.h"

class CTitleBackdrop : public IDrawable {
public:
    CTitleBackdrop() = default;
    ~CTitleBackdrop() override = default;

    void Update() override {}
    void Draw(CSurface*, int, int, int, int) override {}
    void Invalidate() override {}
    void InvalidateAll() override {}
    int GetDirtyRectCount() override { return 0; }
    RECT* GetDirtyRect(RECT* out, int) override
    {
        *out = RECT{0, 0, 0, 0};
        return out;
    }
    bool IsValid() override { return false; }

    // Loads the picture darkened to the level (0 to 256) and starts again at frame 0; false when the
    // picture cannot be loaded.
    virtual bool Setup(int level)
    {
        (void)level;
        return false;
    }
    virtual void Release() {}
    virtual void Pause() {}
    virtual void Resume() {}

    CTitleBackdrop(const CTitleBackdrop&) = delete;
    CTitleBackdrop& operator=(const CTitleBackdrop&) = delete;
};
