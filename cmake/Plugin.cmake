# vxqaevum.vxq: the 32-bit plug-in DLL. It links only system DLLs (kernel32,
# user32, msvcrt); the exports and their ordinals come from the .def file
# alone.
add_library(vxqaevum SHARED
  src/runtime/Clock_win32.cpp
  src/runtime/LocaleSnapshot_win32.cpp
  src/runtime/PluginHeap_win32.cpp
  src/runtime/Startup_win32.cpp
  src/host_interface/WideText_win32.cpp
  src/vxqaevum/Exports_win32.cpp
  res/vxqaevum.rc)
set_target_properties(vxqaevum PROPERTIES PREFIX "" OUTPUT_NAME vxqaevum SUFFIX ".vxq")
target_include_directories(vxqaevum PRIVATE src/host_interface res)
target_link_libraries(vxqaevum PRIVATE vxq_core user32 vxq_warnings)
vxq_exports(vxqaevum src/vxqaevum/vxqaevum.def)
target_compile_definitions(vxqaevum PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
# The plug-in's own texts are Windows-1251 bytes (see Texts.h). It is
# optimised as every Windows target is (-O2, CMakeLists.txt).
target_compile_options(vxqaevum PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fexec-charset=CP1251>)
target_link_options(vxqaevum PRIVATE
  -static-libgcc -static-libstdc++
  -Wl,--disable-stdcall-fixup
  # No time stamp in the PE header: two builds of the same sources give the
  # same bytes.
  -Wl,--no-insert-timestamp
  -s)
set_property(SOURCE res/vxqaevum.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/res/vxqaevum.ico ${CMAKE_CURRENT_SOURCE_DIR}/res/version.h)
