# The release archive: cmake --build --preset mingw --target release-zip
# writes build/mingw/dist/vxqaevum-<version>.zip.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(release-zip
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/package.py
          --build-dir ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/dist
  DEPENDS vxqaevum vxqhost vxqpreview
  COMMENT "Packing the release archive"
  VERBATIM)
