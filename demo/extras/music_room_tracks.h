// The demo's sixteen music tracks: the files the story plays (and so marks heard), the row
// buttons and captions of the music room. "text/soundview.txt" lists the same names in this order.
#pragma once

namespace music_room {

// Ties each track's music file to its room pictures and its two titles, so one index picks the
// sound, the row button and the caption together. The table is constant and filled at compile
// time: code that walks it needs no loading step and must not change or free the strings.
struct CTrack {
    const char* music;
    const char* button;
    const char* caption;
    const char* chinese;
    const char* latin;
};

// Sizes the table below: a seventeenth row fails to compile, while a missing one leaves null
// pointers in the last entry.
inline constexpr int kTrackCount = 16;

inline constexpr CTrack kTracks[kTrackCount] = {
    {"bgm\\bgm01.ogg", "obj\\g_003_000.bmp", "obj\\g_006_000.bmp", "晨光", "Morning Light"},
    {"bgm\\bgm02.ogg", "obj\\g_003_001.bmp", "obj\\g_006_001.bmp", "街角的风", "Wind at the Corner"},
    {"bgm\\bgm03.ogg", "obj\\g_003_002.bmp", "obj\\g_006_002.bmp", "放学路上", "The Way Home"},
    {"bgm\\bgm04.ogg", "obj\\g_003_003.bmp", "obj\\g_006_003.bmp", "雨的记忆", "Memories of Rain"},
    {"bgm\\bgm05.ogg", "obj\\g_003_004.bmp", "obj\\g_006_004.bmp", "心跳", "Heartbeat"},
    {"bgm\\bgm06.ogg", "obj\\g_003_005.bmp", "obj\\g_006_005.bmp", "夏日祭", "Summer Festival"},
    {"bgm\\bgm07.ogg", "obj\\g_003_006.bmp", "obj\\g_006_006.bmp", "星之海", "Sea of Stars"},
    {"bgm\\bgm08.ogg", "obj\\g_003_007.bmp", "obj\\g_006_007.bmp", "秘密", "Secret"},
    {"bgm\\bgm09.ogg", "obj\\g_003_008.bmp", "obj\\g_006_008.bmp", "追忆", "Reminiscence"},
    {"bgm\\bgm10.ogg", "obj\\g_003_009.bmp", "obj\\g_006_009.bmp", "黄昏", "Dusk"},
    {"bgm\\bgm11.ogg", "obj\\g_003_010.bmp", "obj\\g_006_010.bmp", "约定", "The Promise"},
    {"bgm\\bgm12.ogg", "obj\\g_003_011.bmp", "obj\\g_006_011.bmp", "雪夜", "Snowy Night"},
    {"bgm\\bgm13.ogg", "obj\\g_003_012.bmp", "obj\\g_006_012.bmp", "告白", "Confession"},
    {"bgm\\bgm14.ogg", "obj\\g_003_013.bmp", "obj\\g_006_013.bmp", "远方", "Far Away"},
    {"bgm\\bgm15.ogg", "obj\\g_003_014.bmp", "obj\\g_006_014.bmp", "归途", "The Road Back"},
    {"bgm\\bgm16.ogg", "obj\\g_003_015.bmp", "obj\\g_006_015.bmp", "终章", "Finale"},
};

}  // namespace music_room
