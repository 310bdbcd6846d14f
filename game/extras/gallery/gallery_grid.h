// The thumbnail grid of the gallery viewers: one page of up to 15 thumbnails, five columns by three
// rows. A page change flows the old page out and the new one in along a snake through the three
// rows, each row moving as one strip of five cells, over three phases of 16 frames. Two page
// panels take turns (one showing, the other being filled) over 30 cells, 15 behind each panel. A
// cell composes one thumbnail image: the frame, the picture's thumbnail (a mosaic while it is
// locked) and, for CG entries, the count of pictures seen and in total. The cells are never drawn
// themselves: the panels show their images through the strips.
//
// The grid picks nothing; the viewers give the pointer to a grid selector and ask IsSliding so
// that they ignore the pointer until the grid rests.
#pragma once

#include <array>
#include <string>

#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "ui/sprite.h"
#include "ui/tween.h"

namespace gallery {

inline constexpr int kCellWidth = 160;
inline constexpr int kCellHeight = 152;
inline constexpr int kColumns = 5;
inline constexpr int kRows = 3;
inline constexpr int kCellsPerPage = kColumns * kRows;
inline constexpr int kRowY[kRows] = {64, 216, 368};
inline constexpr int kSlideDistance = 800;
inline constexpr int kPhaseFrames = 16;
inline constexpr int kSlideFrames = 3 * kPhaseFrames;
// Where a strip waits while it has no part in a phase: below the screen.
inline constexpr int kParkedY = 800;
// The thumbnail's place in a cell.
inline constexpr int kThumbnailX = 8, kThumbnailY = 18;
// Two digits a count: higher counts show as 99 (the digit pictures are indexed by count / 10).
inline constexpr int kMaxShownCount = 99;
inline constexpr int kDigitPictures = 11;  // 0 to 9, then the separator
inline constexpr int kSeparatorDigit = 10;

// The page count of a category of n entries: 1 for none, else pages of 15.
inline int PageCount(int entries) { return entries <= 0 ? 1 : (entries + kCellsPerPage - 1) / kCellsPerPage; }

}  // namespace gallery

// One thumbnail image: frame, thumbnail and count pair, composed into the cell's own image.
class CGalleryCell : public IDrawable {
public:
    // Where the five count pictures stand in the cell: tens of seen, units of seen, separator,
    // tens of total, units of total. The separator stands 5 pixels higher than the digits.
    static constexpr POINT kCountPlaces[5] = {{80, 104}, {94, 104}, {109, 99}, {124, 104}, {138, 104}};

    CGalleryCell() = default;
    ~CGalleryCell() override = default;

    void Update() override { m_Sprite.Update(); }
    void Draw(CSurface* target, int left, int top, int right, int bottom) override
    {
        m_Sprite.Draw(target, left, top, right, bottom);
    }
    void Invalidate() override { m_Sprite.Invalidate(); }
    // The image is composed again (a display change may have lost it).
    void InvalidateAll() override;
    int GetDirtyRectCount() override { return m_Sprite.GetDirtyRectCount(); }
    RECT* GetDirtyRect(RECT* out, int index) override { return m_Sprite.GetDirtyRect(out, index); }
    bool IsValid() override { return !m_Locked; }

    // The frame every cell is drawn on (the grid's); the cell image becomes the bare frame.
    void SetFrame(CSurface* frame);
    void SetDigitImage(int index, CSurface* image);
    // The thumbnail of a picture name (thumbnail naming applied), with its count pair.
    void SetContent(const std::string& name, bool locked, int seen, int total);
    void SetContent(const std::string& name, bool locked);
    // Back to the bare frame.
    void Clear();
    void SetPosition(int x, int y);
    void SetAlpha(int alpha);
    POINT GetPosition() { return m_Sprite.GetPosition(); }
    int GetAlpha() { return m_Sprite.GetAlpha(); }
    // Unlocked, and the point lies on the thumbnail.
    bool HitTest(int x, int y);
    CSurface* GetImage();

    bool IsLocked() const { return m_Locked; }
    bool HasThumbnail() { return m_Thumbnail.IsCreated(); }
    // The digit picture shown at count place i (null: nothing there).
    CSurface* GetCountImage(int i) const { return i >= 0 && i < 5 ? m_Counts[static_cast<size_t>(i)] : nullptr; }

private:
    void _LoadThumbnail(const std::string& name);
    void _Redraw();

    CSurface* m_Frame = nullptr;
    CSprite m_Sprite;
    CSurface m_Thumbnail;
    std::array<CSurface*, gallery::kDigitPictures> m_Digits{};
    std::array<CSurface*, 5> m_Counts{};
    bool m_Locked = false;
    int m_Alpha = 0;
    int m_X = 0;
    int m_Y = 0;
};

