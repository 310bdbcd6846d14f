/*
 * Implements the basic drawables: an image sprite, a sprite showing one cell of a grid inside its
 * image, and a filled box. They share one scheme: a change of geometry records the area covered
 * before and the area covered after as dirty rectangles, a composer reads these, and Draw clears
 * them. The image sprite either borrows a surface or shows one of its own, and its setters funnel
 * into a destination and a source rectangle. The grid sprite builds on it by shifting a
 * cell-relative source rectangle to the chosen cell.
 */
#include "ui/sprite.h"

#include <algorithm>

#include "graphics/compose/draw/surface_draw.h"
#include "platform/user/rect.h"

namespace {

constexpr RECT kEmpty{0, 0, 0, 0};

bool Equal(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r;
    // The return value can be ignored: when the two do not overlap, IntersectRect sets the result
    // to an empty rectangle.
    IntersectRect(&r, &a, &b);
    return r;
}

// A destination as large as any screen, for asking in advance what an effect draw of a sprite
// would change wherever the sprite is drawn: only its size is ever read.
class CUnboundedSurface : public ISurface {
public:
    bool Create(int, int, int, bool) override { return false; }
    bool Load(const char*, int, bool) override { return false; }
    bool SaveBmp(const char*) override { return false; }
    void Release() override {}
    void SetColorKeyEnabled(bool) override {}
    void SetAlphaEnabled(bool) override {}
    bool IsColorKeyEnabled() override { return false; }
    bool IsAlphaEnabled() override { return false; }
    void SetColorKey(COLORREF) override {}
    DWORD GetColorKey() override { return 0; }
    // Reports itself as created although it has no pixels: Lock fails and the bit pointers are
    // null, so it can answer questions of size but never be painted.
    bool IsCreated() override { return true; }
    bool HasAlphaPlane() override { return false; }
    BlitKind GetBlitKind() override { return kBlitKindNone; }
    SIZE GetSize() override { return SIZE{kExtent, kExtent}; }
    void GetDimensions(int* width, int* height) override
    {
        if (width != nullptr) *width = kExtent;
        if (height != nullptr) *height = kExtent;
    }
    int GetBpp() override { return 0; }
    HBITMAP GetBitmap() override { return nullptr; }
    HDC GetDC() override { return nullptr; }
    void ReleaseDC() override {}
    bool Lock() override { return false; }
    void Unlock() override {}
    BYTE* GetBits() override { return nullptr; }
    int GetPitch() override { return 0; }
    BYTE* GetAlphaBits() override { return nullptr; }
    int GetAlphaPitch() override { return 0; }
    void FillAll(COLORREF) override {}
    void Fill(COLORREF, int, int, int, int) override {}
    void FillAlpha(int) override {}
    void FillAlphaRect(int, int, int, int, int) override {}
    void CopyAlpha(ISurface*, int, int, int, int, int, int, int, int) override {}
    bool Restore() override { return true; }
    void SetAutoRestore(bool) override {}
    bool IsAutoRestore() override { return false; }
    void SetOwner(HWND) override {}
    HWND GetOwner() override { return nullptr; }

private:
    // This is 2^30 - 1, so even the sum of two extents, 2147483646, still fits in a signed 32-bit
    // int.
    static constexpr int kExtent = 0x3FFFFFFF;
};

}  // namespace

// ---- CSprite ------------------------------------------------------------------------------------

CSprite::CSprite() = default;

// The qualified call names this class's own Release, since any derived part is already destroyed
// at this point.
CSprite::~CSprite() { CSprite::Release(); }

void CSprite::Update() {}

