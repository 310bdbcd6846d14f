# The extras' content: the music room's pictures and its sixteen synthesised tracks, and the list
# of tracks "cfg\soundview.txt" (written in UTF-8 here, read by the game in CP936).
zt_content_recipe(music_room_content.cpp)
zt_demo_content(music-room)
zt_demo_text(text/soundview.txt cfg/soundview.txt)

# The galleries: their pictures, the gallery's own CG pictures and the thumbnails of every picture
# the lists name. The thumbnails of the story's pictures are read from what the stage topic wrote,
# so this topic runs after it.
zt_content_recipe(gallery_content.cpp)
set(_zt_gallery_list ${PROJECT_BINARY_DIR}/demo/content/gallery.list)
add_custom_command(OUTPUT ${_zt_gallery_list}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_DEMO_DATA} ${PROJECT_BINARY_DIR}/demo/content
  COMMAND zt-make-content gallery ${ZT_DEMO_DATA} --stamp ${_zt_gallery_list}
  DEPENDS zt-make-content ${PROJECT_BINARY_DIR}/demo/content/stage.list COMMENT "demo: the gallery content" VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZT_DEMO_OUTPUTS ${_zt_gallery_list})
# The list files: CG "cfg\cgview1.txt" to "cfg\cgview5.txt", replay "cfg\playview1.txt" to
# "cfg\playview5.txt", and the anime gallery's "pt\animeview1.txt" (the title offers that gallery
# only with an animation pack).
foreach(n 1 2 3 4 5)
  zt_demo_text(text/cgview${n}.txt cfg/cgview${n}.txt)
  zt_demo_text(text/playview${n}.txt cfg/playview${n}.txt)
endforeach()
zt_demo_text(text/animeview1.txt pt/animeview1.txt)
# The replays' flow chart and the replay ranges of the scenarios, compiled by the script tool into
# cfg.pak ("cfg\flow\2_5.txt", "cfg\playview\prologue.txt", "cfg\playview\side.txt").
function(_zt_gallery_script source member)
  get_filename_component(src ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  _zt_demo_pak_staging(cfg staging)
  set(out ${staging}/${member})
  set_property(GLOBAL APPEND PROPERTY ZT_DEMO_PAK_INPUTS_cfg ${out})
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND zt-script compile ${src} ${out}
    DEPENDS zt-script ${src} COMMENT "demo: cfg/${member} (script)" VERBATIM)
endfunction()
_zt_gallery_script(replay/flow_2_5.txt flow/2_5.txt)
_zt_gallery_script(replay/prologue.txt playview/prologue.txt)
_zt_gallery_script(replay/side.txt playview/side.txt)
