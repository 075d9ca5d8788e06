# Fails unless every DLL that MODULE imports at link time is one the platform loads from
# its own folder whatever lies beside the program: a known DLL of the system, or
# comctl32 while the module's manifest sends it to the side-by-side store. The loader
# looks for any other import in the program's folder first. Names the offending import.
#   -DOBJDUMP=... -DMODULE=... -P system_imports.cmake
cmake_minimum_required(VERSION 3.21)
set(allowed kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll comctl32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed (${rc}): ${err}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "no import table in ${MODULE}")
endif()
set(seen "")
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  if(NOT lower IN_LIST allowed)
    message(FATAL_ERROR "${MODULE} imports ${name} at link time: not a DLL the platform loads from its own folder")
  endif()
  list(APPEND seen ${lower})
endforeach()
if("comctl32.dll" IN_LIST seen)
  file(STRINGS ${MODULE} manifest REGEX "name=\"Microsoft\\.Windows\\.Common-Controls\"")
  if(NOT manifest)
    message(FATAL_ERROR "${MODULE} imports comctl32 without a manifest that sends it to the side-by-side store")
  endif()
endif()
message(STATUS "${MODULE} imports: ${seen}")