// One of the grid's two page panels: six strips (the three rows, and the three rows mirrored)
// that slide the page in or out.
class CGalleryPage : public IDrawable {
public:
    enum State { kEmpty = 0, kArriving = 1, kShown = 2, kLeaving = 3 };
    // Strip sprites: rows 0 to 2 in column order, then the same rows mirrored.
    enum Strip { R0 = 0, R1, R2, M0, M1, M2, kStripCount };

    CGalleryPage() = default;
    ~CGalleryPage() override;

    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override
    {
        m_RenderList.Draw(target, left, top, right, bottom);
    }
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override;
    int GetDirtyRectCount() override { return m_RenderList.GetDirtyRectCount(); }
    RECT* GetDirtyRect(RECT* out, int index) override { return m_RenderList.GetDirtyRect(out, index); }
    bool IsValid() override { return true; }

    // Indices outside 0 to 14 are ignored.
    void SetCellImage(int index, CSurface* image);
    void StartArrive();
    void StartLeave();
    void Clear();
    bool IsShown() const { return m_State == kArriving || m_State == kShown; }
    bool IsSliding() const { return m_State == kArriving || m_State == kLeaving; }
    int GetState() const { return m_State; }
    int GetPhase() const { return m_Phase; }
    CSprite* GetStripSprite(int k) { return k >= 0 && k < kStripCount ? &m_Sprites[static_cast<size_t>(k)] : nullptr; }
    CSurface* GetStripImage(int k) { return k >= 0 && k < kStripCount ? &m_Strips[static_cast<size_t>(k)] : nullptr; }
    CSurface* GetCellImage(int index) const
    {
        return index >= 0 && index < gallery::kCellsPerPage ? m_Cells[static_cast<size_t>(index)] : nullptr;
    }

private:
    void _BuildStrips();
    void _ReleaseStrips();
    void _Park();
    void _SetPhase();
    void _Slide();
    void _Place(int strip, int x, int y) { m_Sprites[static_cast<size_t>(strip)].SetPosition(x, y); }

    CRenderList m_RenderList;
    std::array<CSurface*, gallery::kCellsPerPage> m_Cells{};
    std::array<CSurface, kStripCount> m_Strips;
    std::array<CSprite, kStripCount> m_Sprites;
    CLinearTween m_T0, m_T1, m_T2;
    int m_Steps = gallery::kPhaseFrames;
    int m_State = kEmpty;
    int m_Phase = 0;
};

class CGalleryGrid : public IDrawable {
public:
    static constexpr const char* kFrameName = "obj\\e_001_000.bmp";
    // "obj\e_002_000.bmp" to "obj\e_002_010.bmp".
    static constexpr const char* kDigitFormat = "obj\\e_002_%03d.bmp";
    static constexpr int kCellCount = 2 * gallery::kCellsPerPage;

    CGalleryGrid();
    ~CGalleryGrid() override;

    CGalleryGrid(const CGalleryGrid&) = delete;
    CGalleryGrid& operator=(const CGalleryGrid&) = delete;

    void Update() override { m_RenderList.Update(); }
    void Draw(CSurface* target, int left, int top, int right, int bottom) override
    {
        m_RenderList.Draw(target, left, top, right, bottom);
    }
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override { m_RenderList.InvalidateAll(); }
    int GetDirtyRectCount() override { return m_RenderList.GetDirtyRectCount(); }
    RECT* GetDirtyRect(RECT* out, int index) override { return m_RenderList.GetDirtyRect(out, index); }
    bool IsValid() override { return m_RenderList.IsValid(); }

    // Fill the next cell of the back panel; at most 15 before the next ShowNextPage.
    void AddCell(const std::string& name, bool locked, int seen, int total);
    void AddCell(const std::string& name, bool locked);
    // The current page leaves and the back panel, just filled, arrives.
    void ShowNextPage();
    // The current page leaves (the new page has no entries).
    void HideCurrentPage();
    bool IsSliding();

    int GetCurrentPanel() const { return m_Current; }
    int GetFillCount() const { return m_FillCount; }
    CGalleryPage* GetPage(int panel) { return panel == 0 || panel == 1 ? &m_Pages[static_cast<size_t>(panel)] : nullptr; }
    // Cell n of a panel (0 to 14).
    CGalleryCell* GetCell(int panel, int n);
    CSurface* GetFrameImage() { return &m_Frame; }

private:
    CGalleryCell* _NextCell();

    CSurface m_Frame;
    std::array<CSurface, gallery::kDigitPictures> m_Digits;
    CRenderList m_RenderList;
    std::array<CGalleryPage, 2> m_Pages;
    std::array<CGalleryCell, kCellCount> m_Cells;
    int m_FillCount = 0;
    int m_Current = 0;
};
