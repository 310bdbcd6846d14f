#include "game/title/title_scenes.h"

// Placeholder until the title side's screens exist: no scene, so the boot road shows black.
CScene* CreateTitleSideScene(int number, CGameMain* owner)
{
    (void)number;
    (void)owner;
    return nullptr;
}
