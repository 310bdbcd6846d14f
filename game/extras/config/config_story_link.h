// Where the settings screen reaches into the story and the save screens. Every call the screen
// makes into the game mode's parts (its picture stage, text window, backlog and leave-replay
// request) and every probe of the save and load screens is here.
#pragma once

class CGameMain;
class CSurface;

// Draws the story's picture (the stage without the text window) into the target at (0, 0) over
// width x height; false, with nothing drawn, when the story has no picture to give.
bool DrawStoryPictureForSettings(CGameMain* game, CSurface* target, int width, int height);

// Resets the story for leaving a replay from the settings screen: the game mode's leave-replay
// request is set, its stage cleared, its sound channels fade out over the time given, its
// text-window panel is hidden, its message window cleared and its backlog reset.
void ResetStoryForLeavingReplay(CGameMain* game, int fadeMilliseconds);

// Fades the story's sound channels out over the time given, keeping their loop state (the way
// back to the title keeps what a later load restores).
void FadeOutStoryKeepingLoops(CGameMain* game, int fadeMilliseconds);

// Whether the game can make the top-level screen of this number (the save and load screens).
bool CanOpenScreenFromSettings(CGameMain* game, int number);
