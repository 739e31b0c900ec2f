# Shared build rules for the deliverables, the host and the tests.

if(WIN32)
  set(TUNAVO_DIST ${CMAKE_SOURCE_DIR}/dist CACHE PATH "where the deliverables go")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TUNAVO_DIST_DIR ${TUNAVO_DIST}/win32)
  else()
    set(TUNAVO_DIST_DIR ${TUNAVO_DIST}/win64)
  endif()
  # Static C++ runtime: a user's machine has no libstdc++ or winpthread DLL.
  add_compile_options(-Wall -Wextra -O2)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Where the native build left its generator programs (pictures for resources).
  set(TUNAVO_TOOLS_DIR "" CACHE PATH "bin folder of the native build")
  if(NOT TUNAVO_TOOLS_DIR)
    message(FATAL_ERROR "TUNAVO_TOOLS_DIR must name the native build's bin folder")
  endif()

else()
  add_compile_options(-Wall -Wextra -g -O1 -fsanitize=address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

# What every version resource of the pack says alike (framework/version.rc.in
# and needlemeter's own template use these): one product, one version, one
# maker, so that users can tell which files belong together.
set(TUNAVO_PACK_PRODUCT "Tunavo plug-in pack")
set(TUNAVO_PACK_AUTHORS "the Tunavo plug-in pack authors")
set(TUNAVO_PACK_VERSION ${PROJECT_VERSION})
set(TUNAVO_PACK_VERSION_NUMBERS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

set(TUNAVO_GEN_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${TUNAVO_GEN_DIR})

# Every GoogleTest program of a tree begins by parsing the same large headers
# (GoogleTest, and windows.h in the Windows trees): a third to a half of what
# compiling one of their files costs. They are parsed once per tree, into one
# precompiled header that every test program reuses. A header precompiled
# with other options is refused (GCC warns, -Winvalid-pch) and read as text,
# so the test targets and this one must keep the same flags.
#
# ccache does not cache a file compiled with a precompiled header unless it
# is told to overlook what it cannot check in one (its "sloppiness"): under
# ccache the headers are read as text, and a warm cache answers for them.
# -DTUNAVO_PRECOMPILED_HEADERS=ON or OFF decides instead.
if(NOT DEFINED TUNAVO_PRECOMPILED_HEADERS)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(TUNAVO_PRECOMPILED_HEADERS OFF)
  else()
    set(TUNAVO_PRECOMPILED_HEADERS ON)
  endif()
endif()

function(tunavo_precompiled_headers)
  if(NOT TUNAVO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source ${TUNAVO_GEN_DIR}/test_headers.cpp)
  file(CONFIGURE OUTPUT ${source}
       CONTENT "// The test programs' precompiled header is made beside this file.\n")
  add_library(tunavo_test_headers OBJECT ${source})
  target_link_libraries(tunavo_test_headers PRIVATE gtest_main)
  if(WIN32)
    target_compile_definitions(tunavo_test_headers PRIVATE
      TUNAVO_DIST_DIR="${TUNAVO_DIST_DIR}" TUNAVO_BIN_DIR="${CMAKE_BINARY_DIR}")
    target_compile_options(tunavo_test_headers PRIVATE ${TUNAVO_TEST_OPTIONS})
    target_precompile_headers(tunavo_test_headers PRIVATE <windows.h> <gtest/gtest.h>)

    # windows.h alone, for what users never get: see tunavo_windows_headers.
    set(source ${TUNAVO_GEN_DIR}/windows_headers.cpp)
    file(CONFIGURE OUTPUT ${source}
         CONTENT "// The helpers' precompiled windows.h is made beside this file.\n")
    add_library(tunavo_windows_headers OBJECT ${source})
    target_precompile_headers(tunavo_windows_headers PRIVATE <windows.h>)
  else()
    target_compile_options(tunavo_test_headers PRIVATE ${TUNAVO_TEST_OPTIONS})
    target_precompile_headers(tunavo_test_headers PRIVATE <gtest/gtest.h>)
  endif()
endfunction()

# The host, its tracker, the test fixtures and the benches: each of their
# files spends half its compile time on windows.h, so they share one
# precompiled copy of it. Only for targets that users never get: the shipped
# DLLs, the program and the libraries they link are built as they always were.
#   tunavo_windows_headers(target...)
function(tunavo_windows_headers)
  if(NOT TARGET tunavo_windows_headers)
    return()
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM tunavo_windows_headers)
  endforeach()
endfunction()

# The test programs' own files build without optimisation: GoogleTest's
# macros cost about twice as much to compile optimised (at -O1 under the
# sanitizers, at -O2 in the Windows trees), and a test spends its time in the
# code under test or in Wine, not in its own lines. ASan and UBSan instrument
# every access at -O0 as well (more of them, as no local is kept in a
# register). The code under test keeps its tree's options: the DLLs, the
# host and every library the tests link are built as they always are.
set(TUNAVO_TEST_OPTIONS -O0)

# A native unit test: GoogleTest under ASan and UBSan.
function(tunavo_native_test name)
  if(WIN32)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE gtest_main)
  target_compile_options(${name} PRIVATE ${TUNAVO_TEST_OPTIONS})
  if(TARGET tunavo_test_headers)
    target_precompile_headers(${name} REUSE_FROM tunavo_test_headers)
  endif()
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# A test that needs real Win32, run under Wine with the emulator that the
# toolchain names. It is built in both Windows trees: the x86_64 twin runs
# under wine64, and the i686 build runs the DLLs users install, under 32-bit
# Wine through qemu-user. SCREEN full puts it on the 640x480 screen that
# DirectDraw's exclusive mode needs; the default is the desktop screen.
#   tunavo_wine_test(name [SCREEN full] SOURCES ... [LIBS ...])
function(tunavo_wine_test name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(T "ALONE" "SCREEN;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SCREEN)
    set(T_SCREEN desk)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE gtest_main ${T_LIBS})
  target_compile_options(${name} PRIVATE ${TUNAVO_TEST_OPTIONS})
  if(TARGET tunavo_test_headers)
    target_precompile_headers(${name} REUSE_FROM tunavo_test_headers)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/host/testing)
  target_compile_definitions(${name} PRIVATE
    TUNAVO_DIST_DIR="${TUNAVO_DIST_DIR}" TUNAVO_BIN_DIR="${CMAKE_BINARY_DIR}")
  # A long test can be split into SHARDS tests that ctest runs side by side,
  # each running every SHARDS-th case (GoogleTest's own sharding; Wine hands
  # the variables on to the program).
  set(tests ${name})
  if(T_SHARDS GREATER 1)
    set(tests)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}_${shard} COMMAND ${name})
      set_tests_properties(${name}_${shard} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
      list(APPEND tests ${name}_${shard})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # Under qemu-user a 32-bit test process sometimes crashes in the emulator
  # as it exits, after every case passed, and hangs until ctest ends it; the
  # retry that follows passes. The longest 32-bit test takes under 90 s, so a
  # shorter limit there costs less of the run when that happens.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(limit 180)
  else()
    set(limit 300)
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${limit} LABELS ${T_SCREEN})
  if(T_SCREEN STREQUAL full)
    # One exclusive display mode at a time: a second program asking for it
    # while another holds it fails, so full-screen tests never overlap.
    set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK exclusive_display)
  endif()
  if(T_ALONE)
    # Tests of the focus, or of pixels read from the screen, run with no other
    # test's windows on the desktop. They go first: left to the end, as ctest
    # would leave them, they run one at a time with the other core idle, while
    # at the start the other halves of ./run test use it.
    set_tests_properties(${tests} PROPERTIES RUN_SERIAL TRUE COST 1000)
  endif()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# A visualisation plug-in DLL in dist/: the export under its plain name, the
