// The animated picture behind the title-side screens: three frames side by side in one picture
// that cross-fade 0 -> 1 -> 2 -> 1 -> 0 and again, darkened in place to the brightness a screen
// asks for. The game main object owns one; every screen that shows it calls Setup in its Enter
// and puts it into its own render list.
#pragma once

#include "graphics/compose/drawable.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/dirty_rect_list.h"
#include "ui/tween.h"

class CTitleBackdrop : public IDrawable {
public:
    // The picture of the three frames.
    static constexpr const char* kPictureName = "obj\\c_000_000.bmp";
    // The brightness at which the picture is shown unchanged.
    static constexpr int kFullLevel = 256;

    CTitleBackdrop();
    ~CTitleBackdrop() override;

    CTitleBackdrop(const CTitleBackdrop&) = delete;
    CTitleBackdrop& operator=(const CTitleBackdrop&) = delete;

    // ---- IDrawable ----
    // Steps the animation: one step every fourth update, nothing while paused or empty.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    // Redoes the in-place darkening (lost with a display change), then invalidates.
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return m_HasClip; }
    bool IsValid() override;

    // Loads the picture darkened to the level (0 black .. 256 unchanged; below 0 counts as 0, above
    // 254 as 256) and restarts the animation at frame 0. False when the picture cannot be loaded.
    virtual bool Setup(int level);
    virtual void Release();
    virtual void Pause() { m_Paused = true; }
    virtual void Resume() { m_Paused = false; }

    // ---- state, for screens and tests ----
    bool IsPaused() const { return m_Paused; }
    int GetLevel() const { return m_Level; }
    // 0..7: even phases show frame 0, 1, 2, 1; odd phases cross-fade to the next of them.
    int GetPhase() const { return m_Phase; }
    // The cross-fade's progress 0..1024 in an odd phase.
    int GetBlend() { return m_Blend.GetValue(); }
    CSurface* GetPicture() { return &m_Picture; }

    // The opacity of the black layer that darkens the picture to a level in 0..255: 256 - level,
    // kept below 256 so that level 0 stays fully dark.
    static int DarkeningOpacity(int level);

private:
    bool _Load(int level);
    // The left edge of a frame's column (0, 1 or 2).
    int _FrameLeft(int frame);
    int _FrameWidth();

    CSurface m_Picture;
    bool m_HasClip = false;
    RECT m_Clip{0, 0, 0, 0};
    CDirtyRectList m_DirtyRects;
    int m_Level = 0;
    bool m_Paused = false;
    int m_Phase = 0;
    CLinearTween m_Blend;
    int m_FrameCounter = 0;
};
