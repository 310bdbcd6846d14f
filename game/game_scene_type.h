// The numbers of the game's top-level screens. Screens name each other only by these numbers; the
// scene factory (game_scene_factory.h) makes the scene of a number.
#pragma once

enum GameSceneType {
    GAMESCENE_NONE = 0,
    GAMESCENE_BOOT = 1,           // boot dispatcher: the logos, then the title
    GAMESCENE_SECOND_LOGO = 2,
    GAMESCENE_FIRST_LOGO = 3,
    GAMESCENE_OPENING_MOVIE = 4,  // no screen requests it
    GAMESCENE_TITLE = 5,
    GAMESCENE_TITLE_MENU = 6,
    GAMESCENE_LOAD_FROM_TITLE = 7,
    GAMESCENE_SAVE_FROM_TITLE = 8,
    GAMESCENE_LOAD_IN_GAME = 9,
    GAMESCENE_SAVE_IN_GAME = 10,
    GAMESCENE_GALLERY_CG = 11,
    GAMESCENE_GALLERY_REPLAY = 12,
    GAMESCENE_GALLERY_ANIME = 13,
    GAMESCENE_MUSIC_ROOM = 14,
    GAMESCENE_CONFIG_FROM_TITLE = 15,
    GAMESCENE_CONFIG_IN_GAME = 16,
    GAMESCENE_JUMP_START = 17,      // change to the game mode
    GAMESCENE_JUMP_PUSH = 18,       // push the game mode
    GAMESCENE_JUMP_PUSH_KEEP = 19,  // push-keep the game mode (replay from the gallery)
    GAMESCENE_GAME_MODE = 20,       // the story; one object for the whole run
    GAMESCENE_JUMP_BACK = 21,       // back to the boot dispatcher
};

// The save and load screens, in which Space and Enter belong to the comment entry.
inline bool IsSaveLoadScene(int number) { return number >= GAMESCENE_LOAD_FROM_TITLE && number <= GAMESCENE_SAVE_IN_GAME; }
