// A cell sprite that can draw itself as a cross-fade from another sprite, the linked one, to
// itself: both pictures are composed over what already lies on the target (each in a scratch image
// of its own), and the two results are blended at a progress from 0 (all the linked sprite) to
// 1024 (all this sprite), so the blend also covers where only one of them is opaque. The fading
// buttons use one as the overlay of a state change, linked to the button's own sprite.
//
// The linked sprite is a plain or cell sprite: it is moved to the origin and back around its draw
// with SetDestRect.
#pragma once

#include "ui/sprite.h"

class CCrossFadePatternSprite : public CPatternSprite {
public:
    CCrossFadePatternSprite() = default;
    ~CCrossFadePatternSprite() override;

    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    // Each unlinks first.
    bool SetImage(ISurface* image) override;
    bool CreateImage(int width, int height, int bpp, bool needDC) override;
    bool LoadImage(const char* name, int bpp, bool needDC) override;
    void Release() override;

    // Both scratch images at the size of the destination rectangle plus the extra amounts, in the
    // desktop's depth (the screen image's).
    virtual bool CreateScratch(int extraWidth, int extraHeight);
    // Not owned; progress 0 shows the linked sprite, 1024 this one.
    virtual void SetLink(CSprite* sprite, int progress);
    // Also releases the scratch images; nothing when not linked.
    virtual void Unlink();
    virtual bool IsLinked();

    int GetProgress() const { return m_Progress; }
    CSurface* GetScratch(int index) { return index == 0 ? &m_ScratchA : &m_ScratchB; }

private:
    CSurface m_ScratchA;  // the old picture: the target under the linked sprite, the linked sprite over it
    CSurface m_ScratchB;  // the new picture: the target under this sprite, this sprite over it
    CSprite* m_Linked = nullptr;
    bool m_IsLinked = false;
    int m_Progress = 0;
};
