/*
 * Loads a picture into a temporary surface, stretches it to five thirds onto the layer's own
 * surface, and remembers the name and arguments so that InvalidateAll can repeat the load.
 */
#include "game/stage/stage_layer.h"

void CStageLayer::InvalidateAll()
{
    if (!m_FileName.empty()) {
        // The name is copied because LoadImage first calls Release, which clears m_FileName and
        // would empty the string passed in.
        const std::string name = m_FileName;
        LoadImage(name.c_str(), m_Bpp, m_NeedDC);
    }
    CSprite::InvalidateAll();
}

bool CStageLayer::LoadImage(const char* name, int bpp, bool needDC)
{
    Release();
    CSurface picture;
    if (name == nullptr || !picture.Load(name, bpp, needDC)) return false;
    const SIZE size = picture.GetSize();
    if (!m_OwnImage.Create(size.cx * 5 / 3, size.cy * 5 / 3, bpp, needDC)) {
        Release();
        return false;
    }
    m_OwnImage.SetAlphaEnabled(true);
    m_OwnImage.FillAlpha(0);
    const SIZE large = m_OwnImage.GetSize();
    m_OwnImage.StretchBltFull(&picture, RECT{0, 0, large.cx, large.cy}, 256);
    m_Image = &m_OwnImage;
    _ResetGeometry();
    m_FileName = name;
    m_Bpp = bpp;
    m_NeedDC = needDC;
    return true;
}

void CStageLayer::Release()
{
    CSprite::Release();
    m_OwnImage.Release();
    m_FileName.clear();
    m_Bpp = 0;
    m_NeedDC = false;
}