void CSprite::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (target == nullptr || !target->IsCreated()) return;
    // At alpha 0 nothing is painted, yet the dirty list is still cleared below, because the area
    // then counts as redrawn.
    if (m_Image != nullptr && m_Alpha != 0) {
        RECT area{left, top, right, bottom};
        if (m_HasClip) area = Intersection(area, m_Clip);
        // The alpha goes through as the opacity: the draw clamps it, so 255 and above are opaque.
        if (m_Blended) {
            target->EffectStretchBlt(m_BlendMode, m_Image, m_DestRect, m_SourceRect, area, m_Alpha, m_BlendParameter);
        } else {
            target->StretchBlt(m_Image, m_DestRect, m_SourceRect, area, m_Alpha);
        }
    }
    m_DirtyRects.Clear();
}

void CSprite::_AddDirtyArea()
{
    if (!m_Blended) {
        // A plain draw stays within the destination, so that rectangle, cut to the clip, is the
        // whole changed area.
        m_DirtyRects.Add(m_HasClip ? Intersection(m_DestRect, m_Clip) : m_DestRect);
        return;
    }
    if (m_Image == nullptr) return;
    // What the effect draw would change: rotations and blurs reach beyond the destination.
    CUnboundedSurface anywhere;
    CEffectBlitter blitter;
    const RECT clip = m_HasClip ? m_Clip : m_DestRect;
    RECT area = kEmpty;
    // With equal sizes nothing is scaled, and the top left corner with the source rectangle is
    // enough to describe the draw; otherwise the full destination rectangle is needed.
    if (SameSize(m_DestRect, m_SourceRect)) {
        const POINT point{m_DestRect.left, m_DestRect.top};
        blitter.GetBlitRect(&area, m_BlendMode, &anywhere, m_Image, &point, &m_SourceRect, &clip, m_Alpha,
                            m_BlendParameter);
    } else {
        blitter.GetStretchRect(&area, m_BlendMode, &anywhere, m_Image, &m_DestRect, &m_SourceRect, &clip, m_Alpha,
                               m_BlendParameter);
    }
    m_DirtyRects.Add(area);
}

void CSprite::Invalidate() { _AddDirtyArea(); }
void CSprite::InvalidateAll() { Invalidate(); }
int CSprite::GetDirtyRectCount() { return m_DirtyRects.GetCount(); }
RECT* CSprite::GetDirtyRect(RECT* out, int index) { return m_DirtyRects.GetRect(out, index); }

void CSprite::SetClip(int left, int top, int right, int bottom)
{
    // The area is recorded under the old clip and again under the new one: what the old clip
    // showed may have to be erased, and what the new one uncovers has to be painted.
    _AddDirtyArea();
    m_Clip = RECT{left, top, right, bottom};
    m_HasClip = true;
    m_DirtyRects.SetBounds(left, top, right, bottom);
    _AddDirtyArea();
}

RECT* CSprite::GetClip(RECT* out)
{
    *out = m_Clip;
    return out;
}

bool CSprite::HasClip() { return m_HasClip; }
bool CSprite::IsValid() { return m_Image != nullptr; }

void CSprite::SetPosition(int x, int y) { _SetPosition(x, y); }

void CSprite::_SetPosition(int x, int y)
{
    // The size comes from the image, so moving a sprite that SetDestRect had stretched brings it
    // back to its natural size. Moving a stretched sprite takes SetDestRect with the shifted
    // rectangle.
    const SIZE size = GetSize();
    SetDestRect(x, y, x + size.cx, y + size.cy);
}

void CSprite::SetAlpha(int alpha)
{
    // An unchanged alpha leaves early, so a caller may set it every frame without causing redraws.
    if (alpha == m_Alpha) return;
    m_Alpha = alpha;
    _AddDirtyArea();
}

SIZE CSprite::GetSize() { return m_Image != nullptr ? m_Image->GetSize() : SIZE{0, 0}; }

void CSprite::GetSize(int* width, int* height)
{
    const SIZE size = GetSize();
    if (width != nullptr) *width = size.cx;
    if (height != nullptr) *height = size.cy;
}

POINT CSprite::GetPosition() { return m_Image != nullptr ? POINT{m_DestRect.left, m_DestRect.top} : POINT{0, 0}; }

void CSprite::GetPosition(int* x, int* y)
{
    const POINT p = GetPosition();
    if (x != nullptr) *x = p.x;
    if (y != nullptr) *y = p.y;
}

