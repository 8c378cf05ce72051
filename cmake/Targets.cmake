# What every target of ours links (PRIVATE), so that each flag is written
# once:
# - vxq_warnings: the warnings, as errors, of the C and C++ sources (not of
#   the resource scripts);
# - vxq_test_warnings: the same for the Wine test programs, less the
#   conversion warnings, which their Win32 calls with literal sizes and
#   counts would raise by the hundred;
# - vxq_static (Windows): a program or a fixture plug-in linked statically,
#   so that it needs no MinGW DLL beside it (without one a program under
#   Wine exits with 53 and says nothing). The plug-in itself links only the
#   GCC and C++ runtimes statically (cmake/Plugin.cmake).
# Every C and C++ compile runs through cmake/vxq-depfile.py, which writes
# the paths of its dependency file relative to the build folder: Ninja's
# reader of those files ends a path at a quote, a backquote or a "$", so in
# a clone whose path holds one every target would stay out of date.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER
    ${CMAKE_CURRENT_LIST_DIR}/vxq-depfile.py ${CMAKE_${lang}_COMPILER_LAUNCHER})
endforeach()

set(vxq_warning_flags -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)

add_library(vxq_warnings INTERFACE)
target_compile_options(vxq_warnings INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:${vxq_warning_flags}>)

add_library(vxq_test_warnings INTERFACE)
target_compile_options(vxq_test_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:${vxq_warning_flags} -Wno-conversion -Wno-sign-conversion>)

add_library(vxq_static INTERFACE)
if(WIN32)
  target_link_options(vxq_static INTERFACE -static)
endif()

# vxq_exports(TARGET FILE.def): the module-definition file that alone fixes a
# DLL's exported names and ordinals, given to the linker as an input of the
# link (the driver takes a .def file there) and relinked when it changes.
# Not as a source of the target: CMake 3.25 then writes its path into the
# link flags escaped twice for Ninja, so that a "$" in the clone's path is
# lost ("cannot find .../vxqaevum.def").
function(vxq_exports target file)
  get_filename_component(file ${file} ABSOLUTE)
  target_link_libraries(${target} PRIVATE ${file})
endfunction()

# The functions the tests are declared by, one line a test (after abseil's
# absl_cc_test): the warnings, options and links every one of a kind takes
# are written here once.
#
# vxq_cc_test(NAME name SRCS source... [DEPS target...] [TEST_PREFIX prefix])
#   A native GoogleTest program `name` from SRCS, linked with DEPS, run as
#   the CTest test `prefix.name` (`name` without a prefix).
function(vxq_cc_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TEST_PREFIX" "SRCS;DEPS")
  add_executable(${arg_NAME} ${arg_SRCS})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_DEPS} GTest::gtest_main vxq_warnings)
  set(test ${arg_NAME})
  if(arg_TEST_PREFIX)
    set(test ${arg_TEST_PREFIX}.${arg_NAME})
  endif()
  add_test(NAME ${test} COMMAND ${arg_NAME})
endfunction()

# vxq_fixture_plugin(NAME name SRCS source [DEF file.def] [DEFINES define...])
#   A fixture plug-in, name.vxq in a folder of its own (a plug-in folder of
#   one) under the current build folder, built as a plug-in is (the .def
#   alone fixes its exports; no exceptions, linked statically, stripped).
#   DEF defaults to name.def where there is one, else to the source's.
function(vxq_fixture_plugin)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SRCS;DEF" "DEFINES")
  if(NOT arg_DEF)
    get_filename_component(source_base ${arg_SRCS} NAME_WE)
    string(REGEX REPLACE "_plugin$" "" source_base ${source_base})
    set(arg_DEF ${source_base}.def)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${arg_NAME}.def)
      set(arg_DEF ${arg_NAME}.def)
    endif()
  endif()
  set(target ${arg_NAME}_plugin)
  add_library(${target} SHARED ${arg_SRCS})
  vxq_exports(${target} ${arg_DEF})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${arg_NAME} SUFFIX ".vxq"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/host_interface)
  target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX ${arg_DEFINES})
  target_compile_options(${target} PRIVATE -fno-exceptions)
  target_link_libraries(${target} PRIVATE vxq_warnings vxq_static)
  target_link_options(${target} PRIVATE -Wl,--disable-stdcall-fixup -s)
endfunction()

# vxq_script_test(NAME name SCRIPT script.py [GROUPS group...] [TIMEOUT seconds])
#   A system test in Python, run by Debian's own python3 (VXQ_SYSTEM_PYTHON3)
#   under the Wine environment as `SCRIPT GROUP ./vxq BUILD-FOLDER`: one
#   CTest test per group, name.group (a "-" in a group's name becomes "_"),
#   or the one test `name` run without a group. TIMEOUT defaults to 300.
function(vxq_script_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SCRIPT;TIMEOUT" "GROUPS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/${arg_SCRIPT})
  set(runs ${arg_GROUPS})
  if(NOT runs)
    set(runs "-")
  endif()
  foreach(group IN LISTS runs)
    if(group STREQUAL "-")
      set(test ${arg_NAME})
      set(group_argument "")
    else()
      string(REPLACE "-" "_" test_group ${group})
      set(test ${arg_NAME}.${test_group})
      set(group_argument ${group})
    endif()
    add_test(NAME ${test}
      COMMAND ${VXQ_SYSTEM_PYTHON3} ${script} ${group_argument}
              ${PROJECT_SOURCE_DIR}/vxq ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${VXQ_WINE_ENVIRONMENT}" TIMEOUT ${arg_TIMEOUT})
  endforeach()
endfunction()
