// The story's picture surface: a background (a picture or a plain colour), three character
// positions, ten free pictures and ten overlays. Changes are requests: nothing on screen changes
// until Commit carries out every request at once, behind any screen transition from the picture
// shown before to the new one.
//
// The background and the characters are composed into one screen-sized picture at each commit
// (only the part the changed slots cover when the slots show the screen's own pictures), so a
// frame draws them as one opaque copy. Layer priorities (higher drawn over lower): background and
// characters 300 as one picture; pictures 0-4 at 405-445 and 5-9 at 115-155; overlays 0-4 at
// 410-450 and 5-9 at 120-160. Characters: slot 1 centred, slot 2 a quarter of the width left of
// centre, slot 3 a quarter right, all at the top; slot 1 is drawn over 3, and 3 over 2.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graphics/compose/render_list.h"
#include "graphics/compose/screen/transition_drawable.h"
#include "ui/sprite.h"

// A drawable the screen places itself although it is no sprite (the stage's movie and noise
// layers): the screen moves it, sets its alpha and centres it by its size.
class IAdvPlaceable {
public:
    virtual void SetPosition(int x, int y) = 0;
    virtual void SetAlpha(int alpha) = 0;
    virtual SIZE GetSize() = 0;
    virtual ~IAdvPlaceable() = default;
};

enum AdvScreenRequest { AdvRequestNone = 0, AdvRequestColor = 1, AdvRequestFile = 2, AdvRequestDrawable = 3, AdvRequestRemove = 4 };

class CAdvScreen : public IDrawable {
public:
    static constexpr int kBaseSlots = 4;  // 0 background, 1-3 characters
    static constexpr int kPictures = 10;
    static constexpr int kOverlays = 10;

    CAdvScreen();
    ~CAdvScreen() override;

    CAdvScreen(const CAdvScreen&) = delete;
    CAdvScreen& operator=(const CAdvScreen&) = delete;

    // ---- IDrawable ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    // Also composes the background and characters again (after surface contents were lost).
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override;

    // Sizes the screen and commits a black background at once.
    virtual void SetSize(int width, int height);
    // Removes everything and commits at once.
    virtual void ClearAll();
    // Base slot requests (slot 0-3; other slots are ignored).
    virtual void SetLayerDrawable(int slot, IDrawable* drawable);
    virtual void SetLayerFile(int slot, const std::string& name);
    // COLORREF order (red in the lowest byte).
    virtual void SetBackgroundColor(COLORREF colour);
    virtual void RemoveLayer(int slot);
    // Picture requests (0-9).
    virtual void SetPictureDrawable(int index, IDrawable* drawable, int x, int y);
    virtual void SetPictureFile(int index, const std::string& name, int x, int y);
    virtual void RemovePicture(int index);
    // Overlay requests (0-9); a null drawable removes the overlay when committed.
    virtual void SetOverlay(int index, IDrawable* drawable);
    // As SetOverlay; when the overlay already shows this drawable, its current picture is frozen
    // and shown in the old picture of the next commit's transition.
    virtual void SetOverlayFrozen(int index, IDrawable* drawable);
    // Carries out every request behind the TransitionMode over frames (mode 0: at once).
    virtual void Commit(int mode, int frames);
    virtual bool IsInTransition();
    virtual bool HasListClip() { return m_Layers.HasClip(); }

    SIZE GetScreenSize() const { return SIZE{m_Width, m_Height}; }
    // What a slot, picture or overlay shows now (null for nothing), for the stage and the tests.
    IDrawable* GetLayerShown(int slot) const { return _ValidSlot(slot) ? m_BaseShown[slot] : nullptr; }
    IDrawable* GetPictureShown(int index) const { return _ValidPicture(index) ? m_PictureShown[index].drawable : nullptr; }
    IDrawable* GetOverlayShown(int index) const { return _ValidPicture(index) ? m_OverlayShown[index] : nullptr; }
    // Where a base slot's picture stands after the last commit.
    POINT GetLayerPosition(int slot) const { return _ValidSlot(slot) ? m_BasePosition[slot] : POINT{0, 0}; }
    // The priority of a drawable in the layer list (0 when not held).
    int GetLayerPriority(IDrawable* drawable) { return m_Layers.GetPriority(drawable); }
    // The picture of background and characters together.
    CSprite* GetComposite() { return &m_Composite; }

    // The layer-list priority of picture or overlay index.
    static int PicturePriority(int index);
    static int OverlayPriority(int index);

private:
    struct PictureShown {
        IDrawable* drawable = nullptr;
        int x = 0;
        int y = 0;
    };
    struct BaseRequest {
        int code = AdvRequestNone;
        IDrawable* drawable = nullptr;
        std::string name;
    };
    struct PictureRequest {
        int code = AdvRequestNone;
        IDrawable* drawable = nullptr;
        std::string name;
        int x = 0;
        int y = 0;
    };
    struct OverlayRequest {
        int code = AdvRequestNone;
        IDrawable* drawable = nullptr;
    };

    static bool _ValidSlot(int slot) { return slot >= 0 && slot < kBaseSlots; }
    static bool _ValidPicture(int index) { return index >= 0 && index < kPictures; }
    void _ShowBlackBackground();
    void _CarryOut();
    void _ClearRequests();
    // Puts what the base slots show into the composite: the whole picture, or only the area the
    // changed slots covered before and cover now.
    void _BuildComposite(bool whole, const bool changed[kBaseSlots]);
    void _PlaceBaseSlots();
    RECT _SlotArea(int slot);
    void _SyncLayerList();

    int m_Width = 0;
    int m_Height = 0;
    CRenderList m_Layers;
    CTransitionDrawable m_Transition;
    CColorBox m_ColorBox;
    std::array<CSprite, kBaseSlots> m_BaseSprites;
    std::array<CSprite, kPictures> m_PictureSprites;
    std::array<IDrawable*, kBaseSlots> m_BaseShown{};
    std::array<POINT, kBaseSlots> m_BasePosition{};
    std::array<PictureShown, kPictures> m_PictureShown{};
    std::array<IDrawable*, kOverlays> m_OverlayShown{};
    std::array<BaseRequest, kBaseSlots> m_BaseRequests;
    COLORREF m_RequestColor = 0;
    std::array<PictureRequest, kPictures> m_PictureRequests;
    std::array<OverlayRequest, kOverlays> m_OverlayRequests;
    CSprite m_CapturedOverlay;
    bool m_OverlayCaptured = false;
    CSprite m_Composite;
    // The area each base slot covered before the last requests and covers after them.
    std::array<RECT, kBaseSlots> m_ChangedArea{};
    // What the screen put into the layer list.
    std::vector<IDrawable*> m_Held;
};
