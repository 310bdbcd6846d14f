// Game-mode sub-scene 4: the episode counter. It counts one more episode in live int 61 and shows
// the count as two digit pictures and a suffix over a background that ripples outward from near the
// middle, fades them in, holds them for five seconds (a decide or cancel press cuts the hold
// short), fades to black and hands back to the flow chart.
#pragma once

#include "game/interludes/interlude_scene.h"
#include "graphics/compose/render_list.h"
#include "ui/sprite.h"
#include "ui/tween.h"

class CCounterScene : public CInterludeScene {
public:
    static constexpr int kCounterCell = 61;
    static constexpr int kBackgroundCell = 62;
    static constexpr const char* kBackground = "bg\\bg05a.bmp";
    static constexpr const char* kOtherBackground = "bg\\bg09a.bmp";
    static constexpr const char* kSuffix = "obj\\j_000_010.bmp";
    static constexpr int kFadeInFrames = 40;
    static constexpr int kHoldFrames = 300;
    static constexpr int kFadeOutFrames = 30;
    // The digits' places; the suffix stands after the units.
    static constexpr int kTop = 274;
    static constexpr int kTensLeft = 300, kUnitsLeft = 346, kSuffixLeft = 392;

    explicit CCounterScene(CGameModeScene* owner) : CInterludeScene(owner) {}
    ~CCounterScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override { m_RenderList.InvalidateAll(); }
    void OnReturn(int) override {}

    // "obj\j_000_00d.bmp" for a digit 0 to 9.
    static std::string DigitPicture(int digit);

    int GetStep() const { return m_Step; }
    int GetRippleRadius() const { return m_Radius; }
    // The value shown (live int 61 after the count).
    int GetShownValue() const { return m_Shown; }
    CSprite* GetTensDigit() { return &m_Tens; }
    CSprite* GetUnitsDigit() { return &m_Units; }
    CSprite* GetSuffix() { return &m_Suffix; }
    CSprite* GetCover() { return &m_Cover; }
    CSprite* GetBackground() { return &m_Background; }
    CRenderList* GetRenderList() { return &m_RenderList; }

    CCounterScene(const CCounterScene&) = delete;
    CCounterScene& operator=(const CCounterScene&) = delete;

private:
    void _SetDigitAlpha(int alpha);

    CRenderList m_RenderList;
    int m_Step = 0;
    int m_Hold = 0;
    CSprite m_Background;
    CSprite m_Cover;
    CSprite m_Tens;
    CSprite m_Units;
    CSprite m_Suffix;
    CLinearTween m_Fade;
    int m_Radius = 0;
    int m_Shown = 0;
};
