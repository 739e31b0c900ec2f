# libFuzzer targets of the parsers of outside input, native tree only.
#
# libFuzzer needs clang, and this tree's compiler is g++: clang is called
# directly on the sources. Without clang++ no fuzzer is built and none is
# listed, and the configure log says so.
#
# Every target is listed in ${CMAKE_BINARY_DIR}/fuzz_targets.txt, one line
# each: name, fuzzer binary, seed source and libFuzzer options, separated by
# '|'. tools/fuzz-all.sh runs what it lists, so a new target is run by
# `./run fuzz` as soon as it is declared here.

if(WIN32)
  return()
endif()

find_program(CLANGXX clang++)

set(TUNAVO_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz_targets.txt)

# Lists a fuzzer built elsewhere. SEEDS names a folder of seeds; SEED_COMMAND
# a command that writes its seeds into the folder appended to it, and
# SEED_SUBDIR the part of that folder that is this target's.
#   tunavo_list_fuzzer(NAME (SEEDS DIR | SEED_COMMAND CMD... [SEED_SUBDIR D]) [OPTIONS ...])
function(tunavo_list_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS;SEED_SUBDIR" "SEED_COMMAND;OPTIONS" ${ARGN})
  if(F_SEEDS)
    set(seeds "dir:${F_SEEDS}")
  else()
    list(JOIN F_SEED_COMMAND " " command)
    set(seeds "cmd:${command}")
    if(F_SEED_SUBDIR)
      set(seeds "${seeds}|${F_SEED_SUBDIR}")
    else()
      set(seeds "${seeds}|.")
    endif()
  endif()
  if(F_SEEDS)
    set(seeds "${seeds}|.")
  endif()
  list(JOIN F_OPTIONS " " options)
  set_property(GLOBAL APPEND PROPERTY TUNAVO_FUZZERS
               "${name}|${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}|${seeds}|${options}")
endfunction()

# Builds fuzz target NAME from SOURCES (relative to the calling folder) with
# clang, lists it, and gives it a short run in ctest: RUNS executions from
# the seeds in SEEDS. New corpus entries go to a folder of the build tree,
# never into the seeds.
#   tunavo_fuzzer(NAME SOURCES ... [INCLUDES dir...] SEEDS dir RUNS n [OPTIONS ...])
function(tunavo_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS;RUNS" "SOURCES;INCLUDES;OPTIONS" ${ARGN})
  if(NOT CLANGXX)
    message(STATUS "clang++ not found: no ${name} fuzzer")
    return()
  endif()
  set(fuzzer ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  set(includes -I${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dir ${F_INCLUDES})
    list(APPEND includes -I${dir})
  endforeach()
  list(GET F_SOURCES 0 main_source)
  add_custom_command(OUTPUT ${fuzzer}
    COMMAND ${CLANGXX} -std=c++17 -g -O1 -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            ${includes} ${F_SOURCES} -o ${fuzzer}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DEPENDS ${F_SOURCES}
    IMPLICIT_DEPENDS CXX ${CMAKE_CURRENT_SOURCE_DIR}/${main_source}
    COMMENT "Building the ${name} fuzzer with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${fuzzer})
  tunavo_list_fuzzer(${name} SEEDS ${F_SEEDS} OPTIONS ${F_OPTIONS})

  set(corpus ${CMAKE_BINARY_DIR}/fuzz/${name}/corpus)
  set(crashes ${CMAKE_BINARY_DIR}/fuzz/${name}/crashes)
  file(MAKE_DIRECTORY ${corpus} ${crashes})
  add_test(NAME ${name}_short
    COMMAND ${fuzzer} -runs=${F_RUNS} -timeout=10 ${F_OPTIONS} -artifact_prefix=${crashes}/
            ${corpus} ${F_SEEDS})
  set_tests_properties(${name}_short PROPERTIES TIMEOUT 120)
endfunction()

# Writes the list once every folder has declared its targets.
function(tunavo_write_fuzz_list)
  get_property(lines GLOBAL PROPERTY TUNAVO_FUZZERS)
  list(JOIN lines "\n" text)
  file(WRITE ${TUNAVO_FUZZ_LIST} "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tunavo_write_fuzz_list)
