// The title side's screens for the top-level scene factory: the boot dispatcher, the two logos, the
// opening movie, the title and the title menu (scenes 1 to 6).
#pragma once

class CScene;
class CGameMain;

// A new scene of number 1 to 6 with its owner set, not yet entered; null for any other number.
CScene* CreateTitleSideScene(int number, CGameMain* owner);
