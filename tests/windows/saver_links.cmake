# Fails when the saver links code it never runs: the flag parser (which only the other
# programs use; the saver takes no flags) and the parts of the C++ library that come
# with it, std::string, std::random_device and the standard exception classes, about a
# third of the program's size. Read from the symbols of its debug file; names what it
# found.
#   -DNM=... -DDEBUG_FILE=... -P saver_links.cmake
cmake_minimum_required(VERSION 3.21)
execute_process(COMMAND ${NM} -C --defined-only ${DEBUG_FILE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${DEBUG_FILE} failed (${rc}): ${err}")
endif()
# A symbol the program defines on every build, so that an empty table fails too.
if(NOT symbols MATCHES "[ \n]WinMain[ \n]")
  message(FATAL_ERROR "no WinMain among the symbols of ${DEBUG_FILE}")
endif()
set(found "")
# Regular expressions, each matched against one symbol's line.
foreach(pattern "ParseFlags\\(" "std::__cxx11::basic_string<char" "std::random_device::" "std::logic_error::"
                "std::runtime_error::")
  string(REGEX MATCH "[^\n]*${pattern}[^\n]*" line "${symbols}")
  if(line)
    list(APPEND found "${line}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "the saver links what it never runs:\n  ${shown}")
endif()
message(STATUS "no flag parser, std::string, std::random_device or standard exceptions in ${DEBUG_FILE}")
