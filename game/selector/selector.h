// Pointer-driven pickers over a set of places ("cells") on the screen. A hover highlight follows
// the pointer from cell to cell with a short decelerating glide, brightens while the pointer rests
// on a cell and fades after it leaves; a click records the cell, shows it with a second highlight
// and freezes the selector until the owner takes the choice back.
//
//   CGridSelector  the thumbnail grids of the galleries: translucent coloured boxes of 144 x 108
//                  that glide in both directions;
//   CListSelector  vertical lists (the choices, the save slots): picture bars that glide only up
//                  and down at a fixed left edge.
//
// The owner creates the images, fills the cells, hands the pointer over once a frame (Update with
// the pointer) and puts the selector into its render list (the drawable Update and Draw).
// Owners may derive and replace CreateImages, ReleaseImages and InvalidateAll.
#pragma once

#include <vector>

#include "graphics/compose/render_list.h"
#include "ui/pulse_sprite.h"
#include "ui/tween.h"

class CCellSelector : public IDrawable {
public:
    // The hover strength runs up to this; the highlight shows at most 256 of it, so the rest only
    // delays the fade when the pointer leaves.
    static constexpr int kMaxStrength = 384;
    static constexpr int kStrengthLoss = 8;

    ~CCellSelector() override;

    CCellSelector(const CCellSelector&) = delete;
    CCellSelector& operator=(const CCellSelector&) = delete;

    // ---- IDrawable: the render list of the two highlights ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    virtual bool CreateImages() = 0;
    virtual void ReleaseImages();

    // One frame of pointer input; clicked is the press edge of the decide input. Nothing happens
    // once a cell is chosen.
    virtual void Update(int x, int y, bool clicked);
    // Takes a choice back and settles the hover highlight on the cell under the point at once;
    // nothing when no cell is chosen.
    void ResetSelection(int x, int y);
    // Takes a choice back without settling; nothing when no cell is chosen.
    void Deselect();
    void ClearCells();
    void AddCell(int x, int y);
    // Owners may fill the cells directly. A cell far outside the screen keeps a place in the list
    // without offering it.
    std::vector<POINT>& GetCells() { return m_Cells; }

    bool IsSelected() const { return m_Selected; }
    int GetSelectedIndex() const { return m_SelectedIndex; }
    int GetHoveredIndex() const { return m_HoveredIndex; }
    int GetHoverStrength() const { return m_HoverStrength; }
    CPulseSprite* GetHoverHighlight() { return &m_Hover; }
    CPulseSprite* GetChosenHighlight() { return &m_Chosen; }
    CRenderList* GetRenderList() { return &m_RenderList; }

protected:
    struct Motion {
        int hitOffsetY;    // the hit rectangle and the highlights stand this far below a cell's y
        int glideSteps;    // of the decelerating glide
        int strengthGain;  // per frame over a cell
        bool glideAcross;  // false: the hover highlight keeps the fixed left edge while gliding
    };
    explicit CCellSelector(const Motion& motion);

    // The highlights' place for a cell.
    POINT _Place(const POINT& cell) const { return POINT{cell.x, cell.y + m_Motion.hitOffsetY}; }
    void _ClearChoice();

    CRenderList m_RenderList;
    CPulseSprite m_Hover;
    CPulseSprite m_Chosen;
    std::vector<POINT> m_Cells;
    bool m_Selected = false;
    int m_SelectedIndex = 0;
    int m_HoveredIndex = -1;
    CQuadTween m_GlideX;
    CQuadTween m_GlideY;
    int m_HoverStrength = 0;
    int m_FixedLeft = 0;

private:
    Motion m_Motion;
};

class CGridSelector : public CCellSelector {
public:
    static constexpr int kWidth = 144;
    static constexpr int kHeight = 108;
    static constexpr DWORD kHoverColor = 0x005580D1;   // 0x00RRGGBB
    static constexpr DWORD kChosenColor = 0x00D15569;
    static constexpr int kHighlightAlpha = 90;         // of the images' alpha planes

    CGridSelector();

    // The highlight images are drawn by the selector itself; a display change loses their alpha
    // planes, so they are made again (where they stood, as bright as they were).
    void InvalidateAll() override;
    bool CreateImages() override;
};

class CListSelector : public CCellSelector {
public:
    static constexpr int kLeft = 156;
    static constexpr const char* kHoverPicture = "obj\\h_004_000.bmp";
    static constexpr const char* kChosenPicture = "obj\\h_004_001.bmp";

    CListSelector();

    bool IsValid() override { return true; }
    bool CreateImages() override;
};
