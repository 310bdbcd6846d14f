// A drawable that shows a render list (its content) and can change from what the content showed
// at Start to what it shows now through any screen transition, over a number of frames. The old
// and the new picture live in two work surfaces that exist only while a transition runs.
#pragma once

#include <memory>

#include "graphics/compose/drawable.h"
#include "ui/tween.h"

class CRenderList;
class CSurface;

class CTransitionDrawable : public IDrawable {
public:
    CTransitionDrawable();
    ~CTransitionDrawable() override;

    CTransitionDrawable(const CTransitionDrawable&) = delete;
    CTransitionDrawable& operator=(const CTransitionDrawable&) = delete;

    void SetContent(CRenderList* content) { m_Content = content; }
    // The size of the work surfaces, taken when they are next made.
    void SetSize(int width, int height);
    void SetSize(SIZE size) { SetSize(size.cx, size.cy); }
    bool IsPlaying() const { return m_Playing; }
    // Captures what the content shows now as the old picture and runs the TransitionMode to the
    // content's later pictures over frames (0 for mode 0). The caller changes the content after.
    void Start(int mode, int frames);

    // ---- IDrawable ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    // While playing, also makes both pictures the content's current one.
    void InvalidateAll() override;
    // While playing: one rectangle, the whole work area.
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    bool IsValid() override { return m_Content != nullptr; }

private:
    bool _MakeWorkSurfaces();
    void _ReleaseWorkSurfaces();
    void _CaptureContent();
    void _Stop();

    CRenderList* m_Content = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    std::unique_ptr<CSurface> m_OldImage;
    std::unique_ptr<CSurface> m_NewImage;
    bool m_Playing = false;
    int m_Mode = 0;
    CLinearTween m_Tween;
    bool m_RefreshNew = true;
};
