// A surface whose picture is a string rendered with a CFont in one of the 27 text styles. The
// picture is an image of 8-bit alpha: the colour plane holds one colour and the glyph coverage
// lives in the alpha plane, so the text is drawn onto any screen by alpha blending. Most surface
// operations are forwarded to the image; the surface re-renders itself after a display change.
// Rendered pictures are kept (the most recent, up to 8 MB) by text, style, depth, font and shadow
// settings, so a string rendered again, as the message text does with its characters, is copied.
#pragma once

#include <string>
#include <vector>

#include "graphics/compose/surface_facade.h"
#include "ui/font.h"

// The style codes. Plain, 2 x 2 and 4 x 4 supersampled bases (the last digit of the four-digit
// codes: 6 plain, 7 two by two, 8 four by four); a drop shadow (3 to 5); a full outline (6 to 8);
// outlines on some sides (11xx all but the top, 12xx all but the bottom, 13xx all but the left,
// 14xx all but the right, 15xx left and right, 16xx top and bottom).
enum TextStyle {
    kTextStylePlain = 0,
    kTextStyleSuper2 = 1,
    kTextStyleSuper4 = 2,
    kTextStyleShadow = 3,
    kTextStyleShadowSuper2 = 4,
    kTextStyleShadowSuper4 = 5,
    kTextStyleOutline = 6,
    kTextStyleOutlineSuper2 = 7,
    kTextStyleOutlineSuper4 = 8,
    kTextStyleOutlineNoTop = 1106,
    kTextStyleOutlineNoBottom = 1206,
    kTextStyleOutlineNoLeft = 1306,
    kTextStyleOutlineNoRight = 1406,
    kTextStyleOutlineLeftRight = 1506,
    kTextStyleOutlineTopBottom = 1606,
};

// Whether a code is one of the 27 styles.
bool IsTextStyle(int style);

class CTextSurface : public ISurface {
public:
    CTextSurface();
    ~CTextSurface() override;

    // A text surface gets its picture only from Render.
    bool Create(int width, int height, int bpp, bool needDC) override;
    bool Load(const char* fileName, int bpp, bool needDC) override;
    bool SaveBmp(const char* fileName) override;
    // Unregisters, releases the image and clears the text, style, flag and margin.
    void Release() override;
    void SetColorKeyEnabled(bool enabled) override;
    void SetAlphaEnabled(bool enabled) override;
    bool IsColorKeyEnabled() override;
    bool IsAlphaEnabled() override;
    void SetColorKey(COLORREF colour) override;
    DWORD GetColorKey() override;
    bool IsCreated() override;
    bool HasAlphaPlane() override;
    // 64 + 4 x format + mode; -1 without an image.
    BlitKind GetBlitKind() override;
    SIZE GetSize() override;
    void GetDimensions(int* width, int* height) override;
    int GetBpp() override;
    HBITMAP GetBitmap() override;
    HDC GetDC() override;
    void ReleaseDC() override;
    bool Lock() override;
    void Unlock() override;
    BYTE* GetBits() override;
    int GetPitch() override;
    BYTE* GetAlphaBits() override;
    int GetAlphaPitch() override;
    void FillAll(COLORREF colour) override;
    void Fill(COLORREF colour, int left, int top, int right, int bottom) override;
    void FillAlpha(int value) override;
    void FillAlphaRect(int value, int left, int top, int right, int bottom) override;
    void CopyAlpha(ISurface* source, int destLeft, int destTop, int destRight, int destBottom, int srcLeft, int srcTop,
                   int srcRight, int srcBottom) override;
    // Renders the text again at the desktop's depth, keeping the colour key and both flags.
    bool Restore() override;
    void SetAutoRestore(bool autoRestore) override { m_AutoRestore = autoRestore; }
    bool IsAutoRestore() override { return m_AutoRestore; }
    void SetOwner(HWND owner) override;
    HWND GetOwner() override;

    // Renders the text in the style into a new image of depth bpp (0 = the desktop's), flag being
    // the image's device-context request. False, with the surface released, for a code that is not
    // a style or when a step fails.
    virtual bool Render(const std::string& text, int style, int bpp, bool flag);
    // Sets the font's colour and repaints the whole colour plane with it (outline and shadow too).
    virtual void SetColor(COLORREF colour);
    virtual COLORREF GetColor();
    // These take effect at the next Render.
    virtual void SetShadowOffset(int x, int y);
    virtual void GetShadowOffset(int* x, int* y);
    virtual void SetShadowColor(COLORREF colour);
    virtual COLORREF GetShadowColor();
    virtual void SetShadowAlpha(int alpha);  // clamped to 0..255
    virtual int GetShadowAlpha();
    virtual int GetStyle();
    virtual CFont* GetFont();
    // What the last rendering's style added to the plain text's width and height.
    virtual SIZE GetMargin();
    virtual void GetMargin(int* x, int* y);

    // Starts rasterising ahead, on worker threads, the glyphs that rendering each of the strings in
    // the style (with this surface's font, shadow settings and depth bpp) will measure and draw,
    // leaving out the strings whose pictures are kept. Renders that follow give the same pictures,
    // sooner.
    void PrepareGlyphs(const std::vector<std::string>& texts, int style, int bpp);

    CTextSurface(const CTextSurface&) = delete;
    CTextSurface& operator=(const CTextSurface&) = delete;

private:
    bool _RenderPlain(const std::string& text, int bpp, bool flag);
    bool _RenderSupersampled(const std::string& text, int k, int bpp, bool flag);
    bool _RenderCopies(const std::string& text, int style, int bpp, bool flag);

    CFont m_Font;
    std::string m_Text;
    int m_Style = 0;
    COLORREF m_ShadowColor = 0;
    int m_ShadowOffsetX = 2;
    int m_ShadowOffsetY = 2;
    int m_ShadowAlpha = 255;
    int m_MarginX = 0;
    int m_MarginY = 0;
    CSurface m_Image;
    bool m_AutoRestore = true;
    bool m_Flag = false;
    bool m_Keep = true;    // whether rendered pictures are kept and looked for
    bool m_Added = false;  // whether it was ever added to the surface registry
};
