# Builds vxqaevum.vxq a second time, from scratch in a tree of its own, and
# fails unless it has the same bytes as REFERENCE, the module the main build
# made. The trees differ in path and the builds in time, so a path or a time
# stamp that reaches the module shows here.
#
# cmake -D SOURCE_DIR=... -D SCRATCH_DIR=... -D REFERENCE=... -D GENERATOR=...
#       -D MAKE_PROGRAM=... -D TOOLCHAIN_FILE=... -D BUILD_TYPE=... -P CompareSecondBuild.cmake
foreach(name SOURCE_DIR SCRATCH_DIR REFERENCE GENERATOR TOOLCHAIN_FILE BUILD_TYPE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "${name} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(make_program)
if(MAKE_PROGRAM)
  set(make_program "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G "${GENERATOR}"
          ${make_program} "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}"
          "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
  RESULT_VARIABLE configured OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the second build failed:\n${log}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${SCRATCH_DIR}" --target vxqaevum
  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the second build failed:\n${log}")
endif()

get_filename_component(module_name "${REFERENCE}" NAME)
set(second "${SCRATCH_DIR}/${module_name}")
file(SHA256 "${REFERENCE}" first_hash)
file(SHA256 "${second}" second_hash)
file(SIZE "${REFERENCE}" first_size)
message(STATUS "${module_name}: ${first_size} bytes")
message(STATUS "first build:  ${first_hash}")
message(STATUS "second build: ${second_hash}")
if(NOT first_hash STREQUAL second_hash)
  message(FATAL_ERROR "two builds of the same sources differ (the second is kept in ${SCRATCH_DIR})")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
