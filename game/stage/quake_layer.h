// Shakes the whole story picture. Idle, it passes every drawable operation to its child (the
// message scene's layer list). Quaking, it renders the child into a picture of its own and draws
// that picture displaced by an offset that changes every second frame, black where the displaced
// picture leaves the screen uncovered.
//
// Kinds: 0 x swings +2 / -2, 1 y does; 2 x follows a sine of amplitude 32 over 16 steps, 3 y does.
// A kind of 4 or more keeps the picture still (it is still drawn again every second frame).
#pragma once

#include <memory>

#include "graphics/compose/drawable.h"
#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/dirty_rect_list.h"

class CQuakeLayer : public IDrawable {
public:
    CQuakeLayer();
    ~CQuakeLayer() override;

    CQuakeLayer(const CQuakeLayer&) = delete;
    CQuakeLayer& operator=(const CQuakeLayer&) = delete;

    // ---- IDrawable ----
    void Update() override;
    // Quaking: the whole target black, the picture over it at the offset.
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int, int, int, int) override {}
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override { return m_Child != nullptr; }
    // The frame's drawing of the dirty rectangles of the layer and of its child.
    virtual void DrawAll(CSurface* target);

    void SetChild(CRenderList* child) { m_Child = child; }
    void SetSize(int width, int height);
    // (Re)starts from phase 0 with a fresh picture of the child; without a child it stops.
    void Start(int kind);
    void Stop();
    // Stops at the end of the first step after which the phase is 0 again.
    void StopAtCycleEnd() { m_StopAtCycleEnd = true; }
    bool IsActive() const { return m_Active; }
    POINT GetOffset() const { return POINT{m_OffsetX, m_OffsetY}; }

private:
    bool _MakePicture();
    void _RenderChild();
    void _Step();

    CRenderList* m_Child = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    std::unique_ptr<CSurface> m_Picture;
    bool m_Active = false;
    int m_Kind = 0;
    int m_Phase = 0;
    bool m_RedrawNeeded = true;
    bool m_StopAtCycleEnd = false;
    bool m_StepToggle = false;
    int m_OffsetX = 0;
    int m_OffsetY = 0;
    CDirtyRectList m_Collected;
};
