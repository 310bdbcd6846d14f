// A sprite placed by a position plus a local rectangle, whose drawn alpha is the product of the
// user alpha its owner sets and an effect alpha that its appear and disappear phases drive, one
// step per Update, through hooks that variants override. The instant variant ends its phases at
// the next frame; the alpha variant fades its effect alpha linearly over a number of frames.
#pragma once

#include "ui/sprite.h"
#include "ui/tween.h"

class CFadeSprite : public CSprite {
public:
    CFadeSprite() = default;
    ~CFadeSprite() override;

    // Steps the running phase; a step that answers true ends it.
    void Update() override;
    void SetPosition(int x, int y) override;
    void _SetPosition(int x, int y) override;
    // The user alpha, stored unclamped.
    void SetAlpha(int alpha) override;
    // Moves the sprite to (left, top); its size stays the local rectangle's.
    void SetDestRect(int left, int top, int right, int bottom) override;
    bool SetImage(ISurface* image) override;
    bool CreateImage(int width, int height, int bpp, bool needDC) override;
    bool LoadImage(const char* name, int bpp, bool needDC) override;
    void Release() override;

    // A phase that runs ends through its end hook first.
    virtual void StartIn();
    virtual void StartOut();
    virtual void Stop();
    // A frame count for the variants; stored as given.
    virtual void SetSpeed(int frames);
    virtual bool IsActive();
    virtual bool IsAppearing();
    virtual bool IsDisappearing();
    virtual int GetSpeed();
    virtual void OnStartIn() {}
    virtual void OnEndIn() {}
    virtual void OnStartOut() {}
    virtual void OnEndOut() {}
    virtual bool StepIn() { return true; }
    virtual bool StepOut() { return true; }
    virtual void SetLocalRect(int left, int top, int right, int bottom);
    virtual void SetLocalPosition(int x, int y);
    virtual void _SetLocalPosition(int x, int y);
    // Clamped: below 0 gives 0, 255 and above give 256.
    virtual void SetEffectAlpha(int alpha);

    int GetEffectAlpha() const { return m_EffectAlpha; }
    int GetUserAlpha() const { return m_UserAlpha; }

protected:
    void _PushRect();
    void _PushAlpha();
    void _AfterImage();

    enum Phase { kIdle = 0, kAppearing = 1, kDisappearing = 2 };

    int m_X = 0;
    int m_Y = 0;
    int m_UserAlpha = 0;
    RECT m_Local{0, 0, 0, 0};
    int m_EffectAlpha = 0;
    int m_Phase = kIdle;
    int m_Speed = 0;
};

// Its phases end at the next frame: appearing at effect alpha 256, disappearing at 0.
class CInstantFadeSprite : public CFadeSprite {
public:
    ~CInstantFadeSprite() override;
    void OnEndIn() override;
    void OnEndOut() override;
};

// Fades its effect alpha from 0 to 256 (or back) over the speed's number of frames (0 and 1 end at
// the first frame; a negative speed counts as positive).
class CAlphaFadeSprite : public CFadeSprite {
public:
    ~CAlphaFadeSprite() override;
    void OnStartIn() override;
    void OnEndIn() override;
    void OnStartOut() override;
    void OnEndOut() override;
    bool StepIn() override;
    bool StepOut() override;

private:
    bool _Step();

    CLinearTween m_Tween;
};

// The per-character effect sprites of the message text: type 1 fades its alpha, any other type is
// instant. Owned by the caller; null when memory runs out.
CFadeSprite* CreateFadeSprite(int type);
