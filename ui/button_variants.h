// The buttons the screens use, made of three independent changes to CButton:
//   click   (CClickButton): a press springs back by itself some frames later (6 by default), so
//           the button reports a whole click, press then release;
//   toggle  (CToggleButton): each press flips the button between released and pressed;
//   fade    (the "Fade" classes): normal and hover (and pressed and pressed-hover) fade into each
//           other over 12 frames, drawn by a cross-fade sprite (ui/cross_fade_sprite.h) linked to
//           the button's own sprite; a press shows at once;
//   slide   (CSaveSlotButton): hover and press slide the picture 8 pixels to the right, easing out.
//
//   CFadeClickButton  most buttons: commands that act once per click (on the release)
//   CFadeButton       stays pressed until its screen sets another state
//   CFadeToggleButton on/off buttons
//   CSaveSlotButton   the slots of the save and load screens
#pragma once

#include "ui/button.h"
#include "ui/cross_fade_sprite.h"
#include "ui/tween.h"

class CClickButton : public CButton {
public:
    static constexpr int kDefaultPressFrames = 6;

    // Once the countdown has run out and the pressed picture has been drawn, the button goes back
    // to hover (pointer over it) or normal and reports the release.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    // Entering a pressed state arms the automatic release (before the listener hears of the
    // press, so that a listener's own state change wins); every other change disarms it. SetState
    // arms through SetStateQuiet.
    void SetStateQuiet(int state) override;
    void ChangeState(int state) override;
    // The countdown of the next press.
    virtual void SetPressFrames(int frames);

    bool IsReleasePending() const { return m_Pending; }

protected:
    void _Arm(bool wasPressed);

    bool m_Pending = false;
    bool m_Drawn = false;
    int m_Countdown = 0;
    int m_PressFrames = kDefaultPressFrames;
};

class CToggleButton : public CButton {
public:
    // A press under the pointer switches on (to pressed-hover) or off (to hover).
    void OnPointer(int x, int y, bool down) override;
};

// The cross-fade between the pictures of normal and hover, and of pressed and pressed-hover, on
// top of any button: the tween's time stands for the hover amount, 0 at rest and 12 under the
// pointer, so a fade interrupted by the opposite change runs back from where it stood.
template <class Base>
class TFadeButton : public Base {
public:
    static constexpr int kFadeFrames = 12;

    TFadeButton() { m_Tween.Set(0, 1024, kFadeFrames); }
    ~TFadeButton() override { m_Overlay.Release(); }

    void Update() override;
    // While fading only the overlay draws (it draws the button's sprite into its old picture).
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    void _SetPosition(int x, int y) override;
    void SetAlpha(int alpha) override;
    // The button's, then pressed-hover shows the pressed row: cells (0, 0), (0, 1), (0, 2), (0, 2), (0, 4).
    bool Create(ISurface* image, int columns, int rows) override;
    bool Load(const char* name, int columns, int rows, int bpp, bool needDC) override;
    // A running fade ends first, so that a button emptied or given a new image mid-fade draws
    // itself again.
    void Release() override;

    void BeginNormal(int previous) override;
    void BeginHover(int previous) override;
    void BeginPressed(int previous) override;
    void BeginPressedHover(int previous) override;
    void BeginDisabled(int) override {}
    bool StepNormal() override { return _StepBack(); }
    bool StepHover() override { return _StepOn(); }
    bool StepPressed() override { return _StepBack(); }
    bool StepPressedHover() override { return _StepOn(); }
    bool StepDisabled() override { return true; }
    void EndNormal() override;
    void EndHover() override;
    void EndPressed() override;
    void EndPressedHover() override;
    void EndDisabled() override;

    bool IsFading() const { return m_Fading; }
    CCrossFadePatternSprite* GetOverlay() { return &m_Overlay; }
    ITween* GetTween() { return &m_Tween; }

private:
    void _StartFade(int state);
    void _EndFade();
    void _SetCells();
    bool _StepBack();
    bool _StepOn();

    bool m_Fading = false;
    CLinearTween m_Tween;
    CCrossFadePatternSprite m_Overlay;
};

class CFadeButton : public TFadeButton<CButton> {};
class CFadeClickButton : public TFadeButton<CClickButton> {};
class CFadeToggleButton : public TFadeButton<CToggleButton> {};

class CSaveSlotButton : public CButton {
public:
    static constexpr int kSlide = 8;
    static constexpr int kSlideFrames = 10;

    CSaveSlotButton() { m_Tween.Set(0, kSlide, -kSlideFrames); }

    void BeginNormal(int previous) override;
    void BeginHover(int previous) override;
    void BeginPressed(int previous) override;
    void BeginPressedHover(int) override {}
    void BeginDisabled(int) override {}
    bool StepNormal() override;
    bool StepHover() override { return _Slide(); }
    bool StepPressed() override { return _Slide(); }
    bool StepPressedHover() override { return _Slide(); }
    bool StepDisabled() override { return true; }
    void EndNormal() override;
    void EndHover() override { _ShowSlid(kHover); }
    void EndPressed() override { _ShowSlid(kPressed); }
    void EndPressedHover() override { _ShowSlid(kPressedHover); }
    void EndDisabled() override;

    ITween* GetTween() { return &m_Tween; }

private:
    void _ShowCell(int state);
    bool _Slide();
    void _ShowSlid(int state);

    CQuadTween m_Tween;
};
