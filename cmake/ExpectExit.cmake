# cmake -DEXPECT=<code> -DPROG=<program> -DARGS=<arg|arg|...> [-DSTDOUT=<regex>] -P ExpectExit.cmake
# Passes when the program exits with exactly EXPECT; a refusal (EXPECT 2) must also
# print one line on stderr, under 100 characters, that points to --help; with STDOUT,
# standard output must match that regex.
string(REPLACE "|" ";" argv "${ARGS}")
execute_process(COMMAND ${PROG} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL EXPECT)
  message(FATAL_ERROR "expected exit ${EXPECT}, got ${rc}: ${err}")
endif()
if(EXPECT STREQUAL "2")
  string(LENGTH "${err}" length)
  if(NOT err MATCHES "^[^\n]*; see --help\n$" OR length GREATER 100)
    message(FATAL_ERROR "not one line under 100 characters ending in '; see --help': '${err}'")
  endif()
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}': '${out}'")
endif()
