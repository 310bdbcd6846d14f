#include "game/extras/config/config_story_link.h"

#include "adv/scene_manager.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"

bool DrawStoryPictureForSettings(CGameMain* game, CSurface* target, int width, int height)
{
    (void)game;
    (void)target;
    (void)width;
    (void)height;
    // The game mode has no picture stage of its own yet; the screen then shows black under it.
    return false;
}

void ResetStoryForLeavingReplay(CGameMain* game, int fadeMilliseconds)
{
    CGameModeScene* mode = game != nullptr ? game->GetGameModeScene() : nullptr;
    if (mode == nullptr)
        return;
    // The leave-replay request, the stage, the text-window panel, the message window and the
    // backlog join here with the story's parts; the channels exist already.
    if (CSoundChannelManager* channels = mode->GetChannels())
        channels->FadeOutAll(fadeMilliseconds);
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
    if (scene == nullptr)
        return false;
    factory->Release(scene);
    return true;
}
