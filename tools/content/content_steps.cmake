# Demo steps of the content maker, for the demo/<topic>/steps.cmake files (see demo/README.md).
#
# zt_content_recipe(<source>...)
#   Compiles recipe sources (relative to the calling steps.cmake) into zt-make-content.
# zt_demo_content(<topic> [PAK <folder>...])
#   Runs the topic's recipe into the data folder; the files of each PAK folder ("cfg") are staged
#   and packed into "<folder>.pak" together with every other step's files for that archive.
# zt_demo_text(<UTF-8 source> <destination> [PAK])
#   Converts a text to the game's code page (CP936) at the destination below the data folder;
#   with PAK the destination's first folder names the archive it goes into ("cfg/x.txt": cfg.pak).

function(zt_content_recipe)
  foreach(source IN LISTS ARGN)
    get_filename_component(src ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
    target_sources(zt-make-content PRIVATE ${src})
  endforeach()
endfunction()

# The staging folder of an archive's files; the archive is packed once every step is known.
function(_zt_demo_pak_staging folder out)
  set(${out} ${PROJECT_BINARY_DIR}/demo/packs/${folder} PARENT_SCOPE)
  get_property(paks GLOBAL PROPERTY ZT_DEMO_PAKS)
  if(NOT folder IN_LIST paks)
    set_property(GLOBAL APPEND PROPERTY ZT_DEMO_PAKS ${folder})
  endif()
  get_property(deferred GLOBAL PROPERTY ZT_DEMO_PAKS_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY ZT_DEMO_PAKS_DEFERRED ON)
    cmake_language(DEFER CALL _zt_demo_finish_paks)
  endif()
endfunction()

function(_zt_demo_finish_paks)
  get_property(paks GLOBAL PROPERTY ZT_DEMO_PAKS)
  foreach(folder IN LISTS paks)
    get_property(inputs GLOBAL PROPERTY ZT_DEMO_PAK_INPUTS_${folder})
    set(out ${ZT_DEMO_DATA}/${folder}.pak)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_DEMO_DATA}
      COMMAND zt-archive pack ${PROJECT_BINARY_DIR}/demo/packs/${folder} ${out}
      DEPENDS zt-archive ${inputs} COMMENT "demo: ${folder}.pak" VERBATIM)
    add_custom_target(demo_pak_${folder} DEPENDS ${out})
    add_dependencies(demo_data demo_pak_${folder})
  endforeach()
endfunction()

function(zt_demo_content topic)
  cmake_parse_arguments(ZT "" "" "PAK" ${ARGN})
  set(list_file ${PROJECT_BINARY_DIR}/demo/content/${topic}.list)
  set(redirects)
  foreach(folder IN LISTS ZT_PAK)
    _zt_demo_pak_staging(${folder} staging)
    list(APPEND redirects --redirect ${folder}=${staging})
    set_property(GLOBAL APPEND PROPERTY ZT_DEMO_PAK_INPUTS_${folder} ${list_file})
  endforeach()
  add_custom_command(OUTPUT ${list_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_DEMO_DATA} ${PROJECT_BINARY_DIR}/demo/content
    COMMAND zt-make-content ${topic} ${ZT_DEMO_DATA} ${redirects} --stamp ${list_file}
    DEPENDS zt-make-content COMMENT "demo: the ${topic} content" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ZT_DEMO_OUTPUTS ${list_file})
endfunction()

function(zt_demo_text source destination)
  cmake_parse_arguments(ZT "PAK" "" "" ${ARGN})
  get_filename_component(src ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
  if(ZT_PAK)
    string(FIND ${destination} "/" slash)
    if(slash LESS 1)
      message(FATAL_ERROR "zt_demo_text: ${destination} names no archive folder")
    endif()
    string(SUBSTRING ${destination} 0 ${slash} folder)
    math(EXPR rest "${slash} + 1")
    string(SUBSTRING ${destination} ${rest} -1 member)
    _zt_demo_pak_staging(${folder} staging)
    set(out ${staging}/${member})
    set_property(GLOBAL APPEND PROPERTY ZT_DEMO_PAK_INPUTS_${folder} ${out})
  else()
    set(out ${ZT_DEMO_DATA}/${destination})
    set_property(GLOBAL APPEND PROPERTY ZT_DEMO_OUTPUTS ${out})
  endif()
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND iconv -f UTF-8 -t CP936 -o ${out} ${src}
    DEPENDS ${src} COMMENT "demo: ${destination} (CP936)" VERBATIM)
endfunction()
