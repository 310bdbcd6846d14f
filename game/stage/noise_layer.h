// Television noise over a picture: one large noise picture that jumps to a new random offset every
// third frame, so that the visible part changes like static. The picture must be at least twice
// the screen in each direction (1600 x 1200 for 800 x 600) to cover it at every offset; where a
// smaller one does not reach, the picture below shows.
#pragma once

#include <functional>

#include "adv/adv_screen.h"
#include "graphics/compose/render_list.h"
#include "ui/sprite.h"

class CNoiseLayer : public IDrawable, public IAdvPlaceable {
public:
    static constexpr const char* kPictureName = "obj\\noise2.bmp";

    explicit CNoiseLayer(SIZE screen = SIZE{800, 600});
    ~CNoiseLayer() override;

    CNoiseLayer(const CNoiseLayer&) = delete;
    CNoiseLayer& operator=(const CNoiseLayer&) = delete;

    // ---- IDrawable ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    // Also loads the picture again while shown (the three-frame rhythm goes on).
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    // ---- placement: the position is kept and answered but never moves the noise ----
    void SetPosition(int x, int y) override;
    void SetAlpha(int alpha) override;
    SIZE GetSize() override { return m_Screen; }
    POINT GetPosition() const { return m_Position; }
    int GetAlpha() const { return m_Alpha; }
    void SetValue(int value) { m_Value = value; }
    int GetValue() const { return m_Value; }

    // Loads the picture afresh at (0, 0) and restarts the rhythm.
    void Show();
    void Hide();
    bool IsShown() const { return m_Shown; }
    // Where the noise picture stands now.
    POINT GetNoiseOffset() { return m_Sprite.GetPosition(); }

    // Each jump draws from a generator seeded afresh with this (the millisecond clock by default);
    // tests give a fixed seed.
    void SetSeedSource(std::function<DWORD()> seed) { m_Seed = std::move(seed); }

private:
    void _Load();

    SIZE m_Screen;
    CRenderList m_List;
    CSprite m_Sprite;
    POINT m_Position{0, 0};
    int m_Alpha = 256;
    int m_Value = 4;
    bool m_Shown = false;
    int m_Counter = 0;
    std::function<DWORD()> m_Seed;
};
