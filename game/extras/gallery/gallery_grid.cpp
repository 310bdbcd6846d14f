/*
 * Shows the gallery as pages of framed thumbnails that slide in and out row by row. Each cell
 * paints frame, thumbnail and counts into a picture of its own; a page copies those pictures into
 * row strips and moves the strips. The grid keeps two pages and two sets of cells: AddCell fills
 * the set that is not current, then ShowNextPage sends the current page out and brings the filled
 * one in. Filling has to be finished before ShowNextPage, because the strips are copies made when
 * the arrival starts.
 */
#include "game/extras/gallery/gallery_grid.h"

#include <algorithm>
#include <cstdio>

#include "game/extras/thumbnail_name.h"

namespace {

constexpr int kMosaicMode = 11;
constexpr int kMosaicBlock = 8;
constexpr int kOpaque = 256;

// Keeps a count within what the digit pictures can show; a negative one becomes 0.
int ShownCount(int count) { return std::clamp(count, 0, gallery::kMaxShownCount); }

}  // namespace

// ---- cell ----

void CGalleryCell::SetFrame(CSurface* frame)
{
    // The frame is borrowed and has to outlive the cell's use of it, since Clear, InvalidateAll
    // and _Redraw paint from it again.
    m_Frame = frame;
    if (frame != nullptr && frame->IsCreated()) {
        const SIZE size = frame->GetSize();
        if (m_Sprite.CreateImage(size.cx, size.cy, 0, false)) {
            // With the key off on both surfaces the frame is copied whole, including pixels that
            // happen to have the key colour.
            frame->SetColorKeyEnabled(false);
            ISurface* image = m_Sprite.GetImage();
            image->SetColorKeyEnabled(false);
            static_cast<CSurface*>(image)->Blt(frame, 0, 0, kOpaque);
        }
    }
    // Position and alpha are kept in the cell and set again here, so they hold for the new picture
    // as well.
    m_Sprite.SetPosition(m_X, m_Y);
    m_Sprite.SetAlpha(m_Alpha);
}

void CGalleryCell::SetDigitImage(int index, CSurface* image)
{
    if (index >= 0 && index < gallery::kDigitPictures) m_Digits[static_cast<size_t>(index)] = image;
}

void CGalleryCell::_LoadThumbnail(const std::string& name)
{
    // An empty file name or a failed load drops the previous thumbnail, so the cell shows a bare
    // frame and cannot be hit instead of offering the old picture.
    const std::string file = CThumbnailName(name);
    if (file.empty() || !m_Thumbnail.Load(file.c_str(), 0, false)) m_Thumbnail.Release();
}

void CGalleryCell::SetContent(const std::string& name, bool locked, int seen, int total)
{
    m_Locked = locked;
    _LoadThumbnail(name);
    // Two digits a count: a count of 100 or more would index past the digit pictures.
    seen = ShownCount(seen);
    total = ShownCount(total);
    // Seen 7 of 12 becomes 0, 7, separator, 1, 2: both counts are padded to two digits, so the
    // five places stay fixed.
    const int digits[5] = {seen / 10, seen % 10, gallery::kSeparatorDigit, total / 10, total % 10};
    for (size_t i = 0; i < 5; ++i) m_Counts[i] = m_Digits[static_cast<size_t>(digits[i])];
    _Redraw();
}

// Leaves the count digits as they are; a cell that showed counts before needs a Clear first, which
// _NextCell does for a whole set at the start of a page.
void CGalleryCell::SetContent(const std::string& name, bool locked)
{
    m_Locked = locked;
    _LoadThumbnail(name);
    _Redraw();
}

void CGalleryCell::Clear()
{
    m_Thumbnail.Release();
    m_Counts.fill(nullptr);
    m_Locked = false;
    // Paints the bare frame over the old content; the cell keeps its picture, so a page can still
    // copy it as an empty place.
    SetFrame(m_Frame);
}

