# The resource scripts are compiled by cmake/vxq-windres.py, which runs
# windres in each script's folder with relative paths: windres hands its
# preprocessor one command line through the shell, and a quote, "$" or a
# backquote in the clone's path would end it in a syntax error. Set after
# enable_language(RC), so that a build tree configured before takes it too;
# the compiler found there (the toolchain's windres) is the one it runs.
set(vxq_windres ${CMAKE_RC_COMPILER})
set(CMAKE_RC_COMPILER ${CMAKE_CURRENT_LIST_DIR}/vxq-windres.py)
set(CMAKE_RC_COMPILE_OBJECT
  "<CMAKE_RC_COMPILER> ${vxq_windres} <SOURCE> <OBJECT> -O coff <DEFINES> <INCLUDES> <FLAGS>")
