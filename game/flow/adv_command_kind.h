// The kinds of the story's script commands. The scenario scripts (the message scene's) and the
// flow-chart scripts ("cfg\flow\...") share one numbering; each runner's translator table serves
// the kinds of its own scripts (translator_tables.h).
#pragma once

enum AdvCommandKind {
    ADV_CMD_START = 0,  // the start node; with another id only the common step runs
    ADV_CMD_COMMENT = 1,  // str31: the comment ("BeginPoint" / "EndPoint" mark a replay range)
    ADV_CMD_TEXT = 2,
    ADV_CMD_SHOW_WINDOW = 3,
    ADV_CMD_HIDE_WINDOW = 4,
    ADV_CMD_BG_LOAD = 5,
    ADV_CMD_CG_LOAD = 6,
    ADV_CMD_BG_DELETE = 7,
    ADV_CMD_CHARA_LOAD = 8,
    ADV_CMD_CHARA_DELETE = 9,
    ADV_CMD_CHARA_DELETE_ALL = 10,
    ADV_CMD_IMAGE_DELETE_ALL = 11,
    ADV_CMD_SCREEN_UPDATE = 12,
    ADV_CMD_KIND13 = 13,
    ADV_CMD_BGM_PLAY = 14,
    ADV_CMD_BGM_STOP = 15,
    ADV_CMD_BGM_STOP_ALL = 16,
    ADV_CMD_BGM_VOLUME = 17,
    ADV_CMD_BGM_PAN = 18,
    ADV_CMD_SE_PLAY = 19,
    ADV_CMD_SE_STOP = 20,
    ADV_CMD_SE_STOP_ALL = 21,
    ADV_CMD_SE_VOLUME = 22,
    ADV_CMD_SE_PAN = 23,
    ADV_CMD_SOUND_STOP_ALL = 24,
    ADV_CMD_WAIT = 25,
    ADV_CMD_FLASH = 26,
    ADV_CMD_QUAKE = 27,
    ADV_CMD_QUAKE_STOP = 28,
    ADV_CMD_ALL_CLEAR = 29,
    ADV_CMD_SCRIPT_PLAY = 30,   // str0 scenario file
    ADV_CMD_FLOW_JUMP = 31,     // str0 flow file
    ADV_CMD_FLOW_CALL = 32,     // str0 flow file
    ADV_CMD_SELECT = 33,        // str0.. choice texts
    ADV_CMD_CONDITION = 34,     // str0 condition, link0 target
    ADV_CMD_VARIABLE = 35,      // int0 target space, int1 index, int2 operation, int3 source space, int4 value
    ADV_CMD_REPLAY_POINT = 36,  // int0 category, int1 item
    ADV_CMD_REPLAY_END = 37,
    ADV_CMD_IS_REPLAY = 38,     // link0 target
    ADV_CMD_COUNTER = 39,
    ADV_CMD_ENDING = 40,
    ADV_CMD_MOVIE_LOAD = 50,
    ADV_CMD_KIND51 = 51,
    ADV_CMD_KIND52 = 52,
};