void CGalleryCell::SetPosition(int x, int y)
{
    m_X = x;
    m_Y = y;
    m_Sprite.SetPosition(x, y);
}

void CGalleryCell::SetAlpha(int alpha)
{
    m_Alpha = alpha;
    m_Sprite.SetAlpha(alpha);
}

// Tests the thumbnail's box rather than the whole cell, with the right and bottom edges outside.
// Locked and empty cells are not hit. Alpha plays no part, which matters because the grid keeps
// its cells at alpha 0.
bool CGalleryCell::HitTest(int x, int y)
{
    if (m_Locked || !m_Thumbnail.IsCreated()) return false;
    const POINT at = m_Sprite.GetPosition();
    const SIZE size = m_Thumbnail.GetSize();
    const int left = at.x + gallery::kThumbnailX, top = at.y + gallery::kThumbnailY;
    return x >= left && x < left + size.cx && y >= top && y < top + size.cy;
}

CSurface* CGalleryCell::GetImage() { return static_cast<CSurface*>(m_Sprite.GetImage()); }

void CGalleryCell::InvalidateAll()
{
    m_Sprite.InvalidateAll();
    // Makes the picture again from the frame before _Redraw puts the thumbnail and counts back on
    // it.
    SetFrame(m_Frame);
    _Redraw();
}

void CGalleryCell::_Redraw()
{
    CSurface* image = GetImage();
    if (image == nullptr || !image->IsCreated()) return;
    // Start from the bare frame, so that a cell filled again shows nothing of its last content.
    if (m_Frame != nullptr && m_Frame->IsCreated()) image->Blt(m_Frame, 0, 0, kOpaque);
    if (m_Thumbnail.IsCreated()) {
        if (m_Locked)
            image->EffectBltAt(kMosaicMode, &m_Thumbnail, gallery::kThumbnailX, gallery::kThumbnailY, kOpaque, kMosaicBlock);
        else
            image->Blt(&m_Thumbnail, gallery::kThumbnailX, gallery::kThumbnailY, kOpaque);
    }
    // A locked cell shows its thumbnail as a mosaic and no counts.
    if (m_Locked) return;
    for (size_t i = 0; i < m_Counts.size(); ++i) {
        CSurface* digit = m_Counts[i];
        if (digit != nullptr && digit->IsCreated()) image->Blt(digit, kCountPlaces[i].x, kCountPlaces[i].y, kOpaque);
    }
}

// ---- page ----

CGalleryPage::~CGalleryPage() { _ReleaseStrips(); }

void CGalleryPage::SetCellImage(int index, CSurface* image)
{
    if (index >= 0 && index < gallery::kCellsPerPage) m_Cells[static_cast<size_t>(index)] = image;
}

void CGalleryPage::_BuildStrips()
{
    // The first cell sets the size for all strips; without its picture no strips are built and the
    // slide runs with nothing to show.
    CSurface* first = m_Cells[0];
    if (first == nullptr || !first->IsCreated()) return;
    const SIZE size = first->GetSize();
    const int w = size.cx, h = size.cy;
    for (CSurface& strip : m_Strips) strip.Create(gallery::kColumns * w, h, 0, false);
    for (int r = 0; r < gallery::kRows; ++r) {
        for (int c = 0; c < gallery::kColumns; ++c) {
            CSurface* cell = m_Cells[static_cast<size_t>(r * gallery::kColumns + c)];
            if (cell == nullptr || !cell->IsCreated()) continue;
            m_Strips[static_cast<size_t>(r)].Blt(cell, c * w, 0, kOpaque);
            // The second set of strips holds the same rows with their columns in reverse order;
            // the pictures themselves are not flipped. A row that leaves to the right shows its
            // last column first, so when it comes back in from the right on the next line up, that
            // column has to lead on the left.
            m_Strips[static_cast<size_t>(r + 3)].Blt(cell, (gallery::kColumns - 1 - c) * w, 0, kOpaque);
        }
    }
    for (size_t k = 0; k < m_Sprites.size(); ++k) {
        CSprite& sprite = m_Sprites[k];
        sprite.SetImage(&m_Strips[k]);
        sprite.SetAlpha(0);
        m_RenderList.AddOnTop(&sprite);
    }
}

