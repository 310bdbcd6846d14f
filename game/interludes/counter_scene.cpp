/*
 * Shows the episode number between two parts of the story. Enter raises the stored count and loads
 * the pictures; from then on Update moves m_Step forward from 0 to 6, through waiting, fade-in,
 * hold and fade to black, and Draw paints the result. One tween, m_Fade, serves first the digits
 * and then the black cover. m_Radius grows with each Update and drives the ripple in Draw.
 */
#include "game/interludes/counter_scene.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/transition/ripple.h"

CCounterScene::~CCounterScene() { m_RenderList.RemoveAll(); }

std::string CCounterScene::DigitPicture(int digit)
{
    char name[32];
    std::snprintf(name, sizeof(name), "obj\\j_000_%03d.bmp", digit);
    return name;
}

void CCounterScene::_SetDigitAlpha(int alpha)
{
    m_Tens.SetAlpha(alpha);
    m_Units.SetAlpha(alpha);
    m_Suffix.SetAlpha(alpha);
}

void CCounterScene::Enter()
{
    CSaveStore* live = m_GameMode->GetLiveStore();
    m_Background.LoadImage(live->GetInt(kBackgroundCell) != 0 ? kOtherBackground : kBackground, 0, false);
    m_Background.SetPosition(0, 0);
    m_Background.SetAlpha(256);

    // The black cover is prepared here but joins the render list only in step 4, which puts it
    // above the digits.
    if (m_Cover.CreateImage(800, 600, 0, false))
        m_Cover.GetImage()->FillAll(0);
    m_Cover.SetPosition(0, 0);
    m_Cover.SetAlpha(0);

    // A count below zero can only come from a damaged save; the episodes start again from none.
    int& counter = live->GetInt(kCounterCell);
    counter = std::max(counter, 0);
    // The count stops at the largest int, since raising it further would overflow.
    if (counter < std::numeric_limits<int>::max())
        ++counter;
    m_Shown = counter;
    // There is no third digit: from 100 on only the units show.
    if (m_Shown / 10 <= 9)
        m_Tens.LoadImage(DigitPicture(m_Shown / 10).c_str(), 0, false);
    m_Units.LoadImage(DigitPicture(m_Shown % 10).c_str(), 0, false);
    m_Suffix.LoadImage(kSuffix, 0, false);
    m_Tens.SetPosition(kTensLeft, kTop);
    m_Units.SetPosition(kUnitsLeft, kTop);
    m_Suffix.SetPosition(kSuffixLeft, kTop);
    _SetDigitAlpha(0);
    m_RenderList.AddOnTop(&m_Tens);
    m_RenderList.AddOnTop(&m_Units);
    m_RenderList.AddOnTop(&m_Suffix);

    if (CAdvStage* stage = m_GameMode->GetStage())
        stage->ClearAll();
    if (CSoundChannelManager* channels = m_GameMode->GetChannels())
        channels->FadeOutAll(300);
}

int CCounterScene::Update()
{
    // A press during the fade-in has no effect. In the hold it leads to step 4 within this same
    // call, as the switch follows.
    if ((m_Step == 2 || m_Step == 3) && (_IsDecidePressed() || _IsCancelPressed() || _IsSkipping())) {
        _SetDigitAlpha(256);
        m_Step = 4;
    }
    switch (m_Step) {
    case 0:
        if (_IsTransitionActive())
            break;
        m_Fade.Set(0, 256, kFadeInFrames);
        m_Step = 1;
        [[fallthrough]];
    case 1:
        m_Fade.Next();
        _SetDigitAlpha(m_Fade.GetValue());
        if (m_Fade.IsEnd())
            m_Step = 2;
        break;
    case 2:
        m_Hold = kHoldFrames;
        m_Step = 3;
        [[fallthrough]];
    case 3:
        // Compares the value before the decrement: starting from 300, the 300th pass sees 1 and
        // ends the hold.
        if (m_Hold-- <= 1)
            m_Step = 4;
        break;
    case 4:
        m_RenderList.AddOnTop(&m_Cover);
        m_Cover.SetAlpha(0);
        m_Fade.Set(0, 256, kFadeOutFrames);
        m_Step = 5;
        break;
    case 5:
        m_Fade.Next();
        m_Cover.SetAlpha(m_Fade.GetValue());
        if (m_Fade.IsEnd()) {
            // A fully black picture is presented before the flow chart takes over and the
            // transition starts. Step 6 has no case of its own, so the change is requested only
            // once.
            if (CSurface* target = _GetDrawTarget())
                target->FillAll(0);
            _Present();
            m_Step = 6;
            m_GameMode->ChangeSubScene(GAMEMODE_SUB_FLOW);
            _StartTransition(1, 10);
        }
        break;
    default: break;
    }
    m_RenderList.Update();
    m_RenderList.Invalidate();
    ++m_Radius;
    return 0;
}

void CCounterScene::Draw()
{
    CSurface* target = _GetDrawTarget();
    if (target == nullptr)
        return;
    InitRippleDistanceTable();
    // The background is not in the render list: it is painted first, distorted by the current
    // radius, and the list then draws digits and cover over it.
    if (ISurface* background = m_Background.GetImage()) {
        const RECT whole{0, 0, 800, 600};
        target->RippleBlt(background, 0, 20, 0, 0, whole, whole, 256, m_Radius);
    }
    m_RenderList.DrawAll(target);
}
