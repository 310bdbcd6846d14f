/*
 * Maps a scene number to a newly allocated scene constructed with its owner, leaving the caller to
 * enter it.
 */
#include "game/title/title_scenes.h"

#include <new>

#include "game/game_scene_type.h"
#include "game/title/boot_scenes.h"
#include "game/title/title_scene.h"

CScene* CreateTitleSideScene(int number, CGameMain* owner)
{
    // The nothrow form returns null when memory runs out, the same answer as for an unknown
    // number.
    switch (number) {
    case GAMESCENE_BOOT: return new (std::nothrow) CBootScene(owner);
    case GAMESCENE_SECOND_LOGO: return new (std::nothrow) CSecondLogoScene(owner);
    case GAMESCENE_FIRST_LOGO: return new (std::nothrow) CFirstLogoScene(owner);
    case GAMESCENE_OPENING_MOVIE: return new (std::nothrow) COpeningMovieScene(owner);
    case GAMESCENE_TITLE: return new (std::nothrow) CTitleScene(owner);
    case GAMESCENE_TITLE_MENU: return new (std::nothrow) CTitleMenuScene(owner);
    default: return nullptr;
    }
}