void CGalleryPage::_ReleaseStrips()
{
    // The sprites point at the strips, so they let go of them before the strips are released.
    for (CSprite& sprite : m_Sprites) sprite.Release();
    for (CSurface& strip : m_Strips) strip.Release();
    m_RenderList.RemoveAll();
}

// Strips wait here until a phase places them. M0 takes no part in leaving and M2 none in arriving,
// so those stay parked for the whole slide.
void CGalleryPage::_Park()
{
    for (CSprite& sprite : m_Sprites) {
        sprite.SetPosition(0, gallery::kParkedY);
        sprite.SetAlpha(kOpaque);
    }
}

void CGalleryPage::StartArrive()
{
    // Copies the cells as they are now; a cell changed later does not show on the page until the
    // strips are built again.
    _BuildStrips();
    m_State = kArriving;
    m_Phase = 0;
    _Park();
    // Takes the first step at once, so the strips do not spend a frame at the parking place.
    Update();
}

// Moves the strips built on arrival. A page without any, such as the empty one before the first
// page, still runs through the phases and ends empty.
void CGalleryPage::StartLeave()
{
    m_State = kLeaving;
    m_Phase = 0;
    _Park();
    Update();
}

void CGalleryPage::Clear()
{
    _ReleaseStrips();
    m_Cells.fill(nullptr);
    m_State = kEmpty;
    m_Phase = 0;
}

void CGalleryPage::InvalidateAll()
{
    m_RenderList.InvalidateAll();
    if (m_State == kEmpty) return;
    _BuildStrips();
    // _BuildStrips leaves the sprites at alpha 0, so a page at rest has to put its three rows back
    // in place and make them opaque.
    if (m_State == kShown) {
        for (int r = 0; r < gallery::kRows; ++r) {
            _Place(R0 + r, 0, gallery::kRowY[r]);
            m_Sprites[static_cast<size_t>(R0 + r)].SetAlpha(kOpaque);
            m_Sprites[static_cast<size_t>(M0 + r)].SetAlpha(0);
        }
    }
}

void CGalleryPage::Update()
{
    _Slide();
    m_RenderList.Update();
}

// The tweens of the current phase (1 to 3) of the slide.
void CGalleryPage::_SetPhase()
{
    // Each tween drives one line of the screen. The lines move in alternate directions, the top
    // and bottom ones to the left and the middle one to the right, so the rows wind upwards like
    // one long band.
    const int d = gallery::kSlideDistance;
    if (m_State == kLeaving) {
        switch (m_Phase) {
        case 1:
            m_T0.Set(0, -d, m_Steps);
            m_T1.Set(0, d, m_Steps);
            m_T2.Set(0, -d, m_Steps);
            break;
        case 2:
            m_T0.Set(0, -d, m_Steps);
            m_T1.Set(0, d, m_Steps);
            break;
        case 3: m_T0.Set(0, -d, m_Steps); break;
        default: break;
        }
    } else {
        switch (m_Phase) {
        case 1: m_T2.Set(d, 0, m_Steps); break;
        case 2:
            m_T1.Set(-d, 0, m_Steps);
            m_T2.Set(0, -d, m_Steps);
            break;
        case 3:
            m_T0.Set(d, 0, m_Steps);
            m_T1.Set(0, d, m_Steps);
            m_T2.Set(0, -d, m_Steps);
            break;
        default: break;
        }
    }
}

