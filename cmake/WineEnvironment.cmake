# The Wine environment of the tests, as scripts/setup.sh makes it for every
# Wine process of this tree (the one place it is written): the tests' own
# prefix, build/mingw/wineprefix (run-tests creates and warms it before
# ctest starts), its variables, the user locale under which every path,
# the build tree's own, is read as UTF-8, and the locale names beside it.
#
# VXQ_WINE_ENVIRONMENT   NAME=VALUE list for the ENVIRONMENT test property
#                        of every test under Wine; beside Wine's own it has
#                        VXQ_LANG=en, the host's messages in English whatever
#                        the caller's language (a test of the Russian ones
#                        asks for them), and VXQ_VERSION (CMakeLists.txt)
# VXQ_WINE_LOCPATH       the folder of the locale names (LOCPATH)
# VXQ_USER_LOCALE        the user locale of every Wine process
# vxq_code_page_locale(CODE_PAGE OUT): the locale name Wine gives CODE_PAGE for
find_program(VXQ_BASH bash REQUIRED)
execute_process(
  COMMAND ${VXQ_BASH} -c ". \"$1\" && vxq_cmake_wine \"$2\"" bash
          ${PROJECT_SOURCE_DIR}/scripts/setup.sh ${CMAKE_BINARY_DIR}/wineprefix
  OUTPUT_VARIABLE vxq_wine_lines RESULT_VARIABLE vxq_wine_status)
if(NOT vxq_wine_status EQUAL 0)
  message(FATAL_ERROR "scripts/setup.sh could not give the Wine environment (${vxq_wine_status})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/setup.sh)

set(VXQ_WINE_ENVIRONMENT "")
string(REPLACE "\n" ";" vxq_wine_lines "${vxq_wine_lines}")
foreach(line IN LISTS vxq_wine_lines)
  if(line MATCHES "^VXQ_([A-Z_]+)=(.*)$")
    set(vxq_wine_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^LOCPATH=(.*)$")
    set(VXQ_WINE_LOCPATH "${CMAKE_MATCH_1}")
    list(APPEND VXQ_WINE_ENVIRONMENT "${line}")
  elseif(NOT line STREQUAL "")
    list(APPEND VXQ_WINE_ENVIRONMENT "${line}")
  endif()
endforeach()
list(APPEND VXQ_WINE_ENVIRONMENT VXQ_LANG=en ${VXQ_VERSION_ENVIRONMENT})
set(VXQ_USER_LOCALE ${vxq_wine_USER_LOCALE})
string(REPLACE " " ";" vxq_code_page_locales "${vxq_wine_CODE_PAGE_LOCALES}")

function(vxq_code_page_locale code_page out)
  foreach(entry IN LISTS vxq_code_page_locales)
    if(entry MATCHES "^${code_page}:(.+)$")
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "scripts/setup.sh has no locale name for code page ${code_page}")
endfunction()
