// The gallery's three viewers, each drawn over a thumbnail grid of its own with a grid selector for
// the pointer:
//
//   CCgView     the CG pictures: a cell per entry of pictures, locked until one of them has been
//               seen, with the count seen of the total; a click opens the entry's seen pictures
//               full screen, a click steps through them, cancel returns to the grid;
//   CPlayView   scene replay: a cell per scene, locked until it has been seen; a click replays the
//               scene through the game mode and comes back to the gallery at its end;
//   CAnimeView  the animated scenes: like the replay view with nothing locked and no header; a
//               pick also makes movie layers play as movies.
//
// The gallery screen creates a viewer for its mode and retires it once its grid has stopped
// sliding out.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/extras/gallery/gallery_grid.h"
#include "game/extras/gallery/gallery_lists.h"
#include "game/selector/selector.h"
#include "graphics/compose/render_list.h"
#include "ui/sprite.h"

class CGameMain;
class CGalleryScene;

class CGalleryView : public IDrawable {
public:
    static constexpr int kCaptionStep = 10;
    // The selector's point of a cell that cannot be picked: off the screen.
    static constexpr POINT kOffScreen{1000, 1000};
    static constexpr POINT kHeaderFramePlace{18, 544};
    static constexpr POINT kHeaderLabelPlace{37, 562};
    static constexpr POINT kCategoryCaptionPlace{24, 546};
    static constexpr int kPercentDigitX[3] = {146, 156, 166};
    static constexpr int kPercentDigitY = 563;
    static constexpr POINT kPercentSignPlace{177, 562};

    ~CGalleryView() override;

    CGalleryView(const CGalleryView&) = delete;
    CGalleryView& operator=(const CGalleryView&) = delete;

    // ---- IDrawable: the view's frame and its render list ----
    // The caption's fade, the pointer (only while the grid rests), then the render list.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override
    {
        m_RenderList.Draw(target, left, top, right, bottom);
    }
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override { m_RenderList.InvalidateAll(); }
    int GetDirtyRectCount() override { return m_RenderList.GetDirtyRectCount(); }
    RECT* GetDirtyRect(RECT* out, int index) override { return m_RenderList.GetDirtyRect(out, index); }
    bool IsValid() override { return m_RenderList.IsValid(); }

    void Show() { m_Visible = true; }
    // The page slides out, the header hides and the caption fades out.
    virtual void StartHide();
    // The category with its header and the gallery's page buttons.
    void SetCategory(int category);
    void SetPage(int page);
    void UpdatePageButtons();
    virtual void RefreshHeader();
    virtual void RefreshPage() = 0;
    // The entries of a category (0 to 4).
    virtual int GetEntryCount(int category) const = 0;
    int GetPageCount() const { return gallery::PageCount(GetEntryCount(m_Category)); }

    // ---- state, for the screen and its tests ----
    int GetCategory() const { return m_Category; }
    int GetPage() const { return m_Page; }
    bool IsVisible() const { return m_Visible; }
    CGalleryGrid* GetGrid() { return &m_Grid; }
    CGridSelector* GetSelector() { return m_Selector.get(); }
    CSprite* GetCaption() { return &m_Caption; }
    CSprite* GetCategoryCaption() { return &m_CategoryCaption; }
    // 0 to 2 the hundreds, tens and units digit, 3 the percent sign.
    CSprite* GetPercentSprite(int i) { return i >= 0 && i < 4 ? &m_Percent[static_cast<size_t>(i)] : nullptr; }
    // The percent the header shows.
    virtual int GetPercent() const = 0;
    CRenderList* GetRenderList() { return &m_RenderList; }

protected:
    CGalleryView(CGameMain* game, CGalleryScene* gallery);

    // Loads the caption (and, when label is not null, the header frame and label) and fills the
    // render list: caption, grid, the header, selector.
    void _Build(const char* caption, POINT captionPlace, const char* label);
    // The pointer, once a frame while the grid rests.
    virtual void _Input() = 0;
    // The selector's point of cell n of a page that can be picked.
    static POINT _CellPoint(int n);
    void _ShowPercent(int percent);
    bool _HasHeader() const { return m_HasHeader; }

    CGameMain* m_Game;
    CRenderList m_RenderList;
    CSprite m_Caption;
    CGalleryGrid m_Grid;
    std::unique_ptr<CGridSelector> m_Selector;
    bool m_Visible = false;
    int m_Category = 0;
    int m_Page = 0;
    CSprite m_HeaderFrame;
    CSprite m_HeaderLabel;
    CSprite m_CategoryCaption;
    std::array<CSprite, 4> m_Percent;
    CGalleryScene* m_Gallery;

private:
    bool m_HasHeader = false;
};

class CCgView : public CGalleryView {
public:
    enum State { kGrid = 0, kPicture = 1 };
    static constexpr int kOpenFrames = 20;
    static constexpr int kStepFrames = 10;

    CCgView(CGameMain* game, CGalleryScene* gallery);
    ~CCgView() override;

    void RefreshHeader() override;
    void RefreshPage() override;
    int GetEntryCount(int category) const override;
    int GetPercent() const override { return m_ShownPercent; }

    int GetState() const { return m_State; }
    const std::vector<std::string>& GetPictureList() const { return m_Pictures; }
    int GetPictureIndex() const { return m_PictureIndex; }
    CSprite* GetPictureSprite() { return &m_Picture; }
    const std::vector<CgViewEntry>& GetEntries(int category) const { return m_Lists[static_cast<size_t>(category)]; }

private:
    void _ReadScript();
    void _Input() override;
    void _OpenPicture();
    void _ClosePicture();
    void _ShowPicture(size_t index);

    std::array<std::vector<CgViewEntry>, gallery::kCategoryCount> m_Lists;
    int m_State = -1;
    std::vector<std::string> m_Pictures;
    CSprite m_Picture;
    int m_PictureIndex = 0;
    int m_ShownPercent = 0;
};

class CPlayView : public CGalleryView {
public:
    static constexpr int kReplayFrames = 20;

    CPlayView(CGameMain* game, CGalleryScene* gallery);

    void RefreshHeader() override;
    void RefreshPage() override;
    int GetEntryCount(int category) const override;
    int GetPercent() const override { return m_Percents[static_cast<size_t>(m_Category)]; }

    const std::vector<PlayViewRow>& GetRows(int category) const { return m_Lists[static_cast<size_t>(category)]; }

protected:
    // The anime view's form: no header, no locks, its own lists.
    struct AnimeForm {};
    CPlayView(CGameMain* game, CGalleryScene* gallery, AnimeForm);

    // A scene that is shown locked.
    virtual bool _IsLocked(const PlayViewRow& row) const;
    // Just before the settings name the scene.
    virtual void _BeforeTarget() {}
    void _Input() override;
    void _StartReplay(const PlayViewRow& row);

    std::array<std::vector<PlayViewRow>, gallery::kCategoryCount> m_Lists;
    std::array<int, gallery::kCategoryCount> m_Percents{};
};

class CAnimeView : public CPlayView {
public:
    CAnimeView(CGameMain* game, CGalleryScene* gallery);
    // Movie layers follow the settings again.
    ~CAnimeView() override;

    void RefreshHeader() override {}
    int GetPercent() const override { return 0; }

protected:
    bool _IsLocked(const PlayViewRow&) const override { return false; }
    void _BeforeTarget() override;
};
