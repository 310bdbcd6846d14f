// The probes for the game's optional content, each made once per process (later calls answer what
// the first found, so files added while the game runs are not seen). A probe never searches CD-ROM
// drives. The answers choose the window title, the title's logo and strip, the title menu's
// buttons, the animated scenario scripts and parts of the extras and settings screens.
#pragma once

// "cfg.pak" cannot be opened.
bool IsCfgPackMissing();
// "pt\anm_part" can be opened.
bool HasAnimePartPack();
// "pt\anm_part" and "cfg.pak" can be opened, or else "pt\anm_full" can be opened.
bool HasAnimeFullPack();
// HasAnimeFullPack or HasAnimePartPack.
bool HasAnimePack();

// Forgets the probes' answers, so that the next calls probe again (for tests).
void ResetContentTests();