int CSprite::GetAlpha() { return m_Alpha; }

void CSprite::SetDestRect(int left, int top, int right, int bottom)
{
    const RECT r{left, top, right, bottom};
    // An unchanged rectangle adds no dirty area, which keeps a sprite that is placed anew each
    // frame but stands still from being redrawn.
    if (Equal(r, m_DestRect)) return;
    // The old place must be recorded before the rectangle is overwritten, or the sprite would
    // leave its picture behind there.
    _AddDirtyArea();
    m_DestRect = r;
    _AddDirtyArea();
}

void CSprite::SetSourceRect(int left, int top, int right, int bottom)
{
    const RECT r{left, top, right, bottom};
    if (Equal(r, m_SourceRect)) return;
    _AddDirtyArea();
    m_SourceRect = r;
    _AddDirtyArea();
}

void CSprite::SetBlend(int mode, int parameter)
{
    // The covered area depends on the mode, the parameter and the blended flag, so it is taken
    // once with the old settings and once with the new. There is no check for equal settings: each
    // call records both.
    _AddDirtyArea();
    m_BlendParameter = parameter;
    m_BlendMode = mode;
    m_Blended = true;
    _AddDirtyArea();
}

void CSprite::ClearBlend()
{
    _AddDirtyArea();
    m_Blended = false;
    _AddDirtyArea();
}

RECT CSprite::GetDestRect() { return m_DestRect; }
RECT CSprite::GetSourceRect() { return m_SourceRect; }
bool CSprite::IsBlended() { return m_Blended; }

// Gives a newly set image its starting state: at (0, 0), in natural size, whole image as source,
// opaque, without clip or blend.
void CSprite::_ResetGeometry()
{
    m_BlendParameter = 0;
    m_BlendMode = 0;
    m_HasClip = false;
    m_Blended = false;
    if (m_Image == nullptr) {
        m_Alpha = 0;
        m_DestRect = m_SourceRect = m_Clip = kEmpty;
        return;
    }
    // The alpha is set before the geometry, so the areas recorded by the calls below are those of
    // a visible sprite; the later SetAlpha(256) then finds nothing to change.
    m_Alpha = 256;
    const SIZE size = GetSize();
    _SetPosition(0, 0);
    SetSourceRect(0, 0, size.cx, size.cy);
    SetAlpha(256);
    m_Clip = kEmpty;
    Invalidate();
}

// The surface is borrowed: Release forgets the pointer without releasing that surface, so the
// caller must keep it alive while the sprite shows it. A null image empties the sprite and returns
// false.
bool CSprite::SetImage(ISurface* image)
{
    Release();
    m_Image = image;
    if (m_Image != nullptr) _ResetGeometry();
    return IsValid();
}

bool CSprite::CreateImage(int width, int height, int bpp, bool needDC)
{
    // The earlier image is gone even if the creation fails, and the sprite is then left empty.
    Release();
    if (m_OwnImage.Create(width, height, bpp, needDC)) {
        m_Image = &m_OwnImage;
        _ResetGeometry();
    }
    return IsValid();
}

bool CSprite::LoadImage(const char* name, int bpp, bool needDC)
{
    Release();
    if (m_OwnImage.Load(name, bpp, needDC)) {
        m_Image = &m_OwnImage;
        _ResetGeometry();
    }
    return IsValid();
}

void CSprite::Release()
{
    // Comes first, while the rectangles still tell where the sprite was. The dirty list is not
    // cleared here, so the place it occupied can still be repainted.
    _AddDirtyArea();
    m_Image = nullptr;
    m_OwnImage.Release();
    m_HasClip = false;
    m_Blended = false;
    m_BlendMode = 0;
    m_BlendParameter = 0;
    m_Alpha = 0;
    m_DestRect = m_SourceRect = m_Clip = kEmpty;
}

// ---- CPatternSprite -----------------------------------------------------------------------------

