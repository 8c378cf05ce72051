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