void CGalleryPage::_Slide()
{
    if (m_State != kArriving && m_State != kLeaving) return;
    // Phase 0 means a slide that has just been started; its tweens are set here, on the first
    // step.
    if (m_Phase == 0) {
        m_Phase = 1;
        _SetPhase();
    }
    const int d = gallery::kSlideDistance;
    const int y0 = gallery::kRowY[0], y1 = gallery::kRowY[1], y2 = gallery::kRowY[2];
    // The tweens of the phase: leaving uses T0..T(3 - phase), arriving T(phase == 1 ? 2 : ...).
    bool t0 = false, t1 = false, t2 = false;
    if (m_State == kLeaving) {
        t0 = true;
        t1 = m_Phase <= 2;
        t2 = m_Phase == 1;
    } else {
        t0 = m_Phase == 3;
        t1 = m_Phase >= 2;
        t2 = true;
    }
    // Tweens outside the current phase are neither stepped nor waited for, as they still hold
    // values from an earlier phase or slide.
    if (t0) m_T0.Next();
    if (t1) m_T1.Next();
    if (t2) m_T2.Next();
    const int v0 = m_T0.GetValue(), v1 = m_T1.GetValue(), v2 = m_T2.GetValue();
    if (m_State == kLeaving) {
        switch (m_Phase) {
        // R0 runs out to the left while M1, placed d behind it, follows from d to 0 on the same
        // line. R1 goes out to the right with M2 coming in behind it from -d. R2 leaves the bottom
        // line empty.
        case 1:
            _Place(R0, v0, y0);
            _Place(M1, v0 + d, y0);
            _Place(R1, v1, y1);
            _Place(M2, v1 - d, y1);
            _Place(R2, v2, y2);
            break;
        // The rest moves up one more line: R2 enters the top behind M1, now in its normal column
        // order, and phase 3 takes it out to the left.
        case 2:
            _Place(M1, v0, y0);
            _Place(R2, v0 + d, y0);
            _Place(M2, v1, y1);
            break;
        default: _Place(R2, v0, y0); break;
        }
    } else {
        switch (m_Phase) {
        // The first row comes in at the bottom, crosses the middle line mirrored as M0 in phase 2,
        // and reaches the top as R0 in phase 3 with the other rows behind it.
        case 1: _Place(R0, v2, y2); break;
        case 2:
            _Place(M0, v1, y1);
            _Place(R0, v2, y2);
            _Place(M1, v2 + d, y2);
            break;
        default:
            // R0 is used for the top line now; its way out of the bottom ended at -d in phase 2.
            _Place(R0, v0, y0);
            _Place(M0, v1, y1);
            _Place(R1, v1 - d, y1);
            _Place(M1, v2, y2);
            _Place(R2, v2 + d, y2);
            break;
        }
    }
    const bool done = (!t0 || m_T0.IsEnd()) && (!t1 || m_T1.IsEnd()) && (!t2 || m_T2.IsEnd());
    if (!done) return;
    // The last positions of a phase stay for this frame, and the new tweens take their first step
    // on the next update.
    if (m_Phase < 3) {
        ++m_Phase;
        _SetPhase();
        return;
    }
    if (m_State == kLeaving) {
        for (CSprite& sprite : m_Sprites) sprite.SetAlpha(0);
        _ReleaseStrips();
        m_State = kEmpty;
    } else {
        // Ends on exact positions with the normal strips alone; the mirrored ones would show the
        // columns in the wrong order.
        for (int r = 0; r < gallery::kRows; ++r) {
            _Place(R0 + r, 0, gallery::kRowY[r]);
            m_Sprites[static_cast<size_t>(M0 + r)].SetAlpha(0);
        }
        m_State = kShown;
    }
    m_Phase = 0;
}

// ---- grid ----

CGalleryGrid::CGalleryGrid()
{
    m_Frame.Load(kFrameName, 0, false);
    for (int i = 0; i < gallery::kDigitPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, kDigitFormat, i);
        m_Digits[static_cast<size_t>(i)].Load(name, 0, false);
    }
    for (CGalleryCell& cell : m_Cells) {
        cell.SetFrame(&m_Frame);
        for (int i = 0; i < gallery::kDigitPictures; ++i) cell.SetDigitImage(i, &m_Digits[static_cast<size_t>(i)]);
        // The cells lie under both pages. They serve as the source of the pictures and for hit
        // tests, while the strips are what is seen.
        m_RenderList.AddOnTop(&cell);
    }
    m_RenderList.AddOnTop(&m_Pages[0]);
    m_RenderList.AddOnTop(&m_Pages[1]);
    for (CGalleryPage& page : m_Pages) page.Clear();
    for (CGalleryCell& cell : m_Cells) cell.Clear();
}

