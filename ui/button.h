// Buttons: a drawable that shows one cell of a grid image per state, decides from the pointer and
// the press edge of the decide input which of five states it is in, and reports changes to one
// listener. Entering a state runs the state's begin hook, then its step hook once a frame until it
// answers true, then its end hook, which shows the state's picture at rest; the button's own hooks
// finish at once, the variants (ui/button_variants.h) animate.
//
// Owners usually drive buttons through an input group (ui/input_group.h), which hands each
// frame's pointer to them; the render list calls Update and Draw.
#pragma once

#include "ui/sprite.h"

class CButton;

// The receiver of a button's events. Scenes derive one small holder per button that forwards to
// one of their methods and tell the buttons apart by the holder; the default operations do nothing.
class IButtonListener {
public:
    virtual void OnPress(CButton*) {}
    virtual void OnRelease(CButton*) {}
    virtual void OnHover(CButton*) {}
    virtual ~IButtonListener() = default;
};

class CButton : public IDrawable {
public:
    // The states; 3 is a pressed toggle under the pointer.
    enum State { kNormal = 0, kHover = 1, kPressed = 2, kPressedHover = 3, kDisabled = 4 };
    static constexpr int kStateCells = 6;

    CButton() = default;
    ~CButton() override;

    CButton(const CButton&) = delete;
    CButton& operator=(const CButton&) = delete;

    // ---- IDrawable: the sprite's, but Update also counts the input delay down and steps the
    // state transition ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override;
    bool IsValid() override;

    // ---- geometry: the sprite is drawn at the position plus the sprite rectangle ----
    virtual void SetPosition(int x, int y);
    virtual void _SetPosition(int x, int y);
    // Below 0 gives 0, 255 and above 256; the sprite shows alpha x base alpha / 256.
    virtual void SetAlpha(int alpha);
    virtual SIZE GetSize();  // the cell's size
    virtual void GetSize(int* width, int* height);
    virtual POINT GetPosition();
    virtual void GetPosition(int* x, int* y);
    virtual int GetAlpha();

    // ---- image: a grid of columns x rows cells; state i shows (column 0, row i) ----
    // Shows a borrowed image (its colour key is switched on); false, released, when there is none.
    virtual bool Create(ISurface* image, int columns, int rows);
    // The same with the sprite's own image loaded from a BMP (and its ".alp" plane).
    virtual bool Load(const char* name, int columns, int rows, int bpp, bool needDC);
    // Empties the button; the pointer and the pixel-hit flag stay.
    virtual void Release();

    // ---- configuration ----
    virtual void SetListener(IButtonListener* listener);
    // The cell shown at the next end hook of the state; states outside 0 to 5 are ignored.
    virtual void SetStateCell(int state, int column, int row);
    virtual void SetPixelHitTest(bool on);
    virtual IButtonListener* GetListener();
    virtual POINT GetStateCell(int state);  // (0, 0) for a state outside 0 to 5

    // ---- pointer and state ----
    virtual void Input(int x, int y, bool down);
    // down is the press edge of the decide input in this frame, not the held state.
    virtual void OnPointer(int x, int y, bool down);
    // The new state shown at once, without an event.
    virtual void SetStateQuiet(int state);
    // The same, then the event the change calls for.
    virtual void SetState(int state);
    // Ends a running transition, then starts the new state's; no event.
    virtual void ChangeState(int state);
    // 0 ignores the pointer until ClearInputDelay; a positive count of frames counts down in Update.
    virtual void SetInputDelay(int frames);
    virtual void ClearInputDelay();
    virtual int GetState();
    virtual bool IsInputReady();
    virtual bool IsPressed();  // state 2 or 3
    // Whether the system cursor (in client coordinates of the application's window unless it is
    // full screen) is over the button; the pointer given to OnPointer is not used.
    virtual bool IsCursorOver();
    virtual void SetBlend(int mode, int parameter);
    virtual void ClearBlend();
    virtual bool IsBlended();
    virtual void SetSpriteRect(int left, int top, int right, int bottom);
    virtual void SetSpriteOffset(int x, int y);
    virtual void SetSourceRect(int left, int top, int right, int bottom);
    // Below 0 gives 0, above 254 gives 256; the state hooks set it (256 at rest).
    virtual void SetBaseAlpha(int alpha);
    virtual bool IsChanging();

    // ---- state hooks; a begin hook receives the previous state ----
    virtual void BeginNormal(int previous);
    virtual void BeginHover(int previous);
    virtual void BeginPressed(int previous);
    virtual void BeginPressedHover(int previous);
    virtual void BeginDisabled(int previous);
    virtual void EndNormal();
    virtual void EndHover();
    virtual void EndPressed();
    virtual void EndPressedHover();
    virtual void EndDisabled();
    virtual bool StepNormal();
    virtual bool StepHover();
    virtual bool StepPressed();
    virtual bool StepPressedHover();
    virtual bool StepDisabled();

    // Inside the sprite's destination (and its clip), and over an opaque pixel when the pixel
    // test is on.
    virtual bool HitTest(int x, int y);
    virtual CPatternSprite* GetSprite();
    // Over a pixel that is not transparent: alpha not 0 with alpha drawing, else not the colour
    // key; true for an image with neither.
    virtual bool HitTestPixel(int x, int y);
    virtual void StepTransition();
    virtual void EndTransition();
    // At most one listener operation for the change (none into or out of the disabled state).
    virtual void NotifyStateChange(int newState, int oldState);

protected:
    // The state's end hook of the button itself: its cell, no offset, the whole cell, base alpha 256.
    void _ShowAtRest(int state);
    void _ApplyAlpha();
    // The rest of Create and Load once the sprite shows the image.
    void _AfterImage();

    CPatternSprite m_Sprite;
    IButtonListener* m_Listener = nullptr;
    int m_X = 0;
    int m_Y = 0;
    RECT m_SpriteRect{0, 0, 0, 0};
    int m_Alpha = 0;
    int m_BaseAlpha = 0;
    int m_State = kNormal;
    bool m_Changing = false;
    int m_TargetState = 0;
    int m_InputDelay = 0;
    int m_PointerX = 0;
    int m_PointerY = 0;
    bool m_PixelHitTest = false;
    POINT m_StateCells[kStateCells] = {};
};