SIZE CPatternSprite::GetSize()
{
    const SIZE image = GetImageSize();
    // The division rounds down: an image 100 wide in 3 columns has cells 33 wide.
    return SIZE{image.cx / m_Columns, image.cy / m_Rows};
}

void CPatternSprite::_SetPosition(int x, int y)
{
    const SIZE cell = GetSize();
    SetDestRect(x, y, x + cell.cx, y + cell.cy);
}

RECT CPatternSprite::_CellRect(int column, int row)
{
    const SIZE image = GetImageSize();
    // Multiplying before dividing spreads the remainder instead of adding it up: 100 pixels in 3
    // columns give edges at 0, 33, 66 and 100.
    return RECT{column * image.cx / m_Columns, row * image.cy / m_Rows, (column + 1) * image.cx / m_Columns,
                (row + 1) * image.cy / m_Rows};
}

void CPatternSprite::SetSourceRect(int left, int top, int right, int bottom)
{
    // The rectangle is kept relative to the cell, so that SetCell can apply the same cut-out to
    // another cell.
    m_CellSource = RECT{left, top, right, bottom};
    const RECT cell = _CellRect(m_Column, m_Row);
    // Both edges are shifted by the cell's top left corner, so the size stays as given. In a 96 by
    // 64 image of 3 by 2 cells, cell (2, 1) starts at (64, 32), and a source of (4, 4, 20, 20)
    // becomes (68, 36, 84, 52).
    CSprite::SetSourceRect(left + cell.left, top + cell.top, right + cell.left, bottom + cell.top);
}

RECT CPatternSprite::GetSourceRect() { return m_CellSource; }
RECT CPatternSprite::GetFullSourceRect() { return m_SourceRect; }

void CPatternSprite::SetCellCount(int columns, int rows)
{
    _AddDirtyArea();
    // A count of 0 would divide by zero; it counts as 1.
    m_Columns = std::max(1, columns);
    m_Rows = std::max(1, rows);
    const SIZE cell = GetSize();
    // The cell goes back to (0, 0) before SetSourceRect, which reads it; an old column could lie
    // outside the new grid. Any earlier cut-out is replaced by the full cell.
    m_Column = 0;
    m_Row = 0;
    SetSourceRect(0, 0, cell.cx, cell.cy);
    const POINT p = CSprite::GetPosition();
    // Setting the same position again resizes the destination to the new cell size while the top
    // left corner stays.
    SetPosition(p.x, p.y);
    _AddDirtyArea();
}

void CPatternSprite::SetCell(int column, int row)
{
    // Column and row fall back to 0 separately: in a grid of 3 by 2, SetCell(5, 1) selects cell
    // (0, 1).
    if (column < 0 || column >= m_Columns) column = 0;
    if (row < 0 || row >= m_Rows) row = 0;
    _AddDirtyArea();
    m_Column = column;
    m_Row = row;
    SetSourceRect(m_CellSource.left, m_CellSource.top, m_CellSource.right, m_CellSource.bottom);
    _AddDirtyArea();
}

POINT CPatternSprite::GetCell() { return POINT{m_Column, m_Row}; }
SIZE CPatternSprite::GetCellCount() { return SIZE{m_Columns, m_Rows}; }
SIZE CPatternSprite::GetImageSize() { return m_Image != nullptr ? m_Image->GetSize() : SIZE{0, 0}; }

void CPatternSprite::GetImageSize(int* width, int* height)
{
    const SIZE size = GetImageSize();
    if (width != nullptr) *width = size.cx;
    if (height != nullptr) *height = size.cy;
}

bool CPatternSprite::_AfterImage(bool valid)
{
    if (!valid) return false;
    // A new image starts as a single cell, which also fills the cell-relative source rectangle
    // with the whole image.
    SetCellCount(1, 1);
    return true;
}

bool CPatternSprite::SetImage(ISurface* image)
{
    // Drops the old grid first, so none of it is left when the new image gets its geometry.
    Release();
    return _AfterImage(CSprite::SetImage(image));
}