CGalleryGrid::~CGalleryGrid()
{
    // Drops the list's pointers to cells and pages before those members are destroyed.
    m_RenderList.RemoveAll();
    for (CGalleryPage& page : m_Pages) page.Clear();
}

CGalleryCell* CGalleryGrid::GetCell(int panel, int n)
{
    if ((panel != 0 && panel != 1) || n < 0 || n >= gallery::kCellsPerPage) return nullptr;
    // Both sets share one array, with the cells of panel 1 following those of panel 0.
    return &m_Cells[static_cast<size_t>(panel * gallery::kCellsPerPage + n)];
}

CGalleryCell* CGalleryGrid::_NextCell()
{
    const int back = 1 - m_Current;
    CGalleryPage& page = m_Pages[static_cast<size_t>(back)];
    // The first cell of a new page empties the whole back set. The pictures are fetched after the
    // cells are cleared, since clearing may make them anew, and after page.Clear, which forgets
    // the pointers. All cells are handed over, so a page that is not full shows bare frames in the
    // rest.
    if (m_FillCount == 0) {
        for (int n = 0; n < gallery::kCellsPerPage; ++n) GetCell(back, n)->Clear();
        page.Clear();
        for (int n = 0; n < gallery::kCellsPerPage; ++n) page.SetCellImage(n, GetCell(back, n)->GetImage());
    }
    // The viewers never add more than a page; a sixteenth cell would have no place.
    if (m_FillCount >= gallery::kCellsPerPage) return nullptr;
    return GetCell(back, m_FillCount);
}

void CGalleryGrid::AddCell(const std::string& name, bool locked, int seen, int total)
{
    CGalleryCell* cell = _NextCell();
    if (cell == nullptr) return;
    cell->SetContent(name, locked, seen, total);
    const int n = m_FillCount++;
    // Cells fill row by row: n = kColumns + 1 gives column 1 of row 1. This is the resting place
    // of the cell in the strips, so hit tests match what is seen.
    cell->SetPosition((n % gallery::kColumns) * gallery::kCellWidth, gallery::kRowY[0] + (n / gallery::kColumns) * gallery::kCellHeight);
    cell->SetAlpha(0);
}

void CGalleryGrid::AddCell(const std::string& name, bool locked)
{
    CGalleryCell* cell = _NextCell();
    if (cell == nullptr) return;
    cell->SetContent(name, locked);
    const int n = m_FillCount++;
    cell->SetPosition((n % gallery::kColumns) * gallery::kCellWidth, gallery::kRowY[0] + (n / gallery::kColumns) * gallery::kCellHeight);
    cell->SetAlpha(0);
}

void CGalleryGrid::ShowNextPage()
{
    // The old page becomes the back one, so an AddCell before its slide has ended would clear it
    // in mid-movement; wait until IsSliding is false. Calling this again with no AddCell in
    // between brings back the previous content of the other page.
    m_Pages[static_cast<size_t>(m_Current)].StartLeave();
    m_Current = 1 - m_Current;
    m_FillCount = 0;
    m_Pages[static_cast<size_t>(m_Current)].StartArrive();
}

// The page slides out with nothing following, and m_Current stays, so the next page is still
// filled in the other set.
void CGalleryGrid::HideCurrentPage() { m_Pages[static_cast<size_t>(m_Current)].StartLeave(); }

bool CGalleryGrid::IsSliding() { return m_Pages[0].IsSliding() || m_Pages[1].IsSliding(); }
