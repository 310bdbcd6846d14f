// Game-mode sub-scene 5: the staff roll. A short title sequence reveals three pictures through a
// rule mask; then, to the ending music, twenty-five credit pictures fade in one after another at
// their own places, stand and fade out, while fifteen backgrounds cross-fade behind them under a
// television noise and a frame overlay and the whole picture jitters now and then. It ends in a
// fade to black and hands back to the flow chart. Once any ending has been left, cancel skips it.
#pragma once

#include <array>
#include <string>

#include "game/interludes/interlude_scene.h"
#include "game/stage/noise_layer.h"
#include "graphics/compose/render_list.h"
#include "runtime/random.h"
#include "ui/sprite.h"

class CEndingScene : public CInterludeScene {
public:
    static constexpr int kSkipSetting = 17;
    static constexpr int kMusicHeardSetting = 42;
    static constexpr int kMusicVolumeSetting = 6;
    static constexpr const char* kMusic = "bgm\\m13.ogg";
    static constexpr const char* kOverlay = "obj\\K_002_000.bmp";
    static constexpr const char* kTitlePlate = "obj\\k_004_004.bmp";
    static constexpr const char* kTitleRule = "obj\\k_004_003.bmp";
    static constexpr COLORREF kGrey = 0x00323232;
    static constexpr int kCreditCount = 25;
    static constexpr int kTitleCount = 3;
    // No background follows the credit.
    static constexpr int kNoBackground = -1;

    struct Credit {
        POINT at;
        int stands;      // frames fully visible
        int background;  // cross-faded in after it has gone, or kNoBackground
    };
    static const std::array<Credit, kCreditCount> kCredits;

    enum Phase { PHASE_NONE = -1, PHASE_TITLES = 0, PHASE_CREDITS = 1 };

    explicit CEndingScene(CGameModeScene* owner);
    // Leaving an ending in any way makes later endings skippable.
    ~CEndingScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override { m_RenderList.Invalidate(); }
    void InvalidateAll() override;
    void OnReturn(int) override {}

    static std::string CreditPicture(int n);
    static std::string BackgroundPicture(int k);
    static std::string TitlePicture(int i);

    int GetPhase() const { return m_Phase; }
    // The credit on screen (or last shown), -1 before the first.
    int GetCredit() const { return m_Credit; }
    int GetCreditFade() const { return m_CreditFade; }
    // The background last asked for, -1 before background 0.
    int GetBackground() const { return m_BackgroundIndex; }
    bool IsCrossFading() const { return m_CrossFade; }
    CSprite* GetCreditSprite() { return &m_CreditSprite; }
    CSprite* GetBackgroundLayer(int index) { return &m_Layers[static_cast<size_t>(index)]; }
    CSprite* GetCurrentLayer() { return &m_Layers[static_cast<size_t>(m_Current)]; }
    CSprite* GetTitlePlate() { return &m_Plate; }
    CSprite* GetTitle(int index) { return &m_Titles[static_cast<size_t>(index)]; }
    CSprite* GetCover() { return &m_Cover; }
    CRenderList* GetRenderList() { return &m_RenderList; }
    CRandom* GetRandom() { return &m_Random; }

    CEndingScene(const CEndingScene&) = delete;
    CEndingScene& operator=(const CEndingScene&) = delete;

protected:
    virtual void _PlayMusic();
    virtual void _FadeOutMusic(int milliseconds);

private:
    void _StepTitles();
    void _StartCredits();
    void _StepCredits();
    void _FillBackground();
    void _CrossFadeTo(int k);
    void _ShowCredit(int n);
    void _Jitter();
    SIZE _ClientSize();

    int m_Phase = PHASE_NONE;
    int m_Step = 0;
    int m_Wait = 0;
    int m_EndAlpha = 0;
    CRenderList m_RenderList;
    CNoiseLayer m_Noise;
    CSprite m_Overlay;
    CColorBox m_Backdrop;
    std::array<CSprite, kTitleCount> m_Titles;
    CSprite m_Plate;
    int m_Progress = 0;
    std::array<CSprite, 2> m_Layers;
    int m_Current = 0;
    bool m_CrossFade = false;
    CRandom m_Random;
    CSprite m_Cover;
    CSprite m_CreditSprite;
    int m_CreditFade = 0;
    int m_Credit = -1;
    int m_BackgroundIndex = -1;
    bool m_Left = false;
};
