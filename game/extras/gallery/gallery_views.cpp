/*
 * Common viewer code fades the caption, keeps the header and page state, and leaves input and cell
 * building to the derived viewers. SetCategory refreshes the header and page buttons, SetPage
 * rebuilds the cells, and Update runs the input while the view is visible. Grid and selector are
 * filled with cells in the same order, so a selector index plus the page offset leads back to a
 * list entry. A CG entry then opens its seen pictures over the hidden grid, while a scene entry is
 * written to the settings and the jump scene is pushed. The render list holds bare pointers to the
 * sprites, so it must be emptied before they go.
 */
#include "game/extras/gallery/gallery_views.h"

#include <cstdio>

#include "adv/adv_command_control.h"
#include "adv/scene_manager.h"
#include "game/extras/gallery/gallery_scene.h"
#include "game/extras/thumbnail_name.h"
#include "game/flow/adv_command_kind.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/mode/flow_chart_scene.h"
#include "game/mode/game_mode_scene.h"

namespace {

constexpr int kCrossFade = 1;
// Full alpha is 256, not 255; the caption fade compares against this value to know that it has
// finished.
constexpr int kOpaque = 256;

constexpr const char* kHeaderFrame = "obj\\e_004_000.bmp";
// "obj\e_005_000.bmp" to "obj\e_005_004.bmp": the names of categories 0 to 4.
constexpr const char* kCategoryCaptionFormat = "obj\\e_005_%03d.bmp";
// "obj\e_005_007.bmp" to "obj\e_005_016.bmp": the digits 0 to 9 of the percent.
constexpr int kFirstPercentDigit = 7;
constexpr const char* kPercentSign = "obj\\e_005_017.bmp";

std::string Numbered(const char* format, int n)
{
    // snprintf cuts a longer name off instead of overrunning; the picture names built here take 17
    // characters and the terminator.
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A flow file holds the replay point the gallery asks for; without one the game mode would find
// nowhere to start and end the story instead of coming back.
bool HasReplayPoint(int category, int item)
{
    // The files are read anew on each call and the search stops at the first match. A file that
    // fails to load is skipped, so a point in a later file is still found.
    for (const char* file : CFlowChartScene::ReplayFiles) {
        CAdvCommandControl scan;
        if (!scan.Load(file)) continue;
        for (int i = 0; i < scan.GetCount(); ++i) {
            const CAdvCommand* command = scan.GetCommandAt(i);
            if (command->m_Kind == ADV_CMD_REPLAY_POINT && command->GetInt(0) == category && command->GetInt(1) == item)
                return true;
        }
    }
    return false;
}

}  // namespace

// ---- the common viewer ----

CGalleryView::CGalleryView(CGameMain* game, CGalleryScene* gallery)
    : m_Game(game), m_Selector(std::make_unique<CGridSelector>()), m_Gallery(gallery)
{
    m_Selector->CreateImages();
}

CGalleryView::~CGalleryView()
{
    // The list points at sprites and at the selector, all owned by this object, so it lets go of
    // them before any is released or destroyed.
    m_RenderList.RemoveAll();
    if (m_Selector != nullptr) m_Selector->ReleaseImages();
    m_Selector.reset();
}

// The order of the AddOnTop calls is the drawing order, with the selector last so that it lies
// above the grid and header. The category caption and percent sprites are added without a picture;
// RefreshHeader loads them later. The caption starts at alpha 0 so that Update can fade it in once
// Show has been called.
void CGalleryView::_Build(const char* caption, POINT captionPlace, const char* label)
{
    m_Caption.LoadImage(caption, 0, false);
    m_Caption.SetPosition(captionPlace.x, captionPlace.y);
    m_Caption.SetAlpha(0);
    m_RenderList.AddOnTop(&m_Caption);
    m_RenderList.AddOnTop(&m_Grid);
    m_HasHeader = label != nullptr;
    if (m_HasHeader) {
        m_HeaderFrame.LoadImage(kHeaderFrame, 0, false);
        m_HeaderFrame.SetPosition(kHeaderFramePlace.x, kHeaderFramePlace.y);
        m_HeaderFrame.SetAlpha(kOpaque);
        m_HeaderLabel.LoadImage(label, 0, false);
        m_HeaderLabel.SetPosition(kHeaderLabelPlace.x, kHeaderLabelPlace.y);
        m_HeaderLabel.SetAlpha(kOpaque);
        m_RenderList.AddOnTop(&m_HeaderFrame);
        m_RenderList.AddOnTop(&m_HeaderLabel);
        m_RenderList.AddOnTop(&m_CategoryCaption);
        for (CSprite& sprite : m_Percent) m_RenderList.AddOnTop(&sprite);
    }
    m_RenderList.AddOnTop(m_Selector.get());
}

void CGalleryView::Update()
{
    const int alpha = m_Caption.GetAlpha();
    if (m_Visible && alpha < kOpaque) {
        // A step of 10 does not divide 256: the alpha climbs 0, 10, up to 250, and the next value,
        // 260, is set to 256, which ends the fade after 26 updates. Fading out passes 256, 246,
        // down to 6, then stops at 0.
        const int next = alpha + kCaptionStep;
        m_Caption.SetAlpha(next >= 255 ? kOpaque : next);
    } else if (!m_Visible && alpha > 0) {
        m_Caption.SetAlpha(alpha - kCaptionStep > 0 ? alpha - kCaptionStep : 0);
    }
    // A view being retired slides its page out and takes no pointer.
    if (m_Visible) _Input();
    // This also runs for a view being retired, because its grid needs further updates to finish
    // sliding out.
    m_RenderList.Update();
}

void CGalleryView::StartHide()
{
    // Clearing the flag turns the caption fade round and stops the input in Update. The header has
    // no fade, so its sprites are hidden at once.
    m_Visible = false;
    m_Grid.HideCurrentPage();
    if (m_HasHeader) {
        m_RenderList.SetHidden(&m_HeaderFrame, true);
        m_RenderList.SetHidden(&m_HeaderLabel, true);
        m_RenderList.SetHidden(&m_CategoryCaption, true);
        for (CSprite& sprite : m_Percent) m_RenderList.SetHidden(&sprite, true);
    }
}

// An index out of range falls back to category 0. The cells are not rebuilt and the page number is
// kept, so a SetPage call has to follow before the grid shows the new category.
void CGalleryView::SetCategory(int category)
{
    m_Category = category < 0 || category >= gallery::kCategoryCount ? 0 : category;
    RefreshHeader();
    UpdatePageButtons();
}

void CGalleryView::SetPage(int page)
{
    // There is no upper limit here: a page past the last entry yields no cells, and RefreshPage
    // then slides the current page out.
    m_Page = page < 0 ? 0 : page;
    RefreshPage();
}

void CGalleryView::UpdatePageButtons()
{
    if (m_Gallery != nullptr) m_Gallery->EnablePageButtons(GetPageCount());
}

void CGalleryView::RefreshHeader()
{
    if (!m_HasHeader) return;
    m_CategoryCaption.LoadImage(Numbered(kCategoryCaptionFormat, m_Category).c_str(), 0, false);
    m_CategoryCaption.SetPosition(kCategoryCaptionPlace.x, kCategoryCaptionPlace.y);
    m_CategoryCaption.SetAlpha(kOpaque);
    _ShowPercent(GetPercent());
}

// Leading zeros are left out while the units digit stays, so 0 still shows a figure. For 42 the
// hundreds sprite stays empty, the tens load picture 7 + 4 = 11 and the units picture 7 + 2 = 9.
void CGalleryView::_ShowPercent(int percent)
{
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const bool shown[3] = {percent >= 100, percent >= 10, true};
    const int digits[3] = {percent / 100 % 10, percent / 10 % 10, percent % 10};
    for (size_t i = 0; i < 3; ++i) {
        CSprite& sprite = m_Percent[i];
        // Released even when nothing is loaded afterwards, so that a digit of a longer number does
        // not remain when the percent drops, as from 100 to 42.
        sprite.Release();
        if (!shown[i]) continue;
        sprite.LoadImage(Numbered("obj\\e_005_%03d.bmp", kFirstPercentDigit + digits[i]).c_str(), 0, false);
        sprite.SetPosition(kPercentDigitX[i], kPercentDigitY);
        sprite.SetAlpha(kOpaque);
    }
    CSprite& sign = m_Percent[3];
    if (!sign.IsValid()) sign.LoadImage(kPercentSign, 0, false);
    sign.SetPosition(kPercentSignPlace.x, kPercentSignPlace.y);
    sign.SetAlpha(kOpaque);
}

POINT CGalleryView::_CellPoint(int n)
{
    // Cells run left to right, then down: the remainder by kColumns is the column and the quotient
    // the row. With n equal to kColumns the point is the first column of the second row.
    return POINT{(n % gallery::kColumns) * gallery::kCellWidth + gallery::kThumbnailX,
                 (n / gallery::kColumns) * gallery::kCellHeight + gallery::kRowY[0] + gallery::kThumbnailY};
}

// ---- CG view ----

CCgView::CCgView(CGameMain* game, CGalleryScene* gallery) : CGalleryView(game, gallery)
{
    _ReadScript();
    _Build("obj\\e_000_000.bmp", POINT{278, 23}, "obj\\e_005_005.bmp");
    _ClosePicture();
}

CCgView::~CCgView()
{
    // m_Picture belongs to this class and is destroyed before the base destructor runs, so the
    // list has to be emptied here already.
    m_RenderList.RemoveAll();
    for (auto& list : m_Lists) list.clear();
    m_Picture.Release();
}

void CCgView::_ReadScript()
{
    for (int k = 0; k < gallery::kCategoryCount; ++k) m_Lists[static_cast<size_t>(k)] = gallery::ReadCgList(gallery::CgListFile(k));
}

int CCgView::GetEntryCount(int category) const
{
    if (category < 0 || category >= gallery::kCategoryCount) return 0;
    return static_cast<int>(m_Lists[static_cast<size_t>(category)].size());
}

// Counts single pictures, not entries, so an entry with one of four seen adds 1 to seen and 4 to
// total. The result must be stored before the base call, which reads it through GetPercent.
void CCgView::RefreshHeader()
{
    CSaveStore* settings = m_Game->GetSettingsStore();
    int total = 0, seen = 0;
    for (const CgViewEntry& entry : m_Lists[static_cast<size_t>(m_Category)]) {
        for (const CgViewRow& row : entry.rows) {
            ++total;
            if (gallery::IsCgSeen(settings, row.id)) ++seen;
        }
    }
    // The division rounds down: 2 of 3 gives 66, and 100 appears only when all are seen. An empty
    // category gives 0 instead of dividing by zero.
    m_ShownPercent = total > 0 ? seen * 100 / total : 0;
    CGalleryView::RefreshHeader();
}

void CCgView::RefreshPage()
{
    const int first = m_Page * gallery::kCellsPerPage;
    m_Selector->ClearCells();
    CSaveStore* settings = m_Game->GetSettingsStore();
    const std::vector<CgViewEntry>& entries = m_Lists[static_cast<size_t>(m_Category)];
    int n = 0;
    bool any = false;
    for (int i = first; i < first + gallery::kCellsPerPage && i < static_cast<int>(entries.size()); ++i) {
        const CgViewEntry& entry = entries[static_cast<size_t>(i)];
        any = true;
        if (entry.rows.empty()) continue;
        int seen = 0;
        const CgViewRow* shown = nullptr;
        for (const CgViewRow& row : entry.rows) {
            if (!gallery::IsCgSeen(settings, row.id)) continue;
            // The thumbnail is the first seen picture, so an unlocked cell does not reveal an
            // unseen one. With the second and third of three seen, the cell shows the second and
            // the count 2 of 3.
            if (shown == nullptr) shown = &row;
            ++seen;
        }
        if (shown == nullptr) shown = &entry.rows.front();
        const std::string name = CThumbnailName(shown->name);
        if (seen == 0) {
            m_Grid.AddCell(name, true);
            // A locked cell still gets a selector cell, out of the pointer's reach, so that the
            // selector's indices stay in step with the grid's.
            m_Selector->AddCell(kOffScreen.x, kOffScreen.y);
        } else {
            m_Grid.AddCell(name, false, seen, static_cast<int>(entry.rows.size()));
            const POINT at = _CellPoint(n);
            m_Selector->AddCell(at.x, at.y);
        }
        ++n;
    }
    if (any)
        m_Grid.ShowNextPage();
    else
        m_Grid.HideCurrentPage();
}

void CCgView::_Input()
{
    if (m_State == kGrid) {
        if (m_Grid.IsSliding()) return;
        int x = 0, y = 0;
        m_Game->GetMouse()->GetCursorPos(x, y);
        m_Selector->Update(x, y, m_Game->IsDecidePressed());
        if (m_Selector->IsSelected()) {
            // Set before the call, because _OpenPicture may find nothing to show and return to
            // kGrid through _ClosePicture; setting it afterwards would undo that.
            m_State = kPicture;
            _OpenPicture();
        }
        return;
    }
    // Cancel is tested first and wins when both are pressed in one frame. The press that opened
    // the picture does not get here, since the grid branch returns.
    if (m_Game->IsCancelPressed()) {
        UpdatePageButtons();
        _ClosePicture();
        m_Game->GetScreenTransition()->Start(kCrossFade, kOpenFrames);
    } else if (m_Game->IsDecidePressed() && !m_Pictures.empty()) {
        // Steps round in a circle: with three pictures, index 2 is followed by 0. An entry with a
        // single picture shows it again.
        m_PictureIndex = (m_PictureIndex + 1) % static_cast<int>(m_Pictures.size());
        _ShowPicture(static_cast<size_t>(m_PictureIndex));
        m_Game->GetScreenTransition()->Start(kCrossFade, kStepFrames);
    }
}

void CCgView::_ShowPicture(size_t index)
{
    // A picture that cannot be read leaves the sprite empty, so the previous one does not stay up
    // under the new index.
    if (!m_Picture.LoadImage(m_Pictures[index].c_str(), 0, false)) m_Picture.Release();
    m_Picture.SetPosition(0, 0);
    m_Picture.SetAlpha(kOpaque);
}

void CCgView::_OpenPicture()
{
    if (m_Gallery != nullptr) {
        m_Gallery->GetInputGroup()->DisableAll();
        m_Gallery->SetPictureOpen(true);
    }
    // The grid and the rest are hidden before the picture joins the list, so the picture itself is
    // not among what is hidden.
    m_RenderList.SetHiddenAll(true);
    m_RenderList.AddOnTop(&m_Picture);
    m_Pictures.clear();
    // Must be read before ResetSelection below gives up the pick.
    const int index = m_Page * gallery::kCellsPerPage + m_Selector->GetSelectedIndex();
    const std::vector<CgViewEntry>& entries = m_Lists[static_cast<size_t>(m_Category)];
    if (index >= 0 && index < static_cast<int>(entries.size())) {
        CSaveStore* settings = m_Game->GetSettingsStore();
        for (const CgViewRow& row : entries[static_cast<size_t>(index)].rows)
            if (gallery::IsCgSeen(settings, row.id)) m_Pictures.push_back(row.name);
    }
    m_Selector->ResetSelection(0, 0);
    if (m_Pictures.empty()) {
        _ClosePicture();
        return;
    }
    m_PictureIndex = 0;
    _ShowPicture(0);
    m_Game->GetScreenTransition()->Start(kCrossFade, kOpenFrames);
}

// Also used by the constructor, where it sets the first state and the buttons; the lists must be
// read by then, because the page count comes from them. EnableAll goes first, and the page buttons
// are then set by the page count on top of it.
void CCgView::_ClosePicture()
{
    m_RenderList.Remove(&m_Picture);
    m_RenderList.SetHiddenAll(false);
    m_State = kGrid;
    if (m_Gallery != nullptr) {
        m_Gallery->GetInputGroup()->EnableAll();
        m_Gallery->SetPictureOpen(false);
        m_Gallery->EnablePageButtons(GetPageCount());
        m_Gallery->UpdateButtonStates();
    }
}

// ---- replay view ----

CPlayView::CPlayView(CGameMain* game, CGalleryScene* gallery) : CGalleryView(game, gallery)
{
    CSaveStore* settings = m_Game->GetSettingsStore();
    for (int k = 0; k < gallery::kCategoryCount; ++k) {
        // Rows and percent are read together, once per viewer, so the percent stays as it was at
        // creation. The locks are looked up again whenever a page is built.
        gallery::PlayList list = gallery::ReadPlayList(gallery::PlayListFile(k), settings);
        m_Lists[static_cast<size_t>(k)] = std::move(list.rows);
        m_Percents[static_cast<size_t>(k)] = list.percent;
    }
    _Build("obj\\e_000_001.bmp", POINT{278, 23}, "obj\\e_005_006.bmp");
    if (m_Gallery != nullptr) {
        m_Gallery->GetInputGroup()->EnableAll();
        m_Gallery->SetPictureOpen(false);
    }
}

// The AnimeForm tag only selects this constructor. The null label leaves the header out, and
// m_Percents keeps its zeros.
CPlayView::CPlayView(CGameMain* game, CGalleryScene* gallery, AnimeForm) : CGalleryView(game, gallery)
{
    for (int k = 0; k < gallery::kCategoryCount; ++k)
        m_Lists[static_cast<size_t>(k)] = gallery::ReadAnimeList(gallery::AnimeListFile(k));
    _Build("obj\\e_007_000.bmp", POINT{184, 22}, nullptr);
    if (m_Gallery != nullptr) {
        m_Gallery->GetInputGroup()->EnableAll();
        m_Gallery->SetPictureOpen(false);
    }
}

int CPlayView::GetEntryCount(int category) const
{
    if (category < 0 || category >= gallery::kCategoryCount) return 0;
    return static_cast<int>(m_Lists[static_cast<size_t>(category)].size());
}

void CPlayView::RefreshHeader() { CGalleryView::RefreshHeader(); }

bool CPlayView::_IsLocked(const PlayViewRow& row) const { return !gallery::IsReplaySeen(m_Game->GetSettingsStore(), row.id); }

void CPlayView::RefreshPage()
{
    const int first = m_Page * gallery::kCellsPerPage;
    m_Selector->ClearCells();
    const std::vector<PlayViewRow>& rows = m_Lists[static_cast<size_t>(m_Category)];
    int n = 0;
    for (int i = first; i < first + gallery::kCellsPerPage && i < static_cast<int>(rows.size()); ++i) {
        const PlayViewRow& row = rows[static_cast<size_t>(i)];
        const bool locked = _IsLocked(row);
        m_Grid.AddCell(CThumbnailName(row.name), locked);
        const POINT at = locked ? kOffScreen : _CellPoint(n);
        m_Selector->AddCell(at.x, at.y);
        // Locked rows count too, so a row keeps its place on the page, and _Input can turn the
        // selected index back into a row by adding the page's first index.
        ++n;
    }
    if (n > 0)
        m_Grid.ShowNextPage();
    else
        m_Grid.HideCurrentPage();
}

void CPlayView::_Input()
{
    if (m_Grid.IsSliding()) return;
    int x = 0, y = 0;
    m_Game->GetMouse()->GetCursorPos(x, y);
    m_Selector->Update(x, y, m_Game->IsDecidePressed());
    if (!m_Selector->IsSelected()) return;
    const int index = m_Page * gallery::kCellsPerPage + m_Selector->GetSelectedIndex();
    const std::vector<PlayViewRow>& rows = m_Lists[static_cast<size_t>(m_Category)];
    // The bounds tests come first, so the row is not read with a bad index. The lookup uses the
    // row's target, not its position in the list.
    if (index < 0 || index >= static_cast<int>(rows.size()) || !HasReplayPoint(m_Category, rows[static_cast<size_t>(index)].target)) {
        // Nothing to replay: the pick is taken back and the gallery stays.
        m_Selector->Deselect();
        return;
    }
    _StartReplay(rows[static_cast<size_t>(index)]);
}

void CPlayView::_StartReplay(const PlayViewRow& row)
{
    CSceneManager* manager = m_Game->GetSceneManager();
    CScreenTransition* transition = m_Game->GetScreenTransition();
    // The picture as it stands now is what the fade into the replay starts from.
    manager->Draw();
    transition->Draw();
    m_Game->Present();
    // The store is cleared before the replay flag is set, since clearing afterwards would wipe the
    // flag.
    m_Game->GetLiveStore()->Clear();
    m_Game->GetLiveStore()->GetInt(story_cells::kReplayMode) = 1;
    manager->RequestPushKeep(GAMESCENE_JUMP_PUSH_KEEP);
    transition->Start(kCrossFade, kReplayFrames);
    // The hook runs before the target is written; the anime view uses it to switch on movie
    // playback. The category and target stored next are the same pair that HasReplayPoint searched
    // for.
    _BeforeTarget();
    m_Game->GetSetting(story_cells::kReplayTargetCategory) = m_Category;
    m_Game->GetSetting(story_cells::kReplayTargetItem) = 0;
    m_Game->GetSetting(story_cells::kReplayTargetItem) = row.target;
    // The gallery stays on the stack during the replay, so the pick is dropped now and is not
    // still standing when the screen resumes.
    m_Selector->Deselect();
}

// ---- anime view ----

CAnimeView::CAnimeView(CGameMain* game, CGalleryScene* gallery) : CPlayView(game, gallery, AnimeForm{}) {}

CAnimeView::~CAnimeView()
{
    // The flag is set at a pick and stays on while this viewer waits under the replay; it is
    // cleared when the viewer is deleted.
    if (m_Game != nullptr) m_Game->SetAnimeReplay(false);
}

void CAnimeView::_BeforeTarget() { m_Game->SetAnimeReplay(true); }
