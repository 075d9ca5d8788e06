# cmake -DEXPECT=<code> -DPROG=<program> -DARGS=<arg|arg|...> [-DSTDOUT=<regex>] -P ExpectExit.cmake
# Passes when the program exits with exactly EXPECT; a refusal (EXPECT 2) must also
# print the usage on stderr; with STDOUT, standard output must match that regex.
string(REPLACE "|" ";" argv "${ARGS}")
execute_process(COMMAND ${PROG} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL EXPECT)
  message(FATAL_ERROR "expected exit ${EXPECT}, got ${rc}: ${err}")
endif()
if(EXPECT STREQUAL "2" AND NOT err MATCHES "usage:")
  message(FATAL_ERROR "no usage on stderr: ${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}': '${out}'")
endif()
