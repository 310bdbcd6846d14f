// The base of the settings screen's pages. A page is a drawable of the screen's render list that
// holds its own render list (a background picture and buttons) and input group. It grows out of
// its centre when it opens and shrinks back into it when it closes; during those animations the
// page is one picture (the snapshot) that the open effect scales and fades, and only while it is
// fully open are the real buttons shown and do they take the pointer.
#pragma once

#include "graphics/compose/render_list.h"
#include "ui/button.h"
#include "ui/input_group.h"
#include "ui/sprite.h"
#include "ui/tween.h"

class CConfigScene;
class CConfigPage;
class CGameMain;

// Scales and fades one sprite (the page's snapshot) between a point at its centre and its full size.
class CConfigPageEffect : public IDrawable {
public:
    enum Mode { MODE_IDLE = 0, MODE_OPENING = 1, MODE_CLOSING = 2 };
    static constexpr int kSteps = 16;

    CConfigPageEffect() = default;
    ~CConfigPageEffect() override = default;

    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    bool IsValid() override;

    void SetDrawable(CSprite* drawable) { m_Drawable = drawable; }
    CSprite* GetDrawable() const { return m_Drawable; }
    // Takes the drawable's size and position as the full picture; the tweens start at a point.
    void Init();
    // Nothing without a valid drawable or when the effect already runs that way; else one step at once.
    void StartOpening() { _Start(MODE_OPENING); }
    void StartClosing() { _Start(MODE_CLOSING); }
    int GetMode() const { return m_Mode; }
    bool IsIdle() const { return m_Mode == MODE_IDLE; }

    CConfigPageEffect(const CConfigPageEffect&) = delete;
    CConfigPageEffect& operator=(const CConfigPageEffect&) = delete;

private:
    void _Start(int mode);
    void _Step();

    CSprite* m_Drawable = nullptr;
    int m_Mode = MODE_IDLE;
    bool m_Done = false;
    CQuadTween m_Horizontal;
    CQuadTween m_Vertical;
    CLinearTween m_Alpha;
    int m_X = 0;
    int m_Y = 0;
};

// The listener of one page button: it tells the page which holder heard the event, and the page
// finds the button by the holder's place among its holders.
class CConfigPageListener : public IButtonListener {
public:
    void Bind(CConfigPage* page) { m_Page = page; }
    void OnPress(CButton* button) override;
    void OnRelease(CButton* button) override;
    void OnHover(CButton* button) override;

private:
    CConfigPage* m_Page = nullptr;
};

class CConfigPage : public IDrawable {
public:
    enum State { STATE_OPENING = 0, STATE_OPEN = 1, STATE_CLOSING = 2, STATE_CLOSED = 3 };

    explicit CConfigPage(CConfigScene* screen);
    ~CConfigPage() override;

    // ---- IDrawable: the page's render list ----
    // Also dispatches the pointer to the page's buttons and ends the open and close animations.
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    // Also rebuilds the snapshot while the effect runs, since a full redraw loses what it held.
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int, int, int, int) override {}
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override;

    virtual void Open();
    virtual void Close();
    virtual void LoadImages() {}
    virtual void ReleaseImages() {}
    // The base releases the snapshot and invalidates the render list; pages draw themselves into it.
    virtual void Compose();
    virtual void ReleaseSnapshot();
    // 1 shows and enables the buttons; the pages also show their pictures in state 1 only.
    virtual void SetState(int state);

    // The button events of the page's holders; the base plays the hover sound on a hover and
    // does nothing else.
    virtual void OnButtonPress(CConfigPageListener* holder);
    virtual void OnButtonRelease(CConfigPageListener* holder);
    virtual void OnButtonHover(CConfigPageListener* holder);

    int GetState() const { return m_State; }
    CConfigScene* GetScreen() const { return m_Screen; }
    CRenderList* GetRenderList() { return &m_RenderList; }
    CInputGroup* GetInputGroup() { return &m_InputGroup; }
    CConfigPageEffect* GetEffect() { return &m_Effect; }
    CSprite* GetSnapshot() { return &m_Snapshot; }

    CConfigPage(const CConfigPage&) = delete;
    CConfigPage& operator=(const CConfigPage&) = delete;

protected:
    CGameMain* _Game() const;
    void _Prepare();
    // The common end of a back button's release: the whole settings screen leaves.
    void _LeaveScreen();

    // Composing: the background's picture, then each button and sprite drawn where it stands on
    // the background. Begin answers false (and nothing is drawn) when there is no snapshot image.
    bool _ComposeBegin(CSprite* background);
    void _ComposeButton(CButton* button);
    void _ComposeSprite(CSprite* sprite);
    void _ComposeEnd();

    CConfigScene* m_Screen;
    CRenderList m_RenderList;
    CInputGroup m_InputGroup;
    CConfigPageEffect m_Effect;
    CSprite m_Snapshot;
    CSurface m_SnapshotImage;
    int m_State = STATE_CLOSED;
    bool m_FirstOpen = true;

private:
    POINT m_ComposeOrigin{0, 0};
    SIZE m_ComposeSize{0, 0};
};

// The index of a holder among an array of holders, or -1.
template <class Holders>
int FindHolder(const Holders& holders, const CConfigPageListener* holder)
{
    for (size_t i = 0; i < holders.size(); ++i)
        if (&holders[i] == holder)
            return static_cast<int>(i);
    return -1;
}
