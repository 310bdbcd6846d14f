// Game-mode sub-scene 2: the player picks one of up to four story branches. Over a darkened copy of
// the stage a frame unfolds from its centre carrying the choice pictures; once it has unfolded a
// list selector's highlight follows the pointer over them, and a click stores the chosen index in
// live int 60, records the choice in the choice history and hands back to the flow chart. The text
// window's panel stays usable meanwhile (backlog, automatic and skip modes, hiding the window).
#pragma once

#include <array>
#include <string>

#include "game/interludes/interlude_scene.h"
#include "game/mode/story_cells.h"
#include "game/selector/selector.h"
#include "game/story/text_window_panel.h"
#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "ui/fade_sprite.h"
#include "ui/sprite.h"
#include "ui/tween.h"

class CChoiceHistory;

// Unfolds from its centre: the drawn rectangle grows from a point to the whole picture over 16
// frames, wider first and taller late, while it fades in; folding away runs the other way.
class CUnfoldSprite : public CFadeSprite {
public:
    static constexpr int kSteps = 16;

    void OnStartIn() override;
    void OnEndIn() override;
    void OnStartOut() override;
    void OnEndOut() override;
    bool StepIn() override { return _Step(); }
    bool StepOut() override { return _Step(); }
    RECT GetLocalRect() const { return m_Local; }

private:
    bool _Step();

    CQuadTween m_Across;
    CQuadTween m_Down;
    CLinearTween m_Fade;
};

class CChoiceScene : public CInterludeScene {
public:
    static constexpr int kMaxChoices = 4;
    static constexpr int kFrameLeft = 68, kFrameTop = 128;
    // A choice's picture inside the frame picture; its sprite and cell on the screen.
    static constexpr int kPictureLeft = 88, kPictureTop = 23;
    static constexpr int kSpriteLeft = 158, kSpriteTop = 149;
    static constexpr int kCellLeft = 156, kCellTop = 151;
    static constexpr int kRowHeight = 38;
    // Where a choice that may not be taken keeps its place in the list.
    static constexpr int kNowhere = -5000;
    static constexpr int kWindowShownCell = story_cells::kWindowShown;
    static constexpr int kAutoModeCell = story_cells::kAutoMode, kSkipModeCell = story_cells::kSkipMode;
    static constexpr int kWheelStepLimit = 5;

    explicit CChoiceScene(CGameModeScene* owner);
    ~CChoiceScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override;
    void OnReturn(int) override { CaptureBackground(); }

    void HideWindow();
    void ShowWindow();
    // The background: the stage's picture at half strength over black.
    void CaptureBackground();

    // The frame picture for a number of choices; null for more than the frame has room for.
    static const char* FramePicture(int count);

    int GetChoiceCount() const { return m_Count; }
    bool IsCompositeShown() const { return m_CompositeShown; }
    bool IsWindowHidden() const { return m_Hidden; }
    CUnfoldSprite* GetFrame() { return &m_Frame; }
    CListSelector* GetSelector() { return &m_Selector; }
    CSprite* GetChoice(int index) { return &m_Choices[static_cast<size_t>(index)]; }
    CSprite* GetBackground() { return &m_Background; }
    CRenderList* GetRenderList() { return &m_RenderList; }

    CChoiceScene(const CChoiceScene&) = delete;
    CChoiceScene& operator=(const CChoiceScene&) = delete;

protected:
    virtual CChoiceHistory* _GetChoiceHistory();

private:
    class CPanelListener : public ITextWindowPanelListener {
    public:
        explicit CPanelListener(CChoiceScene* scene) : m_Scene(scene) {}
        void OnConfig() override;
        void OnReplayVoice() override;
        void OnAutoMode(bool on) override;
        void OnSkipMode(bool on) override;
        void OnBacklogOlder() override;
        void OnBacklogNewer() override;
        void OnHideWindow() override;

    private:
        CChoiceScene* m_Scene;
    };

    void _Compose();
    void _Choose(int index);
    bool _RightClickAction(int action);

    CRenderList m_RenderList;
    CSprite m_Background;
    CUnfoldSprite m_Frame;
    CListSelector m_Selector;
    std::array<CSprite, kMaxChoices> m_Choices;
    CSurface m_FramePicture;
    CSurface m_Composite;
    CSurface m_BackgroundPicture;
    int m_Count = 0;
    bool m_CompositeShown = false;
    bool m_Hidden = false;
    bool m_Passed = false;
    CPanelListener m_Listener;
};
