// The basic drawables: a sprite shows a source rectangle of an image in a destination rectangle
// (scaled when the sizes differ) with an alpha, an optional clip and an optional effect blend; a
// pattern sprite shows one cell of a grid image; a colour box fills a rectangle. Every change of
// what a drawable shows adds the area it covered before and the area it covers after to its dirty
// list; Draw empties the list. The image of a sprite is its own (CreateImage, LoadImage) or
// borrowed (SetImage), which it never releases.
#pragma once

#include "graphics/compose/drawable.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/dirty_rect_list.h"

class CSprite : public IDrawable {
public:
    CSprite();
    ~CSprite() override;

    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    // Clips the sprite and its dirty areas; there is no way back but a new image or Release.
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    virtual void SetPosition(int x, int y);
    virtual void _SetPosition(int x, int y);
    // Stored unchanged (no clamping); the draw clamps it.
    virtual void SetAlpha(int alpha);
    virtual SIZE GetSize();  // the image's size, (0, 0) without one
    virtual void GetSize(int* width, int* height);
    virtual POINT GetPosition();  // the destination's top-left, (0, 0) without an image
    virtual void GetPosition(int* x, int* y);
    virtual int GetAlpha();
    virtual void SetDestRect(int left, int top, int right, int bottom);
    virtual void SetSourceRect(int left, int top, int right, int bottom);
    virtual void SetBlend(int mode, int parameter);
    virtual void ClearBlend();
    virtual RECT GetDestRect();
    virtual RECT GetSourceRect();
    virtual bool IsBlended();
    // Each first releases the image shown; a new image is shown unscaled at (0, 0), opaque.
    virtual bool SetImage(ISurface* image);
    virtual bool CreateImage(int width, int height, int bpp, bool needDC);
    virtual bool LoadImage(const char* name, int bpp, bool needDC);
    virtual void Release();

    ISurface* GetImage() { return m_Image; }
    CDirtyRectList* GetDirtyRectList() { return &m_DirtyRects; }

protected:
    // Adds the screen area the sprite covers now to its dirty list.
    void _AddDirtyArea();
    void _ResetGeometry();

    ISurface* m_Image = nullptr;
    CSurface m_OwnImage;
    RECT m_DestRect{0, 0, 0, 0};
    RECT m_SourceRect{0, 0, 0, 0};
    RECT m_Clip{0, 0, 0, 0};
    bool m_HasClip = false;
    bool m_Blended = false;
    int m_BlendMode = 0;
    int m_BlendParameter = 0;
    int m_Alpha = 0;
    CDirtyRectList m_DirtyRects;
};

class CPatternSprite : public CSprite {
public:
    CPatternSprite() = default;

    SIZE GetSize() override;  // the cell's size
    void _SetPosition(int x, int y) override;
    // Relative to the current cell.
    void SetSourceRect(int left, int top, int right, int bottom) override;
    RECT GetSourceRect() override;
    bool SetImage(ISurface* image) override;
    bool CreateImage(int width, int height, int bpp, bool needDC) override;
    bool LoadImage(const char* name, int bpp, bool needDC) override;
    void Release() override;

    // Counts below 1 count as 1.
    virtual void SetCellCount(int columns, int rows);
    // An index outside its count selects 0.
    virtual void SetCell(int column, int row);
    virtual POINT GetCell();
    virtual SIZE GetCellCount();
    virtual SIZE GetImageSize();
    virtual void GetImageSize(int* width, int* height);
    virtual RECT GetFullSourceRect();

private:
    RECT _CellRect(int column, int row);
    bool _AfterImage(bool valid);

    int m_Columns = 1;
    int m_Rows = 1;
    int m_Column = 0;
    int m_Row = 0;
    RECT m_CellSource{0, 0, 0, 0};
};

class CColorBox : public IDrawable {
public:
    CColorBox() = default;

    void Update() override {}
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    // Moves and resizes the box itself.
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override { return true; }

    virtual void SetPosition(int x, int y);
    virtual void _SetPosition(int x, int y);
    virtual void SetAlpha(int) {}
    virtual SIZE GetSize();
    virtual void GetSize(int* width, int* height);
    virtual POINT GetPosition();
    virtual void GetPosition(int* x, int* y);
    virtual int GetAlpha() { return 256; }
    virtual void SetSize(int width, int height);
    virtual void _SetSize(int width, int height);
    virtual void SetRect(int left, int top, int right, int bottom);
    // COLORREF order (red in the lowest byte), as Fill takes it.
    virtual void SetColor(COLORREF colour);

private:
    COLORREF m_Color = 0;
    RECT m_Rect{0, 0, 0, 0};
    int m_Width = 0;
    int m_Height = 0;
    CDirtyRectList m_DirtyRects;
};
