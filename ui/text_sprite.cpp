/*
 * Keeps a sprite and the text surface it shows in step. SetText frees the old picture, renders the
 * new one into the member surface and hands that surface to the base sprite, while the overridden
 * image setters refuse any other picture.
 */
#include "ui/text_sprite.h"

CTextSprite::~CTextSprite()
{
    CSprite::Release();
    m_Surface.Release();
}

bool CTextSprite::SetImage(ISurface*) { return false; }
bool CTextSprite::CreateImage(int, int, int, bool) { return false; }
bool CTextSprite::LoadImage(const char*, int, bool) { return false; }

void CTextSprite::Release()
{
    CSprite::Release();
    if (!m_Showing) m_Surface.Release();
}

bool CTextSprite::SetText(const std::string& text, int style, int bpp, bool flag)
{
    // Runs with m_Showing still false, so the old text surface goes too, not just the sprite's
    // hold on it.
    Release();
    bool shown = false;
    if (m_Surface.Render(text, style, bpp, flag)) {
        m_Showing = true;
        shown = CSprite::SetImage(&m_Surface);
        m_Showing = false;
    }
    // By now m_Showing is false again, so this also frees a picture that was rendered but could
    // not be shown.
    if (!shown) Release();
    return shown;
}

void CTextSprite::SetColor(COLORREF colour) { m_Surface.SetColor(colour); }
COLORREF CTextSprite::GetColor() { return m_Surface.GetColor(); }
void CTextSprite::SetShadowOffset(int x, int y) { m_Surface.SetShadowOffset(x, y); }
void CTextSprite::GetShadowOffset(int* x, int* y) { m_Surface.GetShadowOffset(x, y); }
void CTextSprite::SetShadowColor(COLORREF colour) { m_Surface.SetShadowColor(colour); }
COLORREF CTextSprite::GetShadowColor() { return m_Surface.GetShadowColor(); }
void CTextSprite::SetShadowAlpha(int alpha) { m_Surface.SetShadowAlpha(alpha); }
int CTextSprite::GetShadowAlpha() { return m_Surface.GetShadowAlpha(); }
CFont* CTextSprite::GetFont() { return m_Surface.GetFont(); }
