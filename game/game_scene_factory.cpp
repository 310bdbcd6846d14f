/*
 * Turns scene numbers into top-level scene objects for the scene manager and disposes of them
 * again. Most scenes are built afresh for each request and deleted on release. The game-mode scene
 * is the exception: it belongs to the game main object, so Create lends it out and Release leaves
 * it alone.
 */
#include "game/game_scene_factory.h"

#include <new>

#include "game/extras/gallery/gallery_scene.h"
#include "game/extras/sound_view/sound_view_scene.h"
#include "game/extras/config/config_scene.h"
#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "game/jump_scene.h"
#include "game/mode/game_mode_scene.h"
#include "game/saveload/save_load_scene.h"
#include "game/title/title_scenes.h"

// Returns null for an unknown number, and also when memory runs out, because the allocations here
// use nothrow instead of throwing.
CScene* CGameSceneFactory::Create(int number)
{
    switch (number) {
    case GAMESCENE_BOOT:
    case GAMESCENE_SECOND_LOGO:
    case GAMESCENE_FIRST_LOGO:
    case GAMESCENE_OPENING_MOVIE:
    case GAMESCENE_TITLE:
    case GAMESCENE_TITLE_MENU:
        return CreateTitleSideScene(number, m_Owner);
    case GAMESCENE_JUMP_START:
        return new (std::nothrow) CJumpScene(m_Owner, CJumpScene::KIND_CHANGE);
    case GAMESCENE_JUMP_PUSH:
        return new (std::nothrow) CJumpScene(m_Owner, CJumpScene::KIND_PUSH);
    case GAMESCENE_JUMP_PUSH_KEEP:
        return new (std::nothrow) CJumpScene(m_Owner, CJumpScene::KIND_PUSH_KEEP);
    case GAMESCENE_JUMP_BACK:
        return new (std::nothrow) CJumpScene(m_Owner, CJumpScene::KIND_BACK);
    case GAMESCENE_LOAD_FROM_TITLE:
        // The first flag is true for loading and false for saving, the second true when the screen
        // was opened from the title.
        return new (std::nothrow) CSaveLoadScene(m_Owner, true, true);
    case GAMESCENE_SAVE_FROM_TITLE:
        return new (std::nothrow) CSaveLoadScene(m_Owner, false, true);
    case GAMESCENE_LOAD_IN_GAME:
        return new (std::nothrow) CSaveLoadScene(m_Owner, true, false);
    case GAMESCENE_SAVE_IN_GAME:
        return new (std::nothrow) CSaveLoadScene(m_Owner, false, false);
    case GAMESCENE_GALLERY_CG:
        // The first flag is set for the CG gallery alone and the second for the anime gallery
        // alone; the replay gallery has neither.
        return new (std::nothrow) CGalleryScene(m_Owner, true, false);
    case GAMESCENE_GALLERY_REPLAY:
        return new (std::nothrow) CGalleryScene(m_Owner, false, false);
    case GAMESCENE_GALLERY_ANIME:
        return new (std::nothrow) CGalleryScene(m_Owner, false, true);
    case GAMESCENE_MUSIC_ROOM:
        return new (std::nothrow) CSoundViewScene(m_Owner);
    case GAMESCENE_CONFIG_FROM_TITLE:
    case GAMESCENE_CONFIG_IN_GAME:
        // One class serves both numbers; the comparison yields true only for the screen opened
        // from the title.
        return new (std::nothrow) CConfigScene(m_Owner, number == GAMESCENE_CONFIG_FROM_TITLE);
    case GAMESCENE_GAME_MODE:
        return m_Owner != nullptr ? m_Owner->GetGameModeScene() : nullptr;
    default:
        return nullptr;
    }
}

void CGameSceneFactory::Release(CScene* scene)
{
    if (scene == nullptr)
        return;
    // The scene is compared with the owner's current game-mode scene, so that scene must still
    // exist when the manager releases its scenes. Otherwise it would be deleted here as well as by
    // its owner.
    if (m_Owner != nullptr && scene == m_Owner->GetGameModeScene())
        return;
    delete scene;
}
