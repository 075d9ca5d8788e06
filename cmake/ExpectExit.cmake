# cmake -DEXPECT=<code> -DPROG=<program> -DARGS=<arg|arg|...> -P ExpectExit.cmake
# Passes when the program exits with exactly EXPECT; a refusal (EXPECT 2) must also
# print the usage on stderr.
string(REPLACE "|" ";" argv "${ARGS}")
execute_process(COMMAND ${PROG} ${argv} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc STREQUAL EXPECT)
  message(FATAL_ERROR "expected exit ${EXPECT}, got ${rc}: ${err}")
endif()
if(EXPECT STREQUAL "2" AND NOT err MATCHES "usage:")
  message(FATAL_ERROR "no usage on stderr: ${err}")
endif()