bool CPatternSprite::CreateImage(int width, int height, int bpp, bool needDC)
{
    Release();
    return _AfterImage(CSprite::CreateImage(width, height, bpp, needDC));
}

bool CPatternSprite::LoadImage(const char* name, int bpp, bool needDC)
{
    Release();
    return _AfterImage(CSprite::LoadImage(name, bpp, needDC));
}

void CPatternSprite::Release()
{
    CSprite::Release();
    // The counts rest at 1, not 0, because GetSize divides by them even when there is no image.
    m_Columns = 1;
    m_Rows = 1;
    m_Column = 0;
    m_Row = 0;
    m_CellSource = kEmpty;
}

// ---- CColorBox ----------------------------------------------------------------------------------

void CColorBox::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (target != nullptr) {
        const RECT r = Intersection(RECT{left, top, right, bottom}, m_Rect);
        // An empty overlap is skipped, as is a box whose edges are reversed. Unlike the image
        // sprite, the box clears its dirty list even without a target.
        if (r.right > r.left && r.bottom > r.top) target->Fill(m_Color, r.left, r.top, r.right, r.bottom);
    }
    m_DirtyRects.Clear();
}

void CColorBox::Invalidate() { m_DirtyRects.Add(m_Rect); }
void CColorBox::InvalidateAll() { Invalidate(); }
int CColorBox::GetDirtyRectCount() { return m_DirtyRects.GetCount(); }
RECT* CColorBox::GetDirtyRect(RECT* out, int index) { return m_DirtyRects.GetRect(out, index); }
// The box has no separate clip: setting one moves and resizes the box itself, and GetClip returns
// its rectangle.
void CColorBox::SetClip(int left, int top, int right, int bottom) { SetRect(left, top, right, bottom); }

RECT* CColorBox::GetClip(RECT* out)
{
    *out = m_Rect;
    return out;
}

void CColorBox::SetPosition(int x, int y) { _SetPosition(x, y); }

void CColorBox::_SetPosition(int x, int y)
{
    m_DirtyRects.Add(m_Rect);
    // Rebuilt from the stored width and height, which is why the other setters must keep these in
    // step with the rectangle.
    m_Rect = RECT{x, y, x + m_Width, y + m_Height};
    m_DirtyRects.Add(m_Rect);
}

SIZE CColorBox::GetSize() { return SIZE{m_Width, m_Height}; }

void CColorBox::GetSize(int* width, int* height)
{
    if (width != nullptr) *width = m_Width;
    if (height != nullptr) *height = m_Height;
}

POINT CColorBox::GetPosition() { return POINT{m_Rect.left, m_Rect.top}; }

void CColorBox::GetPosition(int* x, int* y)
{
    if (x != nullptr) *x = m_Rect.left;
    if (y != nullptr) *y = m_Rect.top;
}

void CColorBox::SetSize(int width, int height) { _SetSize(width, height); }

void CColorBox::_SetSize(int width, int height)
{
    m_DirtyRects.Add(m_Rect);
    m_Width = width;
    m_Height = height;
    // The top left corner stays fixed, so the box grows or shrinks to the right and downwards.
    m_Rect.right = m_Rect.left + width;
    m_Rect.bottom = m_Rect.top + height;
    m_DirtyRects.Add(m_Rect);
}

void CColorBox::SetRect(int left, int top, int right, int bottom)
{
    m_DirtyRects.Add(m_Rect);
    m_Rect = RECT{left, top, right, bottom};
    // SetRect(10, 10, 60, 40) stores 50 by 30, and a later move to (0, 0) then gives (0, 0, 50,
    // 30).
    m_Width = right - left;
    m_Height = bottom - top;
    m_DirtyRects.Add(m_Rect);
}

void CColorBox::SetColor(COLORREF colour)
{
    m_Color = colour;
    // One entry is enough, since a new colour does not move the box; it is added even if the
    // colour is the same.
    m_DirtyRects.Add(m_Rect);
}
