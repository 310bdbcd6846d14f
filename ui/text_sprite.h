// A sprite that owns one text surface and shows it: a drawable for a whole rendered string, such
// as a speaker's name. Each SetText renders the string anew and puts the sprite back at (0, 0),
// opaque; the owner places it afterwards.
#pragma once

#include <string>

#include "ui/sprite.h"
#include "ui/text_surface.h"

class CTextSprite : public CSprite {
public:
    CTextSprite() = default;
    ~CTextSprite() override;

    // A text sprite shows only its own text surface.
    bool SetImage(ISurface* image) override;
    bool CreateImage(int width, int height, int bpp, bool needDC) override;
    bool LoadImage(const char* name, int bpp, bool needDC) override;
    // The sprite's release, then the text surface's.
    void Release() override;

    // False, with nothing shown, when the text cannot be rendered (an empty text in styles 0 to 2,
    // a code that is not a style).
    virtual bool SetText(const std::string& text, int style, int bpp, bool flag);
    // Recolours the shown text at once; the new colour reaches the screen when its area is next
    // drawn for another reason. The other settings take effect at the next SetText.
    virtual void SetColor(COLORREF colour);
    virtual COLORREF GetColor();
    virtual void SetShadowOffset(int x, int y);
    virtual void GetShadowOffset(int* x, int* y);
    virtual void SetShadowColor(COLORREF colour);
    virtual COLORREF GetShadowColor();
    virtual void SetShadowAlpha(int alpha);
    virtual int GetShadowAlpha();
    virtual CFont* GetFont();

private:
    CTextSurface m_Surface;
    bool m_Showing = false;  // inside SetText: the base's SetImage must not release the new text
};