# static runtime, and a version resource made from the given texts: from
# framework/version.rc.in, or from the deliverable's own VERSION_RC template
# where it needs more than the usual block (it gets the same @-variables).
#   tunavo_plugin(name DESCRIPTION text [VERSION_RC template] SOURCES ... RESOURCES ...)
function(tunavo_plugin name)
  cmake_parse_arguments(P "" "DESCRIPTION;VERSION_RC" "SOURCES;RESOURCES" ${ARGN})
  set(TUNAVO_FILE_NAME ${name})
  set(TUNAVO_FILE_DESCRIPTION "${P_DESCRIPTION}")
  set(TUNAVO_FILE_TYPE VFT_DLL)
  set(TUNAVO_FILE_SUFFIX .dll)
  if(NOT P_VERSION_RC)
    set(P_VERSION_RC ${CMAKE_SOURCE_DIR}/framework/version.rc.in)
  endif()
  configure_file(${P_VERSION_RC} ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc @ONLY)
  add_library(${name} SHARED ${P_SOURCES} ${P_RESOURCES}
              ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
  set_target_properties(${name} PROPERTIES PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${TUNAVO_DIST_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${TUNAVO_DIST_DIR})
  target_link_libraries(${name} PRIVATE tunavo_framework)
endfunction()

# A stand-alone Win32 program in dist/: a GUI program (no console), the
# static runtime, and a version resource made from the given texts.
#   tunavo_program(name DESCRIPTION text SOURCES ... [RESOURCES ...])
function(tunavo_program name)
  cmake_parse_arguments(P "" "DESCRIPTION" "SOURCES;RESOURCES" ${ARGN})
  set(TUNAVO_FILE_NAME ${name})
  set(TUNAVO_FILE_DESCRIPTION "${P_DESCRIPTION}")
  set(TUNAVO_FILE_TYPE VFT_APP)
  set(TUNAVO_FILE_SUFFIX .exe)
  configure_file(${CMAKE_SOURCE_DIR}/framework/version.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc @ONLY)
  add_executable(${name} WIN32 ${P_SOURCES} ${P_RESOURCES}
                 ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TUNAVO_DIST_DIR})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/fuzz.cmake)
