# Helpers shared by every folder.
#
# zt_library(<target> [DIRS <dir>...] [DEPS <target>...] [PRIVATE_DEPS <target>...])
#   One static library from every .cpp/.c file of the calling folder (and the extra DIRS below it).
#   Headers are included from the repository root: #include "runtime/lock.h".
function(zt_library target)
  cmake_parse_arguments(ZT "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(d IN LISTS ZT_DIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ZT_DEPS} PRIVATE ${ZT_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ZT_DEPS})
  endif()
endfunction()

# zt_unit_tests(<name> DEPS <target>... [LABELS <label>...])
#   One GoogleTest program from every .cpp of the calling tests folder; each test case runs in a
#   process of its own under CTest, so process-wide singletons start fresh in every case.
function(zt_unit_tests name)
  cmake_parse_arguments(ZT "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE ZT_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                             ZT_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # Parameterised cases are named by their suites' name generators alone (NO_PRETTY_VALUES), not
  # by the printed bytes of their parameters, so that the names hold from run to run for ctest -R.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES LABELS "unit;${ZT_LABELS}" TIMEOUT 120
               ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# zt_benchmark(<name> SOURCES <file>... DEPS <target>...)
function(zt_benchmark name)
  cmake_parse_arguments(ZT "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

# zt_fuzzer(<name> SOURCES <file>... DEPS <target>...)
#   A libFuzzer program; CI runs each for a short bounded time from its seed folder fuzz/corpus/<name>.
function(zt_fuzzer name)
  cmake_parse_arguments(ZT "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ZT_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZT_FUZZERS ${name})
endfunction()
