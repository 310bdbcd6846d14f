/*
 * Draws a cell sprite as a blend of itself and a linked sprite. SetLink names the other sprite and
 * the progress, CreateScratch sizes the two scratch images from the current destination rectangle,
 * and Draw then composes each picture over a copy of the target and blends the results back. While
 * no sprite is linked, drawing is that of the base class. Replacing or releasing the image goes
 * through Release, which drops the link and the scratch images first.
 */
#include "ui/cross_fade_sprite.h"

#include "platform/user/rect.h"

namespace {

// The transition mode of the blend: the plain cross-fade.
constexpr int kCrossFade = 1;

// The part of the area that the sprite's own clip lets through. When the two don't meet,
// IntersectRect leaves an empty rectangle, so that picture adds nothing to its scratch image.
RECT Cut(const RECT& area, CSprite& sprite)
{
    if (!sprite.HasClip()) return area;
    RECT clip, r;
    sprite.GetClip(&clip);
    IntersectRect(&r, &area, &clip);
    return r;
}

// Turns target coordinates into scratch coordinates: with an origin at (100, 50), an area from
// (110, 60) to (150, 90) becomes (10, 10) to (50, 40).
RECT Moved(RECT r, const RECT& origin)
{
    OffsetRect(&r, -origin.left, -origin.top);
    return r;
}

}  // namespace

CCrossFadePatternSprite::~CCrossFadePatternSprite()
{
    CCrossFadePatternSprite::Unlink();
    CPatternSprite::Release();
}

bool CCrossFadePatternSprite::CreateScratch(int extraWidth, int extraHeight)
{
    const int width = m_DestRect.right - m_DestRect.left + extraWidth;
    const int height = m_DestRect.bottom - m_DestRect.top + extraHeight;
    // Both are created before the results are combined, so a failure of the first doesn't skip the
    // second.
    const bool a = m_ScratchA.Create(width, height, 0, false);
    const bool b = m_ScratchB.Create(width, height, 0, false);
    return a && b;
}

void CCrossFadePatternSprite::SetLink(CSprite* sprite, int progress)
{
    // Marked dirty before and after the change, since the link and the progress alter what is
    // drawn without moving the sprite.
    _AddDirtyArea();
    m_Linked = sprite;
    m_Progress = progress;
    m_IsLinked = true;
    _AddDirtyArea();
}

void CCrossFadePatternSprite::Unlink()
{
    // Makes repeated calls harmless; Release and the destructor rely on this, as they unlink
    // whether or not a link exists.
    if (!m_IsLinked) return;
    _AddDirtyArea();
    m_IsLinked = false;
    m_Progress = 0;
    m_Linked = nullptr;
    m_ScratchA.Release();
    m_ScratchB.Release();
    _AddDirtyArea();
}

bool CCrossFadePatternSprite::IsLinked() { return m_IsLinked; }

bool CCrossFadePatternSprite::SetImage(ISurface* image)
{
    Release();
    return CPatternSprite::SetImage(image);
}

bool CCrossFadePatternSprite::CreateImage(int width, int height, int bpp, bool needDC)
{
    Release();
    return CPatternSprite::CreateImage(width, height, bpp, needDC);
}

bool CCrossFadePatternSprite::LoadImage(const char* name, int bpp, bool needDC)
{
    Release();
    return CPatternSprite::LoadImage(name, bpp, needDC);
}

void CCrossFadePatternSprite::Release()
{
    Unlink();
    CPatternSprite::Release();
}

void CCrossFadePatternSprite::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (!m_IsLinked) {
        CPatternSprite::Draw(target, left, top, right, bottom);
        return;
    }
    if (target == nullptr || m_Linked == nullptr) return;
    const RECT area{left, top, right, bottom};
    // The clips are read here, while both sprites still stand at their real places; the moves
    // below would put them at the origin.
    const RECT linkedArea = Cut(area, *m_Linked);
    const RECT ownArea = Cut(area, *this);
    const RECT linkedDest = m_Linked->GetDestRect();
    const RECT ownDest = m_DestRect;
    const int linkedWidth = linkedDest.right - linkedDest.left, linkedHeight = linkedDest.bottom - linkedDest.top;
    const int width = ownDest.right - ownDest.left, height = ownDest.bottom - ownDest.top;

    // What lies under each picture, then each picture over it, both at the origin.
    m_ScratchA.StretchBlt(target, RECT{0, 0, linkedWidth, linkedHeight}, linkedDest, RECT{0, 0, linkedWidth, linkedHeight},
                          256);
    m_ScratchB.StretchBlt(target, RECT{0, 0, width, height}, ownDest, RECT{0, 0, width, height}, 256);
    // Each scratch image has its picture's top left corner at (0, 0), so both sprites move there
    // for their draw. The base SetDestRect is called by name to bypass overrides.
    m_Linked->SetDestRect(0, 0, linkedWidth, linkedHeight);
    CSprite::SetDestRect(0, 0, width, height);
    const RECT linkedPart = Moved(linkedArea, linkedDest);
    const RECT ownPart = Moved(ownArea, ownDest);
    m_Linked->Draw(&m_ScratchA, linkedPart.left, linkedPart.top, linkedPart.right, linkedPart.bottom);
    CPatternSprite::Draw(&m_ScratchB, ownPart.left, ownPart.top, ownPart.right, ownPart.bottom);
    m_Linked->SetDestRect(linkedDest.left, linkedDest.top, linkedDest.right, linkedDest.bottom);
    CSprite::SetDestRect(ownDest.left, ownDest.top, ownDest.right, ownDest.bottom);

    // The blend lands on this sprite's rectangle and is limited to the requested area, though the
    // scratch images were filled in full.
    target->TransitionBlt(kCrossFade, &m_ScratchA, &m_ScratchB, ownDest.left, ownDest.top, 0, 0, 0, 0, width, height, area,
                          m_Progress);
    // Drops what the temporary moves may have recorded as dirty: both sprites are back where they
    // were.
    m_DirtyRects.Clear();
    m_Linked->GetDirtyRectList()->Clear();
}
