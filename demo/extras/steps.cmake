# The extras' content: the music room's pictures and its sixteen synthesised tracks, and the list
# of tracks "cfg\soundview.txt" (written in UTF-8 here, read by the game in CP936).
zt_content_recipe(music_room_content.cpp)
zt_demo_content(music-room)
zt_demo_text(text/soundview.txt cfg/soundview.txt)
