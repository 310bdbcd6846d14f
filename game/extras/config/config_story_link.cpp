/*
 * Gives the settings screen a few narrow operations on the running story and on the scene factory.
 * The story functions go from the game to its mode scene and on to the stage, sound channels or
 * text parts, and do nothing when there is no mode scene. The screen probe goes through the scene
 * manager instead and leaves the current scene alone.
 */
#include "game/extras/config/config_story_link.h"

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game/stage/adv_stage.h"
#include "graphics/compose/surface_facade.h"

bool DrawStoryPictureForSettings(CGameMain* game, CSurface* target, int width, int height)
{
    CGameModeScene* mode = game != nullptr ? game->GetGameModeScene() : nullptr;
    CAdvStage* stage = mode != nullptr ? mode->GetStage() : nullptr;
    if (stage == nullptr || target == nullptr || width <= 0 || height <= 0)
        return false;
    // Clears what the target held before, so nothing old shows where the stage does not draw. The
    // checks come first, so a false result leaves the target untouched.
    target->FillAll(0);
    stage->Draw(target, 0, 0, width, height);
    return true;
}

void ResetStoryForLeavingReplay(CGameMain* game, int fadeMilliseconds)
{
    CGameModeScene* mode = game != nullptr ? game->GetGameModeScene() : nullptr;
    if (mode == nullptr)
        return;
    mode->RequestLeaveReplay();
    if (CAdvStage* stage = mode->GetStage())
        stage->ClearAll();
    if (CSoundChannelManager* channels = mode->GetChannels())
        channels->FadeOutAll(fadeMilliseconds);
    mode->GetTextWindowPanel()->Hide();
    mode->GetMessageWindow()->Clear();
    mode->GetBacklog()->Reset();
}

void FadeOutStoryKeepingLoops(CGameMain* game, int fadeMilliseconds)
{
    CGameModeScene* mode = game != nullptr ? game->GetGameModeScene() : nullptr;
    if (mode == nullptr)
        return;
    if (CSoundChannelManager* channels = mode->GetChannels())
        channels->FadeOutAllKeep(fadeMilliseconds);
}

bool CanOpenScreenFromSettings(CGameMain* game, int number)
{
    CSceneManager* manager = game != nullptr ? game->GetSceneManager() : nullptr;
    ISceneFactory* factory = manager != nullptr ? manager->GetFactory() : nullptr;
    if (factory == nullptr)
        return false;
    // A push of a number the factory cannot make would leave no current screen at all.
    CScene* scene = factory->Create(number);
    // The probe makes a real scene and hands it straight back to the factory, so it costs a whole
    // construction and should not run every frame.
    if (scene == nullptr)
        return false;
    factory->Release(scene);
    return true;
}
