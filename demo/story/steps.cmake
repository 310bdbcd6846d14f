# The story's scripts, written in the script tool's text form (UTF-8) and compiled by it; the tool
# stores their text in the game's code page. The flow charts go into cfg.pak ("cfg\flow\..."), the
# scenarios beside it ("scr\...").
function(_zt_story_script source destination)
  get_filename_component(src ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  if(destination MATCHES "^cfg/(.*)$")
    _zt_demo_pak_staging(cfg staging)
    set(out ${staging}/${CMAKE_MATCH_1})
    set_property(GLOBAL APPEND PROPERTY ZT_DEMO_PAK_INPUTS_cfg ${out})
  else()
    _zt_demo_output(${destination} out)
  endif()
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND zt-script compile ${src} ${out}
    DEPENDS zt-script ${src} COMMENT "demo: ${destination} (script)" VERBATIM)
endfunction()

_zt_story_script(flow/0.txt cfg/flow/0.txt)
_zt_story_script(flow/side.txt cfg/flow/side.txt)
_zt_story_script(flow/end.txt cfg/flow/end.txt)
_zt_story_script(scr/prologue.txt scr/prologue.txt)
_zt_story_script(scr/side.txt scr/side.txt)
_zt_story_script(scr/ending_a.txt scr/ending_a.txt)
_zt_story_script(scr/ending_b.txt scr/ending_b.txt)
_zt_story_script(scr/pause.txt scr/pause.txt)

# The story's text window: the frame with its name plate, the panel's seven buttons and their
# captions, and the message window's wait icon.
zt_content_recipe(window_pictures.cpp)
zt_demo_content(story-window)

# What the scripts name beyond the stage's pictures: the river bank and the fireworks CG with their
# save-screen thumbnails, the speakers' voices, the effects (RIFF wave) and the ending's music.
zt_content_recipe(story_content.cpp)
zt_demo_content(story)
